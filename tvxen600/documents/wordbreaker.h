// Splits text into index words. Indexing, searching and hit marking all use this one class,
// so a hit's word position and byte offset always agree with what was indexed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tvxengine::detail {

// One word of a text.
struct Token {
    std::string term;       // folded (lower case), cut to the maximum word length
    uint32_t position = 0;  // word number, counted from 1
    uint32_t offset = 0;    // byte offset of the word in the text
    uint32_t length = 0;    // byte length of the word in the text
};

// The options that decide what a word is.
struct BreakerSettings {
    int hyphens = 3;  // HyphensMode
    bool indexNumbers = true;
    int maxWordLength = 32;
    std::u32string extraLetters;       // from the alphabet file
    std::set<std::string> noiseWords;  // folded; not indexed and take no position
};

// Words are runs of letters and digits (any code point outside the punctuation and symbol
// blocks counts as a letter). A hyphen between two letters joins words according to the
// hyphens mode; with "all three", "first-class" gives "first" (n), "class" (n+1), and
// "first-class" and "firstclass" both at n. Numbers are skipped when not indexed; noise words
// are skipped. Skipped words take no position.
class WordBreaker {
public:
    explicit WordBreaker(BreakerSettings settings);

    // The words of `text`, numbered from `firstPosition`.
    std::vector<Token> Break(std::string_view text, uint32_t firstPosition = 1) const;
    // The same words handed to `each` one at a time, in order, without holding them all.
    void ForEach(std::string_view text, uint32_t firstPosition,
                 const std::function<void(Token&&)>& each) const;

    // True when `cp` is part of a word.
    bool IsWordChar(char32_t cp) const;
    bool IsNoiseWord(const std::string& folded) const { return settings_.noiseWords.count(folded); }
    const BreakerSettings& Settings() const { return settings_; }

private:
    BreakerSettings settings_;
    bool asciiWordChar_[0x80];  // IsWordChar of each ASCII character
    // Cuts a folded word to the maximum word length (and what a term may hold).
    void Cut(std::string& folded) const;
};

}  // namespace tvxengine::detail
