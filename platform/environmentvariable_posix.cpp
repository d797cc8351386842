/*
 * Thin wrappers over setenv and getenv that turn their results into an errno value or a found
 * flag.
 */
#include "platform/environmentvariable.h"

#include <errno.h>
#include <stdlib.h>

namespace platform {

int setEnvironmentVariable(const std::string& name, const std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos)
        return EINVAL;
    return ::setenv(name.c_str(), value.c_str(), 1) == 0 ? 0 : errno;
}

bool environmentVariable(const std::string& name, std::string& value) {
    const char* text = ::getenv(name.c_str());
    if (text == nullptr)
        return false;
    // A variable set to nothing still counts as set: `value` becomes empty and the result is true.
    value = text;
    return true;
}

}  // namespace platform
