/*
 * Turns XML text into parallel vectors and answers lookups on them by index. A load fills source_,
 * may cut it to the root element, then walks it once. An element enters the table only at the tag
 * after its start tag, when its text is complete, and its end tag later widens its span. Names and
 * values are offsets into one arena, so the views handed out last only until the next load. Path
 * lookups also need a source file name, from loadFile or setSourceFileName.
 */
#include "xml/dxmlreader.h"

#include <algorithm>
#include <cstring>

#include "platform/asciitext.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "xml/pathutil.h"
#include "xml/textutil.h"

namespace xml {

namespace {

using platform::ascii::equalsIgnoringCase;

// Position of `needle` in `text` at or after `from`, ignoring ASCII case; npos when absent.
// The needle starts with "<", which has no case, so memchr finds the candidates.
size_t findIgnoringCase(std::string_view text, std::string_view needle, size_t from) {
    if (needle.empty() || needle.size() > text.size())
        return std::string_view::npos;
    const char* begin = text.data();
    // The final place where the whole needle still fits, so the comparison below never reads past
    // the text.
    const char* last = begin + text.size() - needle.size();
    const char* p = begin + from;
    while (p <= last) {
        p = static_cast<const char*>(std::memchr(p, needle[0], static_cast<size_t>(last - p) + 1));
        if (p == nullptr)
            break;
        if (equalsIgnoringCase(std::string_view(p, needle.size()), needle)) {
            return static_cast<size_t>(p - begin);
        }
        ++p;
    }
    return std::string_view::npos;
}

const char* find(const char* from, const char* end, std::string_view needle) {
    std::string_view haystack(from, static_cast<size_t>(end - from));
    size_t at = haystack.find(needle);
    return at == std::string_view::npos ? nullptr : from + at;
}

}  // namespace

void DXmlReader::clear() {
    source_.clear();
    arena_.clear();
    names_.clear();
    values_.clear();
    levels_.clear();
    spans_.clear();
}

void DXmlReader::load(std::string_view text, std::string_view rootName) {
    clear();
    source_.assign(text);
    keepRootSpan(rootName);
    scan();
}

void DXmlReader::loadFile(const std::string& fileName, std::string_view rootName) {
    clear();
    if (isBlank(fileName))
        return;
    std::string content;
    if (platform::readWholeFile(fileName, content) != 0 || isBlank(content))
        return;
    source_ = std::move(content);
    keepRootSpan(rootName);
    scan();
    sourceFileName_ = fileName;
}

// Cuts the kept text down to "<root>" through "</root>" (or the end when that is missing).
void DXmlReader::keepRootSpan(std::string_view rootName) {
    if (isBlank(rootName) || rootName.size() >= kMaxRootName)
        return;
    std::string startTag = "<" + std::string(rootName) + ">";
    std::string endTag = "</" + std::string(rootName) + ">";
    size_t start = findIgnoringCase(source_, startTag, 0);
    if (start == std::string::npos) {
        source_.clear();
        return;
    }
    size_t end = findIgnoringCase(source_, endTag, start);
    // The tail is cut before the head because end counts from the uncut text. For "x<r>a</r>y" and
    // root r, start is 1 and end is 5, so the text shrinks to 9 bytes and then loses its first
    // one, leaving "<r>a</r>".
    if (end != std::string::npos)
        source_.resize(end + endTag.size());
    source_.erase(0, start);
}

// Offsets are kept instead of pointers because the arena may move when it grows.
DXmlReader::TextSpan DXmlReader::store(std::string_view text) {
    TextSpan span{arena_.size(), text.size()};
    arena_.append(text);
    return span;
}

void DXmlReader::record(std::string_view name, std::string_view text, int level) {
    if (isBlank(name))
        return;
    const std::string_view value = platform::ascii::trim(text, platform::ascii::isFormSpace);
    names_.push_back(store(name));
    values_.push_back(value.empty() ? store(" ") : store(value));
    levels_.push_back(level);
    // Counts the element itself until scan() meets its end tag; an element that is never closed
    // keeps 1.
    spans_.push_back(1);
}

// depth counts the open start tags, and stack holds the table index of the element open at each
// depth. pendingName is the start tag still waiting for its text, which pending collects. Only
// text before the next tag belongs to it: in "<a>x<b>y</b>z</a>" a gets x, b gets y, and z is
// dropped.
void DXmlReader::scan() {
    arena_.reserve(source_.size() / 2 + 64);
    const char* p = source_.data();
    const char* const end = p + source_.size();
    std::string_view pendingName;
    std::string pending;
    int depth = 0;
    int stack[kMaxDepth + 1] = {};

    while (p < end) {
        const size_t left = static_cast<size_t>(end - p);
        if (*p == '<') {
            // A comment leaves pending untouched, so the text on its two sides joins into one
            // value.
            if (left >= 4 && p[1] == '!' && p[2] == '-' && p[3] == '-') {
                const char* close = find(p + 4, end, "-->");
                if (close == nullptr)
                    return;
                p = close + 3;
                continue;
            }
            if (left >= 2 && p[1] == '?') {
                const char* close = find(p + 2, end, "?>");
                if (close == nullptr)
                    return;
                p = close + 2;
                continue;
            }
            if (left >= 9 && std::memcmp(p + 1, "![CDATA[", 8) == 0) {
                const char* close = find(p + 9, end, "]]>");
                // Taken raw, with no references decoded. An unclosed section runs to the end of
                // the text, and the element waiting for it is not recorded.
                pending.append(p + 9, close ? close : end);
                p = close ? close + 3 : end;
                continue;
            }
            // A tag: the element whose start tag came before it is complete now.
            if (!isBlank(pendingName)) {
                record(pendingName, pending, depth);
                if (depth >= 0 && depth <= kMaxDepth)
                    stack[depth] = count() - 1;
            }
            pendingName = {};
            pending.clear();
            const char* close = static_cast<const char*>(std::memchr(p + 1, '>', left - 1));
            if (close == nullptr)
                return;
            if (p[1] == '/') {
                if (depth < 0)
                    return;
                // The end tag's name is not compared; it closes whatever is open at this depth.
                // For an element at index 0 with two entries inside it, count() is 3 and so is the
                // span. Before any element is recorded, the slot's 0 is not below count() and
                // nothing is written.
                int index = stack[depth];
                if (index < count())
                    spans_[index] = count() - index;
                --depth;
            } else if (close[-1] == '/' && close - 1 > p) {
                // An empty-element tag records nothing.
            } else {
                pendingName = std::string_view(p + 1, static_cast<size_t>(close - p - 1));
                // Checked before the increment, so depth stops at 99, the last slot of stack. The
                // enclosing element was already recorded above.
                if (depth >= kMaxDepth)
                    return;
                ++depth;
            }
            p = close + 1;
            continue;
        }
        if (*p == '&') {
            const char* semicolon =
                static_cast<const char*>(std::memchr(p + 1, ';', std::min<size_t>(9, left - 1)));
            std::string_view body;
            if (semicolon)
                body = std::string_view(p + 1, static_cast<size_t>(semicolon - p - 1));
            // Only decimal references are decoded. A hexadecimal one such as "&#x41;" reaches the
            // last branch, which keeps the ampersand and lets the rest follow as plain text.
            if (body.size() >= 2 && body[0] == '#' && body[1] >= '0' && body[1] <= '9') {
                uint32_t code = 0;
                for (size_t i = 1; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i) {
                    // The remainder keeps the value within 16 bits and the multiplication from
                    // overflowing: 65601 becomes 65, the letter A.
                    code = (code * 10 + static_cast<uint32_t>(body[i] - '0')) % 65536;
                }
                // A NUL would end the text for every caller that reads it as a C string.
                if (code != 0)
                    appendUtf16UnitAsUtf8(static_cast<uint16_t>(code), pending);
                p = semicolon + 1;
            } else if (body == "amp" || body == "quot" || body == "gt" || body == "lt") {
                pending.push_back(body == "amp"    ? '&'
                                  : body == "quot" ? '"'
                                  : body == "gt"   ? '>'
                                                   : '<');
                p = semicolon + 1;
            } else {
                pending.push_back('&');
                ++p;
            }
            continue;
        }
        // Blanks before the first text are skipped without being stored. Once pending holds
        // something they are kept, and record() trims only the ends.
        if (pending.empty()) {
            while (p < end && platform::ascii::isCSpace(*p))
                ++p;
            if (p == end || *p == '<' || *p == '&')
                continue;
        }
        // A run of plain text up to the next tag or reference.
        const char* lt =
            static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        const char* runEnd = lt ? lt : end;
        const char* amp =
            static_cast<const char*>(std::memchr(p, '&', static_cast<size_t>(runEnd - p)));
        if (amp)
            runEnd = amp;
        pending.append(p, runEnd);
        p = runEnd;
    }
}

int DXmlReader::findElement(std::string_view name, DXmlRange range) const {
    // The range's own first element is tested too, and a match may lie at any depth below it.
    int first = std::max(range.first, 0);
    int last = std::min(range.last, count() - 1);
    for (int i = first; i <= last; ++i) {
        if (equalsIgnoringCase(this->name(i), name))
            return i;
    }
    return -1;
}

std::vector<int> DXmlReader::findAll(std::string_view name, DXmlRange range) const {
    std::vector<int> found;
    int first = std::max(range.first, 0);
    int last = std::min(range.last, count() - 1);
    for (int i = first; i <= last; ++i) {
        if (equalsIgnoringCase(this->name(i), name))
            found.push_back(i);
    }
    return found;
}

DXmlRange DXmlReader::subtreeRange(int index) const {
    if (index < 0 || index >= count())
        return {};
    // The span includes the element itself, hence the minus one: index 1 with span 3 gives (1, 3).
    return {index, index + spans_[index] - 1};
}

DXmlRange DXmlReader::itemRange(const std::vector<int>& list, int i) const {
    if (i < 0 || static_cast<size_t>(i) >= list.size())
        return {};
    return subtreeRange(list[i]);
}

DXmlRange DXmlReader::elementRange(std::string_view name, DXmlRange range) const {
    // A missing name gives -1, which subtreeRange turns into the empty range, so a further lookup
    // inside it finds nothing either.
    return subtreeRange(findElement(name, range));
}

int DXmlReader::getValue(DXmlRange range, std::string_view name, std::string& out) const {
    int index = findElement(name, range);
    if (index < 0)
        return -1;
    std::string_view text = value(index);
    if (isBlank(text)) {
        out.clear();
    } else {
        out.assign(text);
    }
    return 0;
}

int DXmlReader::getPath(DXmlRange range, std::string_view name, std::string& out) const {
    std::string text;
    if (getValue(range, name, text) != 0 || isBlank(text) || isBlank(sourceFileName_)) {
        out.clear();
        return -1;
    }
    // Converted before the join, so that the folder and the element's text are both UTF-8.
    std::string folder = platform::codePageToUtf8(sourceFileName_);
    size_t separator = folder.find_last_of("/\\");
    folder.resize(separator == std::string::npos ? 0 : separator);
    // For "/a.ilb" the separator is at 0 and the cut leaves nothing, so the root is put back. A
    // name without a separator keeps the empty folder.
    if (separator == 0)
        folder = "/";
    out = resolvePath(text, folder);
    return 0;
}

std::string_view DXmlReader::name(int index) const {
    if (index < 0 || index >= count())
        return {};
    return std::string_view(arena_).substr(names_[index].offset, names_[index].length);
}

std::string_view DXmlReader::value(int index) const {
    if (index < 0 || index >= count())
        return {};
    return std::string_view(arena_).substr(values_[index].offset, values_[index].length);
}

int DXmlReader::level(int index) const {
    return index < 0 || index >= count() ? 0 : levels_[index];
}

// A leaf has span 1, so 0 can only mean an index outside the table.
int DXmlReader::span(int index) const {
    return index < 0 || index >= count() ? 0 : spans_[index];
}

}  // namespace xml
