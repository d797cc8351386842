// DateTimeRecord: a date and time to the second in 7 bytes (16-bit year; 8-bit month, day,
// hour, minute and second). Filled from a file time it holds UTC.
#pragma once

#include <cstdint>
#include <string>

namespace common {

#pragma pack(push, 1)
struct DateTimeRecord {
    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;

    // The UTC calendar time of seconds since 1970-01-01 00:00:00 UTC (negative before it).
    // Years outside 0..65535 give an all-zero record.
    static DateTimeRecord fromUnixTime(int64_t seconds);
    // Seconds since the epoch of the record read as UTC; fields are not range-checked, so
    // month 13 is the first month of the next year.
    int64_t toUnixTime() const;

    // "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2dZ": "2007-07-21 16:35:52Z".
    std::string utcText() const;
    // The record converted from UTC to local time and written in the "%c" form of the C
    // library (under the C locale "Sat Jul 21 18:35:52 2007"); empty when out of range.
    std::string localText() const;

    bool operator==(const DateTimeRecord&) const = default;
};
#pragma pack(pop)

static_assert(sizeof(DateTimeRecord) == 7, "the date-time record is 7 bytes");

}  // namespace common
