/*
 * Converts between seconds since 1970 and calendar fields, and writes the fields as text. Both
 * conversions divide the value at the day boundary: whole days go through the std::chrono
 * calendar, the rest is plain arithmetic. The UTC text prints the fields as they stand, while the
 * local text goes back to seconds first so that the time zone can be applied.
 */
#include "common/datetimerecord.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/localtime.h"

namespace common {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

DateTimeRecord DateTimeRecord::fromUnixTime(int64_t seconds) {
    using namespace std::chrono;
    int64_t days = seconds / kSecondsPerDay;
    int64_t rest = seconds % kSecondsPerDay;
    // Division rounds toward zero, so times before 1970 borrow a day: -1 gives day 0 and rest -1,
    // corrected to day -1 and 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    const year_month_day date{sys_days{std::chrono::days{days}}};
    const int yearValue = static_cast<int>(date.year());
    if (!date.ok() || yearValue < 0 || yearValue > 65535)
        return DateTimeRecord{};
    DateTimeRecord record;
    record.year = static_cast<uint16_t>(yearValue);
    record.month = static_cast<uint8_t>(static_cast<unsigned>(date.month()));
    record.day = static_cast<uint8_t>(static_cast<unsigned>(date.day()));
    record.hour = static_cast<uint8_t>(rest / 3600);
    record.minute = static_cast<uint8_t>(rest / 60 % 60);
    record.second = static_cast<uint8_t>(rest % 60);
    return record;
}

int64_t DateTimeRecord::toUnixTime() const {
    using namespace std::chrono;
    // Months counted from January of year 0 so that month 13 rolls over into the next year.
    const int64_t months = static_cast<int64_t>(year) * 12 + (month > 0 ? month - 1 : 0);
    const year_month_day first{std::chrono::year{static_cast<int>(months / 12)},
                               std::chrono::month{static_cast<unsigned>(months % 12 + 1)},
                               std::chrono::day{1}};
    // The day is added as an offset, so 31 February runs on into March; day 0 counts as day 1, as
    // month 0 counts as January.
    const int64_t days = sys_days{first}.time_since_epoch().count() + (day > 0 ? day - 1 : 0);
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

std::string DateTimeRecord::utcText() const {
    char text[48];
    std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2dZ", year, month, day, hour,
                  minute, second);
    return text;
}

std::string DateTimeRecord::localText() const {
    std::tm local;
    if (!platform::utcToLocalTime(toUnixTime(), local))
        return std::string();
    char text[128];
    // strftime returns 0 when the text does not fit, which gives an empty string.
    const size_t length = std::strftime(text, sizeof text, "%c", &local);
    return std::string(text, length);
}

}  // namespace common
