#include "platform/memoryprobe.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// A pipe holds at least one page, so a copy of up to 4096 bytes never blocks.
constexpr size_t kMaxRead = 4096;

}  // namespace

MemoryProbe::MemoryProbe() {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        pipe_[0] = pipe_[1] = -1;
}

MemoryProbe::~MemoryProbe() {
    if (pipe_[0] >= 0) {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
}

bool MemoryProbe::read(uint64_t address, void* out, size_t size) const {
    if (pipe_[0] < 0 || size > kMaxRead || address == 0)
        return false;
    ssize_t written;
    do {
        written = ::write(pipe_[1], reinterpret_cast<const void*>(address), size);
    } while (written < 0 && errno == EINTR);
    if (written <= 0)
        return false;
    // Drain what went in, also after a partial copy, so the pipe is empty for the next read.
    size_t drained = 0;
    while (drained < static_cast<size_t>(written)) {
        ssize_t n = ::read(pipe_[0], static_cast<char*>(out) + drained,
                           static_cast<size_t>(written) - drained);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        drained += static_cast<size_t>(n);
    }
    return static_cast<size_t>(written) == size;
}

}  // namespace platform
