// Local time inside a signal handler.
//
// localtime_r() may take the C library's time-zone lock and read the zone files, neither of
// which a signal handler may do. So capture() asks for the zone's offset from UTC once,
// ahead of time, together with the next change of that offset within a year (the next
// switch to or from summer time); now() then reads the clock and applies the offset with
// plain arithmetic. A program that runs past a second change shows times one hour off.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// The local time zone's offset, captured ahead of time.
class CrashClock {
public:
    // Reads the time zone (tzset) and the offsets now and after the next change. Not for
    // signal handlers.
    void capture();

    // Sets `local` (year, month, day, weekday, hour, minute, second) to the current local
    // time; async-signal-safe.
    void now(std::tm& local) const;

    // The calendar fields of `secondsSinceEpoch` (UTC) moved by the captured offset.
    void toLocal(int64_t secondsSinceEpoch, std::tm& local) const;

private:
    long offset_ = 0;
    int64_t changeAt_ = INT64_MAX;
    long offsetAfterChange_ = 0;
};

}  // namespace platform
