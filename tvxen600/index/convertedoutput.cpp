// Text, RTF and HTML output of a found document with its hits marked.
#include "tvxen600/index/convertedoutput.h"

#include <algorithm>
#include <array>

#include "engine/fileconverter.h"
#include "tvxen600/documents/documentreader.h"
#include "tvxen600/documents/markuptext.h"
#include "tvxen600/documents/sourcemap.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

constexpr const char* kThisHit = "%%ThisHit%%";
constexpr const char* kPrevHit = "%%PrevHit%%";
constexpr const char* kNextHit = "%%NextHit%%";

// Resumes the search after the inserted text, so a replacement is never scanned again. `from` must
// not be empty, or the loop would not end.
void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// Appends `text` to `out` as the output format writes document text.
void appendRtf(std::string& out, std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x80) {
            // decodeUtf8 moves pos past the whole sequence, which is why this branch leaves
            // without the ++pos below.
            const char32_t cp = decodeUtf8(text, pos);
            const auto unit = [&](char32_t u) {
                // RTF takes the code unit as a signed 16-bit number, so U+F000 (61440) is written
                // as -4096. The question mark is what readers without Unicode support show
                // instead.
                out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(u))) + "?";
            };
            if (cp >= 0x10000) {
                unit(0xD800 + ((cp - 0x10000) >> 10));
                unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                unit(cp);
            }
            continue;
        }
        ++pos;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                out += '\\';
                out += static_cast<char>(c);
                break;
            case '\n':
                out += "\\par\n";
                break;
            case '\f':
                out += "\\page\n";
                break;
            case '\t':
                out += "\\tab ";
                break;
            default:
                if (c >= 0x20) {
                    out += static_cast<char>(c);
                }
        }
    }
}

void appendText(std::string& out, std::string_view text, int format) {
    if (format == kConvertToText) {
        out.append(text);
    } else if (format == kConvertToRtf) {
        appendRtf(out, text);
    } else {
        appendHtml(out, text);
    }
}

// `text` in the output format with the markers of `hits` written in.
void appendMarked(std::string& out, std::string_view text, const std::vector<MarkedHit>& hits,
                  const HitMarker& marker, int format) {
    // pos is how much of the text is already written. With "a cat sat" and a hit at [2, 5), the
    // output is "a ", the before marker, "cat", the after marker, " sat".
    size_t pos = 0;
    for (const HitEvent& event : hitEvents(hits)) {
        // Clamped so that an offset past the end puts its marker at the end of the text instead of
        // making substr throw.
        const size_t at = std::min(event.offset, text.size());
        if (at > pos) {
            appendText(out, text.substr(pos, at - pos), format);
            pos = at;
        }
        // Markers go out unescaped, since they hold markup of the output format; only document
        // text passes through appendText.
        out += event.before ? marker.Before(event.number) : marker.After(event.number);
    }
    appendText(out, text.substr(std::min(pos, text.size())), format);
}

// The fields, one "name: value" line each, in the output format.
std::string fieldsPart(const FoundDocument& found, const DocumentHits& hits,
                       const HitMarker& marker, const ConvertStyle& style) {
    const auto& fields = found.doc.fields;
    if ((style.flags & kConvertNoFields) || fields.empty()) {
        return std::string();
    }
    std::string out;
    const int format = style.format;
    out += format == kConvertToText ? "\n\n" : format == kConvertToRtf ? "\\par\n" : "<hr>\n<p>";
    for (size_t f = 0; f < fields.size(); ++f) {
        const std::string& name = fields[f].first;
        // A leading asterisk is not part of the shown name: "*Author" is written as "Author".
        const std::string_view shown =
            std::string_view(name).substr(!name.empty() && name[0] == '*' ? 1 : 0);
        if (format == kConvertToRtf) {
            out += "{\\b ";
            appendRtf(out, shown);
            out += "}: ";
        } else if (format == kConvertToHtml) {
            out += "<b>" + escapeHtml(shown) + "</b>: ";
        } else {
            out += std::string(shown) + ": ";
        }
        const std::vector<MarkedHit> none;
        // hits.fields may be shorter than the field list; fields beyond its end are written
        // without markers.
        appendMarked(out, fields[f].second, f < hits.fields.size() ? hits.fields[f] : none, marker,
                     format);
        out += format == kConvertToText ? "\n" : format == kConvertToRtf ? "\\par\n" : "<br>\n";
    }
    if (format == kConvertToHtml) {
        out += "</p>\n";
    }
    return out;
}

