/*
 * Formats a time as local text, one thread at a time.
 */
#include "tvxen600/support/timetext.h"

#include <mutex>

namespace tvxengine::detail {

std::string formatLocalTime(std::time_t time, const char* format) {
    // std::localtime shares one buffer between threads.
    static std::mutex mutex;
    // Held through strftime too, because `local` points into the shared buffer.
    std::lock_guard<std::mutex> lock(mutex);
    const std::tm* local = std::localtime(&time);
    if (local == nullptr) {
        return std::string();
    }
    // Text that does not fit makes strftime return 0, which gives an empty string.
    char text[64];
    const size_t n = std::strftime(text, sizeof text, format, local);
    return std::string(text, n);
}

}  // namespace tvxengine::detail
