/*
 * Classifies blank text and encodes single UTF-16 units as UTF-8, keeping no state between calls.
 */
#include "xml/textutil.h"

#include <cstring>

#include "platform/asciitext.h"

namespace xml {

bool isBlank(const char* text) {
    // The null test must come first, since strlen needs a real string.
    return text == nullptr || isBlank(std::string_view(text, std::strlen(text)));
}

bool isBlank(std::string_view text) {
    return platform::ascii::isAll(text, platform::ascii::isFormSpace);
}

void appendUtf16UnitAsUtf8(uint16_t unit, std::string& out) {
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        // 0x20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

}  // namespace xml
