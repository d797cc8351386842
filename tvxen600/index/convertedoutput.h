// Writes a found document in text, RTF or HTML with its hits marked (FileConverter's output).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tvxen600/index/founddocument.h"

namespace tvxengine::detail {

// Hit `number` (1..n) covers text bytes [begin, end) of the body or of one field's value.
struct MarkedHit {
    size_t begin = 0;
    size_t end = 0;
    uint32_t number = 0;
};

// Where the hits of a document are, by part.
struct DocumentHits {
    std::vector<MarkedHit> body;                 // ascending by begin
    std::vector<std::vector<MarkedHit>> fields;  // one list per doc.fields entry
    uint32_t count = 0;                          // n
};

// What to write around the text and the hits.
struct ConvertStyle {
    int format = 226;  // ConvertOutputFormat
    int flags = 0;     // ConvertFlag bits
    std::string beforeHit;
    std::string afterHit;
    std::string header;
    std::string footer;
    std::string baseHref;
};

// BeforeHit and AfterHit with their markers filled in for one hit.
class HitMarker {
public:
    HitMarker(const ConvertStyle& style, uint32_t count);
    // The text before hit `number` (with the "hit_last" anchor before the last hit when the
    // style asks for anchors) and after it.
    std::string Before(uint32_t number) const;
    std::string After(uint32_t number) const;

private:
    std::string Fill(const std::string& text, uint32_t number) const;
    const ConvertStyle& style_;
    uint32_t count_;
    bool anchors_;
};

// One place in a text where a marker goes: before (or after) hit `number`, at `offset`.
struct HitEvent {
    size_t offset = 0;
    bool before = false;
    uint32_t number = 0;
};
// The events of `hits`, in text order: at one offset, the end of a hit comes before the start
// of the next.
std::vector<HitEvent> hitEvents(const std::vector<MarkedHit>& hits);

// The output for `found` (read from `path`) in `style`'s format.
std::string writeConverted(const FoundDocument& found, const std::string& path,
                           const DocumentHits& hits, const ConvertStyle& style);

// An HTML document's own markup (`source`, the file decoded to UTF-8) with the markers of
// `events` (offsets in `source`) written in; see FileConverter for what is added and removed.
// `top` goes after the body's start tag, `bottom` before its end tag.
std::string markHtmlSource(std::string_view source, const std::vector<HitEvent>& events,
                           const HitMarker& marker, const ConvertStyle& style,
                           const std::string& top, const std::string& bottom);

// What an HTML output's head starts with: the UTF-8 charset and the base address.
std::string htmlHeadExtras(const ConvertStyle& style);

// Appends `text` as HTML text (or an attribute value): & < > " escaped, a form feed (a page
// break) as <hr>, control characters other than tab and line feed left out.
void appendHtml(std::string& out, std::string_view text);
std::string escapeHtml(std::string_view text);

}  // namespace tvxengine::detail
