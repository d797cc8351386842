/*
 * Checks a list of texts kept in one block, where each item ends in a NUL and a further NUL closes
 * the block, beside a null-terminated array of pointers into it. Appending may move the block, so
 * the tests read items back through both the pointers and the raw block after growth, copying,
 * moving and clearing. They also fix the exact buffer sizes and how an item is read as a number.
 */
#include "common/dstringlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace common;

namespace {

// The items read back from the double-NUL block, the way a C interface walks it.
std::vector<std::string> walkBlock(const char* block) {
    std::vector<std::string> items;
    // The step passes the item and its NUL. A NUL where an item should begin ends the walk, so an
    // empty item would look like the end of the block.
    for (const char* p = block; *p; p += std::strlen(p) + 1)
        items.emplace_back(p);
    return items;
}

TEST(DStringListTest, EmptyList) {
    DStringList list;
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.bufferSize(), 1024u);
    // The length includes the closing NUL, so it is 1 even without items.
    EXPECT_EQ(list.bufferLength(), 1u);
    EXPECT_EQ(std::memcmp(list.buffer(), "\0\0", 2), 0);
    EXPECT_EQ(list.items()[0], nullptr);
    EXPECT_STREQ(list.item(0), "");
    EXPECT_EQ(list.itemAsNumber(0), -1);
}

TEST(DStringListTest, DoubleNulBlockAndPointers) {
    DStringList list;
    list.append("PATH=/bin");
    list.append("VIRTUAL_BASE=/srv");
    // The item ends at the NUL inside the view. Storing all eight bytes would make the block read
    // as two items.
    list.append(std::string_view("cut\0here", 8));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.bufferLength(), 10u + 18u + 4u + 1u);
    EXPECT_EQ(std::memcmp(list.buffer(), "PATH=/bin\0VIRTUAL_BASE=/srv\0cut\0\0", 33), 0);
    EXPECT_EQ(walkBlock(list.buffer()),
              (std::vector<std::string>{"PATH=/bin", "VIRTUAL_BASE=/srv", "cut"}));
    EXPECT_STREQ(list.items()[1], "VIRTUAL_BASE=/srv");
    EXPECT_EQ(list.items()[3], nullptr);
    EXPECT_STREQ(list.item(-1), "");
    EXPECT_STREQ(list.item(3), "");
}

TEST(DStringListTest, GrowthRebuildsPointers) {
    DStringList list;
    std::vector<std::string> expected;
    // 40 items of 100 bytes: past the first buffer (1,024 bytes) and the 32 pointers.
    for (int i = 0; i < 40; ++i) {
        // Each item starts with its index and is filled with dots to 100 bytes, so itemAsNumber
        // gives the index back.
        std::string item = std::to_string(i) + std::string(100 - std::to_string(i).size(), '.');
        list.append(item);
        expected.push_back(item);
        if (i == 9) {
            // Ten items and the closing NUL take 10 * 101 + 1 = 1,011 bytes. The eleventh needs
            // 1,112, so the buffer grows to 2,149.
            EXPECT_EQ(list.bufferSize(), 1024u) << "ten items of 101 bytes fit";
        }
        if (i == 10) {
            EXPECT_EQ(list.bufferSize(), 2u * 1024u + 100u + 1u);
        }
    }
    ASSERT_EQ(list.count(), 40);
    for (int i = 0; i < 40; ++i) {
        // Pointers set before a growth would point into the old block, so the early items matter
        // most here.
        EXPECT_EQ(list.item(i), expected[static_cast<size_t>(i)]);
        EXPECT_EQ(list.itemAsNumber(i), i);
    }
    EXPECT_EQ(walkBlock(list.buffer()), expected);

    // A single item larger than twice the buffer.
    DStringList large;
    large.append(std::string(5000, 'x'));
    EXPECT_EQ(large.bufferSize(), 2u * 1024u + 5000u + 1u);
    EXPECT_EQ(std::strlen(large.item(0)), 5000u);
}

TEST(DStringListTest, ItemAsNumber) {
    // Leading blanks and a sign are accepted, and reading stops at the first character that isn't
    // a digit. Text without digits gives 0, a blank item -1, and a number out of range the nearest
    // int32 limit.
    struct Case {
        const char* item;
        int expected;
    } cases[] = {
        {"42 pages", 42},
        {"  -7", -7},
        {"+3", 3},
        {"abc", 0},
        {"", -1},
        {" \t\r\n", -1},
        {"007", 7},
        {"99999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
    };
    DStringList list;
    for (const Case& c : cases)
        list.append(c.item);
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.itemAsNumber(i), cases[i].expected) << cases[i].item;
}

TEST(DStringListTest, LookupsCopyMoveAndClear) {
    DStringList list;
    list.append("Alpha");
    list.append("beta");
    EXPECT_EQ(list.indexOf("beta"), 1);
    EXPECT_EQ(list.indexOf("Beta"), -1);
    EXPECT_EQ(list.indexOfNoCase("BETA"), 1);
    // The whole item has to match, not just its beginning.
    EXPECT_EQ(list.indexOfNoCase("alph"), -1);

    DStringList copy(list);
    copy.append("gamma");
    EXPECT_EQ(list.count(), 2);
    EXPECT_STREQ(copy.item(2), "gamma");
    // A copy needs its own block, or its pointers would lead into the other list.
    EXPECT_NE(copy.item(0), list.item(0));

    DStringList moved(std::move(copy));
    EXPECT_EQ(moved.count(), 3);
    EXPECT_EQ(copy.count(), 0);
    EXPECT_EQ(std::memcmp(copy.buffer(), "\0\0", 2), 0);
    copy.append("reused");  // a moved-from list is usable
    EXPECT_STREQ(copy.item(0), "reused");

    list = moved;
    EXPECT_EQ(walkBlock(list.buffer()), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(std::memcmp(list.buffer(), "\0\0", 2), 0);
    list.append("after");
    // The word after covers exactly the five bytes of Alpha, so without a fresh closing NUL the
    // walk would run on into the old beta.
    EXPECT_EQ(walkBlock(list.buffer()), (std::vector<std::string>{"after"}));
}

}  // namespace
