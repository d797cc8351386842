#include "platform/localtime.h"

#include <time.h>

#include <cstring>

namespace platform {

bool utcToLocalTime(int64_t secondsSinceEpoch, std::tm& local) {
    std::memset(&local, 0, sizeof local);
    const time_t seconds = static_cast<time_t>(secondsSinceEpoch);
    // localtime_r need not look at TZ again; a changed TZ takes effect from here on.
    ::tzset();
    if (::localtime_r(&seconds, &local) == nullptr) {
        std::memset(&local, 0, sizeof local);
        return false;
    }
    return true;
}

}  // namespace platform
