/*
 * Wraps an RE2 expression for matching whole index words. The constructor compiles it even when it
 * is bad, so callers ask Valid before they rely on matches; copies share the compiled form.
 */
#include "tvxen600/search/wordpattern.h"

#include <re2/re2.h>

#include "platform/asciitext.h"

namespace tvxengine::detail {

namespace {

RE2::Options patternOptions() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingUTF8);
    options.set_case_sensitive(false);
    // Faults are reported through Error, so RE2 need not log them.
    options.set_log_errors(false);
    options.set_max_mem(WordPattern::kMaxMemoryBytes);
    return options;
}

}  // namespace

WordPattern::WordPattern(const std::string& pattern)
    : re_(std::make_shared<re2::RE2>(pattern, patternOptions())), pattern_(pattern) {}

WordPattern::~WordPattern() = default;

bool WordPattern::Valid() const {
    return re_->ok();
}

std::string WordPattern::Error() const {
    return re_->error();
}

size_t WordPattern::ErrorOffset() const {
    const std::string& fragment = re_->error_arg();
    // RE2 names the faulty text but not its place, so its first occurrence is taken, or 0 when
    // there is none.
    const size_t at = fragment.empty() ? std::string::npos : pattern_.find(fragment);
    return at == std::string::npos ? 0 : at;
}

std::string WordPattern::LiteralPrefix() const {
    if (pattern_.find('|') != std::string::npos) {
        return std::string();
    }
    size_t begin = !pattern_.empty() && pattern_[0] == '^' ? 1 : 0;
    size_t end = begin;
    while (end < pattern_.size() && platform::ascii::isAlnum(pattern_[end])) {
        ++end;
    }
    const char next = end < pattern_.size() ? pattern_[end] : '\0';
    // A repeated last character may be absent. After "+" it is dropped too, which merely shortens
    // the start: "ca+t" gives "c".
    if (end > begin && (next == '?' || next == '*' || next == '+' || next == '{')) {
        --end;
    }
    return platform::ascii::toLower(std::string_view(pattern_).substr(begin, end - begin));
}

bool WordPattern::Matches(const std::string& word) const {
    return re2::RE2::FullMatch(word, *re_);
}

}  // namespace tvxengine::detail
