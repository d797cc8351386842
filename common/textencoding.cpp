#include "common/textencoding.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"

namespace common {

namespace {

// Length of the sequence a lead byte starts; 0 for a byte that cannot start one (a
// continuation byte, the overlong leads C0 and C1, and F8 to FF, which would need five or more
// bytes).
constexpr std::array<uint8_t, 256> kSequenceLength = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80)
            table[b] = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            table[b] = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            table[b] = 3;
        else if (b >= 0xF0 && b <= 0xF7)
            table[b] = 4;
    }
    return table;
}();

// What summing the bytes of a sequence of n + 1 bytes, shifted by 6 each, adds beyond the
// value: the lead's marker bits and the continuation bytes' 0x80s. Two- and three-byte
// sequences, the common ones, are decoded by masks instead.
constexpr uint32_t kOffsetsFromUtf8[4] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u};

constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr uint32_t kMaximumCodePoint = 0x10FFFF;

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The lowest second byte a lead allows; E0 and F0 below it would be overlong forms.
unsigned char lowestSecondByte(unsigned char lead) {
    if (lead == 0xE0)
        return 0xA0;
    if (lead == 0xF0)
        return 0x90;
    return 0x80;
}

bool eightAsciiBytes(const unsigned char* p) {
    uint64_t block;
    std::memcpy(&block, p, sizeof block);
    return (block & 0x8080808080808080ull) == 0;
}

bool fourAsciiUnits(const char16_t* p) {
    uint64_t block;
    std::memcpy(&block, p, sizeof block);
    return (block & 0xFF80FF80FF80FF80ull) == 0;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.resize(utf8.size());
    char16_t* target = out.data();
    const unsigned char* source = reinterpret_cast<const unsigned char*>(utf8.data());
    const unsigned char* end = source + utf8.size();
    while (source < end) {
        if (end - source >= 8 && eightAsciiBytes(source)) {
            for (int i = 0; i < 8; ++i)
                *target++ = source[i];
            source += 8;
            continue;
        }
        const unsigned char lead = *source;
        if (lead < 0x80) {
            *target++ = lead;
            ++source;
            continue;
        }
        const int length = kSequenceLength[lead];
        if (length == 0 || end - source < length)
            break;
        const unsigned char second = source[1];
        if (second < lowestSecondByte(lead) || !isContinuation(second))
            break;
        if (length == 2) {
            *target++ = static_cast<char16_t>(((lead & 0x1F) << 6) | (second & 0x3F));
            source += 2;
            continue;
        }
        if (!isContinuation(source[2]))
            break;
        if (length == 3) {
            // Surrogate values (ED A0 80 to ED BF BF) pass through as lone units.
            *target++ = static_cast<char16_t>(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) |
                                              (source[2] & 0x3F));
            source += 3;
            continue;
        }
        if (!isContinuation(source[3]))
            break;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 6) + source[i];
        value -= kOffsetsFromUtf8[3];
        source += 4;
        if (value > kMaximumCodePoint) {
            *target++ = static_cast<char16_t>(kReplacementCharacter);
        } else {
            value -= 0x10000;
            *target++ = static_cast<char16_t>(0xD800 + (value >> 10));
            *target++ = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        }
    }
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.resize(utf16.size() * 3);
    char* target = out.data();
    const char16_t* source = utf16.data();
    const char16_t* end = source + utf16.size();
    while (source < end) {
        if (end - source >= 4 && fourAsciiUnits(source)) {
            for (int i = 0; i < 4; ++i)
                *target++ = static_cast<char>(source[i]);
            source += 4;
            continue;
        }
        uint32_t value = *source++;
        if (value >= 0xD800 && value <= 0xDBFF && source < end && *source >= 0xDC00 &&
            *source <= 0xDFFF) {
            value = ((value - 0xD800) << 10) + (*source++ - 0xDC00) + 0x10000;
        }
        if (value < 0x80) {
            *target++ = static_cast<char>(value);
        } else if (value < 0x800) {
            *target++ = static_cast<char>(0xC0 | (value >> 6));
            *target++ = static_cast<char>(0x80 | (value & 0x3F));
        } else if (value < 0x10000) {
            *target++ = static_cast<char>(0xE0 | (value >> 12));
            *target++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            *target++ = static_cast<char>(0x80 | (value & 0x3F));
        } else {
            *target++ = static_cast<char>(0xF0 | (value >> 18));
            *target++ = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
            *target++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            *target++ = static_cast<char>(0x80 | (value & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}

std::string systemCodePageToUtf8(std::string_view text) {
    return platform::codePageToUtf8(text);
}

std::string utf8ToSystemCodePage(std::string_view utf8) {
    return platform::utf8ToCodePage(utf8);
}

}  // namespace common
