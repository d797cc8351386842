/*
 * Checks how single values are read from an INI file by section and key, as text and as numbers.
 * The fixture writes a new file for each test and removes it afterwards; its lines hold the odd
 * cases that the tests then ask for, with a default to tell a missing key from an empty one.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs that run at the same time from sharing
        // the file.
        path_ = (std::filesystem::temp_directory_path() /
                 ("profile-" + std::to_string(getpid()) + ".ini"))
                    .string();
        // Neither the byte order mark in front nor the CR at the line ends may show up in a value.
        // The second HomePage and the second options section are there to be passed over.
        ASSERT_EQ(platform::writeWholeFile(path_,
                                           "\xEF\xBB\xBF; comment line\r\n"
                                           "[Other]\r\n"
                                           "HomePage=other.htm\r\n"
                                           "[ options ]\r\n"
                                           "  homepage =  start.htm  \r\n"
                                           "SearchPage=\r\n"
                                           "Quoted=\"  spaced  \"\r\n"
                                           "Single='x'\r\n"
                                           "Mismatched=\"x'\r\n"
                                           "Version=7 beta\r\n"
                                           "Letters=abc\r\n"
                                           "Huge=99999999999\r\n"
                                           "HomePage=second.htm\r\n"
                                           "no equals sign\r\n"
                                           "[Options]\r\n"
                                           "Late=ignored\r\n"),
                  0);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string path_;
};

TEST_F(ProfileTest, ReadsTextValues) {
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Options", "HomePage", "start.htm"},  // case, blanks, first key wins
        {"OPTIONS", "SearchPage", ""},         // present but empty: not the default
        {"Options", "Quoted", "  spaced  "},   // quotes dropped, inner blanks kept
        {"Options", "Single", "x"},
        {"Options", "Mismatched", "\"x'"},
        {"Options", "Missing", "default"},
        {"Options", "Late", "default"},  // only the first matching section counts
        {"Other", "HomePage", "other.htm"},
        {"Nowhere", "HomePage", "default"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::profileString(path_, c.section, c.key, "default"), c.expected)
            << c.section << "/" << c.key;
    }
    // The size 6 counts a closing zero, so five characters of start.htm are left.
    EXPECT_EQ(platform::profileString(path_, "Options", "HomePage", "", 6), "start");
    EXPECT_EQ(platform::profileString("/no/such/file.ini", "Options", "HomePage", "index.html"),
              "index.html");
}

TEST_F(ProfileTest, ReadsIntegerValues) {
    EXPECT_EQ(platform::profileInt(path_, "Options", "Version", 3), 7);
    // A value without leading digits counts as 0, and so does an empty one; the default is for a
    // missing key.
    EXPECT_EQ(platform::profileInt(path_, "Options", "Letters", 3), 0);
    EXPECT_EQ(platform::profileInt(path_, "Options", "SearchPage", 3), 0);
    // The number does not fit into 32 bits and is held at the largest signed value, 2147483647.
    EXPECT_EQ(platform::profileInt(path_, "Options", "Huge", 3), 0x7fffffff);
    EXPECT_EQ(platform::profileInt(path_, "Options", "Missing", 3), 3);
}

}  // namespace
