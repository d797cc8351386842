/*
 * Checks the parsing of kernel release strings against a table, then compares readSystemVersion
 * with what the running kernel reports under /proc. The table covers suffixes, missing parts and
 * text that does not start with a digit.
 */
#include "platform/systemversion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace platform {
namespace {

TEST(SystemVersion, ReadsTheNumbersOfAKernelRelease) {
    const struct {
        const char* release;
        unsigned major, minor, build;
    } cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.153.1-microsoft-standard-WSL2", 5, 15, 153},
        {"4.19", 4, 19, 0},
        {"6.8.0+", 6, 8, 0},
        {"3", 3, 0, 0},
        {"", 0, 0, 0},
        {"v6.1", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting at 99 shows that missing parts are really written as 0 and not just left alone.
        unsigned major = 99, minor = 99, build = 99;
        parseKernelRelease(c.release, major, minor, build);
        EXPECT_EQ(major, c.major) << c.release;
        EXPECT_EQ(minor, c.minor) << c.release;
        EXPECT_EQ(build, c.build) << c.release;
    }
}

TEST(SystemVersion, NamesLinuxAndTheRunningRelease) {
    std::string release;
    std::getline(std::ifstream("/proc/sys/kernel/osrelease"), release);
    SystemVersion version;
    ASSERT_EQ(readSystemVersion(version), 0);
    EXPECT_EQ(version.systemName, "Linux");
    EXPECT_EQ(version.release, release);
    EXPECT_EQ(version.line(), "Linux " + release + " (" + version.machine + ")");
    // Cuts the release before its second dot: in "6.1.0-18-amd64" the dots are at 1 and 3, so
    // "6.1" remains.
    EXPECT_EQ(std::to_string(version.major) + "." + std::to_string(version.minor),
              release.substr(0, release.find('.', release.find('.') + 1)));
    // Release 6.1 gives 601.
    EXPECT_EQ(version.number(), version.major * 100 + version.minor);
}

}  // namespace
}  // namespace platform
