// The check tolvenix_expect_help_and_version adds for one program: started without a display,
// it answers "--help" with its usage text and "--version" with its version line, exit status 0,
// nothing on standard error. The program's path, name and first usage line come from the build.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "testsupport/runprogram.h"

namespace {

testsupport::ProgramResult runWithoutDisplay(const std::string& argument) {
    return testsupport::runProgram(
        CHECKED_PROGRAM, {.arguments = {argument},
                          .unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
}

TEST(ProgramAnswers, HelpAndVersionWithoutADisplay) {
    const testsupport::ProgramResult version = runWithoutDisplay("--version");
    ASSERT_TRUE(version.started) << CHECKED_PROGRAM;
    EXPECT_EQ(version.exitCode, 0) << version.errors;
    EXPECT_TRUE(
        std::regex_match(version.output, std::regex(std::string(CHECKED_PROGRAM_NAME) +
                                                    " \\(Tolvenix\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.output;
    EXPECT_EQ(version.errors, "");
    const testsupport::ProgramResult help = runWithoutDisplay("--help");
    EXPECT_EQ(help.exitCode, 0) << help.errors;
    EXPECT_EQ(help.output.substr(0, help.output.find('\n')), CHECKED_USAGE_LINE);
    EXPECT_EQ(help.errors, "");
}

}  // namespace
