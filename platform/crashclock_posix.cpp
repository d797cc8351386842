/*
 * Splits the work in two: capture() probes the C library for offsets and stores them, and now()
 * passes the clock's seconds to toLocal(), which adds the stored offset and has splitSeconds() do
 * the calendar arithmetic. Without a prior capture() the offsets are zero and the result is UTC.
 */
#include "platform/crashclock.h"

#include <time.h>

namespace platform {

namespace {

long offsetAt(int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    std::tm local = {};
    return ::localtime_r(&t, &local) != nullptr ? local.tm_gmtoff : 0;
}

// Splits `seconds` since 1970-01-01 00:00 into calendar fields (proleptic Gregorian).
void splitSeconds(int64_t seconds, std::tm& out) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 becomes day -1,
    // second 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Fields not set below, such as tm_yday, tm_isdst and tm_gmtoff, stay zero.
    out = {};
    out.tm_hour = static_cast<int>(rest / 3600);
    out.tm_min = static_cast<int>(rest / 60 % 60);
    out.tm_sec = static_cast<int>(rest % 60);
    out.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    // Days to year, month and day in a calendar whose years start on March 1.
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t dayOfEra = z - era * 146097;
    // Taking out the leap days first keeps the result within 0 to 399: the last day, 146096, gives
    // 145999 / 365 = 399.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month 0 is March: day 306 gives 1532 / 153 = 10, January, which belongs to the next calendar
    // year.
    int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    out.tm_year = static_cast<int>(year - 1900);
    out.tm_mon = static_cast<int>(month - 1);
    out.tm_mday = static_cast<int>(day);
}

}  // namespace

void CrashClock::capture() {
    ::tzset();
    int64_t start = static_cast<int64_t>(::time(nullptr));
    offset_ = offsetAt(start);
    // Drops the change found by an earlier capture, in case none is found now.
    changeAt_ = INT64_MAX;
    // Weekly steps find the week of the next change; halving finds its second.
    constexpr int64_t kWeek = 7 * 86400;
    for (int64_t step = start + kWeek; step <= start + 53 * kWeek; step += kWeek) {
        if (offsetAt(step) == offset_)
            continue;
        int64_t same = step - kWeek;
        int64_t changed = step;
        // `same` always has the old offset and `changed` a different one, so they end on adjacent
        // seconds.
        while (changed - same > 1) {
            int64_t middle = same + (changed - same) / 2;
            (offsetAt(middle) == offset_ ? same : changed) = middle;
        }
        changeAt_ = changed;
        offsetAfterChange_ = offsetAt(changed);
        break;
    }
}

void CrashClock::now(std::tm& local) const {
    struct timespec clock = {};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    toLocal(static_cast<int64_t>(clock.tv_sec), local);
}

void CrashClock::toLocal(int64_t secondsSinceEpoch, std::tm& local) const {
    // changeAt_ is the first second with the new offset, hence >=.
    long offset = secondsSinceEpoch >= changeAt_ ? offsetAfterChange_ : offset_;
    splitSeconds(secondsSinceEpoch + offset, local);
}

}  // namespace platform
