/*
 * Turns counts and version numbers into display text and reads numbers out of typed text.
 * LeadingWholeNumber builds on LeadingNumber, and WordListLine on GroupedCount. The functions
 * share no state.
 */
#include "samplekit/demotext.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/asciitext.h"

namespace samplekit {

namespace {

bool IsNumberBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string SignPadded(long long value) {
    return (value < 0 ? "" : " ") + std::to_string(value);
}

double LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsNumberBlank(text[i]))
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counts digits on both sides of the point, so ".5" is a number but "-" or "." alone gives 0.
    size_t digits = 0;
    while (i < text.size() && platform::ascii::isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && platform::ascii::isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // Stays before the "e" unless digits follow: "2e+" reads as 2.
    size_t end = i;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && platform::ascii::isDigit(text[j])) {
            while (j < text.size() && platform::ascii::isDigit(text[j]))
                ++j;
            end = j;
        }
    }
    // strtod needs a terminated string, which a string_view does not promise. Cutting the text
    // first also keeps strtod from reading forms such as "0x10", which gives 0 here.
    const std::string number(text.substr(start, end - start));
    const double value = std::strtod(number.c_str(), nullptr);
    // An overflow such as "1e999" comes back infinite and gives 0.
    return std::isfinite(value) ? value : 0;
}

int LeadingWholeNumber(std::string_view text) {
    const double value = std::floor(LeadingNumber(text));
    // The limits are tested before the cast, because casting a double outside int's range is
    // undefined.
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

std::string GroupedCount(long long value) {
    if (value == 0)
        return {};
    // Adding 1 before negating keeps the smallest long long from overflowing: -1234 becomes 1233,
    // then 1234.
    const std::string digits = std::to_string(value < 0 ? -(value + 1) + 1ULL : value + 0ULL);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in "1234567" before the 2
        // and the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return value < 0 ? "-" + grouped : grouped;
}

std::string WordListLine(long long count, const std::string& word) {
    std::string number = GroupedCount(count);
    // Longer numbers are not cut; the test also keeps the unsigned subtraction from wrapping.
    if (number.size() < 8)
        number.insert(0, 8 - number.size(), ' ');
    return number + "  " + word + "\n";
}

std::string FilesWithHitsText(long long files, long long hits) {
    return SignPadded(files) + " files with " + SignPadded(hits) + " hits";
}

std::string EngineVersionText(int major, int minor, int build) {
    char version[64];
    std::snprintf(version, sizeof version, "%.2f", major + minor / 100.0);
    std::string text = version;
    // Matches at the start only, so "0.05" becomes ".05" while "10.05" keeps its zero.
    if (text.rfind("0.", 0) == 0)
        text.erase(0, 1);
    else if (text.rfind("-0.", 0) == 0)
        text.erase(1, 1);
    return "Tolvenix Engine Version " + text + " (Build " + SignPadded(build) + ")";
}

}  // namespace samplekit
