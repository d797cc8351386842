// Text helpers shared by the XML reader and the data files read through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xml {

// True for an absent (null) or empty text and for one made only of tab, line feed, form feed,
// carriage return and space (platform::ascii::isFormSpace). Vertical tab is not blank.
bool isBlank(const char* text);
bool isBlank(std::string_view text);

// Appends one UTF-16 code unit as UTF-8, on its own: one to three bytes, so a surrogate
// becomes a three-byte sequence and pairs are not combined.
//   0x41 => "A"; 0xE9 => C3 A9; 0x20AC => E2 82 AC; 0xD83D => ED A0 BD
void appendUtf16UnitAsUtf8(uint16_t unit, std::string& out);

}  // namespace xml
