/*
 * Strips one English suffix from a word by a fixed table, with the first rule that fits deciding.
 * LoadRules reports false and a message on both of its paths, and Stem works from the table alone.
 */
#include "tvxen600/wordstemmer.h"

#include <filesystem>

namespace tvxengine::detail {

bool WordStemmer::LoadRules(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "Stemming rules file not found: " + path;
        return false;
    }
    error =
        "Stemming rules file " + path + " is not read by this engine build; built-in rules used";
    return false;
}

std::string WordStemmer::Stem(const std::string& word) const {
    struct Rule {
        const char* suffix;
        const char* replacement;
    };
    // Order matters: "ies" has to come before "es" and "s", or "cities" would give "citi" and not
    // "city".
    static const Rule kRules[] = {{"ies", "y"}, {"ness", ""}, {"ment", ""}, {"ing", ""},
                                  {"ed", ""},   {"es", ""},   {"ly", ""},   {"s", ""}};
    for (const Rule& rule : kRules) {
        const std::string suffix = rule.suffix;
        // Three bytes must remain before the suffix: "ties" is too short for "ies" and "es", so
        // "s" applies and gives "tie".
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

}  // namespace tvxengine::detail
