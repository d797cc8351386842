// DStemmer: a table of suffix rules loaded from a stemming rules file, and the stem and
// stem-root operations on words.
//
// The table is one fixed-size record with no allocation of its own: 256 shortest-word values
// (indexed by the last byte of a suffix), 512 rule slots in file order, and the count. At most
// 511 rules are loaded. Words are byte strings, as a rule UTF-8, compared byte for byte, so
// case matters; MinPrefix is counted in characters (utf8CharCount).
//
// With the rules 'ies' -> 'y' (MinPrefix 2), 's' -> '' and 'es' -> '', in that order:
//   stem("ponies") => "pony";  stem("boxes") => "boxe" ('s' comes first);
//   stem("PONIES") => unchanged, -1 (no suffix ends in "S")
//   stemRoot("ponies") => "pon" (3); stemRoot("pony") => "pon" (3)
#pragma once

#include <cstdint>
#include <string>

#include "text/dstemrule.h"

namespace text {

class DStemmer {
public:
    static constexpr int kRuleSlots = 512;
    static constexpr int kMaxRules = 511;
    // Shortest-word value of a byte that ends no rule's suffix.
    static constexpr int32_t kNoRule = 32000;
    // A rule that changes one word more often than this ends the stemming of that word.
    static constexpr int kMaxChanges = 512;

    DStemmer();

    // Reads the rules file (XML or text form, DStemRuleReader) and appends its entries to the
    // table until it holds 511 rules. An entry whose suffix or replacement is longer than 31
    // bytes is dropped and does not count; a text ends at its first NUL byte. Returns 0 when
    // the table holds at least one rule afterwards, -1 otherwise.
    int load(const std::string& fileName);

    // Applies the first rule in table order that fits, then starts again from the first rule,
    // until none fits or one rule has changed the word 513 times. Returns -1, leaving the word
    // unchanged, when no rule could fit a word ending in its last byte at its length (the
    // shortest-word test); 0 otherwise, also for an empty table.
    int stem(std::string& word) const;

    // Replaces the word with its stem root: the longest prefix shared by the word, its stem
    // and every form that one rule, applied in reverse, makes of the stem. Returns the root's
    // length in bytes.
    int stemRoot(std::string& word) const;

    // Applies one rule: when the word ends in the suffix with at least MinPrefix characters in
    // front of it, replaces the suffix and returns 0; otherwise returns -1.
    static int applyRule(const DStemRule& rule, std::string& word);

    int count() const { return count_; }
    // The rule in slot `index` (0 to count - 1).
    const DStemRule& rule(int index) const { return rules_[index]; }
    // Least word length (MinPrefix + suffix characters) of the rules whose suffix ends in
    // `lastByte` (0 for an empty suffix); kNoRule when there is none.
    int32_t shortestWord(unsigned char lastByte) const { return shortestWord_[lastByte]; }

private:
    // Fills the next slot; false when the entry does not fit a slot.
    bool addRule(const std::string& suffix, const std::string& replacement, int32_t minPrefix);
    void rebuildShortestWord();

    int32_t shortestWord_[256];
    DStemRule rules_[kRuleSlots];
    int32_t count_ = 0;
};

}  // namespace text
