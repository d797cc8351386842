/*
 * Checks listDirectory against a small real folder: which names a pattern selects, what each entry
 * carries, and what comes back when the folder is missing. The fixture builds the folder anew for
 * each test and removes it afterwards. Expected lists are compared in order, so the tests also fix
 * the sorting of the entries.
 */
#include "platform/directorylisting.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class DirectoryListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test programs running at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("listing-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "sub");
        std::ofstream(dir_ / "notes.txt") << "12345";
        std::ofstream(dir_ / "README") << "";
        std::ofstream(dir_ / ".hidden") << "x";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::vector<std::string> names(const std::string& pattern) {
        std::vector<platform::DirectoryEntry> entries;
        EXPECT_EQ(platform::listDirectory(dir_.string(), pattern, entries), 0);
        std::vector<std::string> result;
        for (const auto& entry : entries)
            result.push_back(entry.name);
        return result;
    }

    fs::path dir_;
};

TEST_F(DirectoryListingTest, PatternsSelectNames) {
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // "*.*" also selects names without a dot, such as README and sub, while an empty pattern
    // selects nothing. The order is by byte value: the dot comes before capitals, and capitals
    // before small letters.
    const Case cases[] = {
        {"*.*", {".", "..", ".hidden", "README", "notes.txt", "sub"}},
        {"*", {".", "..", ".hidden", "README", "notes.txt", "sub"}},
        {"*.txt", {"notes.txt"}},
        {"README", {"README"}},
        {"s?b", {"sub"}},
        {"*.log", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(c.pattern), c.names) << c.pattern;
}

TEST_F(DirectoryListingTest, EntriesCarryKindSizeAndTime) {
    const time_t before = ::time(nullptr);
    std::vector<platform::DirectoryEntry> entries;
    ASSERT_EQ(platform::listDirectory(dir_.string(), "*.*", entries), 0);
    ASSERT_EQ(entries.size(), 6u);
    // The fixed indexes rely on the sorted order: ".", "..", ".hidden", "README", "notes.txt",
    // "sub".
    const auto& notes = entries[4];
    EXPECT_EQ(notes.name, "notes.txt");
    EXPECT_FALSE(notes.isDirectory);
    EXPECT_EQ(notes.size, 5u);
    // SetUp wrote the file shortly before the clock was read, so the window reaches a minute back
    // but only a second ahead.
    EXPECT_LE(notes.lastWriteTime, before + 1);
    EXPECT_GE(notes.lastWriteTime, before - 60);
    const auto& sub = entries[5];
    EXPECT_TRUE(sub.isDirectory);
    // A folder's size is given as 0, whatever the file system reports for it.
    EXPECT_EQ(sub.size, 0u);
    EXPECT_TRUE(entries[0].isDirectory);  // "."
}

TEST_F(DirectoryListingTest, DanglingLinkIsListedByItself) {
    // The target does not exist, so asking for the link's target fails; the entry must be listed
    // all the same.
    fs::create_symlink(dir_ / "missing", dir_ / "link");
    EXPECT_EQ(names("link"), std::vector<std::string>{"link"});
}

TEST_F(DirectoryListingTest, MissingFolderGivesErrnoAndNoEntries) {
    // Starting with one entry shows that a failed call empties the list and does not just leave it
    // alone.
    std::vector<platform::DirectoryEntry> entries(1);
    EXPECT_EQ(platform::listDirectory((dir_ / "nope").string(), "*", entries), ENOENT);
    EXPECT_TRUE(entries.empty());
}

}  // namespace
