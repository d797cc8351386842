// SystemTimeRecord: a calendar date and time in eight unsigned 16-bit fields (year, month,
// day of week, day, hour, minute, second, milliseconds), the form in which the HTTP page
// reader keeps a page's date.
#pragma once

#include <cstdint>

struct SystemTimeRecord {
    uint16_t year = 0;
    uint16_t month = 0;      // 1 = January
    uint16_t dayOfWeek = 0;  // 0 = Sunday
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;

    // The current time in UTC.
    static SystemTimeRecord currentUtc();

    friend bool operator==(const SystemTimeRecord&, const SystemTimeRecord&) = default;
};
