#include "tvxen600/documents/pdfpagetree.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace tvxengine::detail {

namespace {

constexpr size_t kNone = std::string_view::npos;
// Object numbers past this are not made (the file format's own limit is 8,388,607).
constexpr long long kMaxObjectNumber = 8388607;

bool isWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first position at or after `pos` that is neither white space nor in a comment.
size_t skipWhite(std::string_view s, size_t pos) {
    while (pos < s.size()) {
        if (isWhite(s[pos])) {
            ++pos;
        } else if (s[pos] == '%') {
            while (pos < s.size() && s[pos] != '\n' && s[pos] != '\r') {
                ++pos;
            }
        } else {
            break;
        }
    }
    return pos;
}

// The end of a token of regular characters (a name's text, a number, a keyword).
size_t tokenEnd(std::string_view s, size_t pos) {
    while (pos < s.size() && !isWhite(s[pos]) && !isDelimiter(s[pos])) {
        ++pos;
    }
    return pos;
}

// The end of the literal string that starts at `pos` ("("), or kNone.
size_t literalEnd(std::string_view s, size_t pos, size_t limit) {
    int depth = 0;
    for (; pos < limit; ++pos) {
        if (s[pos] == '\\') {
            ++pos;
        } else if (s[pos] == '(') {
            ++depth;
        } else if (s[pos] == ')' && --depth == 0) {
            return pos + 1;
        }
    }
    return kNone;
}

// A whole number in s[pos, end), with a sign; false when it is none. Too large a value is held
// at the largest one, so that a lie stays a large number.
bool wholeNumber(std::string_view s, size_t pos, size_t end, long long& value) {
    bool negative = false;
    if (pos < end && (s[pos] == '-' || s[pos] == '+')) {
        negative = s[pos] == '-';
        ++pos;
    }
    if (pos >= end || !isDigit(s[pos])) {
        return false;
    }
    value = 0;
    for (; pos < end && isDigit(s[pos]); ++pos) {
        value = value > 99999999999999999 ? value : value * 10 + (s[pos] - '0');
    }
    // "9.0" counts as 9; anything else after the digits does not.
    if (pos < end && s[pos] == '.') {
        for (++pos; pos < end && isDigit(s[pos]); ++pos) {
        }
    }
    if (pos != end) {
        return false;
    }
    value = negative ? -value : value;
    return true;
}

// The end of the one object that starts at `pos` (after white space), an indirect reference
// "12 0 R" counting as one; kNone when it does not end before `limit`. Nested dictionaries and
// arrays are skipped by counting, without recursion.
size_t objectEnd(std::string_view s, size_t pos, size_t limit) {
    pos = skipWhite(s, pos);
    if (pos >= limit) {
        return kNone;
    }
    const char c = s[pos];
    if (c == '[' || (c == '<' && pos + 1 < limit && s[pos + 1] == '<')) {
        int depth = 0;
        while (pos < limit) {
            const char d = s[pos];
            if (d == '(') {
                pos = literalEnd(s, pos, limit);
                if (pos == kNone) {
                    return kNone;
                }
                continue;
            }
            if (d == '%') {
                pos = skipWhite(s, pos);
                continue;
            }
            if (d == '<' && pos + 1 < limit && s[pos + 1] == '<') {
                ++depth;
                pos += 2;
            } else if (d == '>' && pos + 1 < limit && s[pos + 1] == '>') {
                --depth;
                pos += 2;
            } else if (d == '<') {
                const size_t close = s.substr(0, limit).find('>', pos);
                if (close == kNone) {
                    return kNone;
                }
                pos = close + 1;
            } else {
                depth += d == '[' ? 1 : d == ']' ? -1 : 0;
                ++pos;
            }
            if (depth == 0) {
                return pos;
            }
        }
        return kNone;
    }
    if (c == '(') {
        return literalEnd(s, pos, limit);
    }
    if (c == '<') {
        const size_t close = s.substr(0, limit).find('>', pos);
        return close == kNone ? kNone : close + 1;
    }
    if (c == '/') {
        return tokenEnd(s, pos + 1);
    }
    const size_t end = tokenEnd(s, pos);
    if (end == pos) {
        return kNone;  // a stray delimiter
    }
    // "12 0 R": two whole numbers and the letter R.
    long long number = 0;
    if (wholeNumber(s, pos, end, number)) {
        const size_t second = skipWhite(s, end);
        const size_t secondEnd = tokenEnd(s, second);
        const size_t letter = skipWhite(s, secondEnd);
        if (secondEnd > second && wholeNumber(s, second, secondEnd, number) && letter < limit &&
            s[letter] == 'R' && tokenEnd(s, letter) == letter + 1) {
            return letter + 1;
        }
    }
    return end;
}

// One value of a dictionary: where its text lies in the file.
struct Span {
    size_t start = kNone;
    size_t end = kNone;
    bool present() const { return start != kNone; }
    std::string_view in(std::string_view s) const {
        return present() ? s.substr(start, end - start) : std::string_view();
    }
};

// The entries of a dictionary that the repair reads.
struct Dictionary {
    size_t end = kNone;  // after ">>"; kNone when it is no whole dictionary
    Span type, kids, count, parent, resources, mediaBox, cropBox, rotate;
};

// Reads the dictionary that starts at `pos` ("<<") up to kMaxPdfDictionaryBytes.
Dictionary readDictionary(std::string_view s, size_t pos) {
    Dictionary dict;
    const size_t limit = std::min(s.size(), pos + kMaxPdfDictionaryBytes);
    pos += 2;
    while (true) {
        pos = skipWhite(s, pos);
        if (pos + 1 < limit && s[pos] == '>' && s[pos + 1] == '>') {
            dict.end = pos + 2;
            return dict;
        }
        if (pos >= limit || s[pos] != '/') {
            return dict;
        }
        const size_t keyEnd = tokenEnd(s, pos + 1);
        const std::string_view key = s.substr(pos + 1, keyEnd - pos - 1);
        const size_t valueStart = skipWhite(s, keyEnd);
        const size_t valueEnd = objectEnd(s, valueStart, limit);
        if (valueEnd == kNone) {
            return dict;
        }
        Span* span = key == "Type"        ? &dict.type
                     : key == "Kids"      ? &dict.kids
                     : key == "Count"     ? &dict.count
                     : key == "Parent"    ? &dict.parent
                     : key == "Resources" ? &dict.resources
                     : key == "MediaBox"  ? &dict.mediaBox
                     : key == "CropBox"   ? &dict.cropBox
                     : key == "Rotate"    ? &dict.rotate
                                          : nullptr;
        if (span != nullptr) {
            *span = Span{valueStart, valueEnd};
        }
        pos = valueEnd;
    }
}

// A page or page tree node of the file, at its last definition.
struct TreeObject {
    long long number = 0;
    long long generation = 0;
    size_t offset = 0;  // where its definition begins; the later one wins
    bool isPage = false;
    Dictionary dict;
};

// The object number and generation before the "obj" keyword at `objAt` ("12 0 obj"), and where
// the number begins; false when the text before it is not two whole numbers.
bool objectHeader(std::string_view s, size_t objAt, long long& number, long long& generation,
                  size_t& start) {
    size_t pos = objAt;
    // One number ending in white space before `pos`: at most ten digits, as the format has.
    auto numberBefore = [&](long long& value) {
        const size_t white = pos;
        while (pos > 0 && isWhite(s[pos - 1])) {
            --pos;
        }
        const size_t end = pos;
        while (pos > 0 && isDigit(s[pos - 1]) && end - pos < 10) {
            --pos;
        }
        return pos < end && end < white && wholeNumber(s, pos, end, value);
    };
    if (!numberBefore(generation) || !numberBefore(number)) {
        return false;
    }
    if (pos > 0 && !isWhite(s[pos - 1]) && !isDelimiter(s[pos - 1])) {
        return false;
    }
    start = pos;
    return true;
}

// The value after the last "<key>" in the file that `read` accepts; false when there is none.
template <typename Read>
bool lastEntry(std::string_view s, std::string_view key, Read read) {
    size_t pos = s.size();
    while (pos > 0 && (pos = s.rfind(key, pos - 1)) != kNone) {
        const size_t end = pos + key.size();
        if ((end >= s.size() || isWhite(s[end]) || isDelimiter(s[end])) && read(end)) {
            return true;
        }
    }
    return false;
}

std::string reference(long long number, long long generation) {
    return std::to_string(number) + " " + std::to_string(generation) + " R";
}

// The update: a catalog and a root of the given text as new objects, their cross-reference
// section and a trailer that leads back to the file's own.
std::string updateWith(std::string_view pdf, long long catalogNumber, const std::string& root,
                       const std::string& trailerExtra) {
    const long long rootNumber = catalogNumber + 1;
    std::string update;
    if (!pdf.empty() && pdf.back() != '\n' && pdf.back() != '\r') {
        update += '\n';
    }
    const size_t catalogOffset = pdf.size() + update.size();
    update += std::to_string(catalogNumber) + " 0 obj\n<< /Type /Catalog /Pages " +
              reference(rootNumber, 0) + " >>\nendobj\n";
    const size_t rootOffset = pdf.size() + update.size();
    update += std::to_string(rootNumber) + " 0 obj\n" + root + "\nendobj\n";
    const size_t xrefOffset = pdf.size() + update.size();
    char entry[32];
    update += "xref\n0 1\n0000000000 65535 f \n" + std::to_string(catalogNumber) + " 2\n";
    for (const size_t offset : {catalogOffset, rootOffset}) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        update += entry;
    }
    update += "trailer\n<< /Size " + std::to_string(rootNumber + 1) + " /Root " +
              reference(catalogNumber, 0) + trailerExtra + " >>\nstartxref\n" +
              std::to_string(xrefOffset) + "\n%%EOF\n";
    return update;
}

}  // namespace

