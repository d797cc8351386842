/*
 * Stems a folded word by the loaded rules when there are any, otherwise by a short table of
 * English suffixes, or for ranking by Xapian's English stemmer. LoadRules sets the shared rules_
 * pointer, and both stemming methods test it on each call.
 */
#include "tvxen600/documents/wordstemmer.h"

#include <xapian.h>

#include "text/dstemmer.h"

using text::DStemmer;

namespace tvxengine::detail {

bool WordStemmer::LoadRules(const std::string& path, std::string& error) {
    auto rules = std::make_shared<DStemmer>();
    if (rules->load(path) != 0) {
        error = "Stemming rules file has no usable rule: " + path + "; built-in rules used";
        return false;
    }
    // Replaced after a successful load only, so a failed one leaves the rules as they were.
    rules_ = std::move(rules);
    return true;
}

std::string WordStemmer::Stem(const std::string& word) const {
    if (rules_) {
        std::string stemmed = word;
        rules_->stem(stemmed);
        return stemmed;
    }
    struct Rule {
        const char* suffix;
        const char* replacement;
    };
    // The first match wins, so the order matters: "boxes" meets "es" before "s" and gives "box",
    // not "boxe".
    static const Rule kRules[] = {{"ies", "y"}, {"ness", ""}, {"ment", ""}, {"ing", ""},
                                  {"ed", ""},   {"es", ""},   {"ly", ""},   {"s", ""}};
    for (const Rule& rule : kRules) {
        const std::string suffix = rule.suffix;
        if (word.size() >= suffix.size() + 3 &&
            word.compare(word.size() - suffix.size(), suffix.size(), suffix) == 0) {
            if (suffix == "s" && word.size() >= 2 && word[word.size() - 2] == 's') {
                return word;  // "class", "glass"
            }
            return word.substr(0, word.size() - suffix.size()) + rule.replacement;
        }
    }
    return word;
}

std::string WordStemmer::RankingStem(const std::string& word) const {
    if (rules_) {
        return std::string();
    }
    // Xapian's stemmers keep state between calls: one per thread.
    thread_local Xapian::Stem english("english");
    return english(word);
}

}  // namespace tvxengine::detail
