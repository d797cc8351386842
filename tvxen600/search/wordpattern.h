// A regular expression that index words are matched against, through RE2.
#pragma once

#include <memory>
#include <string>

namespace re2 {
class RE2;
}

namespace tvxengine::detail {

// Matches whole index words (anchored at both ends, as if written "^(?:pattern)$"), without
// case, in UTF-8, with RE2's syntax (no back-references, no look-around), so that matching
// takes time in proportion to the word whatever the pattern. A pattern whose compiled form would
// need more than kMaxMemoryBytes is refused like a bad one.
//   "ca[rt]" matches car, cat (not cart);  "col(ou)?r" matches color, colour;
//   "\d{4}" matches 2024;  "ca[t" => error "missing ]: [t" at byte 2
class WordPattern {
public:
    static constexpr int64_t kMaxMemoryBytes = 8 * 1024 * 1024;

    explicit WordPattern(const std::string& pattern);
    ~WordPattern();

    bool Valid() const;
    // Why the pattern was refused, and the byte offset in it where the fault begins.
    std::string Error() const;
    size_t ErrorOffset() const;

    bool Matches(const std::string& word) const;

    // The letters and digits (in lower case) that every folded index word the pattern matches
    // begins with, so that a search need read only the words that begin so: the run of them at
    // the start of the pattern (after a "^"), less a last one that a repetition follows; "" when
    // the pattern has a "|".
    //   "car.*" => car;  "Colou?r" => colo;  "ab{2}" => a;  "a|b" => "";  "[ab]c" => ""
    std::string LiteralPrefix() const;

private:
    std::shared_ptr<re2::RE2> re_;  // shared by copies
    std::string pattern_;
};

}  // namespace tvxengine::detail
