// The start of a window-test program. Window tests open real Qt windows and so need a display
// server: an X display (DISPLAY), a Wayland one (WAYLAND_DISPLAY), or Qt's off-screen platform
// (QT_QPA_PLATFORM=offscreen). Without one they fail with a message that says so; they never
// skip, so a run without a display cannot pass by testing nothing. Listing the tests
// (--gtest_list_tests, which CTest's test discovery does at build time) needs no display.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace testsupport {

// The exit code of a window-test program that found no display.
inline constexpr int kNoDisplayExitCode = 1;

// Why windows cannot be opened here, or an empty text when they can.
inline std::string missingDisplayReason() {
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return {};
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr &&
        (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0))
        return {};
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// True when the command line only asks GoogleTest to list the tests. Ask before
// testing::InitGoogleTest, which takes its flags out of the command line.
inline bool onlyListsTests(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

// True when the window tests may start. Otherwise prints, on standard error, that the tests
// need a display and how `make test` provides one; the program then ends with
// kNoDisplayExitCode.
inline bool displayReadyForWindowTests(const char* program) {
    const std::string reason = missingDisplayReason();
    if (reason.empty())
        return true;
    std::fprintf(stderr,
                 "%s: FAILED: the window tests need a display and %s.\n"
                 "Run them from a desktop session, or under a virtual X server: `make test` does "
                 "that with xvfb-run (scripts/with-display ctest ...).\n",
                 program, reason.c_str());
    return false;
}

}  // namespace testsupport
