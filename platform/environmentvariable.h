// Variables of this process's environment, which every program started later inherits.
#pragma once

#include <string>

namespace platform {

// Sets `name` to `value`, replacing an earlier value. Returns 0, or an errno value (EINVAL for
// an empty name or one that contains "=").
int setEnvironmentVariable(const std::string& name, const std::string& value);

// The value of `name`; false when it is not set.
bool environmentVariable(const std::string& name, std::string& value);

}  // namespace platform
