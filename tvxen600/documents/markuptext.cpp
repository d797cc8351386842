/*
 * Turns HTML or XML source into a ParsedDocument in one forward pass, from one "<" to the next.
 * Text between tags goes through a shared reference decoder into doc.text, while tags become white
 * space or vanish and steer the state: a title flag and a furniture depth for HTML, a stack of
 * open elements for XML. A SourceMap, when given, is told of each append in the same order, so
 * code that adds to doc.text needs a matching Copy or Replace. doc.text only grows, which lets
 * furniture be stored as offsets while it is being built. There is no error result: malformed
 * markup yields whatever was read from it.
 */
#include "tvxen600/documents/markuptext.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/asciitext.h"
#include "tvxen600/support/namepattern.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

// kTypeText has no case of its own: it shares the default with unknown codes, so a new type reads
// as "Text" until it gets a case here.
const char* docTypeName(int type) {
    switch (type) {
        case kTypeHtml:
            return "HTML";
        case kTypeXml:
            return "XML";
        case kTypeBinary:
            return "Binary";
        case kTypeData:
            return "Data";
        case kTypePdf:
            return "PDF";
        default:
            return "Text";
    }
}

namespace {

struct NamedEntity {
    const char* name;
    char32_t cp;
};

// Names are compared with case, so "Eacute" and "eacute" are separate entries. A name missing here
// is not an error: the reference stays in the text as written.
constexpr NamedEntity kHtmlEntities[] = {
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C},
    {"rdquo", 0x201D}, {"laquo", 0xAB},   {"raquo", 0xBB},   {"euro", 0x20AC},  {"pound", 0xA3},
    {"sect", 0xA7},    {"deg", 0xB0},     {"middot", 0xB7},  {"bull", 0x2022},  {"times", 0xD7},
    {"szlig", 0xDF},   {"agrave", 0xE0},  {"aacute", 0xE1},  {"acirc", 0xE2},   {"auml", 0xE4},
    {"aring", 0xE5},   {"ccedil", 0xE7},  {"egrave", 0xE8},  {"eacute", 0xE9},  {"ecirc", 0xEA},
    {"euml", 0xEB},    {"iacute", 0xED},  {"icirc", 0xEE},   {"iuml", 0xEF},    {"ntilde", 0xF1},
    {"oacute", 0xF3},  {"ocirc", 0xF4},   {"ouml", 0xF6},    {"oslash", 0xF8},  {"uacute", 0xFA},
    {"ucirc", 0xFB},   {"uuml", 0xFC},    {"Agrave", 0xC0},  {"Aacute", 0xC1},  {"Auml", 0xC4},
    {"Ccedil", 0xC7},  {"Eacute", 0xC9},  {"Egrave", 0xC8},  {"Ouml", 0xD6},    {"Uuml", 0xDC},
    {"Ntilde", 0xD1},
};

// Leaves `cp` untouched when the name is unknown. The XML five are tried first and hold for HTML
// too; the longer table is searched only when `html` is set.
bool lookupEntity(std::string_view name, bool html, char32_t& cp) {
    static const NamedEntity kXml[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const NamedEntity& e : kXml) {
        if (name == e.name) {
            cp = e.cp;
            return true;
        }
    }
    if (html) {
        for (const NamedEntity& e : kHtmlEntities) {
            if (name == e.name) {
                cp = e.cp;
                return true;
            }
        }
    }
    return false;
}

constexpr auto isSpace = platform::ascii::isFormSpace;
using platform::ascii::toLower;

