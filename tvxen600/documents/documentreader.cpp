/*
 * Turns the bytes of a file into UTF-8 text and a parsed document. parseDocument tries PDF first,
 * then sorts out binary data, and passes the rest through decodeText to the HTML or XML parser or
 * keeps it as plain text. decodeText goes by the byte order mark, then the pattern of zero bytes,
 * then UTF-8 validity, and falls back on Windows-1252. A SourceMap, when given, is filled along
 * the way to tie the text to the file's bytes. leadingTitle works separately, on text already
 * decoded.
 */
#include "tvxen600/documents/documentreader.h"

#include "engine/optionvalues.h"
#include "platform/asciitext.h"
#include "tvxen600/documents/markuptext.h"
#include "tvxen600/documents/pdftext.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace {

std::string lowerExtension(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/README" has no extension, while
    // "x/Doc.HTML" gives ".html".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::string();
    }
    return platform::ascii::toLower(name.substr(dot));
}

// 0 not UTF-16, 1 little-endian, 2 big-endian, judged by zero bytes in the first 4 KB.
int utf16Guess(std::string_view bytes) {
    // Rounded down to an even number, so that `bytes[i + 1]` stays in range.
    const size_t n = std::min<size_t>(bytes.size(), 4096) & ~size_t{1};
    if (n < 4) {
        return 0;
    }
    size_t zeroOdd = 0;
    size_t zeroEven = 0;
    for (size_t i = 0; i < n; i += 2) {
        zeroEven += bytes[i] == 0;
        zeroOdd += bytes[i + 1] == 0;
    }
    const size_t units = n / 2;
    // ASCII text in little-endian order has a zero as the second byte of each pair: 100 such units
    // give zeroOdd 100 and zeroEven 0, and 1000 >= 300 and 0 < 100 hold. At least 30% zeros on one
    // side and under 5% on the other are needed, so data full of zeros on both sides is not taken
    // for UTF-16.
    if (zeroOdd * 10 >= units * 3 && zeroEven * 20 < units) {
        return 1;
    }
    if (zeroEven * 10 >= units * 3 && zeroOdd * 20 < units) {
        return 2;
    }
    return 0;
}

// `prefix` must be in lower case, since only the text is lowered. Leading white space in the text
// is skipped.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    size_t i = 0;
    while (i < text.size() && platform::ascii::isLineSpace(text[i])) {
        ++i;
    }
    if (text.size() - i < prefix.size()) {
        return false;
    }
    for (size_t k = 0; k < prefix.size(); ++k) {
        if (platform::ascii::toLower(text[i + k]) != prefix[k]) {
            return false;
        }
    }
    return true;
}

// Keeps runs of at least four printable ASCII characters and puts a space after each: "ab", a zero
// byte, "text" gives "text ".
std::string printableRuns(std::string_view bytes, SourceMap* map) {
    std::string out;
    size_t runStart = 0;
    size_t i = 0;
    const auto endRun = [&](size_t end) {
        if (end - runStart >= 4) {
            out.append(bytes.substr(runStart, end - runStart));
            out += ' ';
            if (map != nullptr) {
                // The map records the same two steps as `out`, the run and then the added space; a
                // change to one needs the same change to the other.
                map->Copy(runStart, end - runStart);
                map->Replace(end, 0, 1);
            }
        }
    };
    for (; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c >= 0x7F) {
            endRun(i);
            runStart = i + 1;
        }
    }
    // The last run has no unprintable byte after it to close it.
    endRun(i);
    return out;
}

}  // namespace

std::string decodeText(std::string_view bytes, SourceMap* map) {
    const auto encoding = [&](SourceEncoding e, size_t prefix) {
        if (map != nullptr) {
            map->SetEncoding(e, prefix);
        }
    };
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        // The mark promises UTF-8; text that breaks the promise is read in the code page,
        // as it would be without the mark, so that no invalid UTF-8 reaches the text.
        const std::string_view rest = bytes.substr(3);
        if (isValidUtf8(rest)) {
            encoding(SourceEncoding::kUtf8, 3);
            return std::string(rest);
        }
        encoding(SourceEncoding::kWindows1252, 3);
        return windows1252ToUtf8(rest);
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
        encoding(SourceEncoding::kUtf16LittleEndian, 2);
        return utf16BytesToUtf8(bytes.substr(2), false);
    }
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
        encoding(SourceEncoding::kUtf16BigEndian, 2);
        return utf16BytesToUtf8(bytes.substr(2), true);
    }
    // Has to come before the UTF-8 test: a zero byte is valid UTF-8, so ASCII text stored as
    // UTF-16 would pass there with its zeros left in. The prefix of 0 says that no mark was
    // skipped.
    if (const int guess = utf16Guess(bytes)) {
        encoding(guess == 2 ? SourceEncoding::kUtf16BigEndian : SourceEncoding::kUtf16LittleEndian,
                 0);
        return utf16BytesToUtf8(bytes, guess == 2);
    }
    if (isValidUtf8(bytes)) {
        encoding(SourceEncoding::kUtf8, 0);
        return std::string(bytes);
    }
    encoding(SourceEncoding::kWindows1252, 0);
    return windows1252ToUtf8(bytes);
}

