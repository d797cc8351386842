/*
 * Checks the conversion between seconds since 1970 and date records in both directions, and the
 * local text of one moment under three settings of the TZ variable.
 */
#include "common/datetimerecord.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

using namespace common;

namespace {

TEST(DateTimeRecordTest, FromUnixTimeAndBack) {
    struct Case {
        int64_t seconds;
        const char* utc;
    } cases[] = {
        {0, "1970-01-01 00:00:00Z"},
        {1185035752, "2007-07-21 16:35:52Z"},
        {951782400, "2000-02-29 00:00:00Z"},
        {-1, "1969-12-31 23:59:59Z"},
        {253402300799, "9999-12-31 23:59:59Z"},
        {4102444800, "2100-01-01 00:00:00Z"},
    };
    for (const Case& c : cases) {
        DateTimeRecord record = DateTimeRecord::fromUnixTime(c.seconds);
        EXPECT_EQ(record.utcText(), c.utc) << c.seconds;
        EXPECT_EQ(record.toUnixTime(), c.seconds) << c.utc;
    }
    EXPECT_EQ(DateTimeRecord{}.utcText(), "0000-00-00 00:00:00Z");
    // Month 13 of 2007 must carry into January 2008.
    DateTimeRecord rolled{2007, 13, 1, 0, 0, 0};
    EXPECT_EQ(DateTimeRecord::fromUnixTime(rolled.toUnixTime()).utcText(), "2008-01-01 00:00:00Z");
}

TEST(DateTimeRecordTest, LocalTextFollowsTimeZone) {
    const char* saved = getenv("TZ");
    // Copied because a later setenv may change the text that getenv points to.
    std::string savedValue = saved ? saved : "";
    DateTimeRecord record = DateTimeRecord::fromUnixTime(1185035752);  // 2007-07-21 16:35:52Z

    setenv("TZ", "UTC0", 1);
    EXPECT_EQ(record.localText(), "Sat Jul 21 16:35:52 2007");
    // One hour ahead of UTC, and two from the last Sunday of March to the last Sunday of October,
    // so 16:35 in July reads 18:35.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    EXPECT_EQ(record.localText(), "Sat Jul 21 18:35:52 2007");
    // The number in TZ counts hours west of Greenwich, so EST5 is behind UTC.
    setenv("TZ", "EST5", 1);
    EXPECT_EQ(record.localText(), "Sat Jul 21 11:35:52 2007");

    if (saved)
        setenv("TZ", savedValue.c_str(), 1);
    else
        unsetenv("TZ");
}

}  // namespace
