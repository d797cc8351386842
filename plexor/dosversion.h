// DOsVersion: the operating system's version record.
//
// On this system it comes from uname(): the kernel release gives major, minor and build
// ("6.1.0-18-amd64" => 6, 1, 0) and the kernel's build text stands where a service-pack text
// would be. v = major x 100 + minor.
#pragma once

#include <string>

#include "platform/systemversion.h"

class DOsVersion {
public:
    // Reads the record of the running system.
    DOsVersion();
    // A record made from given values (tests, and systems where uname failed).
    explicit DOsVersion(platform::SystemVersion version);

    unsigned Major() const { return version_.major; }
    unsigned Minor() const { return version_.minor; }
    unsigned Build() const { return version_.build; }
    // major x 100 + minor.
    unsigned Number() const { return version_.number(); }
    // "Linux".
    const std::string& SystemName() const { return version_.systemName; }
    // The kernel release, "6.1.0-18-amd64".
    const std::string& Release() const { return version_.release; }
    // The kernel's build text, "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)".
    const std::string& ServicePack() const { return version_.version; }

    // Major, ".", minor as two digits, " (Build ", build, ")", and a space and the build text
    // when it is not blank: "6.01 (Build 0) #1 SMP PREEMPT_DYNAMIC".
    std::string VersionText() const;

private:
    platform::SystemVersion version_;
};
