/*
 * Turns a request word into slots, one for each word position, and each slot gathers the tests by
 * which index words may stand there. A pattern or a wildcard word yields one slot with one test,
 * and returns before the breaker is asked. Other words are broken into tokens, and each token's
 * slot gains stem, edit distance, Soundex and synonym forms independently of one another. A test
 * pairs a literal start, which narrows the words to look at, with a predicate that decides.
 */
#include "tvxen600/search/wordforms.h"

#include <algorithm>

#include "tvxen600/search/synonyms.h"
#include "tvxen600/search/wordpattern.h"
#include "tvxen600/search/wordsimilarity.h"
#include "tvxen600/support/namepattern.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

// The first `count` code points of `word`.
std::string firstChars(const std::string& word, size_t count) {
    size_t pos = 0;
    for (size_t i = 0; i < count && pos < word.size(); ++i) {
        decodeUtf8(word, pos);
    }
    return word.substr(0, pos);
}

// The number of code points of `word`.
size_t countChars(const std::string& word) {
    size_t pos = 0;
    size_t count = 0;
    while (pos < word.size()) {
        decodeUtf8(word, pos);
        ++count;
    }
    return count;
}

}  // namespace

SpecialChars specialCharsOf(const OptionValues& options) {
    SpecialChars chars;
    chars.fuzzy = options.fuzzyChar;
    chars.phonic = options.phonicChar;
    chars.stemming = options.stemmingChar;
    chars.synonym = options.synonymChar;
    chars.weight = options.weightChar;
    return chars;
}

RequestSyntax requestSyntaxOf(const OptionValues& options, std::vector<std::string>& errors) {
    RequestSyntax syntax;
    syntax.chars = specialCharsOf(options);
    syntax.connectors = readConnectorWords(options.booleanConnectors, errors);
    return syntax;
}

std::vector<WordSlot> wordSlots(const RequestWord& word, const EngineSettings& settings,
                                const WordBreaker& breaker, const MatchOptions& options) {
    std::vector<WordSlot> slots;
    if (word.pattern) {
        WordSlot slot;
        // The test captures a copy, which shares the compiled expression, so it stays usable after
        // this function returns.
        const WordPattern pattern(word.text);
        slot.tests.push_back({pattern.LiteralPrefix(), [pattern](const std::string& body) {
                                  return pattern.Matches(body);
                              }});
        slots.push_back(std::move(slot));
        return slots;
    }
    const char digit = settings.options.matchDigitChar;
    // With a zero digit character only "*" and "?" mark a wildcard word.
    const std::string wildcards = std::string("*?") + (digit != 0 ? std::string(1, digit) : "");
    if (word.text.find_first_of(wildcards) != std::string::npos) {
        // Folding comes before the start is cut off, so that both fit folded index words: "Ca*t"
        // starts with "ca", while "*cat" has an empty start and leaves the whole choice to
        // wildcardMatch.
        const std::string pattern = foldText(word.text);
        WordSlot slot;
        slot.tests.push_back({pattern.substr(0, pattern.find_first_of(wildcards)),
                              [pattern, digit](const std::string& body) {
                                  return wildcardMatch(pattern, body, false, digit);
                              }});
        slots.push_back(std::move(slot));
        return slots;
    }
    const WordStemmer& stemmer = settings.stemmer;
    for (const Token& token : breaker.Break(word.text)) {
        WordSlot slot;
        slot.word = token.term;
        if (word.stem || options.stemming) {
            const std::string stem = stemmer.Stem(token.term);
            slot.tests.push_back({firstChars(stem, 3), [stem, &stemmer](const std::string& body) {
                                      return stemmer.Stem(body) == stem;
                                  }});
            // The English stem may change its last letter ("pony" => "poni", "hoping" =>
            // "hope"); all before it begins the forms (but for "dying", "lying", "tying" beside
            // "die", "lie", "tie", which are left to the rules' forms). Stems of two letters or
            // fewer are left to the rules' forms.
            std::string rankStem = stemmer.RankingStem(token.term);
            const size_t letters = countChars(rankStem);
            if (letters >= 3) {
                // The last letter is dropped because it may differ from the form's own: "hope" has
                // four letters and gives the start "hop", which "hoping" shares.
                slot.rankStart = firstChars(rankStem, letters - 1);
                slot.rankStem = std::move(rankStem);
            }
        }
        // A distance set on the word itself wins over the search-wide fuzziness.
        int k = word.fuzzy;
        if (k == 0 && options.fuzziness > 0) {
            const int length = static_cast<int>(token.term.size());
            // This is fuzziness times length over 20, rounded up: fuzziness 3 and length 5 give
            // (15 + 19) / 20 = 1 edit, 10 and 7 give 89 / 20 = 4.
            k = std::max(1, (options.fuzziness * length + 19) / 20);
        }
        if (k > 0) {
            // The start stays empty because an edit may change the first letter.
            slot.tests.push_back({std::string(), [term = token.term, k](const std::string& body) {
                                      return editDistance(body, term, k) <= k;
                                  }});
        }
        if (word.phonic || options.phonic) {
            const std::string code = soundex(token.term);
            if (!code.empty()) {
                // The code keeps the word's first letter, so words of equal code share that start.
                slot.tests.push_back({code.substr(0, 1), [code](const std::string& body) {
                                          return soundex(body) == code;
                                      }});
            }
        }
        if ((word.synonym || options.synonyms) && options.synonymSource != nullptr) {
            slot.others = options.synonymSource->Expand(token.term);
        }
        slots.push_back(std::move(slot));
    }
    return slots;
}

}  // namespace tvxengine::detail
