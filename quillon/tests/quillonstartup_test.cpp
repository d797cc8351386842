#include "quillon/quillonstartup.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/options.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"

namespace quillon {
namespace {

struct LogSwitchCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    bool expected;
};

void PrintTo(const LogSwitchCase& c, std::ostream* out) {
    *out << c.name;
}

class LogSwitchTest : public ::testing::TestWithParam<LogSwitchCase> {};

TEST_P(LogSwitchTest, LogAnywhereInTheCommandLineCaseCounts) {
    std::vector<const char*> argv{"quillon"};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    EXPECT_EQ(HasLogSwitch(static_cast<int>(argv.size()), argv.data()), GetParam().expected);
}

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
    const char* argv[] = {"/opt/x/log"};
    EXPECT_FALSE(HasLogSwitch(1, argv));
}

TEST(StartEngineTest, FoldersAndSeparatorBecomeTheEnginesAndLogFollowsTheSwitch) {
    testsupport::TempFolder folder("quillon-start");
    StartupFolders folders{folder.string() + "/home", folder.string() + "/private",
                           folder.string() + "/debuglog.txt"};
    for (bool log : {false, true}) {
        SCOPED_TRACE(log);
        tvxengine::Server engine;
        StartEngine(engine, folders, log);
        EXPECT_EQ(engine.HomeDir(), folders.home);
        EXPECT_EQ(engine.PrivateDir(), folders.privateFolder);
        EXPECT_EQ(engine.NewOptions()->OptionsSeparator(), ";");
        EXPECT_EQ(engine.DebugLogName(), log ? folders.debugLog : "");
    }
}

TEST(StartupFoldersTest, NothingIsWrittenBesideTheProgram) {
    const StartupFolders folders = StartupFolders::ForThisProgram();
    EXPECT_FALSE(folders.home.empty());
    EXPECT_NE(folders.privateFolder.rfind(folders.home + "/", 0), 0u) << folders.privateFolder;
    EXPECT_NE(folders.debugLog.rfind(folders.home + "/", 0), 0u) << folders.debugLog;
    EXPECT_TRUE(folders.privateFolder.ends_with("/tolvenix/quillon")) << folders.privateFolder;
    EXPECT_TRUE(folders.debugLog.ends_with("/debuglog.txt")) << folders.debugLog;
}

}  // namespace
}  // namespace quillon
