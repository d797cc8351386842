/*
 * Reads registry keys from hive text files that the fixture writes into a temporary folder, with
 * an environment variable pointing the key class there. The root name in a path decides which hive
 * is searched, and the tests then check opening, reading by type and listing subkeys. A call that
 * fails returns -1 and leaves an errno value in systemError. The variable and the files must be in
 * place before a key is opened.
 */
#include "common/dregistrykey.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codepage.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

// Hives written as text into a TOLVENIX_REGISTRY_DIR of the test's own.
class DRegistryKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dregistrykey-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ::setenv("TOLVENIX_REGISTRY_DIR", folder_.c_str(), 1);
        // The byte e9 is an accented e in ISO-8859-1, dword digits are hexadecimal, so 00000050 is
        // 80, and the bytes of Cut hold a NUL between a and b.
        std::ofstream(folder_ / "user.reg")
            << "REGEDIT4\n\n"
               "[HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat Reader\\6.0]\n"
               "[HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat Reader\\10.0]\n"
               "[HKEY_CURRENT_USER\\Software\\Tolvenix Corp.\\Tolvenix\\Settings]\n"
               "\"Alphabet\"=\"caf\xe9.abc\"\n"
               "\"TitleSize\"=dword:00000050\n"
               "\"Big\"=dword:ffffffff\n"
               "\"IndexNumbers\"=\"1\"\n"
               "\"Short\"=hex(4):01,00\n"
               "\"Blob\"=hex:01,02\n"
               "\"Expand\"=hex(2):41,00\n"
               "\"Cut\"=hex(1):61,00,62,00\n"
               "@=\"default\"\n";
        std::ofstream(folder_ / "system.reg")
            << "REGEDIT4\n\n"
               "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer]\n"
               "\"Version\"=\"6.0.2900.2180\"\n";
        std::ofstream(folder_ / "classes.reg")
            << "REGEDIT4\n\n"
               "[HKEY_CLASSES_ROOT\\acrobat\\shell\\open\\command]\n"
               "@=\"\\\"/opt/Adobe/acroread\\\" %1\"\n";
    }
    void TearDown() override {
        platform::setCodePage("");
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        fs::remove_all(folder_);
    }

    fs::path folder_;
};

TEST_F(DRegistryKeyTest, OpensByPathOrByRootAndSubkey) {
    // An error of 0 means that open returns 0 and the key is open. Software\Adobe has no section
    // of its own and exists only through the longer paths below it. A root followed by a backslash
    // opens the root itself, while the bare root name is EINVAL. A well-formed path that isn't in
    // its own root's hive is ENOENT.
    const struct {
        const char* path;
        int error;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer", 0},
        {"hkey_local_machine\\SOFTWARE\\microsoft\\internet explorer", 0},
        {"HKEY_CURRENT_USER\\Software\\Adobe", 0},
        {"HKEY_CLASSES_ROOT\\acrobat\\shell\\open\\command", 0},
        {"HKEY_CURRENT_USER\\", 0},
        {"HKEY_CURRENT_USER\\Software\\Adobe\\Adobe Acrobat", ENOENT},
        {"HKEY_LOCAL_MACHINE\\Software\\Adobe", ENOENT},
        {"HKEY_CURRENT_USER", EINVAL},
        {"HKEY_CURRENT_USERS\\Software", EINVAL},
        {"HKEY_USERS\\Software", EINVAL},
        {"HKCU\\Software", EINVAL},
        {"Software\\Adobe", EINVAL},
        {"", EINVAL},
    };
    for (const auto& c : cases) {
        DRegistryKey key;
        EXPECT_EQ(key.open(c.path), c.error == 0 ? 0 : -1) << c.path;
        EXPECT_EQ(key.systemError(), c.error) << c.path;
        EXPECT_EQ(key.isOpen(), c.error == 0) << c.path;
    }
    DRegistryKey key;
    EXPECT_EQ(key.open(nullptr), -1);
    EXPECT_EQ(key.open(DRegistryKey::kLocalMachine, "Software\\Microsoft\\Internet Explorer"), 0);
    // The key is still open from the call before, so this also shows that a failed open leaves it
    // closed instead of on the old key.
    EXPECT_EQ(key.open(DRegistryKey::kCurrentUser, "Software\\Microsoft\\Internet Explorer"), -1);
    EXPECT_EQ(key.systemError(), ENOENT);
    EXPECT_FALSE(key.isOpen());
}

