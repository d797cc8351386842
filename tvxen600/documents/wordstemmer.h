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

    // True while the built-in English rules are in force (no rules file loaded).
    bool BuiltIn() const { return !rules_; }

    // The stem by which a folded word weighs in ranking while the built-in rules are in force:
    // the Snowball English stemmer's, which joins more forms of an English word than the
    // built-in rules ("retrieval", "retrieving" => "retriev"). Searches still find by Stem();
    // this only decides how much the forms a document holds count. Empty with a rules file.
    std::string RankingStem(const std::string& word) const;

private:
    std::shared_ptr<const text::DStemmer> rules_;
};

}  // namespace tvxengine::detail
