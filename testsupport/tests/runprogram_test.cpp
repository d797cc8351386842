/*
 * Tries runProgram on small shell commands and TempFolder on the real file system. The cases cover
 * what is easiest to break: input and output flowing at once, the time-out, and removal of a
 * folder whose permissions were cut.
 */
#include "testsupport/runprogram.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/tempfolder.h"

namespace {

using testsupport::ProgramRun;
using testsupport::runProgram;

TEST(RunProgramTest, KeepsOutputAndErrorsApartWithTheExitCode) {
    const auto result = runProgram("sh", {.arguments = {"-c", "echo out; echo err >&2; exit 3"}});
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.output, "out\n");
    EXPECT_EQ(result.errors, "err\n");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.timedOut);
}

TEST(RunProgramTest, FeedsInputLargerThanAPipeWhileReadingOutput) {
    // 1 MiB is more than a pipe holds by default on Linux (64 KiB), so writing it all before
    // reading would leave cat and the test waiting on each other.
    const std::string input(1 << 20, 'x');
    const auto result = runProgram("cat", {.input = input});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output.size(), input.size());
}

TEST(RunProgramTest, EnvironmentAndFolder) {
    testsupport::TempFolder folder;
    ::setenv("RUNPROGRAM_GONE", "1", 1);
    // The shell's ${NAME-unset} gives "unset" only for a variable that does not exist, so one
    // merely emptied would fail the test.
    const auto result = runProgram(
        "sh", {.arguments = {"-c", "echo \"$RUNPROGRAM_SET:${RUNPROGRAM_GONE-unset}\"; pwd"},
               .environment = {{"RUNPROGRAM_SET", "yes"}},
               .unsetEnvironment = {"RUNPROGRAM_GONE"},
               .workingFolder = folder.string()});
    ::unsetenv("RUNPROGRAM_GONE");
    // The path is made canonical because TMPDIR may lead through a symbolic link, which pwd can
    // show resolved.
    EXPECT_EQ(result.output,
              "yes:unset\n" + std::filesystem::canonical(folder.path()).string() + "\n");
}

TEST(RunProgramTest, KillsTheWholeGroupAtTheTimeOut) {
    // The child's own child holds the output pipe open: only killing the group ends the wait.
    const auto result = runProgram("sh", {.arguments = {"-c", "sleep 30 & sleep 30"},
                                          .timeout = std::chrono::milliseconds(300)});
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, 128 + 9);
}

// Here fork succeeds and execvp fails, so the 127 comes from the child's own _exit.
TEST(RunProgramTest, AMissingProgramIsExitCode127) {
    EXPECT_EQ(runProgram("/nonexistent/program").exitCode, 127);
}

TEST(TempFolderTest, WritesReadsAndRemovesEverything) {
    std::filesystem::path kept;
    {
        testsupport::TempFolder folder("tempfolder-test");
        kept = folder.path();
        EXPECT_EQ(std::filesystem::status(kept).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
        folder.write("a/b/c.txt", "text");
        EXPECT_EQ(folder.read("a/b/c.txt"), "text");
        // Without the execute permission an ordinary user cannot reach b inside, so removal works
        // only if the destructor restores it first.
        std::filesystem::permissions(folder / "a", std::filesystem::perms::owner_read);
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
