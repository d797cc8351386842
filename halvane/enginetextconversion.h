// The text conversions halvane takes from the engine library (libtvxen600.so): UTF-8 to
// UTF-16 and back, so that library items, requests and replies convert as the engine does
// (an invalid UTF-8 byte or an unpaired surrogate becomes U+FFFD).
#pragma once

#include <string>
#include <string_view>

#include "xml/dindexlibrary.h"

// UTF-8 to UTF-16 through tvxUtf8ToUtf16 (ordinal 227).
std::u16string engineUtf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8 through tvxUtf16ToUtf8 (ordinal 226).
std::string engineUtf16ToUtf8(std::u16string_view utf16);

// Both, in the form the index library takes them.
xml::DIndexLibrary::TextConversions engineTextConversions();
