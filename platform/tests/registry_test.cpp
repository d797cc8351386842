/*
 * Checks a registry kept in text files, one hive file for each root: where the files lie, how keys
 * and values are created, read, listed and deleted, and how damaged files and simultaneous writers
 * are handled. The RegistryTest fixture points TOLVENIX_REGISTRY_DIR at a temporary folder, so its
 * tests work on hives of their own. A RegistryKey has to be opened or created before its values
 * are used, and a change reaches the file at once. The tests of installed layouts copy this very
 * program into a prefix and run the copy, which prints its hive path and ends.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/privatemodule.h"
#include "testsupport/runprogram.h"
#include "testsupport/tempfolder.h"

namespace platform {
namespace {

// Started with kHiveProbeVariable set, this test program prints the file of the machine hive
// and ends before any test runs: the installation tests copy it into a prefix and run it there.
constexpr const char* kHiveProbeVariable = "TOLVENIX_REGISTRY_HIVE_PROBE";
// A variable at namespace scope is set up before main() begins, which lets the lambda answer and
// leave before GoogleTest starts. Its value is not needed; in an ordinary run the variable is
// unset and the lambda returns false.
[[maybe_unused]] const bool hiveProbeRun = [] {
    if (::getenv(kHiveProbeVariable) == nullptr)
        return false;
    const std::string hive = registryHivePath(RegistryRoot::kLocalMachine);
    // No newline follows the path, so the caller can compare the output as a whole.
    std::fputs(hive.c_str(), stdout);
    // _Exit() need not write out buffered output, so it is flushed by hand.
    std::fflush(stdout);
    // _Exit() runs no destructors of static objects and no exit handlers, at a moment when part of
    // the program may not be set up yet.
    std::_Exit(0);
}();

namespace fs = std::filesystem;

using testsupport::readFile;
using testsupport::writeFile;

// Each test gets its own hive folder through TOLVENIX_REGISTRY_DIR.
class RegistryTest : public ::testing::Test {
protected:
    // The variable is looked at when a hive path is worked out, so a test may point it elsewhere
    // later on, as some below do.
    void SetUp() override { ::setenv("TOLVENIX_REGISTRY_DIR", folder_.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("TOLVENIX_REGISTRY_DIR"); }
    fs::path userHive() const { return folder_ / "user.reg"; }

    // A member of the fixture, which GoogleTest builds anew for each test, so it exists before
    // SetUp() and no hive passes from one test to the next.
    testsupport::TempFolder folder_{"registry-test"};
};

TEST(RegistryRootNames, FullAndShortNamesInAnyCase) {
    // A root that is not supported, a name with a subkey behind it and a name one letter short are
    // all refused. The root in those rows is not compared.
    const struct {
        const char* text;
        bool ok;
        RegistryRoot root;
    } cases[] = {
        {"HKEY_CURRENT_USER", true, RegistryRoot::kCurrentUser},
        {"hkcu", true, RegistryRoot::kCurrentUser},
        {"HKEY_local_MACHINE", true, RegistryRoot::kLocalMachine},
        {"HKLM", true, RegistryRoot::kLocalMachine},
        {"HKEY_CLASSES_ROOT", true, RegistryRoot::kClassesRoot},
        {"HkCr", true, RegistryRoot::kClassesRoot},
        {"HKEY_USERS", false, RegistryRoot::kCurrentUser},
        {"HKCU\\x", false, RegistryRoot::kCurrentUser},
        {"HKEY_CURRENT_USE", false, RegistryRoot::kCurrentUser},
        {"", false, RegistryRoot::kCurrentUser},
    };
    for (const auto& c : cases) {
        RegistryRoot root = RegistryRoot::kCurrentUser;
        EXPECT_EQ(parseRegistryRootName(c.text, root), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(root, c.root) << c.text;
        }
    }
    EXPECT_STREQ(registryRootName(RegistryRoot::kLocalMachine), "HKEY_LOCAL_MACHINE");
}

TEST(RegistryHivePaths, FollowTheEnvironment) {
    // Copied into a string, because the text getenv() points to may be gone once setenv() changes
    // the variable.
    std::string savedHome = ::getenv("HOME") ? ::getenv("HOME") : "";
    ::unsetenv("TOLVENIX_REGISTRY_DIR");
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(registryHivePath(RegistryRoot::kCurrentUser), "/cfg/tolvenix/user.reg");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    // XDG_CONFIG_HOME counts when it is an absolute path. A relative one is passed over, as if it
    // were unset, and the path falls back to .config in the home folder.
    EXPECT_EQ(registryHivePath(RegistryRoot::kCurrentUser),
              "/home/someone/.config/tolvenix/user.reg");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(registryHivePath(RegistryRoot::kCurrentUser),
              "/home/someone/.config/tolvenix/user.reg");
    EXPECT_EQ(registryHivePath(RegistryRoot::kLocalMachine), "/etc/tolvenix/system.reg");
    EXPECT_EQ(registryHivePath(RegistryRoot::kClassesRoot), "/etc/tolvenix/classes.reg");
    ::setenv("TOLVENIX_REGISTRY_DIR", "/tmp/hives", 1);
    // The override names the folder itself: no subfolder is added, and all three hives lie in it,
    // the user's as well as the machine's.
    EXPECT_EQ(registryHivePath(RegistryRoot::kCurrentUser), "/tmp/hives/user.reg");
    EXPECT_EQ(registryHivePath(RegistryRoot::kLocalMachine), "/tmp/hives/system.reg");
    EXPECT_EQ(registryHivePath(RegistryRoot::kClassesRoot), "/tmp/hives/classes.reg");
    ::unsetenv("TOLVENIX_REGISTRY_DIR");
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(RegistryHivePaths, TheMachineHivesLieInTheConfigurationFolderOfTheInstallation) {
    // The prefixes / and /usr share the system's /etc, and one below /opt goes to /etc/opt with
    // the rest of its path, so the name appears twice for /opt/tolvenix: once from the prefix and
    // once as the hive folder. Other prefixes keep an etc folder of their own. A slash at the end
    // makes no difference.
    const struct {
        const char* prefix;
        const char* folder;
    } cases[] = {
        {"/usr", "/etc/tolvenix"},
        {"/usr/", "/etc/tolvenix"},
        {"/", "/etc/tolvenix"},
        {"/usr/local", "/usr/local/etc/tolvenix"},
        {"/tmp/p", "/tmp/p/etc/tolvenix"},
        {"/tmp/p/", "/tmp/p/etc/tolvenix"},
        {"/opt/tolvenix", "/etc/opt/tolvenix/tolvenix"},
        {"/home/ann/.local", "/home/ann/.local/etc/tolvenix"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(machineHiveFolderOf(c.prefix), c.folder) << c.prefix;
}

// A copy of this program in <prefix>/bin of an installation (the private module folder made
// beside bin), asked for the machine hive as the installed programs ask.
class RegistryInstalledLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        char self[4096] = {};
        // readlink() adds no closing zero, so the string below is made from the length it returns.
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(length, 0) << "/proc/self/exe cannot be read";
        program_ = std::string(self, static_cast<size_t>(length));
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
    }

    // The machine hive that a copy of this program at `copy` reads.
    std::string hiveOf(const fs::path& copy,
                       std::vector<std::pair<std::string, std::string>> environment = {}) {
        // With an error code, a failed copy becomes a failed check with a message instead of an
        // exception.
        std::error_code failure;
        fs::create_directories(copy.parent_path());
        // One test asks the same copy twice, so an existing file has to be replaced.
        fs::copy_file(program_, copy, fs::copy_options::overwrite_existing, failure);
        EXPECT_FALSE(failure) << "cannot copy the test program: " << failure.message();
        // A hive folder passed in by the test must reach the copy. Without one the variable is
        // removed, so that a value set around the test program cannot decide the result.
        const bool hiveFolderGiven =
            std::any_of(environment.begin(), environment.end(),
                        [](const auto& pair) { return pair.first == "TOLVENIX_REGISTRY_DIR"; });
        environment.emplace_back(kHiveProbeVariable, "1");
        testsupport::ProgramRun run{.environment = environment};
        if (!hiveFolderGiven)
            run.unsetEnvironment.push_back("TOLVENIX_REGISTRY_DIR");
        const testsupport::ProgramResult result = testsupport::runProgram(copy.string(), run);
        EXPECT_TRUE(result.started && result.exitCode == 0)
            << copy << " exit " << result.exitCode << ": " << result.errors;
        return result.output;
    }

    fs::path program_;
    testsupport::TempFolder folder_{"registry-installed"};
};

TEST_F(RegistryInstalledLayoutTest, AnInstalledProgramReadsTheMachineHivesOfItsPrefix) {
    const fs::path prefix = folder_ / "prefix";
    // The private module folder beside bin is what marks the prefix as an installation, so it must
    // exist before the copy runs. The copy in the tree folder below has none and falls back to
    // /etc.
    fs::create_directories(privateModuleFolder((prefix / "bin").string()));
    EXPECT_EQ(hiveOf(prefix / "bin" / "probe"), (prefix / "etc/tolvenix/system.reg").string());
    // The tests' folder still wins.
    EXPECT_EQ(hiveOf(prefix / "bin" / "probe", {{"TOLVENIX_REGISTRY_DIR", "/tmp/hives"}}),
              "/tmp/hives/system.reg");
    // Outside an installation (a build tree, a copy): the machine's own folder.
    EXPECT_EQ(hiveOf(folder_ / "tree" / "probe"), "/etc/tolvenix/system.reg");
    // This test program is not in an installation itself, so it gives the same path as that copy.
    EXPECT_EQ(registryHivePath(RegistryRoot::kLocalMachine), "/etc/tolvenix/system.reg");
}

TEST_F(RegistryTest, MissingHiveIsEmpty) {
    RegistryKey key;
    // The root of a hive opens even when there is no file, and then simply has no subkeys; a path
    // below it is not found.
    EXPECT_EQ(key.open(RegistryRoot::kLocalMachine, ""), RegistryStatus::kOk);
    // The old entry shows that the list is cleared and not added to.
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(key.subkeyNames(names), RegistryStatus::kOk);
    EXPECT_TRUE(names.empty());
    RegistryValue value;
    EXPECT_EQ(key.readValue("x", value), RegistryStatus::kNotFound);
    EXPECT_EQ(key.systemError(), ENOENT);

    EXPECT_EQ(key.open(RegistryRoot::kLocalMachine, "Software\\Microsoft\\Internet Explorer"),
              RegistryStatus::kNotFound);
    EXPECT_FALSE(key.isOpen());
    // The message has to name the hive file that was looked for.
    EXPECT_NE(key.errorMessage().find((folder_ / "system.reg").string()), std::string::npos)
        << key.errorMessage();
    // Opening and reading must not create the file.
    EXPECT_FALSE(fs::exists(folder_ / "system.reg"));
}

TEST_F(RegistryTest, ValuesWrittenAreReadBackFromTheFile) {
    RegistryKey writer;
    ASSERT_EQ(writer.create(RegistryRoot::kCurrentUser, "Software\\Tolvenix Corp.\\plexor"),
              RegistryStatus::kOk);
    // The empty name is the key's default value. The text needs escaping for its quotes,
    // backslashes and newline. The last two hold zero bytes, so their length is given: the expand
    // string is three characters and the zero that ends them, kept as raw data.
    const std::vector<RegistryNamedValue> values = {
        {"", RegistryValue::fromString("default")},
        {"Text", RegistryValue::fromString("a \"quoted\" C:\\path\nsecond line")},
        {"Number", RegistryValue::fromDword(1234567)},
        {"Blob", RegistryValue::fromBinary(std::string("\0\x01\xfe\xff", 4))},
        {"Expand", RegistryValue{RegistryValueType::kExpandString, std::string("%T%\0", 4)}},
    };
    for (const RegistryNamedValue& named : values) {
        ASSERT_EQ(writer.writeValue(named.name, named.value), RegistryStatus::kOk) << named.name;
    }
    // The first line that marks the format: eight characters and the newline.
    EXPECT_EQ(readFile(userHive()).substr(0, 9), "REGEDIT4\n");

    RegistryKey reader;
    // A second key object, opened with other letter case, has to get everything from the file.
    // path() gives the names as they were created, not as they were asked for.
    ASSERT_EQ(reader.open(RegistryRoot::kCurrentUser, "software\\TOLVENIX CORP.\\Plexor"),
              RegistryStatus::kOk);
    EXPECT_EQ(reader.path(), "Software\\Tolvenix Corp.\\plexor");
    for (const RegistryNamedValue& named : values) {
        RegistryValue value;
        ASSERT_EQ(reader.readValue(named.name, value), RegistryStatus::kOk) << named.name;
        EXPECT_EQ(value, named.value) << named.name;
    }
    std::vector<RegistryNamedValue> listed;
    ASSERT_EQ(reader.values(listed), RegistryStatus::kOk);
    EXPECT_EQ(listed.size(), values.size());

    // Only the hive and its lock file are left in the folder.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
        files.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"user.reg", "user.reg.lock"}));
}

TEST_F(RegistryTest, DeletesValuesAndKeysWithSubkeys) {
    RegistryKey key;
    ASSERT_EQ(key.create(RegistryRoot::kCurrentUser, "Software\\A\\B\\C"), RegistryStatus::kOk);
    ASSERT_EQ(key.writeValue("v", RegistryValue::fromDword(1)), RegistryStatus::kOk);
    // The name AB begins like A, so a deletion that compared the start of the path as plain text
    // would take it along. The create also moves key from C to AB.
    ASSERT_EQ(key.create(RegistryRoot::kCurrentUser, "Software\\AB"), RegistryStatus::kOk);

    RegistryKey software;
    ASSERT_EQ(software.open(RegistryRoot::kCurrentUser, "Software"), RegistryStatus::kOk);
    std::vector<std::string> names;
    ASSERT_EQ(software.subkeyNames(names), RegistryStatus::kOk);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "AB"}));

    // The name matches in any letter case, and the keys B and C below go with it.
    EXPECT_EQ(software.deleteKey("a"), RegistryStatus::kOk);
    ASSERT_EQ(software.subkeyNames(names), RegistryStatus::kOk);
    EXPECT_EQ(names, (std::vector<std::string>{"AB"}));
    EXPECT_EQ(key.open(RegistryRoot::kCurrentUser, "Software\\A\\B\\C"), RegistryStatus::kNotFound);
    EXPECT_EQ(software.deleteKey("a"), RegistryStatus::kNotFound);
    // An empty name would mean the opened key itself, which cannot be deleted this way.
    EXPECT_EQ(software.deleteKey(""), RegistryStatus::kInvalidArgument);

    ASSERT_EQ(key.open(RegistryRoot::kCurrentUser, "Software\\AB"), RegistryStatus::kOk);
    ASSERT_EQ(key.writeValue("x", RegistryValue::fromString("1")), RegistryStatus::kOk);
    // Value names match in any letter case too.
    EXPECT_EQ(key.deleteValue("X"), RegistryStatus::kOk);
    EXPECT_EQ(key.deleteValue("x"), RegistryStatus::kNotFound);

    // A key deleted by someone else since it was opened takes no more values.
    ASSERT_EQ(software.deleteKey("AB"), RegistryStatus::kOk);
    // The key object is still open, but the write must look at the hive as it is now. If it
    // trusted its earlier reading, it would bring the deleted key back.
    EXPECT_EQ(key.writeValue("y", RegistryValue::fromString("1")), RegistryStatus::kNotFound);
    EXPECT_EQ(readFile(userHive()).find("\"y\""), std::string::npos);
}

TEST_F(RegistryTest, SubkeysOpenOnTheSameReading) {
    RegistryKey key;
    ASSERT_EQ(key.create(RegistryRoot::kClassesRoot, "AcroExch.Document\\shell\\open\\command"),
              RegistryStatus::kOk);
    ASSERT_EQ(key.writeValue("", RegistryValue::fromString("\"/opt/reader\" %1")),
              RegistryStatus::kOk);
    RegistryKey classes;
    // The empty path opens the root of the hive, from which keys at any depth can be reached with
    // openSubkey().
    ASSERT_EQ(classes.open(RegistryRoot::kClassesRoot, ""), RegistryStatus::kOk);
    fs::remove(folder_ / "classes.reg");  // the reading made by open() is what counts

    RegistryKey command;
    // The file is gone at this point, so the subkey and its value can come from nowhere but the
    // reading held by classes. path() again gives the stored spelling.
    ASSERT_EQ(classes.openSubkey("acroexch.document\\SHELL\\open\\command", command),
              RegistryStatus::kOk);
    EXPECT_EQ(command.path(), "AcroExch.Document\\shell\\open\\command");
    RegistryValue value;
    ASSERT_EQ(command.readValue("", value), RegistryStatus::kOk);
    EXPECT_EQ(value.data, "\"/opt/reader\" %1");
    RegistryKey missing;
    EXPECT_EQ(classes.openSubkey("acrobat", missing), RegistryStatus::kNotFound);
    // A failed openSubkey() leaves the key closed.
    EXPECT_FALSE(missing.isOpen());
}

TEST_F(RegistryTest, RefusesNamesTheHiveCannotHold) {
    RegistryKey key;
    // The hive is a text file with a key to a line, so a newline in a name would split the line
    // and damage the file. The same holds for the value name below.
    EXPECT_EQ(key.create(RegistryRoot::kCurrentUser, "a\nb"), RegistryStatus::kInvalidArgument);
    EXPECT_EQ(key.systemError(), EINVAL);
    ASSERT_EQ(key.create(RegistryRoot::kCurrentUser, "a"), RegistryStatus::kOk);
    EXPECT_EQ(key.writeValue("x\ny", RegistryValue::fromDword(1)),
              RegistryStatus::kInvalidArgument);
    RegistryKey closed;
    RegistryValue value;
    // A key that was not opened refuses to read, which is a different answer from a value that is
    // not found.
    EXPECT_EQ(closed.readValue("x", value), RegistryStatus::kInvalidArgument);
}

TEST_F(RegistryTest, DamagedHiveIsRefusedAndLeftAlone) {
    // Lines count from 1: the format line is the first, the blank one the second, the key the
    // third and the value the fourth.
    const struct {
        const char* label;
        const char* text;
        const char* where;
    } cases[] = {
        {"key line cut off", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\T", "line 3: key line"},
        {"string cut off", "REGEDIT4\n\n[HKEY_CURRENT_USER\\T]\n\"Name\"=\"val",
         "line 4: string value without closing quote"},
        {"continuation at end", "REGEDIT4\n\n[HKEY_CURRENT_USER\\T]\n\"B\"=hex:00,01,\\\n",
         "line 4: binary value continued"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(userHive(), c.text);
        RegistryKey key;
        EXPECT_EQ(key.open(RegistryRoot::kCurrentUser, ""), RegistryStatus::kCorruptHive);
        EXPECT_EQ(key.systemError(), EBADMSG);
        EXPECT_NE(key.errorMessage().find(userHive().string() + ", " + c.where), std::string::npos)
            << key.errorMessage();
        // create() has to read the hive before it changes it, and must give up here. Treating the
        // damaged file as empty would replace it and lose everything the user had in it.
        EXPECT_EQ(key.create(RegistryRoot::kCurrentUser, "T"), RegistryStatus::kCorruptHive);
        EXPECT_EQ(readFile(userHive()), c.text);
    }
}

// Each child process writes its own values, one change at a time, while the other does too.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    // A change that wrote back an older reading of the hive would drop what the other process had
    // stored in between. Sixty changes from each side give such a loss many chances to show.
    const int kWrites = 60;
    std::vector<pid_t> children;
    for (char writer : {'a', 'b'}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child counts its failures and hands them over as an exit code, since a failed check
        // in it would not be known to the parent. It leaves through _exit(), so it neither goes on
        // with the test nor writes out buffers copied by the fork.
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                RegistryKey key;
                // The comparison gives 1 for a failure and 0 otherwise, so the sum is the number
                // of failures.
                failures +=
                    key.create(RegistryRoot::kCurrentUser, "Software\\Race") != RegistryStatus::kOk;
                std::string name = std::string(1, writer) + std::to_string(i);
                failures +=
                    key.writeValue(name, RegistryValue::fromDword(static_cast<uint32_t>(i))) !=
                    RegistryStatus::kOk;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryKey key;
    ASSERT_EQ(key.open(RegistryRoot::kCurrentUser, "Software\\Race"), RegistryStatus::kOk);
    std::vector<RegistryNamedValue> values;
    ASSERT_EQ(key.values(values), RegistryStatus::kOk);
    // 60 values from each of the two writers, with names from a0 to a59 and b0 to b59, make 120.
    EXPECT_EQ(values.size(), 2u * kWrites);
    for (char writer : {'a', 'b'}) {
        for (int i = 0; i < kWrites; ++i) {
            RegistryValue value;
            std::string name = std::string(1, writer) + std::to_string(i);
            ASSERT_EQ(key.readValue(name, value), RegistryStatus::kOk) << name;
            EXPECT_EQ(value.dword(), static_cast<uint32_t>(i));
        }
    }
}

TEST_F(RegistryTest, CreatesTheHiveFolderAndKeepsTheHiveMode) {
    // Two levels are missing, so making the last folder alone would not do.
    fs::path nested = folder_ / "deeper" / "hives";
    ::setenv("TOLVENIX_REGISTRY_DIR", nested.c_str(), 1);
    RegistryKey key;
    ASSERT_EQ(key.create(RegistryRoot::kCurrentUser, "X"), RegistryStatus::kOk);
    ASSERT_TRUE(fs::exists(nested / "user.reg"));
    // The mode is narrowed to the owner after the first write. The next write puts a new file in
    // place of the old one, so the mode must be carried over, or the hive would become readable to
    // others under a usual umask.
    fs::permissions(nested / "user.reg", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(key.writeValue("v", RegistryValue::fromDword(1)), RegistryStatus::kOk);
    EXPECT_EQ(fs::status(nested / "user.reg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RegistryTest, AHiveThatIsALinkIsWrittenThrough) {
    fs::create_directory(folder_ / "shared");
    fs::path target = folder_ / "shared" / "tolvenix-user.reg";
    writeFile(target, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Kept]\n\"old\"=dword:00000001\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // The target is relative to the folder of the link, not to the current folder, and has to be
    // resolved that way.
    fs::create_symlink("shared/tolvenix-user.reg", userHive());

    RegistryKey key;
    ASSERT_EQ(key.create(RegistryRoot::kCurrentUser, "Kept"), RegistryStatus::kOk);
    ASSERT_EQ(key.writeValue("new", RegistryValue::fromDword(2)), RegistryStatus::kOk);
    // Renaming a new file onto the link's own path would replace the link with a plain file and
    // leave the target out of date.
    EXPECT_TRUE(fs::is_symlink(userHive()));
    std::string text = readFile(target);
    // The value that was in the target before shows that the link was followed for reading as well
    // as for writing.
    EXPECT_NE(text.find("\"old\"=dword:00000001"), std::string::npos) << text;
    EXPECT_NE(text.find("\"new\"=dword:00000002"), std::string::npos) << text;
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The new file was made in the target's folder; nothing is left there beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "shared"), {}), 1);
}

// A thread creating files while another writes new hives: every file created gets the mode the
// umask gives. Setting the umask to 0 and back to learn it, as a hive write once did, handed
// some of them mode 0666. The hives are kept in memory (tmpfs), where their flush to disk costs
// nothing, so that the writes come close enough together to meet the creates.
TEST_F(RegistryTest, HiveWritesLeaveTheUmaskOfOtherThreadsAlone) {
    ASSERT_TRUE(fs::is_directory("/dev/shm")) << "this test needs /dev/shm, a tmpfs folder";
    // TMPDIR is changed while TempFolder chooses its place and put back right after, so that the
    // folder lands in the tmpfs.
    std::string savedTemp = ::getenv("TMPDIR") ? ::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", "/dev/shm", 1);
    testsupport::TempFolder memory("registry-race");
    ::setenv("TMPDIR", savedTemp.c_str(), 1);
    ::setenv("TOLVENIX_REGISTRY_DIR", memory.path().c_str(), 1);
    fs::path hive = memory / "user.reg";

    // The umask belongs to the whole process, so a change made by one thread meets the files
    // created by the others. With 022, a file asked for with 0666 gets 0644.
    mode_t oldMask = ::umask(022);
    std::atomic<bool> stop{false};
    std::atomic<int> created{0};
    std::atomic<int> wrongModes{0};
    std::vector<std::thread> creators;
    for (int n = 0; n < 3; ++n) {
        creators.emplace_back([&, n] {
            // Each thread has a path of its own and removes the file after every round, so O_EXCL
            // finds the name free and the open makes a new file, whose mode comes from the umask
            // of that moment.
            std::string path = (memory / ("created" + std::to_string(n))).string();
            while (!stop) {
                int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                struct stat st;
                if (fd >= 0 && ::fstat(fd, &st) == 0) {
                    ++created;
                    // The mask 07777 leaves out the bits for the file type.
                    if ((st.st_mode & 07777) != 0644)
                        ++wrongModes;
                }
                if (fd >= 0)
                    ::close(fd);
                ::unlink(path.c_str());
            }
        });
    }
    // Enough writes, each while files are being created, to meet the creates many times.
    int writes = 0;
    int failedWrites = 0;
    // At least 3000 writes are made. The loop then goes on until 60000 files have been created,
    // but stops at 30000 writes, so slow creators cannot keep it running without end.
    while (writes < 3000 || (created < 60000 && writes < 30000)) {
        fs::remove(hive);  // each write makes a new hive file
        RegistryKey key;
        failedWrites +=
            key.create(RegistryRoot::kCurrentUser, "Software\\Race") != RegistryStatus::kOk;
        ++writes;
    }
    // Set before the joins, since the creators run until they see it.
    stop = true;
    for (std::thread& creator : creators)
        creator.join();
    ::umask(oldMask);
    EXPECT_EQ(failedWrites, 0);
    // With no file created, the count of wrong modes would be 0 without having checked anything.
    EXPECT_GT(created.load(), 0);
    EXPECT_EQ(wrongModes.load(), 0) << "of " << created.load() << " files created";
    // The last hive was new and had no earlier mode to keep, so it gets 0644 from the umask like
    // the other files.
    EXPECT_EQ(fs::status(hive).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
}  // namespace platform
