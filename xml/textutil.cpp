#include "xml/textutil.h"

#include <cstring>

bool isBlank(const char* text) {
    return text == nullptr || isBlank(std::string_view(text, std::strlen(text)));
}

bool isBlank(std::string_view text) {
    for (char c : text) {
        if (!isBlankChar(c))
            return false;
    }
    return true;
}

void appendUtf16UnitAsUtf8(uint16_t unit, std::string& out) {
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}
