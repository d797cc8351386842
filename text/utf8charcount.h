// Character counts of UTF-8 byte strings, as the stemming rules measure them.
//
// The walk trusts the first byte of each sequence and does not validate the bytes after it:
// 0x01-0xBF begin a one-byte sequence (a stray continuation byte counts as one character),
// 0xC0-0xDF two bytes, 0xE0-0xEF three, 0xF0-0xF7 four, 0xF8-0xFB five, 0xFC-0xFF six. A NUL
// ends the text; a sequence cut short by it (or by the end of a view) still counts as one.
//   "pony" => 4; "p\xC3\xB6ny" => 4; "\xC3" => 1; "\xE2\x82" => 1; "ab\0cd" (view) => 2
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace text {

// Number of characters of a NUL-terminated text; 0 for a null pointer.
int64_t utf8CharCount(const char* text);

// Number of characters of `text`, which ends at its first NUL byte or at the end of the view.
int64_t utf8CharCount(std::string_view text);

// Length in bytes of the sequence that begins with `lead` (1 to 6).
inline int utf8SequenceLength(unsigned char lead) {
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 6;
}

}  // namespace text
