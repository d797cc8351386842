/*
 * Matches names against wildcard patterns and cuts the texts of filters and path lists into
 * pieces. The matcher reads pattern and name by code point through decodeUtf8, so "?" takes a
 * whole "é" and not one of its two bytes. The filter check runs each pattern through that matcher,
 * exclusions first. Nothing is kept between calls, and text that is not well formed, such as an
 * unclosed quote, still gives a result.
 */
#include "tvxen600/support/namepattern.h"

#include "platform/asciitext.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

// Only ASCII is lowered, since the cast to char would cut a larger value; "É" and "é" therefore
// stay different even when case is ignored.
char32_t lowerAscii(char32_t c) {
    return c < 0x80 ? static_cast<unsigned char>(platform::ascii::toLower(static_cast<char>(c)))
                    : c;
}

// "*.txt" on "a.b.txt": the star first takes nothing, then "a"; "." fits but "t" fails on "b", so
// the star grows to "a." and "a.b", after which ".txt" fits to the end.
bool matchFrom(std::string_view p, size_t pi, std::string_view n, size_t ni, bool ignoreCase,
               char digitChar) {
    // Iterative matcher with one backtrack point for the last "*".
    size_t starP = std::string_view::npos;
    // Where the text taken by the last star ends; meaningful only once starP is set.
    size_t starN = 0;
    while (ni < n.size()) {
        // Tested before any literal comparison, so a star in the pattern cannot stand for a star
        // in the name. A later star replaces the earlier backtrack point.
        if (pi < p.size() && p[pi] == '*') {
            starP = ++pi;
            starN = ni;
            continue;
        }
        // Positions move through copies, so that a failed comparison leaves pi and ni as they
        // were.
        if (pi < p.size()) {
            size_t pNext = pi;
            size_t nNext = ni;
            const char32_t pc = decodeUtf8(p, pNext);
            const char32_t nc = decodeUtf8(n, nNext);
            bool same = pc == nc || (ignoreCase && lowerAscii(pc) == lowerAscii(nc));
            if (pc == '?') {
                same = true;
            } else if (digitChar != 0 && pc == static_cast<char32_t>(digitChar)) {
                // Replaces the plain comparison: with digitChar '=', the pattern "a=" fits "a7"
                // but not "a=".
                same = nc >= '0' && nc <= '9';
            }
            if (same) {
                pi = pNext;
                ni = nNext;
                continue;
            }
        }
        // Reached on a mismatch and also when the pattern is used up while name is left.
        if (starP == std::string_view::npos) {
            return false;
        }
        pi = starP;
        // The star takes one whole code point more. decodeUtf8 moves on at least a byte even in
        // invalid text, so the loop ends.
        decodeUtf8(n, starN);
        ni = starN;
    }
    // The name is used up: "a*" still fits "a", while "a?" does not.
    while (pi < p.size() && p[pi] == '*') {
        ++pi;
    }
    return pi == p.size();
}

using platform::ascii::isFormSpace;

std::string trim(std::string_view s) {
    return std::string(platform::ascii::trim(s, isFormSpace));
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name, bool ignoreCase,
                   char digitChar) {
    return matchFrom(pattern, 0, name, 0, ignoreCase, digitChar);
}

// Quotes only switch splitting off and are dropped, so a"b c"d gives the one piece "ab cd". An
// unclosed quote runs to the end of the text, and an empty pair gives no piece.
std::vector<std::string> splitPatterns(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (isFormSpace(c) || c == ',' || c == ';')) {
            if (!current.empty()) {
                out.push_back(current);
            }
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty()) {
        out.push_back(current);
    }
    return out;
}

std::vector<std::string> splitPathList(std::string_view text, std::string_view separator) {
    std::vector<std::string> out;
    // With ";" as separator, "/x;/y" is cut at 2, giving "/x", and goes on from 3 to give "/y".
    // The blank piece between "\r" and "\n" is dropped.
    const auto addUnquoted = [&](std::string_view chunk) {
        size_t start = 0;
        while (start <= chunk.size()) {
            size_t end = chunk.size();
            for (size_t i = start; i < chunk.size(); ++i) {
                if (chunk[i] == '\n' || chunk[i] == '\r' ||
                    (!separator.empty() && chunk.substr(i, separator.size()) == separator)) {
                    end = i;
                    break;
                }
            }
            const std::string piece = trim(chunk.substr(start, end - start));
            if (!piece.empty()) {
                out.push_back(piece);
            }
            if (end == chunk.size()) {
                break;
            }
            // A whole separator was found at `end`, so start reaches at most chunk.size(), where
            // substr is still valid.
            start = end + (chunk[end] == '\n' || chunk[end] == '\r' ? 1 : separator.size());
        }
    };
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t quote = text.find('"', pos);
        if (quote == std::string_view::npos) {
            addUnquoted(text.substr(pos));
            break;
        }
        addUnquoted(text.substr(pos, quote - pos));
        const size_t close = text.find('"', quote + 1);
        // Separators and line ends inside quotes belong to the path; without a closing quote the
        // rest of the text is one path.
        const std::string_view inner = close == std::string_view::npos
                                           ? text.substr(quote + 1)
                                           : text.substr(quote + 1, close - quote - 1);
        const std::string piece = trim(inner);
        if (!piece.empty()) {
            out.push_back(piece);
        }
        if (close == std::string_view::npos) {
            break;
        }
        pos = close + 1;
    }
    return out;
}

bool passesFilters(const std::string& name, const std::string& path,
                   const std::vector<std::string>& include,
                   const std::vector<std::string>& exclude) {
    const auto matches = [&](const std::string& pattern) {
        const bool onPath = pattern.find('/') != std::string::npos;
        return wildcardMatch(pattern, onPath ? path : name, true);
    };
    // Exclusions come first, so a name that fits both lists is refused.
    for (const std::string& pattern : exclude) {
        if (matches(pattern)) {
            return false;
        }
    }
    if (include.empty()) {
        return true;
    }
    for (const std::string& pattern : include) {
        if (matches(pattern)) {
            return true;
        }
    }
    return false;
}

}  // namespace tvxengine::detail
