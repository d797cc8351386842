// Local time as text.
#pragma once

#include <ctime>
#include <string>

namespace tvxengine::detail {

// `time` in local time formatted by strftime `format`; safe from any thread.
std::string formatLocalTime(std::time_t time, const char* format);

}  // namespace tvxengine::detail
