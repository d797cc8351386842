#include "text/dstemmer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "text/dstemrulereader.h"
#include "text/utf8charcount.h"

namespace text {

namespace {

// Counts the characters of a word that the stem loop keeps changing at its end.
//
// Each change cuts at most 31 bytes off the end, so a sequence start at least 32 bytes before
// the end stays a sequence start, with the same number of characters in front of it, after
// the next change. The counter keeps such a checkpoint and walks only from there, which keeps
// the cost of a count independent of the word's length even when rules make words grow.
class WordCharCounter {
public:
    int64_t count(std::string_view word) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
        const size_t size = word.size();
        if (position_ > size) {
            position_ = 0;
            charsBefore_ = 0;
        }
        size_t i = position_;
        int64_t chars = charsBefore_;
        while (i < size && bytes[i] != 0) {
            if (i + DStemRule::kTextSize <= size) {
                position_ = i;
                charsBefore_ = chars;
            }
            const size_t length = static_cast<size_t>(utf8SequenceLength(bytes[i]));
            ++chars;
            size_t k = 1;
            while (k < length && i + k < size && bytes[i + k] != 0)
                ++k;
            if (k < length)
                break;  // cut short by a NUL or by the end
            i += length;
        }
        return chars;
    }

private:
    size_t position_ = 0;
    int64_t charsBefore_ = 0;
};

// True when the first `length` bytes of `a` and `b` are equal; compared from the end, where
// endings differ. Suffixes are short, so a plain loop beats a call to memcmp.
inline bool sameBytesBackwards(const char* a, const char* b, size_t length) {
    while (length > 0) {
        --length;
        if (a[length] != b[length])
            return false;
    }
    return true;
}

bool endsWith(std::string_view word, const char* ending, int32_t length) {
    const auto size = static_cast<size_t>(length);
    if (size > word.size())
        return false;
    if (size == 0)
        return true;
    // The last byte rejects most rules before the comparison.
    return word.back() == ending[size - 1] &&
           std::memcmp(word.data() + word.size() - size, ending, size) == 0;
}

void replaceEnding(std::string& word, int32_t cutLength, const char* text, int32_t textLength) {
    word.resize(word.size() - static_cast<size_t>(cutLength));
    word.append(text, static_cast<size_t>(textLength));
}

size_t commonPrefixLength(std::string_view a, std::string_view b) {
    const size_t limit = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < limit && a[i] == b[i])
        ++i;
    return i;
}

// The text up to its first NUL: the part a NUL-terminated rule field can hold.
std::string_view untilNul(const std::string& text) {
    return std::string_view(text.c_str());
}

}  // namespace

DStemmer::DStemmer() {
    std::fill(std::begin(shortestWord_), std::end(shortestWord_), kNoRule);
}

int DStemmer::load(const std::string& fileName) {
    DStemRuleReader reader;
    reader.read(fileName);
    for (const DStemRuleReader::Entry& entry : reader.entries()) {
        if (count_ >= kMaxRules)
            break;
        addRule(entry.suffix, entry.replacement, entry.minPrefix);
    }
    rebuildShortestWord();
    return count_ > 0 ? 0 : -1;
}

bool DStemmer::addRule(const std::string& suffixText, const std::string& replacementText,
                       int32_t minPrefix) {
    const std::string_view suffix = untilNul(suffixText);
    const std::string_view replacement = untilNul(replacementText);
    // A cut text would match a different ending or split a UTF-8 sequence: drop the entry.
    if (suffix.size() > DStemRule::kMaxTextLength || replacement.size() > DStemRule::kMaxTextLength)
        return false;
    DStemRule& rule = rules_[count_];
    rule = DStemRule();
    rule.minPrefix = minPrefix;
    std::memcpy(rule.suffix, suffix.data(), suffix.size());
    rule.suffixLength = static_cast<int32_t>(suffix.size());
    rule.suffixChars = static_cast<int32_t>(utf8CharCount(suffix));
    std::memcpy(rule.replacement, replacement.data(), replacement.size());
    rule.replacementLength = static_cast<int32_t>(replacement.size());
    rule.replacementChars = static_cast<int32_t>(utf8CharCount(replacement));
    ++count_;
    return true;
}

