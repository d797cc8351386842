// Reading memory that may not be mapped, without faulting: the bytes go through a pipe, and
// the kernel answers an unreadable address with EFAULT where a plain load would raise
// SIGSEGV. For walking a damaged call stack inside a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A pipe of its own for copying memory; async-signal-safe, one thread at a time.
class MemoryProbe {
public:
    MemoryProbe();
    ~MemoryProbe();
    MemoryProbe(const MemoryProbe&) = delete;
    MemoryProbe& operator=(const MemoryProbe&) = delete;

    // Copies `size` bytes (at most 4096) at `address` into `out`. Returns false, leaving
    // `out` undefined, when any of them is not readable or the pipe could not be made.
    bool read(uint64_t address, void* out, size_t size) const;

private:
    int pipe_[2] = {-1, -1};
};

}  // namespace platform