// Shared by both HTML paths. The hit0 anchor is written even when there are no hits, so a link to
// number 0 has a target.
std::string topOfBody(const ConvertStyle& style) {
    return (style.flags & kConvertHitAnchors ? "<a name=\"hit0\"></a>" : "") + style.header;
}

// An HTML document in its own markup, the hits mapped from its text to its source.
std::string writeHtmlSource(const FoundDocument& found, const DocumentHits& hits,
                            const HitMarker& marker, const ConvertStyle& style) {
    // Both steps record into the same map, and decoding must come first because parseHtml reads
    // the decoded text. The parse is run here for the map, not for its result.
    SourceMap map;
    const std::string source = decodeText(found.bytes, &map);
    parseHtml(source, &map);
    std::vector<MarkedHit> inSource;
    inSource.reserve(hits.body.size());
    for (const MarkedHit& hit : hits.body) {
        // Hits are counted in the extracted text, but the markers go into `source`; the range is
        // in the decoded UTF-8 markup, not in found.bytes.
        const ByteRange range = map.DecodedRange(hit.begin, hit.end);
        inSource.push_back(
            {static_cast<size_t>(range.first), static_cast<size_t>(range.second), hit.number});
    }
    return markHtmlSource(source, hitEvents(inSource), marker, style, topOfBody(style),
                          fieldsPart(found, hits, marker, style) + style.footer);
}

}  // namespace

std::string htmlHeadExtras(const ConvertStyle& style) {
    std::string out = "<meta charset=\"utf-8\">";
    if (!style.baseHref.empty()) {
        out += "<base href=\"" + escapeHtml(style.baseHref) + "\">";
    }
    return out;
}

void appendHtml(std::string& out, std::string_view text) {
    // The bytes that are not copied as they are.
    static const auto special = [] {
        // Bytes from 0x80 up stay false, so UTF-8 sequences are copied whole. A carriage return is
        // marked and later dropped, which turns CR LF into a plain line feed.
        std::array<bool, 256> table{};
        for (int c = 0; c < 0x20; ++c) {
            table[static_cast<size_t>(c)] = c != '\t' && c != '\n';
        }
        for (unsigned char c : {'&', '<', '>', '"'}) {
            table[c] = true;
        }
        return table;
    }();
    size_t pos = 0;
    while (pos < text.size()) {
        // Copies the longest stretch without special bytes in one append, then handles the single
        // byte that ended it.
        size_t run = pos;
        while (run < text.size() && !special[static_cast<unsigned char>(text[run])]) {
            ++run;
        }
        out.append(text.substr(pos, run - pos));
        if (run == text.size()) {
            break;
        }
        switch (text[run]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\f':
                out += "\n<hr>\n";
                break;
            default:
                break;  // other controls are not HTML text
        }
        pos = run + 1;
    }
}

// Single quotes are not escaped, so the result fits an attribute only between double quotes.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendHtml(out, text);
    return out;
}

// Keeps a reference to the style, not a copy: the style must outlive the marker. Anchors are HTML
// markup, so the flag has no effect in the other formats.
HitMarker::HitMarker(const ConvertStyle& style, uint32_t count)
    : style_(style),
      count_(count),
      anchors_(style.format == kConvertToHtml && (style.flags & kConvertHitAnchors)) {}

