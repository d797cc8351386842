/*
 * Finds the pages and paragraphs of a text and cuts out the passages to show around hits.
 * TextLayout scans the text once and then answers lookups by binary search. contextBlocks turns
 * each body hit into a range of units, words or paragraphs, and merges ranges that meet into a
 * span. Each finished span becomes a block of byte offsets, kept inside the stretch of main text
 * or furniture its hits lie in. The merging looks only at the span before, so the places must come
 * in ascending order.
 */
#include "tvxen600/index/hitcontext.h"

#include <algorithm>

namespace tvxengine::detail {

namespace {

// Characters that leave a line blank (a form feed and a line feed end the line instead).
bool isBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v';
}

bool isSpaceOrBreak(char c) {
    return isBlankChar(c) || c == '\n' || c == '\f';
}

// A run of hits whose contexts overlap, in units (word positions or paragraph indexes), inside
// one stretch of the text.
struct Span {
    // Both ends are inclusive. They are signed and wide, so that taking the reach from a small
    // position or adding it to a large one cannot wrap around.
    long long low = 0;
    long long high = 0;
    // These point into FoundDocument::bodyWords, which must stay unchanged while the span is in
    // use.
    std::vector<const Token*> hits;
    size_t stretchStart = 0;
    size_t stretchEnd = 0;
};

// The stretch of text that holds byte `offset`: a range of page furniture, or the main text
// between two of them. A hit's context stays inside its stretch.
struct Stretch {
    size_t start = 0;
    size_t end = 0;
    bool furniture = false;
};

// The ranges must be ascending and apart, each end exclusive. With furniture 0-10 and 50-60 in a
// text of 100 bytes, offset 5 gives 0-10 as furniture, offset 10 gives 10-50 as main text and
// offset 70 gives 60-100.
Stretch stretchAt(const std::vector<std::pair<size_t, size_t>>& furniture, size_t textSize,
                  size_t offset) {
    // The first range that starts past `offset`; only the one before it can hold the offset.
    const auto after = std::upper_bound(
        furniture.begin(), furniture.end(), offset,
        [](size_t value, const std::pair<size_t, size_t>& range) { return value < range.first; });
    if (after != furniture.begin() && offset < std::prev(after)->second) {
        return {std::prev(after)->first, std::prev(after)->second, true};
    }
    return {after == furniture.begin() ? 0 : std::prev(after)->second,
            after == furniture.end() ? textSize : after->first, false};
}

}  // namespace

// Goes line by line. `open` tells whether the next line with visible text continues the last
// paragraph or starts one: "x \ny\n" gives a single paragraph, bytes 0 to 4.
TextLayout::TextLayout(std::string_view text) {
    int page = 1;
    int number = 0;
    bool open = false;
    size_t i = 0;
    while (i < text.size()) {
        size_t lineEnd = i;
        while (lineEnd < text.size() && text[lineEnd] != '\n' && text[lineEnd] != '\f') {
            ++lineEnd;
        }
        size_t first = i;
        while (first < lineEnd && isBlankChar(text[first])) {
            ++first;
        }
        if (first == lineEnd) {
            open = false;
        } else {
            size_t last = lineEnd;
            // Needs no lower bound, since the line is known to hold a visible character at
            // `first`.
            while (isBlankChar(text[last - 1])) {
                --last;
            }
            if (open) {
                paragraphs_.back().end = last;
            } else {
                paragraphs_.push_back({first, last, page, ++number});
                open = true;
            }
        }
        // A form feed closes the paragraph even without a blank line, so no paragraph runs over
        // two pages, and the numbering starts again.
        if (lineEnd < text.size() && text[lineEnd] == '\f') {
            formFeeds_.push_back(lineEnd);
            ++page;
            number = 0;
            open = false;
        }
        i = lineEnd + 1;
    }
}

// The result is 0 for a text without paragraphs too, so a caller must check that there are any
// before using it as an index.
size_t TextLayout::ParagraphAt(size_t offset) const {
    const auto it = std::upper_bound(
        paragraphs_.begin(), paragraphs_.end(), offset,
        [](size_t value, const Paragraph& paragraph) { return value < paragraph.start; });
    return it == paragraphs_.begin() ? 0 : static_cast<size_t>(it - paragraphs_.begin()) - 1;
}

