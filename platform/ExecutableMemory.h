#pragma once
// A block of memory holding generated machine code. The code is written while
// the block is read-write and then switched to read-execute: the block is
// never writable and executable at once. A later Install writes new code into
// the same block (back to read-write, write, back to read-execute) as long as
// it fits; longer code moves to a new block sized to it, so the entry point
// stays put only while the code fits.
#include <cstddef>
#include <stdexcept>
#include <string_view>

// What Install raises when the system refuses the block's memory or a change
// of its protection. It carries no text for the user: the caller words it.
class ExecutableMemoryError : public std::runtime_error {
public:
    enum class Refused { memory, protection };
    ExecutableMemoryError(Refused refused, const char* detail) : std::runtime_error(detail), refused(refused) {}
    Refused refused;
};

class ExecutableMemory {
public:
    // minimumCapacity: bytes that the first Install reserves at least, so that
    // later code up to that length keeps the same entry point.
    explicit ExecutableMemory(std::size_t minimumCapacity = 0);
    ~ExecutableMemory();
    ExecutableMemory(const ExecutableMemory&) = delete;
    ExecutableMemory& operator=(const ExecutableMemory&) = delete;

    // Copies `code` to the start of the block and makes it executable.
    // Raises ExecutableMemoryError when memory cannot be obtained or
    // protected; the block then holds no runnable code (Entry() is null).
    void Install(std::string_view code);

    // Start of the installed code; null before the first Install succeeds.
    const void* Entry() const { return installed_ ? base_ : nullptr; }
    // Bytes reserved: a whole number of pages, at least the installed code.
    std::size_t Capacity() const { return capacity_; }

private:
    void Reserve(std::size_t bytes);
    void Protect(int protection);
    void ReleasePagesBeyond(std::size_t bytes);

    std::size_t minimumCapacity_;
    void* base_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t usedBytes_ = 0;  // whole pages written by the last Install
    bool installed_ = false;
};
