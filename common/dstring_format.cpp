// The number, escaping and dump appends of DString.
#include <charconv>

#include "common/dstring.h"

namespace common {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Appends `digits` with `separator` between groups of `group` digits counted from the right.
void appendGrouped(DString& out, std::string_view digits, size_t group, char separator) {
    for (size_t i = 0; i < digits.size(); ++i) {
        // Digits still to come decide the separator, so the leftmost group may be short and
        // nothing precedes the first digit. "70000" in threes: at i = 2 three digits remain,
        // giving "70,000".
        if (i > 0 && (digits.size() - i) % group == 0)
            out.appendChar(separator);
        out.appendChar(digits[i]);
    }
}

// The number form of a magnitude with an optional sign before both parts.
void appendNumberForm(DString& out, bool negative, uint64_t magnitude) {
    // A 64-bit magnitude takes at most 20 decimal or 16 hexadecimal digits, so 24 bytes suffice
    // for either. to_chars writes no NUL, hence the explicit lengths below.
    char decimal[24];
    char* end = std::to_chars(decimal, decimal + sizeof decimal, magnitude).ptr;
    char hex[24];
    char* hexEnd = std::to_chars(hex, hex + sizeof hex, magnitude, 16).ptr;
    if (negative)
        out.appendChar('-');
    appendGrouped(out, std::string_view(decimal, static_cast<size_t>(end - decimal)), 3, ',');
    out.append(" (0x");
    if (negative)
        out.appendChar('-');
    appendGrouped(out, std::string_view(hex, static_cast<size_t>(hexEnd - hex)), 4, ' ');
    out.appendChar(')');
}

// The longest result is 20 characters, the smallest int64_t with its sign, so the to_chars call
// cannot run out of room.
template <typename Number>
void appendDecimal(DString& out, Number value) {
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(std::string_view(text, static_cast<size_t>(end - text)));
}

}  // namespace

void DString::appendInt32(int32_t value) {
    appendDecimal(*this, value);
}

void DString::appendUInt32(uint32_t value) {
    appendDecimal(*this, value);
}

void DString::appendInt64(int64_t value) {
    appendDecimal(*this, value);
}

void DString::appendHex(uint64_t value) {
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, value, 16).ptr;
    append(std::string_view(text, static_cast<size_t>(end - text)));
}

void DString::appendSignedNumberForm(int32_t value) {
    const bool negative = value < 0;
    // Negated in 64 bits, because the smallest int32_t has no positive counterpart in 32 bits:
    // -2147483648 gives the magnitude 2147483648.
    const uint64_t magnitude = negative ? static_cast<uint64_t>(-static_cast<int64_t>(value))
                                        : static_cast<uint64_t>(value);
    appendNumberForm(*this, negative, magnitude);
}

void DString::appendUnsignedNumberForm(uint64_t value) {
    appendNumberForm(*this, false, value);
}

void DString::appendHtmlEscaped(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 128 up are negative and would pass the test for control
        // bytes below; the unsigned copy keeps them out.
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                append("<BR>");
                break;
            case '\r':
                break;
            case '"':
                append("&quot;");
                break;
            case '&':
                append("&amp;");
                break;
            case '<':
                append("&lt;");
                break;
            case '>':
                append("&gt;");
                break;
            default:
                // Line feed and carriage return have cases of their own, so a tab, for one,
                // arrives here and becomes "&#9;".
                if (byte < 32) {
                    append("&#");
                    appendUInt32(byte);
                    appendChar(';');
                } else {
                    appendChar(c);
                }
        }
    }
}

void DString::appendHexDump(const void* data, uint32_t length) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (uint32_t offset = 0; offset < length; offset += 16) {
        // A full line is 8 offset digits, 1 space, 49 characters for the byte columns, 2 spaces,
        // 16 text characters and the line feed: 77 in all. Widening the layout means enlarging
        // this array.
        char line[80];
        size_t used = 0;
        for (int shift = 28; shift >= 0; shift -= 4)
            line[used++] = kHexDigits[(offset >> shift) & 15];
        // The second space of the gap comes from the loop, which puts one before each byte column.
        line[used++] = ' ';
        const uint32_t count = length - offset < 16 ? length - offset : 16;
        for (uint32_t i = 0; i < 16; ++i) {
            line[used++] = ' ';
            if (i == 8)
                line[used++] = ' ';
            // Missing bytes of a short last line become blanks, so its text column lines up with
            // the lines above.
            if (i < count) {
                line[used++] = kHexDigits[bytes[offset + i] >> 4];
                line[used++] = kHexDigits[bytes[offset + i] & 15];
            } else {
                line[used++] = ' ';
                line[used++] = ' ';
            }
        }
        line[used++] = ' ';
        line[used++] = ' ';
        for (uint32_t i = 0; i < count; ++i) {
            const unsigned char byte = bytes[offset + i];
            line[used++] = byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '.';
        }
        line[used++] = '\n';
        append(std::string_view(line, used));
    }
}

}  // namespace common
