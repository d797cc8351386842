/*
 * Cuts text into case-folded terms, each with a word position and the byte range it came from.
 * ForEach scans the text once and gathers the current word, or the parts of a hyphenated compound,
 * in `parts`; a separator or the end of the text flushes them through `emit`, which shortens,
 * filters and numbers each term. Break collects the same tokens into a vector. Byte ranges are
 * taken from the input and not from the folded term, whose length can differ.
 */
#include "tvxen600/documents/wordbreaker.h"

#include <utility>

#include "engine/optionvalues.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

// Xapian refuses terms of more than 245 bytes; prefixes need room too.
constexpr size_t kMaxTermBytes = 200;

// Covers non-ASCII separators only. The gap between U+FF0F and U+FF1A leaves the fullwidth digits
// as word characters, and whatever is not listed here counts as a letter.
bool isPunctuationOrSymbol(char32_t cp) {
    return (cp >= 0x80 && cp <= 0xBF && cp != 0xAA && cp != 0xB5 && cp != 0xBA) || cp == 0xD7 ||
           cp == 0xF7 || (cp >= 0x2000 && cp <= 0x2BFF) || (cp >= 0x3000 && cp <= 0x303F) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF0F) ||
           (cp >= 0xFF1A && cp <= 0xFF20) || cp == 0xFEFF || cp == 0xFFFD || cp == 0xFFFE;
}

bool isAllDigits(const std::string& word) {
    for (char c : word) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    // An empty word is not a number, although the loop finds nothing against it.
    return !word.empty();
}

}  // namespace

WordBreaker::WordBreaker(BreakerSettings settings) : settings_(std::move(settings)) {
    // IsWordChar reads settings_, so the table can be filled only after the settings are in place.
    // ForEach then tests ASCII bytes without searching extraLetters.
    for (char32_t cp = 0; cp < 0x80; ++cp) {
        asciiWordChar_[cp] = IsWordChar(cp);
    }
}

bool WordBreaker::IsWordChar(char32_t cp) const {
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
               (!settings_.extraLetters.empty() &&
                settings_.extraLetters.find(cp) != std::u32string::npos);
    }
    if (!settings_.extraLetters.empty() &&
        settings_.extraLetters.find(cp) != std::u32string::npos) {
        return true;
    }
    return !isPunctuationOrSymbol(cp);
}

void WordBreaker::Cut(std::string& folded) const {
    // The setting counts characters, while the term limit counts bytes; both apply, and a setting
    // of 0 means 32 characters.
    const size_t maxChars = settings_.maxWordLength > 0 ? settings_.maxWordLength : 32;
    if (folded.size() <= maxChars && folded.size() <= kMaxTermBytes) {
        return;  // no more characters than bytes
    }
    size_t pos = 0;
    size_t chars = 0;
    while (pos < folded.size() && chars < maxChars) {
        size_t next = pos;
        decodeUtf8(folded, next);
        // Stops before a character that would cross the byte limit, so none is split. With 3-byte
        // characters and a setting of 100, 66 of them make 198 bytes and the 67th would end at
        // 201, so the term keeps 198.
        if (next > kMaxTermBytes) {
            break;
        }
        pos = next;
        ++chars;
    }
    folded.resize(pos);
}

std::vector<Token> WordBreaker::Break(std::string_view text, uint32_t firstPosition) const {
    std::vector<Token> tokens;
    tokens.reserve(text.size() / 8);
    ForEach(text, firstPosition, [&tokens](Token&& token) { tokens.push_back(std::move(token)); });
    return tokens;
}

void WordBreaker::ForEach(std::string_view text, uint32_t firstPosition,
                          const std::function<void(Token&&)>& each) const {
    uint32_t position = firstPosition;
    size_t pos = 0;
    // One compound: the parts joined by single hyphens, with their byte ranges.
    struct Part {
        std::string folded;
        size_t offset;
        size_t end;
    };
    std::vector<Part> parts;
    // A skipped term takes no position, so the words around a noise word become neighbours. The
    // filters see the term after cutting, but the token's range still covers the whole word in the
    // text.
    const auto emit = [&](std::string term, size_t offset, size_t end, bool advance) {
        Cut(term);
        if (term.empty() || (!settings_.noiseWords.empty() && IsNoiseWord(term)) ||
            (!settings_.indexNumbers && isAllDigits(term))) {
            return false;
        }
        each(Token{std::move(term), position, static_cast<uint32_t>(offset),
                   static_cast<uint32_t>(end - offset)});
        if (advance) {
            ++position;
        }
        return true;
    };
    const auto flush = [&]() {
        if (parts.empty()) {
            return;
        }
        const size_t first = parts.front().offset;
        const size_t last = parts.back().end;
        if (parts.size() == 1) {
            emit(std::move(parts[0].folded), first, last, true);
        } else {
            std::string joined;
            std::string hyphenated;
            for (size_t i = 0; i < parts.size(); ++i) {
                joined += parts[i].folded;
                hyphenated += (i ? "-" : "") + parts[i].folded;
            }
            // "Wi-Fi" at position 5 gives "wifi" at 5 when hyphens are ignored and "wi-fi" at 5
            // when searchable. All three gives "wi-fi", "wifi" and "wi" at 5, then "fi" at 6, so a
            // phrase of the separate parts still matches.
            switch (settings_.hyphens) {
                case kHyphensIgnore:
                    emit(std::move(joined), first, last, true);
                    break;
                case kHyphensSearchable:
                    emit(std::move(hyphenated), first, last, true);
                    break;
                case kHyphensAllThree: {
                    const uint32_t start = position;
                    emit(std::move(hyphenated), first, last, false);
                    emit(std::move(joined), first, last, false);
                    for (Part& part : parts) {
                        emit(std::move(part.folded), part.offset, part.end, true);
                    }
                    if (position == start) {
                        ++position;  // every part was skipped: the compound keeps its place
                    }
                    break;
                }
                default:
                    // Compounds never form under kHyphensAsSpaces, so this serves only other
                    // values of the setting.
                    for (Part& part : parts) {
                        emit(std::move(part.folded), part.offset, part.end, true);
                    }
            }
        }
        parts.clear();
    };
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80 && asciiWordChar_[byte]) {
            // The common case: an ASCII letter or digit.
            if (parts.empty() || parts.back().end != pos) {
                flush();
                parts.push_back(Part{std::string(), pos, pos});
            }
            parts.back().folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
            parts.back().end = ++pos;
            continue;
        }
        size_t next = pos;
        const char32_t cp = decodeUtf8(text, next);
        if (!IsWordChar(cp)) {
            // A hyphen joins only with a word character directly on both sides: "a--b" gives two
            // separate words, and a hyphen at the end of the text is a plain separator.
            const bool joinsHyphen = cp == '-' && !parts.empty() && parts.back().end == pos &&
                                     settings_.hyphens != kHyphensAsSpaces && next < text.size();
            if (joinsHyphen) {
                size_t after = next;
                // Only peeks, through `after`; the character itself is read on the next turn and
                // fills the empty part opened here.
                if (IsWordChar(decodeUtf8(text, after))) {
                    pos = next;
                    parts.push_back(Part{std::string(), next, next});
                    continue;
                }
            }
            flush();
            pos = next;
            continue;
        }
        if (parts.empty() || parts.back().end != pos) {
            flush();
            parts.push_back(Part{std::string(), pos, pos});
        }
        appendUtf8(parts.back().folded, foldCase(cp));
        parts.back().end = next;
        pos = next;
    }
    // A word that runs up to the end of the text has met no separator, so it is still waiting in
    // `parts`.
    flush();
}

}  // namespace tvxengine::detail