// Collapses blank runs to one space and trims.
std::string squeeze(std::string_view s) {
    std::string out;
    bool space = false;
    for (char c : s) {
        if (isSpace(c)) {
            // The blank is only noted here and written before the next non-blank character.
            // Leading blanks are dropped because `out` is still empty, trailing ones because
            // nothing follows: "  a \n b " gives "a b".
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += c;
    }
    return out;
}

// The value of attribute `name` inside the tag text `tag` (between "<" and ">").
std::string attribute(std::string_view tag, std::string_view name) {
    // The lower-case copy serves only to find the name; offsets found in it are applied to `tag`,
    // so the value keeps its own case. `name` must be given in lower case.
    const std::string lower = toLower(tag);
    size_t pos = 0;
    while ((pos = lower.find(name, pos)) != std::string::npos) {
        // A blank must stand before the name, so a search for "name" does not stop at "data-name".
        // The "=" check below rejects longer names such as "names" in the same way; the search
        // then goes on behind the rejected place.
        const bool startOk = pos > 0 && isSpace(lower[pos - 1]);
        size_t p = pos + name.size();
        while (p < lower.size() && isSpace(lower[p])) {
            ++p;
        }
        if (!startOk || p >= lower.size() || lower[p] != '=') {
            pos += name.size();
            continue;
        }
        ++p;
        while (p < lower.size() && isSpace(lower[p])) {
            ++p;
        }
        // A quoted value runs to the next quote of the same kind, so the other kind may stand
        // inside it. Without a closing quote the rest of the tag is the value.
        if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
            const size_t close = tag.find(tag[p], p + 1);
            return std::string(tag.substr(
                p + 1, close == std::string_view::npos ? std::string_view::npos : close - p - 1));
        }
        size_t end = p;
        while (end < tag.size() && !isSpace(tag[end]) && tag[end] != '>') {
            ++end;
        }
        return std::string(tag.substr(p, end - p));
    }
    return std::string();
}

// The character reference at `text[amp]` ("&amp;", "&#233;"): its code point and length, or
// false when there is none.
bool readReference(std::string_view text, size_t amp, bool html, char32_t& cp, size_t& length) {
    const size_t semi = text.find(';', amp);
    // At most nine characters may stand between "&" and ";", so a plain "&" in running text does
    // not pair with a semicolon far behind it. The longest decimal reference, "&#1114111;", has
    // eight and fits.
    if (semi == std::string_view::npos || semi - amp > 10) {
        return false;
    }
    const std::string_view name = text.substr(amp + 1, semi - amp - 1);
    bool ok = false;
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits(name.substr(hex ? 2 : 1));
        char* end = nullptr;
        const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // The whole digit string must be used up, so "&#12a;" is no reference; zero and values
        // above the last Unicode code point are refused as well.
        ok = !digits.empty() && end && *end == '\0' && v > 0 && v <= 0x10FFFF;
        cp = static_cast<char32_t>(v);
    } else {
        ok = lookupEntity(name, html, cp);
    }
    // Set even when the result is false, so `length` and `cp` mean something only after true.
    length = semi + 1 - amp;
    return ok;
}

// Appends `piece`, which starts at `source` in the decoded source, to `out` with its character
// references decoded, and tells `map` (when given) where each added byte came from.
void appendDecoded(std::string& out, std::string_view piece, size_t source, bool html,
                   SourceMap* map) {
    size_t pos = 0;
    while (pos < piece.size()) {
        const size_t amp = piece.find('&', pos);
        const size_t stop = amp == std::string_view::npos ? piece.size() : amp;
        out.append(piece.substr(pos, stop - pos));
        if (map != nullptr) {
            // Plain text is copied byte for byte, so the map gets one run whose text and source
            // lengths are equal.
            map->Copy(source + pos, stop - pos);
        }
        if (amp == std::string_view::npos) {
            break;
        }
        char32_t cp = 0;
        size_t length = 0;
        if (readReference(piece, amp, html, cp, length)) {
            // The UTF-8 length depends on the code point, so it is measured from the growth of
            // `out`: "&eacute;" maps 8 source bytes to 2 text bytes.
            const size_t before = out.size();
            appendUtf8(out, cp);
            if (map != nullptr) {
                map->Replace(source + amp, length, out.size() - before);
            }
            pos = amp + length;
        } else {
            // Only the "&" is taken as text, and scanning resumes right behind it, so a real
            // reference soon after is still found. In "&foo &amp;" the first try reads the name
            // "foo &amp" and fails; the second "&" then decodes.
            out += '&';
            if (map != nullptr) {
                map->Copy(source + amp, 1);
            }
            pos = amp + 1;
        }
    }
}

// Adds `text` standing for the source range [source, +length) (a tag, a comment).
void appendStandIn(std::string& out, std::string_view text, size_t source, size_t length,
                   SourceMap* map) {
    out.append(text);
    if (map != nullptr) {
        map->Replace(source, length, text.size());
    }
}

// The most furniture ranges an HTML page records; later header, nav and footer elements count
// as main text, so a page of endless tags holds no more than this.
constexpr size_t kMaxFurnitureRanges = 1024;