// The offset of a form feed itself already counts as the next page: in "a\fb", offset 0 is on page
// 1 and offsets 1 and 2 are on page 2.
int TextLayout::PageAt(size_t offset) const {
    return static_cast<int>(std::upper_bound(formFeeds_.begin(), formFeeds_.end(), offset) -
                            formFeeds_.begin()) +
           1;
}

std::vector<ContextBlock> contextBlocks(const FoundDocument& found,
                                        const std::vector<HitPlace>& places,
                                        const TextLayout& layout, bool byParagraphs, int amount) {
    const long long reach = std::max(amount, 0);
    const std::vector<Token>& words = found.bodyWords;
    const std::string_view text = found.doc.text;
    const auto& furniture = found.doc.furniture;
    const auto& paragraphs = layout.Paragraphs();
    // Hits in the page's furniture (its title, header, navigation) are shown only when the
    // main text holds none.
    const bool mainHits = std::any_of(places.begin(), places.end(), [&](const HitPlace& place) {
        return place.field == -1 && place.word < words.size() &&
               !stretchAt(furniture, text.size(), words[place.word].offset).furniture;
    });
    std::vector<ContextBlock> blocks;
    const auto close = [&](const Span& span) {
        ContextBlock block;
        if (byParagraphs) {
            if (paragraphs.empty()) {
                return;
            }
            // The reach was added without regard to the end of the text, so the upper end may lie
            // past the last paragraph.
            const auto last = static_cast<size_t>(
                std::min<long long>(span.high, static_cast<long long>(paragraphs.size()) - 1));
            // A paragraph can run across the edge of furniture, so it is cut to the stretch. The
            // cut may leave blanks or line breaks at the ends, which the loops below trim.
            block.start =
                std::max(paragraphs[static_cast<size_t>(span.low)].start, span.stretchStart);
            block.end = std::min(paragraphs[last].end, span.stretchEnd);
            while (block.start < block.end && isSpaceOrBreak(text[block.start])) {
                ++block.start;
            }
            while (block.end > block.start && isSpaceOrBreak(text[block.end - 1])) {
                --block.end;
            }
        } else {
            const auto byPosition = [](const Token& token, long long position) {
                return token.position < position;
            };
            auto it = std::lower_bound(words.begin(), words.end(), span.low, byPosition);
            // The upper end is inclusive, so this stops at the first word past it. Positions that
            // no word holds just make the context shorter.
            const auto stop = std::lower_bound(it, words.end(), span.high + 1, byPosition);
            bool first = true;
            for (; it != stop; ++it) {
                if (it->offset < span.stretchStart || it->offset >= span.stretchEnd) {
                    continue;
                }
                if (first) {
                    block.start = it->offset;
                    first = false;
                }
                // The maximum matters when words share a position: a joined word can reach further
                // than the part listed after it.
                block.end = std::max<size_t>(block.end, it->offset + it->length);
            }
        }
        for (const Token* hit : span.hits) {
            // A word joined from hyphenated parts holds the parts' hits: it is marked once.
            if (!block.hits.empty() && hit->offset < block.hits.back().second) {
                continue;
            }
            block.hits.emplace_back(hit->offset, hit->offset + hit->length);
        }
        blocks.push_back(std::move(block));
    };
    Span span;
    for (const HitPlace& place : places) {
        if (place.field != -1 || place.word >= words.size()) {
            continue;
        }
        const Token& word = words[place.word];
        const Stretch stretch = stretchAt(furniture, text.size(), word.offset);
        if (stretch.furniture && mainHits) {
            continue;
        }
        const long long unit = byParagraphs
                                   ? static_cast<long long>(layout.ParagraphAt(word.offset))
                                   : static_cast<long long>(word.position);
        // Paragraph indexes start at 0, word positions at 1.
        const long long low = std::max(unit - reach, byParagraphs ? 0LL : 1LL);
        // The + 1 joins contexts that only touch. With an amount of 2, hits at 5 and 10 reach 3-7
        // and 8-12 and become one block, while hits at 5 and 11 stay two. A change of stretch
        // starts a new span however near the hits are.
        if (span.hits.empty() || low > span.high + 1 || stretch.start != span.stretchStart) {
            if (!span.hits.empty()) {
                close(span);
            }
            span = Span{low, unit + reach, {}, stretch.start, stretch.end};
        }
        span.high = std::max(span.high, unit + reach);
        span.hits.push_back(&word);
    }
    // The loop closes a span only when the next one starts, so the last is still waiting here.
    if (!span.hits.empty()) {
        close(span);
    }
    return blocks;
}

}  // namespace tvxengine::detail
