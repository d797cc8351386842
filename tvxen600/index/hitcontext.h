// Pages, paragraphs and the context around hits in a found document's text: what reports
// show of a document and what PDF viewers are told about its hits.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "tvxen600/index/founddocument.h"

namespace tvxengine::detail {

// The pages and paragraphs of a text. A page ends at a form feed; a paragraph ends at a
// blank line (one holding only spaces, tabs and carriage returns) or a page end. Lines
// without a visible character belong to no paragraph.
//   "a\n\nb\fc" => paragraphs "a" (page 1, 1), "b" (page 1, 2), "c" (page 2, 1)
class TextLayout {
public:
    struct Paragraph {
        size_t start = 0;  // byte offset of its first character
        size_t end = 0;    // byte offset just past its last visible character
        int page = 1;      // 1-based
        int number = 1;    // 1-based, within its page
    };

    explicit TextLayout(std::string_view text);

    const std::vector<Paragraph>& Paragraphs() const { return paragraphs_; }
    // The paragraph at byte `offset`: the last one that starts at or before it (0 when none).
    size_t ParagraphAt(size_t offset) const;
    // The page at byte `offset` (1-based): one more than the form feeds before it.
    int PageAt(size_t offset) const;

private:
    std::vector<Paragraph> paragraphs_;
    std::vector<size_t> formFeeds_;
};

// One stretch of a document's body text shown around hits.
struct ContextBlock {
    size_t start = 0;  // byte range in FoundDocument::doc.text
    size_t end = 0;
    std::vector<std::pair<size_t, size_t>> hits;  // byte ranges of its hits, ascending, apart
};

// The blocks around the body hits of `places` (placeHits order): `amount` words before and
// after each hit, or with `byParagraphs` the hit's paragraph and `amount` paragraphs before and
// after it. Contexts that overlap or touch are one block. A negative amount counts as 0.
// The page's furniture (ParsedDocument::furniture: an HTML page's title, header, navigation,
// footer) is left out: a context stops where furniture begins or ends, and hits in furniture are
// shown, each in its own range of it, only when the main text holds no hit.
std::vector<ContextBlock> contextBlocks(const FoundDocument& found,
                                        const std::vector<HitPlace>& places,
                                        const TextLayout& layout, bool byParagraphs, int amount);

}  // namespace tvxengine::detail
