// The application object: the engine version, the private folder with its expansions and
// usability test, and where configuration files are found.
#include "scriva/tolvenixapp.h"

#include <unistd.h>

#include "scriva/scrivapaths.h"
#include "scrivatestsupport.h"

namespace scrivatest {
namespace {

// Puts settings into the test's registry hives and environment, then asks a newly made TolvenixApp
// which folders and files it arrives at. The order matters: an application keeps the private
// folder it has worked out, so a changed setting needs a new object. LocateConfigFile builds on
// that folder, looking there before the program folder. ScopedVariable keeps environment changes
// from leaking into later tests. The two ScrivaPathsTest tests check the name functions alone,
// without folders or an engine.
constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;
constexpr RegistryRoot kMachine = RegistryRoot::kLocalMachine;

// Sets an environment variable for one test and puts the old state back afterwards.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::string& value) : name_(std::move(name)) {
        // The old value must be read before the next line overwrites it. The body uses name_
        // because the parameter has been moved from.
        had_ = platform::environmentVariable(name_, old_);
        platform::setEnvironmentVariable(name_, value);
    }
    ~ScopedVariable() {
        // A variable that did not exist is removed rather than set to an empty text, since the two
        // states can differ for code that reads it. Nested objects for one variable unwind
        // correctly, as the inner one is destroyed first.
        if (had_) {
            platform::setEnvironmentVariable(name_, old_);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

class TolvenixAppTest : public ScrivaTest {
protected:
    void SetUp() override {
        ScrivaTest::SetUp();
        fs::create_directories(Path("install/bin"));
    }
    // An application whose program folder is <test>/install/bin.
    std::unique_ptr<TolvenixApp> MakeApp() {
        return std::make_unique<TolvenixApp>(engine_, Path("install/bin"));
    }
    RecordingEngine engine_;
};

TEST_F(TolvenixAppTest, AsksTheEngineForItsVersionWhenMade) {
    auto app = MakeApp();
    // The list is not cleared here as it is in the program's tests, so it shows that construction
    // makes this one call and no other.
    EXPECT_EQ(engine_.calls, std::vector<int>{221});
    EXPECT_EQ(app->EngineVersion().major, 6);
    EXPECT_EQ(app->EngineVersion().minor, 1);
    EXPECT_EQ(app->EngineVersion().build, 42u);
}

TEST_F(TolvenixAppTest, ProgramFolderOfTheRunningProgram) {
    TolvenixApp app(engine_);
    // Given no folder, the application uses that of the running executable, here the test binary;
    // canonical resolves the /proc link to its real place.
    EXPECT_EQ(app.ProgramFolder(), fs::canonical("/proc/self/exe").parent_path().string());
    EXPECT_TRUE(app.StartFramework());
}

struct PrivateDirCase {
    const char* what;
    std::string setting;   // PrivateDir under HKEY_CURRENT_USER
    std::string expected;  // relative to the test folder unless it begins with "/"
};

TEST_F(TolvenixAppTest, PrivateDirExpansions) {
    const ScopedVariable dataHome("XDG_DATA_HOME", Path("data"));
    const ScopedVariable temp("TEMP", Path("temp"));
    // Set on purpose, though its value must not turn up: %lowername% is looked up as LOWERNAME,
    // which is a different variable on Linux, so the text stays as typed.
    const ScopedVariable lower("lowername", "never");
    const ScopedVariable leaf("SCRIVA_LEAF", "leaf");
    const ScopedVariable leaf2("SCRIVA_LEAF_2", "leaf2");
    // Made beforehand because just the last level of a private folder is created: "%temp%\x"
    // becomes temp/x, and x is the level left to make.
    fs::create_directory(Path("temp"));
    // Backslashes in a setting come out as slashes. For %%ProgFolder%% the program folder
    // install/bin gives its parent install, hence install/private. In "50% %SCRIVA_LEAF%" the
    // first percent sign opens no name and stays, while the variable after it is still replaced.
    const PrivateDirCase cases[] = {
        {"local application data", "%%AppData%%\\Search", "data/Search"},
        {"the program folder's parent", "%%ProgFolder%%/private", "install/private"},
        {"an environment variable, upper-cased", "%temp%\\x", "temp/x"},
        {"an unknown variable stays", Path("%NOSUCHVAR%_x"), "%NOSUCHVAR%_x"},
        {"a lone percent sign stays", Path("50% %SCRIVA_LEAF%"), "50% leaf"},
        {"underscores and digits in names", Path("%SCRIVA_LEAF_2%"), "leaf2"},
        {"names are looked up in upper case only", Path("%lowername%"), "%lowername%"},
        {"a plain folder", Path("plain"), "plain"},
    };
    for (const PrivateDirCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(kUser, "PrivateDir", c.setting);
        auto app = MakeApp();
        const std::string expected = c.expected[0] == '/' ? c.expected : Path(c.expected);
        EXPECT_EQ(app->HavePrivateDir(), 1);
        EXPECT_EQ(app->PrivateDir(), expected);
        // Stops the test if the folder is missing, as the directory iterator below would throw.
        ASSERT_TRUE(fs::is_directory(expected));
        // The probe file is gone again.
        for (const auto& entry : fs::directory_iterator(expected)) {
            // Searching backwards from position 0 can match at the start alone, so this tests for
            // the prefix.
            EXPECT_EQ(entry.path().filename().string().rfind(TolvenixApp::kTempFilePrefix, 0),
                      std::string::npos)
                << entry.path();
        }
    }
}

TEST_F(TolvenixAppTest, AppDataFallsBackToTheRoamingFolder) {
    // A file where the local folder should be: it can be neither found nor made.
    Write("blocked", "");
    const ScopedVariable dataHome("XDG_DATA_HOME", Path("blocked/data"));
    const ScopedVariable configHome("XDG_CONFIG_HOME", Path("config"));
    // With the local folder blocked, XDG_CONFIG_HOME is used, and its missing folder is created.
    EXPECT_EQ(TolvenixApp::AppDataFolder(), Path("config"));
    EXPECT_TRUE(fs::is_directory(Path("config")));
    {
        // A relative XDG_DATA_HOME is ignored and HOME's .local/share used instead. At the end of
        // the block the blocked value comes back.
        const ScopedVariable relative("XDG_DATA_HOME", "relative/data");
        const ScopedVariable home("HOME", Path("home"));
        EXPECT_EQ(TolvenixApp::AppDataFolder(), Path("home/.local/share"));
    }
}

TEST_F(TolvenixAppTest, PrivateDirFromGroupPolicyAndItsUsability) {
    // No setting at all: no private folder.
    EXPECT_EQ(MakeApp()->HavePrivateDir(), 0);

    SetValue(kMachine, "Group Policy", "PrivateDir", RegistryValue::fromString(Path("policy")));
    auto app = MakeApp();
    EXPECT_EQ(app->HavePrivateDir(), 1);
    EXPECT_EQ(app->PrivateDir(), Path("policy"));

    // Only one level is created.
    SetText(kUser, "PrivateDir", Path("a/b/c"));
    auto deep = MakeApp();
    // The policy folder is still set in the machine hive and usable, yet the result is 0: the
    // user's own setting comes first, and its failure does not lead back to the policy.
    EXPECT_EQ(deep->HavePrivateDir(), 0);
    EXPECT_FALSE(fs::exists(Path("a")));
    // The folder is kept, so a second call no longer tests it.
    EXPECT_EQ(deep->PrivateDir(), Path("a/b/c"));
    EXPECT_EQ(deep->HavePrivateDir(), 1);

    // A folder that cannot be written.
    fs::create_directory(Path("readonly"));
    fs::permissions(Path("readonly"), fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write despite the permission bits, so the check makes sense for other users only.
    if (::geteuid() != 0) {
        SetText(kUser, "PrivateDir", Path("readonly"));
        EXPECT_EQ(MakeApp()->HavePrivateDir(), 0);
    }
    fs::permissions(Path("readonly"), fs::perms::owner_all);

    // A file in the way.
    SetText(kUser, "PrivateDir", Write("file", "x"));
    EXPECT_EQ(MakeApp()->HavePrivateDir(), 0);
}

TEST_F(TolvenixAppTest, LocatesConfigurationFiles) {
    SetText(kUser, "PrivateDir", Path("private"));
    Write("private/stemming.dat", "p");
    Write("install/bin/stemming.dat", "b");
    Write("install/bin/noise.dat", "b");
    fs::create_directories(Path("install/bin/macros.xml"));  // a folder counts too
    auto app = MakeApp();
    std::string path;
    // The file exists in both folders, and the private one wins.
    EXPECT_TRUE(app->LocateConfigFile("stemming.dat", path));
    EXPECT_EQ(path, Path("private/stemming.dat"));
    EXPECT_TRUE(app->LocateConfigFile("noise.dat", path));
    EXPECT_EQ(path, Path("install/bin/noise.dat"));
    EXPECT_TRUE(app->LocateConfigFile("macros.xml", path));
    EXPECT_EQ(path, Path("install/bin/macros.xml"));
    // A failed search also empties path, which still held the macros.xml name from the call
    // before.
    EXPECT_FALSE(app->LocateConfigFile("thesaur.xml", path));
    EXPECT_EQ(path, "");
    // An absolute name is taken as it stands, never joined to a folder.
    EXPECT_TRUE(app->LocateConfigFile(Path("private/stemming.dat"), path));
    EXPECT_EQ(path, Path("private/stemming.dat"));
    // If the leading slash were dropped and the name joined, this would find the file in the
    // private folder.
    EXPECT_FALSE(app->LocateConfigFile("/stemming.dat", path));
}

TEST_F(TolvenixAppTest, WithoutAPrivateFolderOnlyTheProgramFolderCounts) {
    Write("install/bin/fields.xml", "b");
    // No PrivateDir is set in this test's empty hives, so the search must get by without a private
    // folder.
    auto app = MakeApp();
    std::string path;
    EXPECT_TRUE(app->LocateConfigFile("fields.xml", path));
    EXPECT_EQ(path, Path("install/bin/fields.xml"));
}

TEST(ScrivaPathsTest, RelativeNames) {
    const std::pair<const char*, bool> cases[] = {
        {"noise.dat", true},
        {"sub/noise.dat", true},
        {"", true},
        {"/etc/noise.dat", false},
        {"\\noise.dat", false},
        {"C:\\noise.dat", false},
        {"c:/noise.dat", false},
        {"C:", true},
        {"1:\\x", true},
        {"\\\\srv\\share", false},
        {"a\\b", true},
        {"http://h/n.dat", false},
        {"a://b", false},
    };
    for (const auto& [name, relative] : cases) {
        EXPECT_EQ(isRelativeName(name), relative) << name;
    }
}

TEST(ScrivaPathsTest, JoiningFolderAndName) {
    // A separator already at the folder's end or the name's start is kept and not doubled.
    // Otherwise a folder with backslashes alone is joined by a backslash, and one with both kinds
    // or none by a slash: "C:\a/b" and "n" give "C:\a/b/n".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/srv/priv", "noise.dat", "/srv/priv/noise.dat"},
        {"/srv/priv/", "noise.dat", "/srv/priv/noise.dat"},
        {"C:\\priv", "noise.dat", "C:\\priv\\noise.dat"},
        {"C:\\a/b", "n", "C:\\a/b/n"},
        {"priv", "n", "priv/n"},
        {"priv", "/n", "priv/n"},
        {"priv", "\\n", "priv\\n"},
    };
    for (const auto& [folder, name, joined] : cases) {
        EXPECT_EQ(joinFolderName(folder, name), joined) << folder << " + " << name;
    }
}

}  // namespace
}  // namespace scrivatest
