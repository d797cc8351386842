// The system's "ANSI code page": on Linux, the character set of the current locale
// (nl_langinfo(CODESET)), converted through iconv.
//
// Under a UTF-8 locale both conversions copy the text unchanged. Under another character set:
//   codePageToUtf8("caf\xe9")        => "caf\xc3\xa9"   (ISO-8859-1)
//   utf8ToCodePage("caf\xc3\xa9 \xe2\x82\xac") => "caf\xe9 $" (ISO-8859-1 has no euro sign)
// A character the code page lacks becomes "$". An invalid or cut-off sequence in the input ends
// the conversion there, so the result is the converted part before it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The iconv name of the code page in use, such as "UTF-8" or "ISO-8859-1".
std::string codePageName();

// Makes every later conversion use `charset` (an iconv name) instead of the locale's set;
// an empty name returns to the locale's. Returns false, changing nothing, when iconv does not
// know the set. For tests and for programs that are told their code page.
bool setCodePage(const std::string& charset);

// Text in the code page to UTF-8. Plain ASCII is copied unchanged.
std::string codePageToUtf8(std::string_view text);

// UTF-8 text to the code page; characters the code page lacks become "$".
std::string utf8ToCodePage(std::string_view text);

// Text in the Windows code page `number` (1252, 1250, 932, ...; iconv's "CP<number>") to
// UTF-8, as a file names its own code page. False, with `out` empty, when iconv does not know
// the code page; a byte that is not valid in it ends the conversion there (the part before it
// is kept).
bool windowsCodePageToUtf8(int number, std::string_view text, std::string& out);

}  // namespace platform
