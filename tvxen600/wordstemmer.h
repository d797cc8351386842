// Reduces words to their stem for stemmed searches.
#pragma once

#include <string>

namespace tvxengine::detail {

// Without a rules file, a small set of English suffix rules ("ies" => "y", "ing", "ed", "es",
// "s", "ly", "ness", "ment"), applied once, keeping at least three letters:
//   "running" => "runn", "ponies" => "pony", "walked" => "walk".
// With a rules file loaded, the file's rules decide.
class WordStemmer {
public:
    // Loads a stemming rules file; false with `error` set when it cannot be used, in which
    // case the built-in rules stay in force.
    bool LoadRules(const std::string& path, std::string& error);

    // The stem of a folded word.
    std::string Stem(const std::string& word) const;

private:
    std::string rulesFile_;
};

}  // namespace tvxengine::detail