TEST_F(DRegistryKeyTest, ReadsTextAndNumbersByType) {
    platform::setCodePage("ISO-8859-1");
    DRegistryKey key;
    ASSERT_EQ(key.open(DRegistryKey::kCurrentUser, "Software\\Tolvenix Corp.\\Tolvenix\\Settings"),
              0);
    // Numbers come back as unsigned decimal text, so ffffffff gives 4294967295. The empty name
    // reads the default value, written as @ in the hive. Cut stops at its first NUL. A value of an
    // unsuitable type or size is EINVAL, a missing one ENOENT.
    const struct {
        const char* name;
        int error;
        const char* text;
    } texts[] = {
        {"Alphabet", 0, "caf\xc3\xa9.abc"},  // from the code page to UTF-8
        {"alphabet", 0, "caf\xc3\xa9.abc"},
        {"TitleSize", 0, "80"},
        {"Big", 0, "4294967295"},
        {"IndexNumbers", 0, "1"},
        {"", 0, "default"},
        {"Cut", 0, "a"},
        {"Short", EINVAL, ""},
        {"Blob", EINVAL, ""},
        {"Expand", EINVAL, ""},
        {"Missing", ENOENT, ""},
    };
    for (const auto& c : texts) {
        // A failed read must empty the text, unlike readNumber below, which leaves its number
        // alone.
        DString text("stale");
        EXPECT_EQ(key.readText(c.name, text), c.error == 0 ? 0 : -1) << c.name;
        EXPECT_EQ(key.systemError(), c.error) << c.name;
        EXPECT_EQ(text.toStdString(), c.text) << c.name;
    }
    // Failing reads keep the 7 set before the call. IndexNumbers holds the text 1, which
    // readNumber refuses to convert.
    const struct {
        const char* name;
        int error;
        uint32_t number;
    } numbers[] = {
        {"TitleSize", 0, 80}, {"Big", 0, 0xffffffffu}, {"IndexNumbers", EINVAL, 7},
        {"Short", EINVAL, 7}, {"Blob", EINVAL, 7},     {"Missing", ENOENT, 7},
    };
    for (const auto& c : numbers) {
        uint32_t number = 7;
        EXPECT_EQ(key.readNumber(c.name, number), c.error == 0 ? 0 : -1) << c.name;
        EXPECT_EQ(key.systemError(), c.error) << c.name;
        EXPECT_EQ(number, c.number) << c.name;
    }
}

TEST_F(DRegistryKeyTest, ListsSubkeyNames) {
    DRegistryKey key;
    ASSERT_EQ(key.open("HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat Reader"), 0);
    DStringList names;
    names.append("stale");
    ASSERT_EQ(key.subkeyNames(names), 0);
    // The count would be 3 if the stale item had survived the call.
    ASSERT_EQ(names.count(), 2);
    // Names come in text order, not in file or numeric order: the character 1 sorts before 6.
    // itemAsNumber stops at the dot, so 10.0 gives 10.
    EXPECT_STREQ(names.item(0), "10.0");
    EXPECT_STREQ(names.item(1), "6.0");
    EXPECT_EQ(names.itemAsNumber(0), 10);

    ASSERT_EQ(key.open("HKEY_CURRENT_USER\\Software\\Tolvenix Corp.\\Tolvenix\\Settings"), 0);
    // A key with values but no subkeys is a success with an empty list, not an error.
    ASSERT_EQ(key.subkeyNames(names), 0);
    EXPECT_EQ(names.count(), 0);

    DRegistryKey closed;
    EXPECT_EQ(closed.subkeyNames(names), -1);
    EXPECT_EQ(closed.systemError(), EINVAL);
}

TEST_F(DRegistryKeyTest, DamagedHiveOpensNothing) {
    // This overwrites the hive from SetUp with a section line that lacks its closing bracket. The
    // result is EBADMSG, which tells a damaged hive apart from a missing key.
    std::ofstream(folder_ / "classes.reg") << "REGEDIT4\n[HKEY_CLASSES_ROOT\\acrobat\n";
    DRegistryKey key;
    EXPECT_EQ(key.open("HKEY_CLASSES_ROOT\\acrobat"), -1);
    EXPECT_EQ(key.systemError(), EBADMSG);
}

}  // namespace
