// DStemRule: one suffix rule of a stemming rules table, a plain fixed-size record.
//
// The rule turns the ending `suffix` of a word into `replacement` when at least `minPrefix`
// characters remain in front of the ending. Both texts are NUL-terminated inside their 32-byte
// fields and hold at most 31 bytes; the lengths always describe the stored text, so matching
// never reads past it.
#pragma once

#include <cstdint>

namespace text {

struct DStemRule {
    // Room for the text of a suffix or a replacement, including its terminating NUL.
    static constexpr int kTextSize = 32;
    static constexpr int kMaxTextLength = kTextSize - 1;

    int32_t minPrefix = 0;
    char suffix[kTextSize] = {};
    int32_t suffixLength = 0;  // bytes
    int32_t suffixChars = 0;   // characters (utf8CharCount)
    char replacement[kTextSize] = {};
    int32_t replacementLength = 0;  // bytes
    int32_t replacementChars = 0;   // characters
};

}  // namespace text
