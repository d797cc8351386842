/*
 * Compares two words by spelling, through a bounded edit distance, and by sound, through a
 * four-character Soundex code.
 */
#include "tvxen600/search/wordsimilarity.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

int editDistance(const std::string& a, const std::string& b, int limit) {
    std::u32string x, y;
    for (size_t p = 0; p < a.size();) {
        x += decodeUtf8(a, p);
    }
    for (size_t p = 0; p < b.size();) {
        y += decodeUtf8(b, p);
    }
    const int n = static_cast<int>(x.size());
    const int m = static_cast<int>(y.size());
    // Each insertion or deletion changes the length by one, so the distance is at least the
    // difference in length.
    if (std::abs(n - m) > limit) {
        return limit + 1;
    }
    // One row serves the whole table: row[j] is the distance from the first i characters of x to
    // the first j of y, and diagonal keeps the value of the previous row that was just
    // overwritten.
    std::vector<int> row(static_cast<size_t>(m) + 1);
    for (int j = 0; j <= m; ++j) {
        row[static_cast<size_t>(j)] = j;
    }
    for (int i = 1; i <= n; ++i) {
        int diagonal = row[0];
        row[0] = i;
        int best = row[0];
        for (int j = 1; j <= m; ++j) {
            const int above = row[static_cast<size_t>(j)];
            const int cost = x[static_cast<size_t>(i - 1)] == y[static_cast<size_t>(j - 1)] ? 0 : 1;
            row[static_cast<size_t>(j)] =
                std::min({above + 1, row[static_cast<size_t>(j - 1)] + 1, diagonal + cost});
            diagonal = above;
            best = std::min(best, row[static_cast<size_t>(j)]);
        }
        // The smallest value of a row never falls in later rows, so the result must exceed the
        // limit too.
        if (best > limit) {
            return limit + 1;
        }
    }
    return row[static_cast<size_t>(m)];
}

std::string soundex(const std::string& word) {
    static const char kCodes[] = "01230120022455012623010202";  // a..z
    if (word.empty() || word[0] < 'a' || word[0] > 'z') {
        return std::string();
    }
    std::string code(1, word[0]);
    char last = kCodes[word[0] - 'a'];
    for (size_t i = 1; i < word.size() && code.size() < 4; ++i) {
        const char c = word[i];
        if (c < 'a' || c > 'z') {
            continue;
        }
        const char digit = kCodes[c - 'a'];
        if (digit != '0' && digit != last) {
            code += digit;
        }
        // Equal digits merge across "h" and "w" but not across a vowel: in "ashcraft" the "c" adds
        // nothing after "s", giving "a261".
        if (c != 'h' && c != 'w') {
            last = digit;
        }
    }
    code.resize(4, '0');
    return code;
}

}  // namespace tvxengine::detail
