/*
 * Splits the system clock's current time into calendar date and time of day for the record.
 */
#include "halvane/systemtimerecord.h"

#include <chrono>

SystemTimeRecord SystemTimeRecord::currentUtc() {
    namespace chrono = std::chrono;
    const auto now = chrono::time_point_cast<chrono::milliseconds>(chrono::system_clock::now());
    // Midnight UTC of the current day; subtracting it from now leaves less than 24 hours, so the
    // hour stays within 0 to 23.
    const auto today = chrono::floor<chrono::days>(now);
    const chrono::year_month_day date{today};
    const chrono::hh_mm_ss<chrono::milliseconds> time{now - today};
    SystemTimeRecord record;
    record.year = static_cast<uint16_t>(static_cast<int>(date.year()));
    record.month = static_cast<uint16_t>(static_cast<unsigned>(date.month()));
    // c_encoding() counts from Sunday as 0, as the field does.
    record.dayOfWeek = static_cast<uint16_t>(chrono::weekday{today}.c_encoding());
    record.day = static_cast<uint16_t>(static_cast<unsigned>(date.day()));
    record.hour = static_cast<uint16_t>(time.hours().count());
    record.minute = static_cast<uint16_t>(time.minutes().count());
    record.second = static_cast<uint16_t>(time.seconds().count());
    record.milliseconds = static_cast<uint16_t>(time.subseconds().count());
    return record;
}
