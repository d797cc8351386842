// An HTML document's own markup with hit markers written in and its scripts taken out.
#include <algorithm>

#include "engine/fileconverter.h"
#include "platform/asciitext.h"
#include "tvxen600/documents/markuptext.h"
#include "tvxen600/index/convertedoutput.h"

namespace tvxengine::detail {

namespace {

using platform::ascii::isFormSpace;
using platform::ascii::toLower;

// True when an attribute value would run script when followed: "javascript:" or "vbscript:"
// anywhere in it, after references are decoded and blanks and controls dropped (browsers
// ignore them there: "java&#x09;script:" runs).
bool runsScript(std::string_view value) {
    std::string plain;
    for (char c : decodeEntities(value, true)) {
        if (static_cast<unsigned char>(c) > 0x20) {
            plain += toLower(c);
        }
    }
    return plain.find("javascript:") != std::string::npos ||
           plain.find("vbscript:") != std::string::npos;
}

// The tag `tag` (from "<" to ">") without event attributes (on...) and attributes whose value
// runs script; the tag itself when it has none.
std::string withoutScriptAttributes(std::string_view tag) {
    size_t pos = 1;
    if (pos < tag.size() && tag[pos] == '/') {
        ++pos;
    }
    while (pos < tag.size() && !isFormSpace(tag[pos]) && tag[pos] != '>' && tag[pos] != '/') {
        ++pos;
    }
    std::string out(tag.substr(0, pos));
    bool removed = false;
    const size_t end = tag.size() - 1;  // the ">"
    while (pos < end) {
        const size_t start = pos;
        while (pos < end && isFormSpace(tag[pos])) {
            ++pos;
        }
        const size_t nameStart = pos;
        while (pos < end && !isFormSpace(tag[pos]) && tag[pos] != '=') {
            ++pos;
        }
        const std::string name = toLower(tag.substr(nameStart, pos - nameStart));
        size_t look = pos;
        while (look < end && isFormSpace(tag[look])) {
            ++look;
        }
        std::string_view value;
        if (look < end && tag[look] == '=') {
            ++look;
            while (look < end && isFormSpace(tag[look])) {
                ++look;
            }
            if (look < end && (tag[look] == '"' || tag[look] == '\'')) {
                const size_t close = tag.find(tag[look], look + 1);
                const size_t valueEnd =
                    close == std::string_view::npos || close > end ? end : close;
                value = tag.substr(look + 1, valueEnd - look - 1);
                look = std::min(end, valueEnd + 1);
            } else {
                const size_t valueStart = look;
                while (look < end && !isFormSpace(tag[look])) {
                    ++look;
                }
                value = tag.substr(valueStart, look - valueStart);
            }
            pos = look;
        }
        if (pos == start) {
            break;  // nothing more to read
        }
        const bool eventAttribute = name.size() > 2 && name[0] == 'o' && name[1] == 'n';
        if (eventAttribute || runsScript(value)) {
            removed = true;
        } else {
            out.append(tag.substr(start, pos - start));
        }
    }
    if (!removed) {
        return std::string(tag);
    }
    out.append(tag.substr(std::min(pos, end)));
    return out;
}

}  // namespace

std::string markHtmlSource(std::string_view s, const std::vector<HitEvent>& events,
                           const HitMarker& marker, const ConvertStyle& style,
                           const std::string& top, const std::string& bottom) {
    const bool keepScripts = (style.flags & kConvertKeepScripts) != 0;
    std::string out;
    out.reserve(s.size() + s.size() / 8 + top.size() + bottom.size() + 1024);
    const std::string head = htmlHeadExtras(style);
    bool headDone = false;
    bool topDone = false;
    bool bottomDone = false;
    size_t afterHead = std::string::npos;  // where the body would start when it has no tag
    size_t headPlace = 0;  // where the head would start: after a doctype and the html tag
    bool inTitle = false;
    // A hit in the title is counted but cannot be marked (a title holds no markup); with hit
    // anchors its anchor goes to the top of the body, so that links to it still lead somewhere.
    const bool anchors = (style.flags & kConvertHitAnchors) != 0;
    uint32_t lastHit = 0;
    for (const HitEvent& event : events) {
        lastHit = std::max(lastHit, event.number);
    }
    std::string titleAnchors;
    size_t next = 0;  // the next event
    size_t pos = 0;
    // Copies the text up to `stop`, with the markers that fall in it.
    const auto copyText = [&](size_t stop) {
        while (next < events.size() && events[next].offset <= stop) {
            const HitEvent& event = events[next++];
            if (event.offset < pos) {
                continue;  // inside markup: nothing to mark
            }
            out.append(s.substr(pos, event.offset - pos));
            pos = event.offset;
            if (!inTitle) {
                out += event.before ? marker.Before(event.number) : marker.After(event.number);
            } else if (anchors && event.before) {
                titleAnchors += "<a name=\"hit" + std::to_string(event.number) + "\"></a>";
                if (event.number == lastHit) {
                    titleAnchors += "<a name=\"hit_last\"></a>";
                }
            }
        }
        out.append(s.substr(pos, stop - pos));
        pos = stop;
    };
    while (pos < s.size()) {
        const size_t lt = s.find('<', pos);
        copyText(lt == std::string_view::npos ? s.size() : lt);
        if (lt == std::string_view::npos) {
            break;
        }
        if (s.compare(lt, 4, "<!--") == 0) {
            const size_t end = s.find("-->", lt + 4);
            pos = end == std::string_view::npos ? s.size() : end + 3;
            out.append(s.substr(lt, pos - lt));
            continue;
        }
        const size_t gt = s.find('>', lt);
        if (gt == std::string_view::npos) {
            // Not a tag: the rest is shown as it stands.
            out += "&lt;";
            out.append(s.substr(lt + 1));
            pos = s.size();
            break;
        }
        const bool closing = lt + 1 < s.size() && s[lt + 1] == '/';
        const std::string name = toLower(tagName(s, lt + (closing ? 2 : 1)));
        const std::string_view tag = s.substr(lt, gt + 1 - lt);
        pos = gt + 1;
        if (!closing && (name == "script" || name == "style")) {
            // Up to and with the end tag; a script is left out unless kept.
            const size_t endTag = findNoCase(s, "</" + name, pos);
            const size_t endGt = endTag == std::string_view::npos ? endTag : s.find('>', endTag);
            pos = endGt == std::string_view::npos ? s.size() : endGt + 1;
            if (name == "style" || keepScripts) {
                out.append(s.substr(lt, pos - lt));
            }
            continue;
        }
        if (closing && name == "body" && !bottomDone) {
            out += bottom;
            bottomDone = true;
        } else if (closing && name == "html" && !bottomDone) {
            out += bottom;
            bottomDone = true;
        }
        out += keepScripts ? std::string(tag) : withoutScriptAttributes(tag);
        if (name == "title") {
            inTitle = !closing;
        } else if (!closing && name == "head" && !headDone) {
            out += head;
            headDone = true;
        } else if (closing && name == "head") {
            afterHead = out.size();
        } else if (!closing && name == "body" && !topDone) {
            out += top + titleAnchors;
            topDone = true;
        } else if ((name == "!doctype" || (!closing && name == "html")) && !headDone) {
            headPlace = out.size();
        }
    }
    if (!bottomDone) {
        out += bottom;
    }
    if (!topDone) {
        out.insert(afterHead == std::string::npos ? headPlace : afterHead, top + titleAnchors);
    }
    if (!headDone) {
        out.insert(headPlace, head);
    }
    return out;
}

}  // namespace tvxengine::detail
