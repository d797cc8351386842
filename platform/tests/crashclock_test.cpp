/*
 * Compares the local time that CrashClock works out with that of the C library. Each zone test
 * sets TZ through ZoneScope before capture(), then passes instants to toLocal() and checks the
 * fields against gmtime_r or localtime_r. The last test checks now() against the seconds around
 * the call, in whatever zone the process has.
 */
#include "platform/crashclock.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace platform {
namespace {

// Runs with TZ set to `zone`, restoring the earlier TZ afterwards.
class ZoneScope {
public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. tzset
    // makes the C library take up the new zone.
    explicit ZoneScope(const char* zone) {
        const char* saved = ::getenv("TZ");
        hadZone_ = saved != nullptr;
        saved_ = saved ? saved : "";
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // An unset TZ is removed again rather than set to an empty string, which would mean UTC and
    // not the system's zone.
    ~ZoneScope() {
        if (hadZone_)
            ::setenv("TZ", saved_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool hadZone_;
    std::string saved_;
};

void expectSameFields(const std::tm& actual, const std::tm& expected, int64_t seconds) {
    // Adds the instant to each failure message, since the fields alone do not tell which loop step
    // failed.
    SCOPED_TRACE(seconds);
    EXPECT_EQ(actual.tm_year, expected.tm_year);
    EXPECT_EQ(actual.tm_mon, expected.tm_mon);
    EXPECT_EQ(actual.tm_mday, expected.tm_mday);
    EXPECT_EQ(actual.tm_wday, expected.tm_wday);
    EXPECT_EQ(actual.tm_hour, expected.tm_hour);
    EXPECT_EQ(actual.tm_min, expected.tm_min);
    EXPECT_EQ(actual.tm_sec, expected.tm_sec);
}

TEST(CrashClock, CalendarFieldsMatchTheCLibrary) {
    // With offset 0 local time equals UTC, so gmtime_r can serve as the reference and only the
    // calendar arithmetic is tested.
    ZoneScope zone("UTC0");
    CrashClock clock;
    clock.capture();
    // Leap days, century years, the epoch and instants before it.
    const int64_t instants[] = {0,           -1,         86399,       86400,      951782400,
                                951868799,   951868800,  4107542400,  4107628800, -2208988800,
                                -2203891200, 1184977387, 253402300799};
    for (int64_t seconds : instants) {
        time_t t = static_cast<time_t>(seconds);
        std::tm expected;
        ASSERT_NE(::gmtime_r(&t, &expected), nullptr);
        std::tm actual;
        clock.toLocal(seconds, actual);
        expectSameFields(actual, expected, seconds);
    }
    // The step is 142 days, 21:21:18, so the date and the time of day both move; the range runs
    // from 1811 to 2128.
    for (int64_t seconds = -5000000000; seconds < 5000000000; seconds += 12345678) {
        time_t t = static_cast<time_t>(seconds);
        std::tm expected;
        ::gmtime_r(&t, &expected);
        std::tm actual;
        clock.toLocal(seconds, actual);
        expectSameFields(actual, expected, seconds);
    }
}

// Through the coming year, which holds the next change to or from summer time in each zone
// with one; after a second change the captured offsets no longer hold.
TEST(CrashClock, LocalTimeFollowsTheNextChangeOfOffset) {
    for (const char* name : {"Europe/Berlin", "America/New_York", "Australia/Sydney", "UTC0"}) {
        SCOPED_TRACE(name);
        ZoneScope zone(name);
        CrashClock clock;
        clock.capture();
        int64_t start = static_cast<int64_t>(::time(nullptr));
        int changes = 0;
        long lastOffset = 0;
        // Half-hour steps over 366 days reach both sides of an offset change.
        for (int64_t seconds = start; seconds < start + 366 * 86400; seconds += 1800) {
            time_t t = static_cast<time_t>(seconds);
            std::tm expected;
            ::localtime_r(&t, &expected);
            // The first step has no earlier offset to compare with; without this check any zone
            // off UTC would count a change at once.
            if (seconds != start && expected.tm_gmtoff != lastOffset)
                ++changes;
            lastOffset = expected.tm_gmtoff;
            // Leaves before the comparison, so the first instant after the second change is not
            // tested, while those after the first change are.
            if (changes >= 2)
                break;
            std::tm actual;
            clock.toLocal(seconds, actual);
            expectSameFields(actual, expected, seconds);
        }
    }
}

TEST(CrashClock, NowIsTheCurrentLocalTime) {
    CrashClock clock;
    clock.capture();
    time_t before = ::time(nullptr);
    std::tm actual;
    clock.now(actual);
    // time() reads a coarse clock that may be a little behind the one now() reads.
    time_t after = ::time(nullptr) + 1;
    bool found = false;
    // The second may turn during the test, so a match with any second from `before` to `after` is
    // enough.
    for (time_t t = before; t <= after && !found; ++t) {
        std::tm expected;
        ::localtime_r(&t, &expected);
        found = expected.tm_sec == actual.tm_sec && expected.tm_min == actual.tm_min &&
                expected.tm_hour == actual.tm_hour && expected.tm_mday == actual.tm_mday;
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace platform