// Sorts `ranges` and joins those that overlap (a title inside a navigation element).
void joinRanges(std::vector<std::pair<size_t, size_t>>& ranges) {
    // Once sorted by start, a range can overlap only the last joined one, so one pass is enough.
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<size_t, size_t>> joined;
    for (const auto& range : ranges) {
        if (range.first >= range.second) {
            continue;
        }
        // Ranges that merely touch stay apart: [0,5), [3,8), [8,9) become [0,8), [8,9). The larger
        // end is kept because a range may lie wholly inside the one before it.
        if (!joined.empty() && range.first < joined.back().second) {
            joined.back().second = std::max(joined.back().second, range.second);
        } else {
            joined.push_back(range);
        }
    }
    ranges = std::move(joined);
}

// The first line of main text (outside `furniture`) as a byte range; empty when there is none.
std::pair<size_t, size_t> firstMainLine(std::string_view text,
                                        const std::vector<std::pair<size_t, size_t>>& furniture) {
    size_t from = 0;
    for (size_t i = 0; i <= furniture.size(); ++i) {
        // Each round looks at the gap before furniture range i, and the extra last round at the
        // text behind the final range. This needs ranges that are ascending and apart, as
        // joinRanges leaves them.
        const size_t to = i < furniture.size() ? furniture[i].first : text.size();
        size_t start = from;
        while (start < to && platform::ascii::isCSpace(text[start])) {
            ++start;
        }
        if (start < to) {
            size_t end = start;
            // The line also ends where the next furniture begins. Blanks at its end stay in the
            // range, so the caller squeezes it before comparing.
            while (end < to && text[end] != '\n' && text[end] != '\f') {
                ++end;
            }
            return {start, end};
        }
        if (i < furniture.size()) {
            from = furniture[i].second;
        }
    }
    return {text.size(), text.size()};
}

}  // namespace

std::string tagName(std::string_view s, size_t pos) {
    size_t end = pos;
    // Stopping at "/" makes "br/" read as "br". A blank right after "<" gives an empty name.
    while (end < s.size() && !isSpace(s[end]) && s[end] != '>' && s[end] != '/') {
        ++end;
    }
    return std::string(s.substr(pos, end - pos));
}

