/*
 * Checks what the program's command line and startup folders make of an engine. The first tests
 * pass argument lists to HasLogSwitch; the later ones hand a StartupFolders to StartEngine and
 * then ask the Server what it took over. The engine tests work in a TempFolder of their own and
 * collect the messages in a string stream, so that the exact text can be compared. The place of
 * the debug log is steered through TMPDIR, which has to be set before StartEngine runs.
 */
#include "quillon/quillonstartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <vector>

#include "engine/options.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"

namespace quillon {
namespace {

struct LogSwitchCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    bool expected;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const LogSwitchCase& c, std::ostream* out) {
    *out << c.name;
}

class LogSwitchTest : public ::testing::TestWithParam<LogSwitchCase> {};

TEST_P(LogSwitchTest, LogAnywhereInTheCommandLineCaseCounts) {
    std::vector<const char*> argv{"quillon"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    // The vector has no null pointer after its last element, unlike the argv of main, so the count
    // is the only bound: {"a", "b", "/log"} gives 4.
    EXPECT_EQ(HasLogSwitch(static_cast<int>(argv.size()), argv.data()), GetParam().expected);
}

// "x/logy" counts because the switch is looked for inside an argument, while "/" followed by "log"
// must not be joined into a match.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogSwitchTest,
    ::testing::Values(LogSwitchCase{"None", {}, false}, LogSwitchCase{"Alone", {"/log"}, true},
                      LogSwitchCase{"AfterOtherArguments", {"a", "b", "/log"}, true},
                      LogSwitchCase{"InsideAnArgument", {"x/logy"}, true},
                      LogSwitchCase{"Capitals", {"/LOG"}, false},
                      LogSwitchCase{"Dash", {"-log"}, false},
                      LogSwitchCase{"SplitOverTwoArguments", {"/", "log"}, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ProgramNameTest, ProgramNameIsNotPartOfTheCommandLine) {
    // The path itself contains "/log", so a search that began at index 0 instead of 1 would answer
    // true.
    const char* argv[] = {"/opt/x/log"};
    EXPECT_FALSE(HasLogSwitch(1, argv));
}

TEST(StartEngineTest, FoldersAndSeparatorBecomeTheEnginesAndLogFollowsTheSwitch) {
    testsupport::TempFolder folder("quillon-start");
    StartupFolders folders{folder.string() + "/home", folder.string() + "/private",
                           folder.string() + "/debuglog.txt"};
    for (bool log : {false, true}) {
        SCOPED_TRACE(log);
        // A new engine for each round keeps the log name set in one round from showing in the
        // other.
        tvxengine::Server engine;
        std::ostringstream errors;
        StartEngine(engine, folders, log, errors);
        EXPECT_EQ(errors.str(), "");
        EXPECT_EQ(engine.HomeDir(), folders.home);
        EXPECT_EQ(engine.PrivateDir(), folders.privateFolder);
        EXPECT_EQ(engine.NewOptions()->OptionsSeparator(), ";");
        EXPECT_EQ(engine.DebugLogName(), log ? folders.debugLog : "");
    }
}

TEST(StartupFoldersTest, NothingIsWrittenBesideTheProgram) {
    const StartupFolders folders = StartupFolders::ForThisProgram();
    EXPECT_FALSE(folders.home.empty());
    // With position 0, rfind can match only at the start, so 0 would mean that the private folder
    // lies below home. The added "/" keeps a home of "/a" from matching "/ab".
    EXPECT_NE(folders.privateFolder.rfind(folders.home + "/", 0), 0u) << folders.privateFolder;
    EXPECT_TRUE(folders.privateFolder.ends_with("/tolvenix/quillon")) << folders.privateFolder;
    // A name without a folder: the engine keeps it in the private temporary folder.
    EXPECT_EQ(folders.debugLog, "debuglog.txt");
}

// The debug log of the program's folders lies in the private temporary folder ($TMPDIR here)
// or nowhere: never at the root when there is no such folder, never through a link planted
// under its name; a log that is not written is said in one line.
struct DebugLogCase {
    const char* name;
    // Prepares the test folder; returns what TMPDIR is set to.
    std::function<std::string(const testsupport::TempFolder&)> prepare;
    // Begins with "/" because it is appended directly to the test folder's path.
    const char* written;  // the log written, below the test folder; "" for none
    // An "@" stands for the test folder's path, which is not known until the test runs.
    const char* error;    // the line on the error stream, after "quillon: The debug log "
};

void PrintTo(const DebugLogCase& c, std::ostream* out) {
    *out << c.name;
}

class DebugLogPlaceTest : public ::testing::TestWithParam<DebugLogCase> {
protected:
    // Runs after a failed test too, so the changed TMPDIR does not reach later tests in the same
    // process.
    void TearDown() override { ::unsetenv("TMPDIR"); }
};

TEST_P(DebugLogPlaceTest, LogIsInThePrivateTemporaryFolderOrNowhere) {
    testsupport::TempFolder folder("quillon-log");
    // Compared with the state after the run, so a file that already lay at the root does not fail
    // the test.
    const bool rootLogBefore = std::filesystem::exists("/debuglog.txt");
    ::setenv("TMPDIR", GetParam().prepare(folder).c_str(), 1);
    // The bare log name of ForThisProgram is kept, since its placing is under test; only home and
    // the private folder are moved into the test folder.
    StartupFolders folders = StartupFolders::ForThisProgram();
    folders.home = folder.string();
    folders.privateFolder = folder.string() + "/private";
    tvxengine::Server engine;
    std::ostringstream errors;
    StartEngine(engine, folders, true, errors);

    const std::string written =
        *GetParam().written == '\0' ? std::string() : folder.string() + GetParam().written;
    EXPECT_EQ(engine.DebugLogName(), written);
    if (!written.empty()) {
        EXPECT_NE(testsupport::readFile(written).find("Debug logging started"), std::string::npos);
    }
    const std::string error = GetParam().error;
    // For a link planted in "/tmp/x" the expected line is "quillon: The debug log
    // /tmp/x/debuglog.txt is not written: it is a symbolic link". Only "@" is replaced; a
    // "$TMPDIR" in the expected text stays as it is.
    EXPECT_EQ(errors.str(), error.empty()
                                ? std::string()
                                : "quillon: The debug log " +
                                      std::regex_replace(error, std::regex("@"), folder.string()) +
                                      "\n");
    EXPECT_EQ(std::filesystem::exists("/debuglog.txt"), rootLogBefore) << "no log at the root";
    EXPECT_EQ(testsupport::readFile(folder / "elsewhere.txt"), "") << "no line through a link";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DebugLogPlaceTest,
    ::testing::Values(
        DebugLogCase{"PrivateTemporaryFolder",
                     [](const testsupport::TempFolder& folder) { return folder.string(); },
                     "/debuglog.txt", ""},
        DebugLogCase{"NoTemporaryFolder",
                     [](const testsupport::TempFolder& folder) {
                         // TMPDIR then names a regular file, which gives the "Not a directory" at
                         // the end of the expected line.
                         return folder.write("a-file", "not a folder").string();
                     },
                     "",
                     "debuglog.txt is not written: there is no private temporary folder "
                     "($TMPDIR, else /tmp/tolvenix-<uid> of this user alone): Not a directory"},
        DebugLogCase{"LinkPlantedUnderTheName",
                     [](const testsupport::TempFolder& folder) {
                         // The target comes first and the link second. The target does not exist,
                         // so a log opened through the link would create it, and the test would
                         // find its text there.
                         std::filesystem::create_symlink(folder / "elsewhere.txt",
                                                         folder / "debuglog.txt");
                         return folder.string();
                     },
                     "", "@/debuglog.txt is not written: it is a symbolic link"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace quillon
