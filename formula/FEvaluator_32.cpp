// The evaluator object: copying a compiled record, the runs of
// the generated functions, and the gradient and Hessian built on them.
#include "formula/FEvaluator_32.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "formula/NativeCall.h"
#include "formula/PostfixItems.h"
#include "platform/Exception.h"

namespace {

std::uint64_t NextBuildSerial() {
    static std::atomic<std::uint64_t> lastSerial{0};
    return ++lastSerial;
}

}  // namespace

TEvaluator_32::TEvaluator_32() = default;
TEvaluator_32::~TEvaluator_32() = default;

void TEvaluator_32::Build(const TEvaluator_32& model) {
    if (model.aa == nullptr) throw Exception(noCodeText);
    Build(static_cast<const CompiledFormula&>(model));
}

void TEvaluator_32::Build(const CompiledFormula& compiled) {
    buildSerial = NextBuildSerial();
    // The old code addresses the arrays that are about to be replaced.
    ff = vv = aa = nullptr;
    argNum = compiled.argNum;
    parNum = compiled.parNum;
    lastIntegral1 = compiled.lastIntegral1;
    lastIntegral2 = compiled.lastIntegral2;
    theArg.assign(3 * static_cast<std::size_t>(argNum), 0.0);
    data = compiled.data;
    actorList = compiled.actorList;
    minCorner = compiled.minCorner;
    maxCorner = compiled.maxCorner;
    jump1 = compiled.jump1;
    jump2 = compiled.jump2;
    invJump1 = compiled.invJump1;
    invJump2 = compiled.invJump2;
    if (lastIntegral1 >= 0) {
        if (intList1.size() < static_cast<std::size_t>(lastIntegral1) + 1) intList1.resize(lastIntegral1 + 1);
        std::copy_n(compiled.intList1.begin(), lastIntegral1 + 1, intList1.begin());
    }
    if (lastIntegral2 >= 0) {
        if (intList2.size() < static_cast<std::size_t>(lastIntegral2) + 1) intList2.resize(lastIntegral2 + 1);
        std::copy_n(compiled.intList2.begin(), lastIntegral2 + 1, intList2.begin());
    }
    ComputeStackDepth();
    for (int order = 1; order <= 3; ++order) GenerateFunction(order);
    InstallCode();
}

namespace {

// The block starts with a jump to ff and a jump to vv, 8 bytes each; aa, the
// function the geometry calls most, starts right after them without a jump.
// The code of aa, vv and ff follows packed, each at a multiple of 16 bytes,
// so the three entry points stay put whatever the length of the code, and
// the code of a formula spans as few pages as it can: a change of protection
// costs a flush of the translation buffers page by page over the span of the
// pages it changes, and that flush is most of the time of a Build.
constexpr std::size_t stubLength = 8;
constexpr std::size_t aaEntry = 2 * stubLength;

void AppendAligned(std::string& all, const std::string& code) {
    all.resize((all.size() + 15) / 16 * 16, '\xCC');  // INT3 between the functions
    all += code;
}

// JMP rel32 from the stub at `from` to `to`, padded with INT3.
void WriteJump(std::string& all, std::size_t from, std::size_t to) {
    const auto displacement = static_cast<std::uint32_t>(to - (from + 5));
    all[from] = '\xE9';
    for (int k = 0; k < 4; ++k) all[from + 1 + k] = static_cast<char>(displacement >> (8 * k));
}

}  // namespace

void TEvaluator_32::InstallCode() {
    std::string all(aaEntry, '\xCC');
    all += ddC;
    AppendAligned(all, dC);
    const std::size_t vvStart = all.size() - dC.size();
    AppendAligned(all, fC);
    const std::size_t ffStart = all.size() - fC.size();
    WriteJump(all, 0, ffStart);
    WriteJump(all, stubLength, vvStart);
    InstallGeneratedCode(codeBlock, all);
    const auto* start = static_cast<const char*>(codeBlock.Entry());
    auto entryAt = [&](std::size_t offset) {
        return reinterpret_cast<RealFunction>(const_cast<char*>(start + offset));
    };
    ff = entryAt(0);
    vv = entryAt(stubLength);
    aa = entryAt(aaEntry);
}

void TEvaluator_32::ComputeStackDepth() {
    const int depth = MaximalStackDepth(actorList, argNum, data.size());
    u.assign(depth + 1, 0.0);
    w.assign(depth + 1, 0.0);
}

void TEvaluator_32::UpdateParameters(const std::vector<double>& pars) {
    if (pars.empty() || pars.size() > static_cast<std::size_t>(parNum)) return;
    std::copy(pars.begin(), pars.end(), data.begin() + 1);
}
