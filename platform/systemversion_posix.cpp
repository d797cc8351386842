/*
 * Copies the uname() fields into a SystemVersion and derives its three numbers from the release
 * text. A failed call leaves the record at its defaults, because it is reset first.
 */
#include "platform/systemversion.h"

#include <errno.h>
#include <sys/utsname.h>

namespace platform {

std::string SystemVersion::line() const {
    std::string text = systemName + " " + release;
    if (!machine.empty())
        text += " (" + machine + ")";
    return text;
}

void parseKernelRelease(std::string_view release, unsigned& major, unsigned& minor,
                        unsigned& build) {
    unsigned* parts[] = {&major, &minor, &build};
    // All three are zeroed before parsing, so each early return below leaves the missing numbers
    // at 0.
    for (unsigned* part : parts)
        *part = 0;
    size_t pos = 0;
    for (unsigned* part : parts) {
        size_t start = pos;
        unsigned number = 0;
        while (pos < release.size() && release[pos] >= '0' && release[pos] <= '9') {
            // Digits are taken only while the number is below 100000000, so it ends at 999999999
            // at most and cannot overflow; further digits are skipped.
            if (number < 100000000)
                number = number * 10 + static_cast<unsigned>(release[pos] - '0');
            ++pos;
        }
        if (pos == start)
            return;
        *part = number;
        if (pos >= release.size() || release[pos] != '.')
            return;
        ++pos;
    }
}

int readSystemVersion(SystemVersion& version) {
    version = SystemVersion();
    struct utsname names;
    if (::uname(&names) != 0)
        return errno;
    version.systemName = names.sysname;
    version.release = names.release;
    version.version = names.version;
    version.machine = names.machine;
    parseKernelRelease(version.release, version.major, version.minor, version.build);
    return 0;
}

}  // namespace platform
