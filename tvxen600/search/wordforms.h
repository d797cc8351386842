// What one word of a request stands for among the words of an index: the word itself, its
// wildcard matches, and its stemmed, fuzzy and phonic forms. The search and the word list both
// ask here, so a word list shows the words a search would look for.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tvxen600/api/servercore.h"
#include "tvxen600/documents/wordbreaker.h"
#include "tvxen600/search/requestparser.h"

namespace tvxengine::detail {

class SynonymSource;

// Search-wide switches that apply to every word.
struct MatchOptions {
    bool stemming = false;
    bool phonic = false;
    int fuzziness = 0;      // 0 to 10
    bool synonyms = false;  // every word stands for its synonyms too
    // Where a word's synonyms come from: for every word with `synonyms`, otherwise for words
    // with the synonym character. None are looked for when null.
    SynonymSource* synonymSource = nullptr;
    bool naturalLanguage = false;  // the request's words stand alone: common words weigh nothing
};

// The special characters of requests that `options` set.
SpecialChars specialCharsOf(const OptionValues& options);
// The syntax of requests that `options` set: the special characters and the connector words
// (what cannot be read of them goes to `errors`).
RequestSyntax requestSyntaxOf(const OptionValues& options, std::vector<std::string>& errors);

// A test of index words: those that begin with `start` and that `accept` takes.
struct WordTest {
    std::string start;
    std::function<bool(const std::string&)> accept;
};

// One word position a request word fills: the folded word (empty for a wildcard pattern) and
// the tests that find the other index words that may stand there, and other words (synonyms)
// that stand there when the index holds them.
struct WordSlot {
    std::string word;
    std::vector<WordTest> tests;
    std::vector<std::string> others;
    // With stemming by the built-in rules: the English stem by which the word's forms weigh
    // (WordStemmer::RankingStem); empty otherwise.
    std::string rankStem;
    std::string rankStart;  // what the index words with that stem begin with
};

// The slots of `word`: one for a wildcard pattern, otherwise one per word the breaker finds in
// it by `breaker` (none for a noise word). The word's own marks and `options` decide the
// tests, which refer to `settings` and must not outlive it.
//   "ca*" => {"", [begins "ca", matches "ca*"]};  "%cat" => {"cat", [within 1 edit]}
//   "&car" => {"car", [], [auto automobile ...]};  pattern "ca[rt]" => {"", [matches it]}
std::vector<WordSlot> wordSlots(const RequestWord& word, const EngineSettings& settings,
                                const WordBreaker& breaker, const MatchOptions& options);

}  // namespace tvxengine::detail
