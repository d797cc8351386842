/*
 * Holds a system version record, read from the running system or given by the caller, and formats
 * it as text.
 */
#include "plexor/dosversion.h"

#include <cstdio>
#include <utility>

DOsVersion::DOsVersion() {
    // A failed read leaves an empty record rather than a partly filled one.
    if (platform::readSystemVersion(version_) != 0)
        version_ = platform::SystemVersion();
}

DOsVersion::DOsVersion(platform::SystemVersion version) : version_(std::move(version)) {}

std::string DOsVersion::VersionText() const {
    char numbers[64];
    // The minor number is padded to two digits: 1 gives "01", 10 stays "10".
    std::snprintf(numbers, sizeof numbers, "%u.%2.2u (Build %u)", version_.major, version_.minor,
                  version_.build);
    std::string text = numbers;
    if (version_.version.find_first_not_of(" \t\r\n\f\v") != std::string::npos)
        text += " " + version_.version;
    return text;
}