void DStemmer::rebuildShortestWord() {
    std::fill(std::begin(shortestWord_), std::end(shortestWord_), kNoRule);
    for (int i = 0; i < count_; ++i) {
        const DStemRule& rule = rules_[i];
        const unsigned char key =
            rule.suffixLength == 0 ? 0
                                   : static_cast<unsigned char>(rule.suffix[rule.suffixLength - 1]);
        // 64 bits: MinPrefix may be as large as the file says.
        const int64_t shortest = int64_t{rule.minPrefix} + rule.suffixChars;
        if (shortest < shortestWord_[key])
            shortestWord_[key] = static_cast<int32_t>(shortest);
    }
}

int DStemmer::applyRule(const DStemRule& rule, std::string& word) {
    if (utf8CharCount(word) - rule.suffixChars < rule.minPrefix)
        return -1;
    if (!endsWith(word, rule.suffix, rule.suffixLength))
        return -1;
    replaceEnding(word, rule.suffixLength, rule.replacement, rule.replacementLength);
    return 0;
}

int DStemmer::stem(std::string& word) const {
    if (count_ == 0)
        return 0;
    const unsigned char last = word.empty() ? 0 : static_cast<unsigned char>(word.back());
    if (shortestWord_[last] > static_cast<int64_t>(word.size()))
        return -1;

    // Only the slots in use are cleared: a word costs no more than the table it meets.
    uint16_t changes[kRuleSlots];
    std::fill_n(changes, count_, uint16_t{0});
    WordCharCounter counter;
    int64_t wordChars = -1;  // counted when a suffix first matches the current word
    // The scan reads the word through these, refreshed after each change.
    const char* text = word.data();
    size_t size = word.size();
    char lastByte = size == 0 ? '\0' : text[size - 1];
    int i = 0;
    while (i < count_) {
        const DStemRule& rule = rules_[i];
        const auto length = static_cast<size_t>(rule.suffixLength);
        // Most rules fail on the last byte; the rest of the suffix is compared backwards.
        if (length > size ||
            (length != 0 && (rule.suffix[length - 1] != lastByte ||
                             !sameBytesBackwards(text + size - length, rule.suffix, length - 1)))) {
            ++i;
            continue;
        }
        if (wordChars < 0)
            wordChars = counter.count(std::string_view(text, size));
        if (wordChars - rule.suffixChars < rule.minPrefix) {
            ++i;
            continue;
        }
        replaceEnding(word, rule.suffixLength, rule.replacement, rule.replacementLength);
        text = word.data();
        size = word.size();
        lastByte = size == 0 ? '\0' : text[size - 1];
        wordChars = -1;
        if (++changes[i] > kMaxChanges)
            return 0;
        // A rule needs at least shortestWord characters, and a word has no more characters
        // than bytes: when neither the rules ending in the new last byte nor those with an
        // empty suffix can fit, the next scan would find nothing.
        const auto newSize = static_cast<int64_t>(size);
        if (shortestWord_[static_cast<unsigned char>(lastByte)] > newSize &&
            shortestWord_[0] > newSize)
            return 0;
        i = 0;
    }
    return 0;
}

int DStemmer::stemRoot(std::string& word) const {
    // The word before stemming; kept on the stack when it is short, as words usually are.
    char shortCopy[64];
    std::string longCopy;
    std::string_view original;
    if (word.size() <= sizeof shortCopy) {
        std::memcpy(shortCopy, word.data(), word.size());
        original = std::string_view(shortCopy, word.size());
    } else {
        longCopy = word;
        original = longCopy;
    }

    stem(word);
    const std::string_view stemmed = word;
    size_t root = commonPrefixLength(original, stemmed);
    int64_t stemChars = -1;  // counted when a replacement first matches
    for (int i = 0; i < count_; ++i) {
        const DStemRule& rule = rules_[i];
        // The rule reversed: its replacement becomes the ending to remove, with the same
        // MinPrefix. The result shares the stem up to the cut, and then as many bytes as the
        // two endings share.
        if (rule.replacementLength == 0 ||
            !endsWith(stemmed, rule.replacement, rule.replacementLength))
            continue;
        if (stemChars < 0)
            stemChars = utf8CharCount(stemmed);
        if (stemChars - rule.replacementChars < rule.minPrefix)
            continue;
        const size_t cut = stemmed.size() - static_cast<size_t>(rule.replacementLength);
        const size_t shared = commonPrefixLength(
            std::string_view(rule.suffix, static_cast<size_t>(rule.suffixLength)),
            std::string_view(rule.replacement, static_cast<size_t>(rule.replacementLength)));
        root = std::min(root, cut + shared);
    }
    word.resize(root);
    return static_cast<int>(root);
}

}  // namespace text
