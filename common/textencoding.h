// Text encodings: UTF-8 <-> UTF-16, and the system code page <-> UTF-8.
//
// UTF-8 and UTF-16 are converted the table-driven way of the Unicode reference converter, in
// its lenient mode:
//   - An unpaired surrogate passes through, in both directions: the UTF-16 unit D800 alone
//     becomes ED A0 80 and ED A0 80 becomes D800 again, so such texts survive a round trip.
//     A high surrogate at the very end of UTF-16 text counts as unpaired too.
//   - A four-byte sequence whose value lies above U+10FFFF (leads F4 with 90 or more, F5 to
//     F7) becomes U+FFFD.
//   - An invalid UTF-8 sequence (a stray continuation byte, an overlong form, a lead of C0,
//     C1 or F8 and above, a missing continuation byte) or one cut off by the end of the text
//     ends the conversion there: the result is the text converted before it.
//   utf8ToUtf16("a\xc3\xa9\xf0\x9f\x98\x80") => u"a\u00e9\U0001F600" (a, e-acute, D83D DE00)
//   utf8ToUtf16("ab\xe2\x82")              => u"ab"
//
// The system code page is the locale's character set (see platform/codepage.h).
#pragma once

#include <string>
#include <string_view>

namespace common {

// UTF-8 to UTF-16, stopping at the first invalid or cut-off sequence.
std::u16string utf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8; never stops early.
std::string utf16ToUtf8(std::u16string_view utf16);

// Text in the system code page to UTF-8; plain ASCII is copied unchanged.
std::string systemCodePageToUtf8(std::string_view text);

// UTF-8 to the system code page; a character the code page lacks becomes "$".
std::string utf8ToSystemCodePage(std::string_view utf8);

}  // namespace common
