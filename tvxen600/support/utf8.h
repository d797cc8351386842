// UTF-8, UTF-16 and code page text helpers of the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tvxengine::detail {

// Decodes the code point at `text[pos]` and advances `pos`; an invalid or cut-off sequence
// gives U+FFFD and advances one byte.
char32_t decodeUtf8(std::string_view text, size_t& pos);

// Appends the UTF-8 form of `cp` (U+FFFD for a surrogate or a value past U+10FFFF).
void appendUtf8(std::string& out, char32_t cp);

// True when `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// UTF-16 code units (little- or big-endian bytes) to UTF-8; pairs combined, unpaired
// surrogates become U+FFFD.
std::string utf16BytesToUtf8(std::string_view bytes, bool bigEndian);

// Windows-1252 bytes (the Western code page) to UTF-8. Undefined bytes map to the C1 controls.
std::string windows1252ToUtf8(std::string_view bytes);

// Lower case of `cp` for the scripts the engine folds (Latin, Greek, Cyrillic).
char32_t foldCase(char32_t cp);

// `text` with every code point folded.
std::string foldText(std::string_view text);

}  // namespace tvxengine::detail
