// Texts the sample program shows and numbers it reads from text boxes.
#pragma once

#include <string>
#include <string_view>

namespace samplekit {

// The decimal text of `value` after one space when it is zero or positive, after "-" when it
// is negative: 12 => " 12", 0 => " 0", -3 => "-3".
std::string SignPadded(long long value);

// The number at the start of `text`: blanks (space, tab, CR, LF) skipped, then an optional sign,
// digits with an optional fraction and exponent; reading stops at the first character that
// cannot continue the number; no number gives 0.
//   "12.9abc" => 12.9;  "  -4" => -4;  "1e3x" => 1000;  "" => 0;  "abc" => 0;  ".5" => 0.5
double LeadingNumber(std::string_view text);

// LeadingNumber rounded down and kept within int: "12.9 files" => 12, "-0.5" => -1.
int LeadingWholeNumber(std::string_view text);

// `value` with "," between groups of three digits and an empty text for 0:
// 1234567 => "1,234,567", 999 => "999", 0 => "", -1234 => "-1,234".
std::string GroupedCount(long long value);

// One line of the word list: the count grouped (GroupedCount) and right-aligned in 8
// characters, two spaces, the word and a line end: (1234, "fox") => "   1,234  fox\n".
std::string WordListLine(long long count, const std::string& word);

// The search dialog's progress text: " 12 files with  30 hits".
std::string FilesWithHitsText(long long files, long long hits);

// The about box's version line: "Tolvenix Engine Version 6.40 (Build  123)"; the version is
// major + minor / 100 with two decimals and no leading zero (0 and 5 => ".05").
std::string EngineVersionText(int major, int minor, int build);

}  // namespace samplekit
