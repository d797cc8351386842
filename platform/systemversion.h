// The system version record, from uname(2).
//
// The kernel release gives the numbers:
//   "6.1.0-18-amd64"   => major 6, minor 1, build 0
//   "5.15.153.1-microsoft-standard-WSL2" => 5, 15, 153
//   "4.19"             => 4, 19, 0
// and the version line names Linux and the release: "Linux 6.1.0-18-amd64 (x86_64)".
#pragma once

#include <string>
#include <string_view>

namespace platform {

// What uname() says about the running system.
struct SystemVersion {
    std::string systemName;  // "Linux"
    std::string release;     // the kernel release, "6.1.0-18-amd64"
    std::string version;     // the kernel's build text, "#1 SMP PREEMPT_DYNAMIC Debian ..."
    std::string machine;     // "x86_64"
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;

    // major × 100 + minor, as the version number of the record is counted.
    unsigned number() const { return major * 100 + minor; }

    // "Linux 6.1.0-18-amd64 (x86_64)": the system, its release and, when known, the machine.
    std::string line() const;
};

// Fills `version` from uname(). Returns 0 or an errno value.
int readSystemVersion(SystemVersion& version);

// Reads the leading "major.minor.build" numbers of a kernel release; missing ones are 0.
void parseKernelRelease(std::string_view release, unsigned& major, unsigned& minor,
                        unsigned& build);

}  // namespace platform
