/*
 * Turns a written condition on a date or size into a closed range of whole numbers that a stored
 * document value can be compared with. The value is first read as the span it covers, from `first`
 * to `last`: a day covers all its seconds, a whole number of bytes just itself. The comparison
 * then picks which end of that span limits the range and leaves the other side open, so the same
 * five branches serve dates and sizes.
 */
#include "tvxen600/search/rangecondition.h"

#include <cmath>
#include <ctime>

#include "platform/asciitext.h"

namespace tvxengine::detail {

namespace {

using platform::ascii::isDigit;

// Seconds since 1970 of local midnight at the start of the day `days` after year-month-day.
bool localMidnight(int year, int month, int day, int days, long long& seconds) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day + days;
    tm.tm_isdst = -1;  // the zone's own rule for that day
    // mktime carries a day past the end of the month over, so 31 January plus one day, given as 32
    // January, becomes 1 February.
    const std::time_t time = std::mktime(&tm);
    if (time == static_cast<std::time_t>(-1)) {
        return false;
    }
    seconds = static_cast<long long>(time);
    return true;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The first and last second (local time) of the day "YYYY-MM-DD".
bool readDay(const std::string& text, long long& first, long long& last) {
    // The shape and the digits are checked before any conversion, so std::stoi gets two to four
    // digits and cannot throw.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isDigit(text[i])) {
            return false;
        }
    }
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes kDays. 2024-02-29 passes, while 2023-02-29 and
    // 1900-02-29 are refused.
    if (year < 1601 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0)) {
        return false;
    }
    // The day ends one second before the next local midnight. Adding 86,399 seconds instead would
    // miss on days when the clocks change, which last 23 or 25 hours.
    long long next = 0;
    if (!localMidnight(year, month, day, 0, first) || !localMidnight(year, month, day, 1, next)) {
        return false;
    }
    last = next - 1;
    return true;
}

// Bytes of "100", "1.5k", "2MB"; a fraction of a byte is kept for the comparison to round.
bool readSize(const std::string& text, double& bytes) {
    size_t end = 0;
    bool digits = false;
    bool point = false;
    // Stops at a second point, a sign or a blank. "1.2.3" leaves ".3" and "1 k" leaves " k", which
    // are refused as units; "-5" has no digits before the stop and is refused too.
    while (end < text.size() && (isDigit(text[end]) || (text[end] == '.' && !point))) {
        digits = digits || isDigit(text[end]);
        point = point || text[end] == '.';
        ++end;
    }
    if (!digits || end > 20) {
        return false;
    }
    std::string unit = platform::ascii::toLower(text.substr(end));
    if (unit.size() == 2 && unit[1] == 'b') {
        unit.pop_back();
    }
    double scale = 1;
    if (unit == "k") {
        scale = 1024.0;
    } else if (unit == "m") {
        scale = 1024.0 * 1024;
    } else if (unit == "g") {
        scale = 1024.0 * 1024 * 1024;
    } else if (!unit.empty() && unit != "b") {
        return false;
    }
    bytes = std::stod(text.substr(0, end)) * scale;
    // Keeps the value within long long, so that the caller's casts and its "+ 1" cannot overflow.
    // "9000000000g" is about 9.66e18 and is refused.
    return bytes < 9e18;
}

}  // namespace

bool isRangeName(const std::string& name) {
    return platform::ascii::equalsIgnoringCase(name, "date") ||
           platform::ascii::equalsIgnoringCase(name, "size");
}

bool isRangeComparison(const std::string& comparison) {
    return comparison == "<" || comparison == "<=" || comparison == ">" || comparison == ">=" ||
           comparison == "=";
}

// A name other than "date" is read as a size, so names must be checked with isRangeName first. On
// failure `low` and `high` are untouched, but `slot` may already have changed.
bool readRangeCondition(const std::string& name, const std::string& comparison,
                        const std::string& value, RangeCondition& condition, std::string& error) {
    if (!isRangeComparison(comparison)) {
        error = "\"" + comparison + "\" is not a comparison: use <, <=, >, >= or =";
        return false;
    }
    long long first = 0;  // the smallest value equal to `value`
    long long last = 0;   // the largest
    if (platform::ascii::equalsIgnoringCase(name, "date")) {
        condition.slot = kValueModified;
        if (!readDay(value, first, last)) {
            error = "the date \"" + value + "\" is not valid: write it as YYYY-MM-DD";
            return false;
        }
    } else {
        condition.slot = kValueSize;
        double bytes = 0;
        if (!readSize(value, bytes)) {
            error = "the size \"" + value +
                    "\" is not valid: write a number of bytes, with k, m or g after it";
            return false;
        }
        // For a fraction first > last: "= 1.5" holds for nothing, "< 1.5" is "<= 1".
        first = static_cast<long long>(std::ceil(bytes));
        last = static_cast<long long>(std::floor(bytes));
    }
    // Both ends are reset because `condition` may hold an earlier range, and most branches set
    // only one of them.
    condition.low = LLONG_MIN;
    condition.high = LLONG_MAX;
    if (comparison == "<") {
        condition.high = first - 1;
    } else if (comparison == "<=") {
        condition.high = last;
    } else if (comparison == ">") {
        // "> 1.5k" has `last` 1,536 and starts at 1,537; "> 1.5" has `last` 1 and starts at 2.
        condition.low = last + 1;
    } else if (comparison == ">=") {
        condition.low = first;
    } else {
        // Only "=" gets here, as other comparisons were refused at the start.
        condition.low = first;
        condition.high = last;
    }
    return true;
}

}  // namespace tvxengine::detail
