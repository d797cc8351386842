// Reads profile (".ini") files the way the system's profile functions do.
//
//   [Options]                 sections and keys match without regard to ASCII case
//   HomePage = "start.htm"    blanks around the value are trimmed, one pair of matching
//                             surrounding quotes (" or ') is dropped => start.htm
//   ; a comment               lines starting with ";" are comments
//
// The first matching section and the first matching key in it win. A missing file, section or
// key gives the caller's default; a key present with an empty value gives the empty text.
#pragma once

#include <string>

namespace platform {

// Text value of `key` in `section`, or `defaultValue`; at most `bufferSize` - 1 bytes are kept
// (the rest is cut), as the system's fixed buffers do. A bufferSize of 0 gives the empty text.
std::string profileString(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& defaultValue,
                          size_t bufferSize = 4096);

// Integer value of `key`: the leading decimal digits of the text (none gives 0); `defaultValue`
// when the key is missing.
int profileInt(const std::string& file, const std::string& section, const std::string& key,
               int defaultValue);

}  // namespace platform
