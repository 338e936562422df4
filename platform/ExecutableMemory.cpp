#include "platform/ExecutableMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

std::size_t WholePages(std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = bytes == 0 ? 1 : (bytes + page - 1) / page;
    return pages * page;
}

}  // namespace

ExecutableMemory::ExecutableMemory(std::size_t minimumCapacity) : minimumCapacity_(minimumCapacity) {}

ExecutableMemory::~ExecutableMemory() {
    if (base_ != nullptr) munmap(base_, capacity_);
}

void ExecutableMemory::Install(std::string_view code) {
    // The same code again (a formula compiled anew without change) needs no
    // change of protection; each change costs a system call and a flush of
    // the translation buffers of every processor the process ran on.
    if (installed_ && code.size() <= capacity_ && std::memcmp(base_, code.data(), code.size()) == 0) return;
    installed_ = false;
    if (code.size() > capacity_) Reserve(code.size() > minimumCapacity_ ? code.size() : minimumCapacity_);
    else Protect(PROT_READ | PROT_WRITE);
    std::memcpy(base_, code.data(), code.size());
    ReleasePagesBeyond(WholePages(code.size()));
    Protect(PROT_READ | PROT_EXEC);
    installed_ = true;
}

// A change of protection flushes the translation buffers page by page over
// the span of the pages that are present, so pages that held longer code
// before are given back (they read as zeros from then on): shorter code
// then pays only for its own pages. Should the kernel refuse, the pages keep
// their old bytes, which nothing runs, and only the speed suffers.
void ExecutableMemory::ReleasePagesBeyond(std::size_t bytes) {
    if (usedBytes_ > bytes) madvise(static_cast<char*>(base_) + bytes, usedBytes_ - bytes, MADV_DONTNEED);
    usedBytes_ = bytes;
}

// Maps a fresh read-write block first and lets the old one go only then, so a
// failure leaves the previous mapping to the destructor.
void ExecutableMemory::Reserve(std::size_t bytes) {
    const std::size_t size = WholePages(bytes);
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw ExecutableMemoryError(ExecutableMemoryError::Refused::memory,
                                    "The system refused memory for the code block (mmap)");
    if (base_ != nullptr) munmap(base_, capacity_);
    base_ = block;
    capacity_ = size;
    usedBytes_ = 0;
}

void ExecutableMemory::Protect(int protection) {
    if (mprotect(base_, capacity_, protection) != 0)
        throw ExecutableMemoryError(ExecutableMemoryError::Refused::protection,
                                    "The system refused to protect the code block (mprotect)");
}
