// Reduces words to their stem for stemmed searches.
#pragma once

#include <memory>
#include <string>

namespace text {
class DStemmer;
}

namespace tvxengine::detail {

// With a stemming rules file loaded, DStemmer applies the file's rules. Without one, a small
// set of English suffix rules ("ies" => "y", "ing", "ed", "es", "s", "ly", "ness", "ment"),
// applied once, keeping at least three letters:
//   "running" => "runn", "ponies" => "pony", "walked" => "walk".
class WordStemmer {
public:
    // Loads a stemming rules file (XML or text form); false with `error` set when it holds no
    // usable rule, in which case the built-in rules stay in force.
    bool LoadRules(const std::string& path, std::string& error);

    // The stem of a folded word.
    std::string Stem(const std::string& word) const;

private:
    std::shared_ptr<const text::DStemmer> rules_;
};

}  // namespace tvxengine::detail
