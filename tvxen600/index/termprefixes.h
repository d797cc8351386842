// The prefixes that set an index's own terms apart from the words of documents. Index words are
// folded to lower case, so every prefix begins with an upper-case letter:
//   "Q" + document name            the document's unique id (one per document)
//   "X" + upper-case field + ":"   a word of that field ("XAUTHOR:smith"); "XTITLE:" the title
#pragma once

#include <string>
#include <string_view>

namespace tvxengine::detail {

constexpr std::string_view kIdTermPrefix = "Q";

// True when `term` carries one of the prefixes above rather than being a plain index word.
constexpr bool isPrefixedTerm(std::string_view term) {
    return !term.empty() && term[0] >= 'A' && term[0] <= 'Z';
}

// The unique-id term of a document name, hashed when too long for a term.
std::string idTerm(const std::string& name);

// The term prefix of field `name`: "XTITLE:" for "title"; "*", ":" and blanks are left out and
// the name is cut at 40 characters.
std::string fieldPrefix(const std::string& name);

}  // namespace tvxengine::detail
