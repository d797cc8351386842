// File name patterns and the list texts that jobs receive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tvxengine::detail {

// Wildcard match of a whole name: "*" any run of characters, "?" one character (a code point),
// `digitChar` (when not 0) one decimal digit. ASCII letters compare without case when
// `ignoreCase`.
//   wildcardMatch("*.txt", "a.TXT", true) => true;  wildcardMatch("r?n", "run", false) => true
bool wildcardMatch(std::string_view pattern, std::string_view name, bool ignoreCase,
                   char digitChar = 0);

// Splits a filter text at blanks, commas, semicolons and line ends; a piece in double quotes
// may hold blanks.   "*.txt  \"my *.doc\"" => {"*.txt", "my *.doc"}
std::vector<std::string> splitPatterns(std::string_view text);

// Index folders of IndexesToSearch / IndexesToMerge: each double-quoted piece is one path;
// outside quotes, each line is one path, also split at `separator` when it is not empty.
// Blank pieces are dropped.   "\"/a b\" \"/c\"" => {"/a b", "/c"};  "/x;/y" with ";" => both
std::vector<std::string> splitPathList(std::string_view text, std::string_view separator);

// True when `name` (a file name without folder) passes the include patterns (none means all)
// and no exclude pattern. Patterns holding "/" are matched against `path` instead.
bool passesFilters(const std::string& name, const std::string& path,
                   const std::vector<std::string>& include,
                   const std::vector<std::string>& exclude);

}  // namespace tvxengine::detail
