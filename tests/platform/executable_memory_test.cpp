#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ExecutableMemory.h"

namespace {

// MOV EAX, value; RET
std::string ReturnInt(std::uint32_t value) {
    std::string code = "\xB8";
    for (int k = 0; k < 4; ++k) code += static_cast<char>(value >> (8 * k));
    return code + "\xC3";
}

int RunBlock(const ExecutableMemory& block) { return reinterpret_cast<int (*)()>(const_cast<void*>(block.Entry()))(); }

// The permission field ("r-xp", "rw-p", ...) of the mapping holding address.
std::string PermissionsOf(const void* address) {
    const auto where = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        const auto dash = range.find('-');
        const std::uintptr_t low = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uintptr_t high = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (low <= where && where < high) return permissions;
    }
    return "unmapped";
}

// The platform names what the system refused and leaves the words to its caller.
TEST(ExecutableMemory, RefusedMemoryRaisesTheNeutralErrorAndLeavesNoCode) {
    ExecutableMemory block(std::size_t{1} << 62);
    try {
        block.Install(ReturnInt(1));
        FAIL() << "a block of 2^62 bytes was mapped";
    } catch (const ExecutableMemoryError& e) {
        EXPECT_EQ(e.refused, ExecutableMemoryError::Refused::memory);
    }
    EXPECT_EQ(block.Entry(), nullptr);
}

TEST(ExecutableMemory, RunsInstalledCodeFromAReadExecuteBlock) {
    ExecutableMemory block;
    EXPECT_EQ(block.Entry(), nullptr);
    block.Install(ReturnInt(42));
    EXPECT_EQ(RunBlock(block), 42);
    EXPECT_EQ(PermissionsOf(block.Entry()).substr(0, 3), "r-x");
}

TEST(ExecutableMemory, RewritesCodeInPlaceWhileItFits) {
    ExecutableMemory block;
    block.Install(ReturnInt(1));
    const void* entry = block.Entry();
    block.Install(ReturnInt(2));
    EXPECT_EQ(block.Entry(), entry);
    EXPECT_EQ(RunBlock(block), 2);
    EXPECT_EQ(PermissionsOf(entry).substr(0, 3), "r-x");
}

// Code longer than the block moves to a block of whole pages sized to it;
// the padding before the final MOV/RET is a run of NOPs.
TEST(ExecutableMemory, GrowsToWholePagesForLongerCode) {
    ExecutableMemory block;
    block.Install(ReturnInt(1));
    const std::size_t page = block.Capacity();
    const std::string longCode = std::string(page + 100, '\x90') + ReturnInt(7);
    block.Install(longCode);
    EXPECT_EQ(block.Capacity(), 2 * page);
    EXPECT_EQ(RunBlock(block), 7);
    EXPECT_EQ(PermissionsOf(block.Entry()).substr(0, 3), "r-x");
}

TEST(ExecutableMemory, MinimumCapacityKeepsTheEntryForCodeUpToIt) {
    ExecutableMemory block(3 * 4096);
    block.Install(ReturnInt(1));
    const void* entry = block.Entry();
    EXPECT_GE(block.Capacity(), 3u * 4096u);
    block.Install(std::string(2 * 4096, '\x90') + ReturnInt(5));
    EXPECT_EQ(block.Entry(), entry);
    EXPECT_EQ(RunBlock(block), 5);
}

// Shorter code gives back the pages that only the longer code used (they
// read as zeros), keeps its own, and longer code fits in again.
TEST(ExecutableMemory, ShorterCodeGivesBackPagesItNoLongerUses) {
    ExecutableMemory block(4 * 4096);
    const std::string longCode = std::string(3 * 4096, '\x90') + ReturnInt(3);
    const std::string shortCode = std::string(4096 + 10, '\x90') + ReturnInt(2);
    block.Install(longCode);
    const auto* start = static_cast<const unsigned char*>(block.Entry());
    block.Install(shortCode);
    EXPECT_EQ(block.Entry(), start);
    EXPECT_EQ(RunBlock(block), 2);
    EXPECT_EQ(start[2 * 4096], 0);  // past the short code's two pages
    EXPECT_EQ(start[3 * 4096], 0);
    block.Install(longCode);
    EXPECT_EQ(RunBlock(block), 3);
    EXPECT_EQ(PermissionsOf(block.Entry()).substr(0, 3), "r-x");
}

// Installing the same code again leaves it in place; code that differs only
// in its last bytes still replaces it.
TEST(ExecutableMemory, ReinstallsOnlyChangedCode) {
    ExecutableMemory block;
    for (std::uint32_t value : {7u, 7u, 0x07000007u, 7u, 7u}) {
        block.Install(ReturnInt(value));
        EXPECT_EQ(static_cast<std::uint32_t>(RunBlock(block)), value);
        EXPECT_EQ(PermissionsOf(block.Entry()).substr(0, 3), "r-x");
    }
}

}  // namespace