// Only `s` is lowered for the comparison, so a capital letter in `needle` can never match. An
// empty needle finds nothing rather than matching at `from`.
size_t findNoCase(std::string_view s, std::string_view needle, size_t from) {
    if (needle.empty() || s.size() < needle.size()) {
        return std::string_view::npos;
    }
    for (size_t i = from; i + needle.size() <= s.size(); ++i) {
        if (toLower(s[i]) != needle[0]) {
            continue;
        }
        size_t k = 1;
        while (k < needle.size() && toLower(s[i + k]) == needle[k]) {
            ++k;
        }
        if (k == needle.size()) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string decodeEntities(std::string_view text, bool html) {
    std::string out;
    out.reserve(text.size());
    appendDecoded(out, text, 0, html, nullptr);
    return out;
}

// Text before a "<" is added first, then the tag is handled, so doc.text.size() at a tag is that
// tag's place in the text. Furniture offsets rely on this order.
ParsedDocument parseHtml(std::string_view s, SourceMap* map) {
    static const std::set<std::string> kInline = {"a",      "b",    "i",    "u",     "em",
                                                  "strong", "span", "font", "small", "big",
                                                  "sub",    "sup",  "code", "tt",    "abbr"};
    // Elements that end a paragraph: they put a blank line into the text.
    static const std::set<std::string> kBlock = {
        "address", "article", "aside", "blockquote", "body",       "caption", "center", "dd",
        "div",     "dl",      "dt",    "fieldset",   "figcaption", "figure",  "footer", "form",
        "h1",      "h2",      "h3",    "h4",         "h5",         "h6",      "head",   "header",
        "hr",      "html",    "li",    "main",       "nav",        "ol",      "p",      "pre",
        "section", "table",   "tbody", "tfoot",      "thead",      "title",   "tr",     "ul"};
    // Page furniture: kept out of the context shown around hits, read like the rest.
    static const std::set<std::string> kFurniture = {"footer", "header", "nav"};
    ParsedDocument doc;
    doc.type = kTypeHtml;
    // Collects the title as raw source beside doc.text, without the tags inside it, and is decoded
    // once at the end.
    std::string titleRaw;
    bool inTitle = false;
    size_t titleStart = std::string::npos;
    // One depth is shared by header, nav and footer, so nested ones give a single range from the
    // outermost.
    int furnitureDepth = 0;
    size_t furnitureStart = 0;
    const auto addFurniture = [&doc](size_t start, size_t end) {
        if (doc.furniture.size() < kMaxFurnitureRanges) {
            doc.furniture.emplace_back(start, end);
        }
    };
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t lt = s.find('<', pos);
        const size_t stop = lt == std::string_view::npos ? s.size() : lt;
        appendDecoded(doc.text, s.substr(pos, stop - pos), pos, true, map);
        if (inTitle) {
            titleRaw.append(s.substr(pos, stop - pos));
        }
        if (lt == std::string_view::npos) {
            break;
        }
        if (s.compare(lt, 4, "<!--") == 0) {
            const size_t end = s.find("-->", lt + 4);
            // A comment that is never closed swallows the rest of the input. A closed one counts
            // as a blank, so "a<!--x-->b" gives "a b".
            pos = end == std::string_view::npos ? s.size() : end + 3;
            appendStandIn(doc.text, " ", lt, pos - lt, map);
            continue;
        }
        const size_t gt = s.find('>', lt);
        if (gt == std::string_view::npos) {
            break;
        }
        const bool closing = lt + 1 < s.size() && s[lt + 1] == '/';
        const std::string name = toLower(tagName(s, lt + (closing ? 2 : 1)));
        const std::string_view tag = s.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (!closing && (name == "script" || name == "style")) {
            // Script and style content is jumped over without looking for tags, so a "<" in code
            // cannot open one. `pos` stops at the end tag itself, which the next round reads like
            // any other tag.
            const size_t end = findNoCase(s, "</" + name, pos);
            pos = end == std::string_view::npos ? s.size() : end;
            appendStandIn(doc.text, " ", lt, pos - lt, map);
            continue;
        }
        if (name == "title") {
            inTitle = !closing;
        } else if (!closing && name == "meta") {
            const std::string metaName = attribute(tag, "name");
            const std::string content = attribute(tag, "content");
            if (!metaName.empty()) {
                doc.fields.emplace_back(metaName, squeeze(decodeEntities(content, true)));
            }
        }
        // Taken before the tag adds its white space, so a range ending here leaves that out;
        // starts are taken after it. "<nav>a</nav>" gives "\n\na\n\n" and the range [2,3).
        const size_t before = doc.text.size();
        if (name == "br") {
            appendStandIn(doc.text, "\n", lt, pos - lt, map);
        } else if (kBlock.count(name)) {
            appendStandIn(doc.text, "\n\n", lt, pos - lt, map);
        } else if (!kInline.count(name)) {
            appendStandIn(doc.text, " ", lt, pos - lt, map);
        }
        if (name == "title") {
            if (!closing) {
                titleStart = doc.text.size();
            } else if (titleStart != std::string::npos) {
                addFurniture(titleStart, before);
                titleStart = std::string::npos;
            }
        } else if (kFurniture.count(name) && !tag.ends_with('/')) {
            // The increment happens for nested opening tags too, though only the first sets the
            // start. For "<header><nav>a</nav></header>" the depth goes 1, 2, 1, 0 and the range
            // is recorded at 0. Self-closed tags were kept out above, since no end tag would bring
            // the depth back.
            if (!closing && furnitureDepth++ == 0) {
                furnitureStart = doc.text.size();
            } else if (closing && furnitureDepth > 0 && --furnitureDepth == 0) {
                addFurniture(furnitureStart, before);
            }
        }
    }
    // A title or furniture element still open at the end of the input reaches to the end of the
    // text.
    if (titleStart != std::string::npos) {
        addFurniture(titleStart, doc.text.size());
    }
    if (furnitureDepth > 0) {
        addFurniture(furnitureStart, doc.text.size());
    }
    // Decoding comes before squeezing, so that a blank written as "&#32;" is collapsed too.
    doc.title = squeeze(decodeEntities(titleRaw, true));
    // Ranges were recorded as elements closed, not by where they start, and firstMainLine needs
    // them in order.
    joinRanges(doc.furniture);
    // A body that begins with the title again (a heading outside the header) begins with
    // furniture too.
    const auto [lineStart, lineEnd] = firstMainLine(doc.text, doc.furniture);
    if (!doc.title.empty() && lineStart < lineEnd &&
        platform::ascii::equalsIgnoringCase(
            squeeze(std::string_view(doc.text).substr(lineStart, lineEnd - lineStart)),
            doc.title)) {
        // Added at the back wherever the line lies, hence the second joinRanges. It bypasses
        // addFurniture, so the limit on recorded ranges does not apply to it.
        doc.furniture.emplace_back(lineStart, lineEnd);
        joinRanges(doc.furniture);
    }
    return doc;
}

ParsedDocument parseXml(std::string_view s, const std::string& ignoreTags, SourceMap* map) {
    std::set<std::string> ignored;
    for (const std::string& name : splitPatterns(ignoreTags)) {
        ignored.insert(toLower(name));
    }
    ParsedDocument doc;
    doc.type = kTypeXml;
    // An element whose end tag has not come yet. `ownText` holds its decoded text without that of
    // its children; `ignored` is also set when an ancestor is ignored, so looking at the top of
    // the stack is enough.
    struct Open {
        std::string name;
        std::string ownText;
        bool ignored;
    };
    std::vector<Open> stack;
    const auto addText = [&](std::string_view piece, size_t source) {
        if (!stack.empty() && stack.back().ignored) {
            return;
        }
        // The text is decoded once into doc.text, and the element gets a copy of just the bytes
        // added. Text outside any element has no owner and reaches doc.text only.
        const size_t before = doc.text.size();
        appendDecoded(doc.text, piece, source, false, map);
        if (!stack.empty()) {
            stack.back().ownText.append(doc.text, before);
        }
    };
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t lt = s.find('<', pos);
        addText(s.substr(pos, (lt == std::string_view::npos ? s.size() : lt) - pos), pos);
        if (lt == std::string_view::npos) {
            break;
        }
        if (s.compare(lt, 4, "<!--") == 0) {
            const size_t end = s.find("-->", lt + 4);
            // Unlike in HTML, a comment leaves no blank, so "a<!--x-->b" gives "ab".
            pos = end == std::string_view::npos ? s.size() : end + 3;
            continue;
        }
        // Must come before the search for ">", since the data may hold "<" and ">" of its own. It
        // is added as it stands: "&amp;" inside it is not decoded.
        if (s.compare(lt, 9, "<![CDATA[") == 0) {
            const size_t end = s.find("]]>", lt + 9);
            const std::string_view data = s.substr(
                lt + 9, end == std::string_view::npos ? std::string_view::npos : end - lt - 9);
            if (stack.empty() || !stack.back().ignored) {
                doc.text += data;
                if (map != nullptr) {
                    map->Copy(lt + 9, data.size());
                }
                if (!stack.empty()) {
                    stack.back().ownText += data;
                }
            }
            pos = end == std::string_view::npos ? s.size() : end + 3;
            continue;
        }
        const size_t gt = s.find('>', lt);
        if (gt == std::string_view::npos) {
            break;
        }
        pos = gt + 1;
        // Tags of ignored elements leave their blank as well. It goes to doc.text alone, never
        // into an element's own text.
        appendStandIn(doc.text, " ", lt, pos - lt, map);
        if (s[lt + 1] == '?' || s[lt + 1] == '!') {
            continue;
        }
        const bool closing = s[lt + 1] == '/';
        // An element such as "<a/>" has no content and no end tag to come, so it is not put on the
        // stack and gives no field.
        const bool empty = s[gt - 1] == '/';
        const std::string name = tagName(s, lt + (closing ? 2 : 1));
        if (closing) {
            // Close up to the matching element; a stray end tag closes nothing.
            for (size_t i = stack.size(); i-- > 0;) {
                // Names must match in case here, while the ignore list and the title check
                // disregard it.
                if (stack[i].name == name) {
                    // Elements left open inside the matching one are closed with it, innermost
                    // first: with a, b, c open, "</a>" adds the fields c, b, a. Fields therefore
                    // stand in closing order, children before parents.
                    while (stack.size() > i) {
                        Open top = std::move(stack.back());
                        stack.pop_back();
                        const std::string value = squeeze(top.ownText);
                        if (!top.ignored && !value.empty()) {
                            // The first title to close with text wins. It stays a field as well.
                            if (doc.title.empty() && toLower(top.name) == "title") {
                                doc.title = value;
                            }
                            doc.fields.emplace_back(top.name, value);
                        }
                    }
                    break;
                }
            }
            continue;
        }
        if (!empty) {
            // Read before the push, which changes what the top of the stack is.
            const bool parentIgnored = !stack.empty() && stack.back().ignored;
            stack.push_back(
                Open{name, std::string(), parentIgnored || ignored.count(toLower(name))});
        }
    }
    return doc;
}

}  // namespace tvxengine::detail