std::string HitMarker::Fill(const std::string& text, uint32_t number) const {
    if (text.find("%%") == std::string::npos) {
        return text;
    }
    std::string out = text;
    // 0 stands for "no such hit": with three hits, hit 1 has previous 0 and next 2, and hit 3 has
    // previous 2 and next 0.
    replaceAll(out, kThisHit, std::to_string(number));
    replaceAll(out, kPrevHit, std::to_string(number > 1 ? number - 1 : 0));
    replaceAll(out, kNextHit, std::to_string(number < count_ ? number + 1 : 0));
    return out;
}

std::string HitMarker::Before(uint32_t number) const {
    std::string out = anchors_ && number == count_ ? "<a name=\"hit_last\"></a>" : "";
    return out + Fill(style_.beforeHit, number);
}

std::string HitMarker::After(uint32_t number) const {
    return Fill(style_.afterHit, number);
}

// Two events per hit, so touching hits nest correctly: [0, 5) and [5, 8) give before 1 at 0, after
// 1 at 5, before 2 at 5, after 2 at 8.
std::vector<HitEvent> hitEvents(const std::vector<MarkedHit>& hits) {
    std::vector<HitEvent> events;
    events.reserve(hits.size() * 2);
    for (const MarkedHit& hit : hits) {
        events.push_back({hit.begin, true, hit.number});
        events.push_back({hit.end, false, hit.number});
    }
    // The sort is stable, so events of the same kind at one offset keep the order of their hits.
    std::stable_sort(events.begin(), events.end(), [](const HitEvent& a, const HitEvent& b) {
        return a.offset != b.offset ? a.offset < b.offset : (!a.before && b.before);
    });
    return events;
}

std::string writeConverted(const FoundDocument& found, const std::string& path,
                           const DocumentHits& hits, const ConvertStyle& style) {
    // A copy, so that an unknown format can be turned into HTML once and the code below compares
    // against known values. The marker refers to this copy, which lives until the function
    // returns.
    ConvertStyle normal = style;
    if (normal.format != kConvertToText && normal.format != kConvertToRtf) {
        normal.format = kConvertToHtml;
    }
    const HitMarker marker(normal, hits.count);
    if (normal.format == kConvertToHtml && found.doc.type == kTypeHtml) {
        return writeHtmlSource(found, hits, marker, normal);
    }
    std::string out;
    // Room for markers and escapes, to save reallocations: 8000 bytes of text reserve 8000 + 1000
    // + 1024. Longer output still grows as needed.
    out.reserve(found.doc.text.size() + found.doc.text.size() / 8 + 1024);
    if (normal.format == kConvertToText) {
        out += normal.header;
        appendMarked(out, found.doc.text, hits.body, marker, normal.format);
        out += fieldsPart(found, hits, marker, normal);
        out += normal.footer;
    } else if (normal.format == kConvertToRtf) {
        // Header and footer are written as given, so they must already be RTF. The brace opened
        // here is closed after the footer.
        out += "{\\rtf1" + normal.header + "\n";
        appendMarked(out, found.doc.text, hits.body, marker, normal.format);
        out += fieldsPart(found, hits, marker, normal);
        out += normal.footer + "}";
    } else {
        // Either the title or the path may hold characters special to HTML, so the result is
        // escaped below.
        const std::string title = found.doc.title.empty() ? path : found.doc.title;
        out += "<!DOCTYPE html>\n<html><head>" + htmlHeadExtras(normal) + "<title>" +
               escapeHtml(title) + "</title></head>\n<body>\n" + topOfBody(normal) +
               "<pre style=\"white-space: pre-wrap\">";
        // appendHtml leaves tabs and line feeds alone; the pre element around the text is what
        // makes them show.
        appendMarked(out, found.doc.text, hits.body, marker, normal.format);
        out += "</pre>\n";
        out += fieldsPart(found, hits, marker, normal);
        out += normal.footer + "\n</body></html>\n";
    }
    return out;
}

}  // namespace tvxengine::detail
