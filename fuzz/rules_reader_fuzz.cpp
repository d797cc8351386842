// Loads arbitrary bytes as a stemming rules file with DStemmer::load, three ways: as they are
// (either form, whichever the bytes make), inside the XML root element, and behind a UTF-16LE
// byte-order mark. Then stems a few words and checks the invariants of the table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/scratchfolder.h"
#include "text/dstemmer.h"
#include "text/utf8charcount.h"

using fuzz::check;
using text::DStemmer;
using text::DStemRule;
using text::utf8CharCount;

namespace {

// Rebuilds the shortest-word table from the rules alone and compares all 256 entries with the
// stemmer's own. It also runs after a failed load, when the count must be 0 and every entry
// kNoRule.
void checkTable(const DStemmer& stemmer) {
    check(stemmer.count() >= 0 && stemmer.count() <= DStemmer::kMaxRules);
    int32_t shortest[256];
    std::fill(std::begin(shortest), std::end(shortest), DStemmer::kNoRule);
    for (int i = 0; i < stemmer.count(); ++i) {
        const DStemRule& rule = stemmer.rule(i);
        check(rule.suffixLength >= 0 && rule.suffixLength <= DStemRule::kMaxTextLength);
        check(rule.replacementLength >= 0 && rule.replacementLength <= DStemRule::kMaxTextLength);
        // An equal strlen shows that the text ends where the stored length says and holds no NUL
        // before it, so suffixLength - 1 below is the last byte.
        check(std::strlen(rule.suffix) == static_cast<size_t>(rule.suffixLength));
        check(std::strlen(rule.replacement) == static_cast<size_t>(rule.replacementLength));
        check(rule.suffixChars == utf8CharCount(rule.suffix));
        check(rule.replacementChars == utf8CharCount(rule.replacement));
        // Rules are filed under the last byte of their suffix: "ies" under 's', an empty suffix
        // under 0. The cast keeps bytes above 127 from becoming negative indexes.
        const unsigned char key =
            rule.suffixLength == 0 ? 0
                                   : static_cast<unsigned char>(rule.suffix[rule.suffixLength - 1]);
        // A minPrefix of 2 with the suffix "ing" gives 5. The sum is taken in 64 bits because a
        // large minPrefix could overflow an int; only sums below the current entry are stored, so
        // narrowing back loses nothing.
        const int64_t value = int64_t{rule.minPrefix} + rule.suffixChars;
        if (value < shortest[key])
            shortest[key] = static_cast<int32_t>(value);
    }
    for (int c = 0; c < 256; ++c)
        check(stemmer.shortestWord(static_cast<unsigned char>(c)) == shortest[c]);
}

void loadAndStem(std::string_view content, std::string_view input) {
    const std::string file = fuzz::writeScratchFile("input.rules", content);
    auto stemmer = std::make_unique<DStemmer>();
    const int result = stemmer->load(file);
    // A load counts as successful exactly when it leaves at least one rule; a readable file
    // without rules must give -1.
    check(result == (stemmer->count() > 0 ? 0 : -1));
    checkTable(*stemmer);

    // The list covers an empty word, two-byte UTF-8 characters and up to 40 raw input bytes, which
    // may hold NULs or end inside a character.
    std::string words[] = {
        "", "ponies", "running", "a", "\xC3\xA4\xC3\xA4pen", std::string(input.substr(0, 40))};
    for (std::string& word : words) {
        std::string stemmed = word;
        const int code = stemmer->stem(stemmed);
        check(code == 0 || code == -1);
        // A failed stem must leave the word as it was.
        if (code == -1)
            check(stemmed == word);
        std::string root = word;
        const int length = stemmer->stemRoot(root);
        check(length >= 0 && static_cast<size_t>(length) == root.size());
        // The root must be the beginning of the stemmed word, as "pon" is of "pony", so both calls
        // have to cut at compatible places.
        check(std::string_view(stemmed).substr(0, root.size()) == root);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    loadAndStem(input, input);
    // Arbitrary bytes seldom form the root element by themselves; wrapping them takes the input
    // past that point. The second argument stays the bare input, so the words are the same in all
    // three runs.
    loadAndStem("<TolvenixStemmingRules>" + std::string(input) + "</TolvenixStemmingRules>", input);
    loadAndStem("\xFF\xFE" + std::string(input), input);
    return 0;
}
