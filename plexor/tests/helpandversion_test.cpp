// The plexor program answers "--help" and "--version" before it looks for a display, so both
// work where no window can open.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "testsupport/runprogram.h"

namespace {

testsupport::ProgramResult runWithoutDisplay(const std::string& argument) {
    return testsupport::runProgram(
        PLEXOR_PROGRAM, {.arguments = {argument},
                         .unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
}

TEST(PlexorProgram, AnswersHelpAndVersionWithoutADisplay) {
    const testsupport::ProgramResult version = runWithoutDisplay("--version");
    ASSERT_TRUE(version.started) << PLEXOR_PROGRAM;
    EXPECT_EQ(version.exitCode, 0) << version.errors;
    EXPECT_TRUE(std::regex_match(version.output,
                                 std::regex("plexor \\(Tolvenix\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.output;
    const testsupport::ProgramResult help = runWithoutDisplay("--help");
    EXPECT_EQ(help.exitCode, 0) << help.errors;
    EXPECT_EQ(help.output.substr(0, help.output.find('\n')),
              "Usage: plexor [/L] [/Register | /Unregister | /Embedding] [FILE]");
    EXPECT_EQ(help.errors, "");
}

}  // namespace