bool looksBinary(std::string_view bytes) {
    // UTF-16 text is full of zero bytes, so it must be recognised before the loop below, where a
    // single zero means binary.
    if ((bytes.size() >= 2 &&
         (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) ||
        utf16Guess(bytes) != 0) {
        return false;
    }
    const size_t n = std::min<size_t>(bytes.size(), 8192);
    size_t controls = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0) {
            return true;
        }
        controls += c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f';
    }
    // More than one control character in ten means binary: of 1000 bytes, 100 still count as text
    // and 101 do not. Empty input counts as text.
    return controls * 10 > n;
}

bool parseDocument(std::string_view bytes, const std::string& name, int binaryFiles,
                   const std::string& xmlIgnoreTags, ParsedDocument& doc, SourceMap* map,
                   std::string* why) {
    const std::string ext = lowerExtension(name);
    // Comes before the binary test, which a PDF with compressed data could otherwise end up in.
    if (ext == ".pdf" || looksLikePdf(bytes)) {
        if (map != nullptr) {
            *map = SourceMap();  // page text has no place in the file's bytes
        }
        std::string reason;
        if (!readPdf(bytes, doc, reason)) {
            if (why != nullptr) {
                *why = reason;
            }
            return false;
        }
        return true;
    }
    if (looksBinary(bytes)) {
        // Returns false without setting `why`; a caller that needs a reason gets one only for PDF
        // files.
        if (binaryFiles == kBinaryDoNotIndex) {
            return false;
        }
        doc = ParsedDocument();
        doc.type = kTypeBinary;
        if (map != nullptr) {
            *map = SourceMap();
            map->SetEncoding(binaryFiles == kBinaryFilterText ? SourceEncoding::kUtf8
                                                              : SourceEncoding::kWindows1252,
                             0);
        }
        doc.text =
            binaryFiles == kBinaryFilterText ? printableRuns(bytes, map) : windows1252ToUtf8(bytes);
        // One character replaces one, so the length stays the same and the map still fits.
        for (char& c : doc.text) {
            if (c == '\0') {
                c = ' ';
            }
        }
        return true;
    }
    if (map != nullptr) {
        *map = SourceMap();
    }
    const std::string text = decodeText(bytes, map);
    // HTML is tested before XML, so an ".xhtml" file that opens with an XML declaration goes to
    // the HTML parser, and so does an ".xml" file that opens with "<html".
    if (ext == ".htm" || ext == ".html" || ext == ".xhtml" || ext == ".shtml" ||
        startsWithNoCase(text, "<!doctype html") || startsWithNoCase(text, "<html")) {
        doc = parseHtml(text, map);
    } else if (ext == ".xml" || startsWithNoCase(text, "<?xml")) {
        doc = parseXml(text, xmlIgnoreTags, map);
    } else {
        doc = ParsedDocument();
        doc.text = text;
    }
    return true;
}

// Returns the first line that is not blank, with runs of blanks made into one space, cut to
// `maxChars` characters. Characters are counted, not bytes.
std::string leadingTitle(std::string_view text, int maxChars) {
    std::string out;
    size_t wordEnd = 0;  // the length of `out` up to the end of its last whole word
    int count = 0;
    bool space = false;
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '\n' || c == '\f') {
            if (!out.empty()) {
                return out;  // the end of the first line that holds more than blanks
            }
            ++pos;
            continue;
        }
        if (platform::ascii::isCSpace(c)) {
            // A blank is remembered here and written when the next character comes, so blanks at
            // the start and end of the line never reach the title.
            space = !out.empty();
            ++pos;
            continue;
        }
        // A pending space costs one more character. For "Big red dog" and a bound of 9, "Big red
        // d" fits, the "o" does not, and the title is cut back to "Big red".
        if (count + (space ? 2 : 1) > maxChars) {
            // Past the bound: keep whole words, unless the first word alone is too long.
            if (!space && wordEnd > 0) {
                out.resize(wordEnd);
            }
            return out;
        }
        if (space) {
            wordEnd = out.size();
            out += ' ';
            ++count;
            space = false;
        }
        const size_t start = pos;
        // Moves `pos` past one whole character, so the append below never splits a UTF-8 sequence.
        decodeUtf8(text, pos);
        out.append(text, start, pos - start);
        ++count;
    }
    return out;
}

}  // namespace tvxengine::detail
