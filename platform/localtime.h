// Local time of the system's time zone (TZ, else /etc/localtime), through localtime_r.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// Fills `local` with the local calendar time of `secondsSinceEpoch` (UTC). Returns false,
// leaving `local` zeroed, when the time cannot be represented.
bool utcToLocalTime(int64_t secondsSinceEpoch, std::tm& local);

}  // namespace platform
