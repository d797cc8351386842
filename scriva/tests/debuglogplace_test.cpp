// Where /l puts the engine's debug log: the home folder when it is the user's own to write,
// else scriva's folder below the data folder; a log that cannot be written is said on standard
// error and no log is started.
#include "scriva/debuglogplace.h"

#include <sys/stat.h>

#include <regex>
#include <sstream>

#include "platform/privatemodule.h"
#include "scriva/scrivaprogram.h"
#include "scrivatestsupport.h"

namespace scrivatest {
namespace {

// What the test folder holds when a case runs: a program folder "install/bin" and a home
// folder "home" of the user's own, a data folder "data".
struct PlaceCase {
    const char* name;
    std::vector<std::string> arguments;          // after "run.txt /l /t"; "@" is the test folder
    std::function<void(const fs::path&)> setUp;  // given the test folder
    const char* log;    // the log's place below the test folder; "" for none
    const char* error;  // what standard error holds after "scriva: no debug log is written: "
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class DebugLogPlaceTest : public ScrivaTest, public testing::WithParamInterface<PlaceCase> {
protected:
    void SetUp() override {
        ScrivaTest::SetUp();
        fs::create_directories(Path("install/bin"));
        fs::create_directories(Path("home"));
        platform::setEnvironmentVariable("XDG_DATA_HOME", Path("data"));
        platform::setEnvironmentVariable("XDG_CONFIG_HOME", Path("config"));
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ScrivaTest::TearDown();
    }
    RecordingEngine engine_;
};

// Makes "install/bin" the program folder of an installation: its private module folder is there.
void installed(const fs::path& folder) {
    fs::create_directories(platform::privateModuleFolder((folder / "install/bin").string()));
}

TEST_P(DebugLogPlaceTest, LogGoesToTheOwnFolderOrSaysWhyNot) {
    const PlaceCase& c = GetParam();
    if (c.setUp) {
        c.setUp(folder_.path());
    }
    std::vector<std::string> arguments{"run.txt", "/l", "/t"};
    for (const std::string& argument : c.arguments) {
        arguments.push_back(argument[0] == '@' ? Path() + argument.substr(1) : argument);
    }
    TolvenixApp app(engine_, Path("install/bin"));
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(ScrivaProgram(app, engine_, in, out, err).Run(arguments), 0);

    const std::string log = *c.log == '\0' ? std::string() : Path(c.log);
    const std::string error = *c.error == '\0'
                                  ? std::string()
                                  : std::string("scriva: no debug log is written: ") +
                                        std::regex_replace(c.error, std::regex("@"), Path()) + "\n";
    EXPECT_EQ(err.str(), error);
    EXPECT_EQ(engine_.logPath, log);
    EXPECT_NE(out.str().find("Log file: " + log + "\n"), std::string::npos) << out.str();
    EXPECT_EQ(engine_.calls.back(), 210) << "the script runs with or without a log";
    if (!log.empty()) {
        EXPECT_TRUE(fs::is_regular_file(log));
    }
    if (log.find("/data/") != std::string::npos) {
        EXPECT_EQ(fs::status(Path("data/tolvenix/scriva")).permissions() &
                      (fs::perms::group_all | fs::perms::others_all),
                  fs::perms::none)
            << "the data folder scriva makes is its own";
    }
    EXPECT_EQ(fs::exists(Path("install/bin/tolvenix.log")),
              std::string(c.log) == "install/bin/tolvenix.log")
        << "nothing is written into the program's folder unless the log belongs there";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DebugLogPlaceTest,
    testing::Values(
        PlaceCase{"ProgramFolderOfABuildTree", {}, nullptr, "install/bin/tolvenix.log", ""},
        PlaceCase{"OwnHomeFolder", {"/h", "@/home"}, nullptr, "home/tolvenix.log", ""},
        PlaceCase{"InstalledProgramFolder", {}, installed, "data/tolvenix/scriva/tolvenix.log", ""},
        PlaceCase{"InstalledProgramFolderNamedAsHome",
                  {"/h", "@/install/bin"},
                  installed,
                  "data/tolvenix/scriva/tolvenix.log",
                  ""},
        PlaceCase{"SharedHomeFolder",
                  {"/h", "@/home"},
                  [](const fs::path& folder) { ::chmod((folder / "home").c_str(), 01777); },
                  "data/tolvenix/scriva/tolvenix.log",
                  ""},
        PlaceCase{"MissingHomeFolder",
                  {"/h", "@/missing"},
                  nullptr,
                  "data/tolvenix/scriva/tolvenix.log",
                  ""},
        PlaceCase{"LinkPlantedUnderTheName",
                  {"/h", "@/home"},
                  [](const fs::path& folder) {
                      fs::create_symlink(folder / "elsewhere.txt", folder / "home/tolvenix.log");
                  },
                  "",
                  "the file @/home/tolvenix.log cannot be written: Too many levels of symbolic "
                  "links"},
        PlaceCase{
            "AnotherFileUnderTheName",
            {"/h", "@/home"},
            [](const fs::path& folder) { fs::create_directory(folder / "home/tolvenix.log"); },
            "",
            "the file @/home/tolvenix.log cannot be written: Is a directory"},
        PlaceCase{"DataFolderThatCannotBeMade",
                  {},
                  [](const fs::path& folder) {
                      installed(folder);
                      testsupport::writeFile(folder / "data/tolvenix/scriva", "a file");
                  },
                  "",
                  "the folder @/data/tolvenix/scriva cannot be made: Not a directory"},
        PlaceCase{"NoDataFolderAtAll",
                  {},
                  [](const fs::path& folder) {
                      installed(folder);
                      testsupport::writeFile(folder / "plain", "a file");
                      platform::setEnvironmentVariable("XDG_DATA_HOME",
                                                       (folder / "plain/data").string());
                      platform::setEnvironmentVariable("XDG_CONFIG_HOME",
                                                       (folder / "plain/config").string());
                  },
                  "",
                  "the home folder @/install/bin cannot hold it, and there is no data folder "
                  "($XDG_DATA_HOME, else ~/.local/share) to hold it instead"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace scrivatest
