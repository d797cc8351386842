// How alike two index words are, for fuzzy and phonic searching.
#pragma once

#include <string>

namespace tvxengine::detail {

// Levenshtein distance of two UTF-8 words in code points, or limit + 1 once it exceeds limit.
int editDistance(const std::string& a, const std::string& b, int limit);

// Soundex code of a folded word ("robert" => "r163"); "" when it starts with no ASCII letter.
std::string soundex(const std::string& word);

}  // namespace tvxengine::detail
