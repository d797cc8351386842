// The document record kept as each document's data, written and read back.
#include "tvxen600/index/docrecord.h"

#include <gtest/gtest.h>

namespace {

using tvxengine::detail::decodeDocRecord;
using tvxengine::detail::DocRecord;
using tvxengine::detail::encodeDocRecord;

TEST(DocRecordTest, EveryItemSurvivesTheRoundTripEscapesIncluded) {
    DocRecord record;
    // The record is stored as lines of name=value, so a backslash, a line end, a tab and an equals
    // sign inside a value are the characters that could break it apart.
    record.name = "/docs/a\\b\nc\td=e.txt";
    record.relative = true;
    record.isFile = false;
    record.displayName = "Display = name";
    record.title = "Title\twith\\escapes\n";
    // The size does not fit in 32 bits and the time below is negative, so a narrower or unsigned
    // type would lose them.
    record.size = 1234567890123;
    record.modified = -5;
    record.type = 3;
    record.wordCount = 42;
    record.stored = {{"author", "Jane\nSmith"}, {"odd\\name", "v\\al=x"}, {"empty", ""}};
    DocRecord read;
    ASSERT_TRUE(decodeDocRecord(encodeDocRecord(record), read));
    EXPECT_EQ(read.name, record.name);
    EXPECT_EQ(read.relative, record.relative);
    EXPECT_EQ(read.isFile, record.isFile);
    EXPECT_EQ(read.displayName, record.displayName);
    EXPECT_EQ(read.title, record.title);
    EXPECT_EQ(read.size, record.size);
    EXPECT_EQ(read.modified, record.modified);
    EXPECT_EQ(read.type, record.type);
    EXPECT_EQ(read.wordCount, record.wordCount);
    EXPECT_EQ(read.stored, record.stored);
}

TEST(DocRecordTest, DataOfOtherProgramsIsRefused) {
    DocRecord read;
    // A name is set first to show that a refused decode clears the record instead of leaving old
    // values in it.
    read.name = "left over";
    EXPECT_FALSE(decodeDocRecord("url=/a.html\nsample=text", read));
    EXPECT_FALSE(decodeDocRecord("", read));
    EXPECT_EQ(read.name, "");
    // With tvxdoc=1 in front the data is accepted; a line without an equals sign and an unknown
    // name are passed over.
    EXPECT_TRUE(decodeDocRecord("tvxdoc=1\nname=x\nnot a line\nunknown=1", read));
    EXPECT_EQ(read.name, "x");
}

}  // namespace