PdfPageTreeRepair planPageTreeRepair(std::string_view pdf) {
    PdfPageTreeRepair repair;
    // Every object definition "N G obj <<...>>", the later of two of one number winning. Only
    // pages and page tree nodes are kept; streams are stepped over whole, so that their bytes
    // cannot pass for objects.
    std::unordered_map<long long, TreeObject> objects;
    long long largestNumber = 0;
    size_t pos = 0;
    while ((pos = pdf.find("obj", pos)) != kNone) {
        const size_t objAt = pos;
        pos += 3;
        if (pos < pdf.size() && !isWhite(pdf[pos]) && !isDelimiter(pdf[pos])) {
            continue;
        }
        TreeObject object;
        if (!objectHeader(pdf, objAt, object.number, object.generation, object.offset) ||
            object.number <= 0 || object.number > kMaxObjectNumber) {
            continue;
        }
        largestNumber = std::max(largestNumber, object.number);
        const size_t body = skipWhite(pdf, pos);
        if (pdf.compare(body, 2, "<<") != 0) {
            objects.erase(object.number);  // no dictionary: neither page nor node
            continue;
        }
        object.dict = readDictionary(pdf, body);
        if (object.dict.end == kNone) {
            continue;
        }
        pos = object.dict.end;
        const size_t after = skipWhite(pdf, pos);
        if (pdf.compare(after, 6, "stream") == 0) {
            const size_t end = pdf.find("endstream", after + 6);
            pos = end == kNone ? pdf.size() : end + 9;
        }
        const std::string_view type = object.dict.type.in(pdf);
        if (type == "/Page" || type == "/Pages") {
            object.isPage = type == "/Page";
            if (objects.size() < static_cast<size_t>(kMaxPdfPageObjects) ||
                objects.count(object.number) != 0) {
                objects[object.number] = object;
            }
        } else {
            objects.erase(object.number);
        }
    }

    std::vector<const TreeObject*> pages;
    const TreeObject* oldRoot = nullptr;
    for (const auto& [number, object] : objects) {
        if (object.isPage) {
            pages.push_back(&object);
        } else if (!object.dict.parent.present() &&
                   (oldRoot == nullptr || object.offset > oldRoot->offset)) {
            oldRoot = &object;  // a node below no other: the root, the last one if several
        }
    }
    std::sort(pages.begin(), pages.end(),
              [](const TreeObject* a, const TreeObject* b) { return a->offset < b->offset; });
    repair.pageObjects = static_cast<int>(pages.size());
    if (oldRoot != nullptr) {
        const Span count = oldRoot->dict.count;
        repair.countKnown =
            count.present() && wholeNumber(pdf, count.start, count.end, repair.claimedPages);
    }

    // The trailer of the update names the file's last cross-reference section (its objects are
    // found through it) and its document information; new objects take numbers past every one
    // the file uses.
    if (pages.empty() || pdf.find("/Encrypt") != kNone) {
        return repair;
    }
    long long size = 0;
    lastEntry(pdf, "/Size", [&](size_t end) {
        const size_t start = skipWhite(pdf, end);
        return wholeNumber(pdf, start, tokenEnd(pdf, start), size);
    });
    const long long catalogNumber = std::max(largestNumber, size - 1) + 1;
    if (catalogNumber + 1 > kMaxObjectNumber) {
        return repair;
    }
    std::string trailerExtra;
    lastEntry(pdf, "startxref", [&](size_t end) {
        const size_t start = skipWhite(pdf, end);
        long long offset = 0;
        if (wholeNumber(pdf, start, tokenEnd(pdf, start), offset) && offset >= 0 &&
            static_cast<unsigned long long>(offset) < pdf.size()) {
            trailerExtra += " /Prev " + std::to_string(offset);
            return true;
        }
        return false;
    });
    lastEntry(pdf, "/Info", [&](size_t end) {
        const size_t start = skipWhite(pdf, end);
        const size_t valueEnd = objectEnd(pdf, start, pdf.size());
        if (valueEnd == kNone || pdf[valueEnd - 1] != 'R') {
            return false;
        }
        trailerExtra += " /Info " + std::string(pdf.substr(start, valueEnd - start));
        return true;
    });

    const std::string count = " /Count " + std::to_string(pages.size()) + " >>";
    if (oldRoot != nullptr && oldRoot->dict.kids.in(pdf).substr(0, 1) == "[") {
        repair.aboveOldRoot =
            updateWith(pdf, catalogNumber,
                       "<< /Type /Pages /Kids [" + reference(oldRoot->number, oldRoot->generation) +
                           "]" + count,
                       trailerExtra);
    }
    std::string kids;
    for (const TreeObject* page : pages) {
        kids += reference(page->number, page->generation) + " ";
    }
    std::string inherited;
    if (oldRoot != nullptr) {
        const std::pair<const char*, Span> attributes[] = {
            {"Resources", oldRoot->dict.resources},
            {"MediaBox", oldRoot->dict.mediaBox},
            {"CropBox", oldRoot->dict.cropBox},
            {"Rotate", oldRoot->dict.rotate},
        };
        for (const auto& [name, span] : attributes) {
            if (span.present()) {
                inherited += std::string(" /") + name + " " + std::string(span.in(pdf));
            }
        }
    }
    repair.everyPage =
        updateWith(pdf, catalogNumber, "<< /Type /Pages /Kids [" + kids + "]" + inherited + count,
                   trailerExtra);
    return repair;
}

}  // namespace tvxengine::detail
