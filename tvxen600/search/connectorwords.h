// Words that stand for the connectors of requests in other languages (Options::
// BooleanConnectors).
#pragma once

#include <string>
#include <vector>

namespace tvxengine::detail {

// The words each connector may also be written as; "and", "or", "not", "w/N" and "contains"
// always work.
struct ConnectorWords {
    std::vector<std::string> andWords;
    std::vector<std::string> orWords;
    std::vector<std::string> notWords;
    std::vector<std::string> withinWords;  // "word/N" stands for "w/N"
    std::vector<std::string> containsWords;

    // The list of `connector` ("and", "or", "not", "w", "contains"), or null.
    const std::vector<std::string>* Of(const std::string& connector) const;
    std::vector<std::string>* Of(const std::string& connector);
};

// Reads the option: entries separated by ";" or line breaks, each "connector=words" with
// connector and, or, not, within (also "w") or contains, and its words separated by commas or
// blanks, compared without case:
//   "and=und,et; or=oder ou; not=nicht; within=nahe; contains=enthält"
//       => "apfel und birne", "apfel oder birne", "apfel nahe/5 birne", "titel enthält x"
// An entry that cannot be read adds a text to `errors` and is left out; at most
// kMaxConnectorWords words
// of at most 64 bytes each.
constexpr size_t kMaxConnectorWords = 100;
ConnectorWords readConnectorWords(const std::string& option, std::vector<std::string>& errors);

}  // namespace tvxengine::detail
