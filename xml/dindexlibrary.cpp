/*
 * Loads a list of named indexes from an XML file or, when that fails, from a plain text form, and
 * looks entries up by name or path. Both forms set the library's folder first, because relative
 * index paths are resolved against it, and then hand their entries to addItem, which keeps paths
 * and names unique. File text is handled as UTF-8 and stored in the items as UTF-16. Positions
 * count from 0, and -1 stands for "not found" or "failed".
 */
#include "xml/dindexlibrary.h"

#include <algorithm>
#include <utility>

#include "platform/asciitext.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "xml/pathutil.h"
#include "xml/textutil.h"

namespace xml {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Blanks around the lines of the text form: the XML reader's blanks.
std::string_view trimEnd(std::string_view text) {
    return platform::ascii::trimEnd(text, platform::ascii::isFormSpace);
}
std::string_view trim(std::string_view text) {
    return platform::ascii::trim(text, platform::ascii::isFormSpace);
}

// Hands out the lines of a text file as the C library's line reader with a buffer of
// kLineRoom + 1 bytes would: a line ends at a line feed (which is not part of it); a longer
// line is cut to its first kLineRoom bytes and is the last one handed out.
class LineReader {
public:
    // Keeps only a view: the text must outlive the reader and the lines it hands out.
    explicit LineReader(std::string_view text) : text_(text) {}

    bool next(std::string_view& line) {
        if (done_ || position_ >= text_.size())
            return false;
        // Without a further line feed find gives npos, and min turns that into the end of the
        // text, so a last line without a line feed is handed out too.
        const size_t end = std::min(text_.find('\n', position_), text_.size());
        line = text_.substr(position_, end - position_);
        // May lie one past the end of the text, which is why the check above uses >=.
        position_ = end + 1;
        if (line.size() > DIndexLibrary::kLineRoom) {
            line = line.substr(0, DIndexLibrary::kLineRoom);
            done_ = true;
        }
        return true;
    }

private:
    std::string_view text_;
    size_t position_ = 0;
    bool done_ = false;
};

}  // namespace

DIndexLibrary::DIndexLibrary(TextConversions conversions) : conversions_(conversions) {
    items_.reserve(kInitialRoom);
}

// Tries the XML form first and the text form second. Each failure leaves the library empty, as the
// old entries are cleared before anything is read.
int DIndexLibrary::read(const std::string& fileName) {
    clearEntries();
    std::string content;
    if (platform::readWholeFile(fileName, content) != 0 || isBlank(content))
        return -1;
    if (readXml(content, fileName) == 0)
        return 0;
    // Reads the file anew and clears whatever the XML attempt left behind.
    return readText(fileName);
}

int DIndexLibrary::readText(const std::string& fileName) {
    clearEntries();
    std::string content;
    if (platform::readWholeFile(fileName, content) != 0)
        return -1;
    std::string_view text = content;
    // Editors that save UTF-8 often put a byte-order mark in front; it is not part of the
    // header.
    if (text.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
        text.remove_prefix(kUtf8ByteOrderMark.size());
    LineReader lines(text);
    std::string_view line;
    // The header is compared without its surrounding blanks and in any case; a file that does not
    // begin with it is not a text library.
    if (!lines.next(line) || !platform::ascii::equalsIgnoringCase(trim(line), kTextHeader))
        return -1;
    // The second line is the library's name. A file that ends after the header is still accepted,
    // with an empty name and no entries.
    if (lines.next(line))
        name_ = trimEnd(line);
    // Must be set before the loop, where each path is resolved against it.
    libraryFolder_ = folderOf(platform::codePageToUtf8(fileName));
    while (lines.next(line)) {
        line = trimEnd(line);
        if (isBlank(line))
            continue;
        const std::vector<std::string> values = splitTextLine(line);
        if (values.empty())
            continue;
        DIndexLibraryItem item;
        item.name = conversions_.utf8ToUtf16(values[0]);
        const std::string path = values.size() > 1 ? values[1] : std::string();
        item.indexPath = conversions_.utf8ToUtf16(resolvePath(path, libraryFolder_));
        // The result is ignored on purpose of the loop: an entry whose path is already listed is
        // left out and the reading goes on.
        addItem(std::move(item));
    }
    fileName_ = fileName;
    return 0;
}

// Returns 0 when the item was added and -1 when it was not. A path may be listed once only, while
// a name already in use gets a number: three items "Docs" with different paths become "Docs",
// "Docs #2" and "Docs #3".
int DIndexLibrary::addItem(DIndexLibraryItem item) {
    if (findByIndexPath(item.indexPath) >= 0)
        return -1;
    if (findByName(item.name) < 0) {
        append(std::move(item));
        return 0;
    }
    const std::string baseName = conversions_.utf16ToUtf8(item.name);
    // Takes the first free number from 2 up to kLastNameNumber; when all are in use the item is
    // not added.
    for (int n = 2; n <= kLastNameNumber; ++n) {
        std::u16string numbered = conversions_.utf8ToUtf16(baseName + " #" + std::to_string(n));
        if (findByName(numbered) < 0) {
            item.name = std::move(numbered);
            append(std::move(item));
            return 0;
        }
    }
    return -1;
}

int DIndexLibrary::findByName(std::u16string_view name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (DIndexLibraryItem::sameText(items_[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

int DIndexLibrary::findByIndexPath(std::u16string_view indexPath) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (DIndexLibraryItem::sameText(items_[i].indexPath, indexPath))
            return static_cast<int>(i);
    }
    return -1;
}

// Gives null for a position out of range. The pointer leads into the item list, so it must not be
// used after entries are added or cleared.
const DIndexLibraryItem* DIndexLibrary::item(int position) const {
    if (position < 0 || position >= count())
        return nullptr;
    return &items_[static_cast<size_t>(position)];
}

std::string DIndexLibrary::folderOf(std::string_view fileName) {
    const size_t separator = fileName.find_last_of("/\\");
    if (separator == std::string_view::npos)
        return {};
    // A file directly under the root keeps the separator: "/a.txt" gives "/", since an empty
    // result stands for a name without a folder.
    if (separator == 0)
        return std::string(fileName.substr(0, 1));
    return std::string(fileName.substr(0, separator));
}

// Splits at commas and blanks outside double quotes; the quotes themselves are not kept. For
// example, "My Docs", idx/docs gives the values My Docs and idx/docs. An opening quote that is
// never closed makes the rest of the line one value.
std::vector<std::string> DIndexLibrary::splitTextLine(std::string_view line) {
    std::vector<std::string> values;
    std::string value;
    bool quoted = false;
    auto finish = [&] {
        // Dropping blank values lets a comma followed by a blank act as one separator.
        if (!isBlank(value))
            values.push_back(value);
        value.clear();
    };
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ',' || c == ' '))
            finish();
        else
            value.push_back(c);
    }
    // The last value has no separator after it, so it is finished here.
    finish();
    return values;
}

void DIndexLibrary::clearEntries() {
    items_.clear();
    name_.clear();
    action_.clear();
    baseFolder_.clear();
    fileName_.clear();
    libraryFolder_.clear();
}

void DIndexLibrary::readHeader(const DXmlReader& xml, DXmlRange rootRange) {
    name_.clear();
    action_.clear();
    xml.getValue(rootRange, "Name", name_);
    xml.getValue(rootRange, "Action", action_);
    xml.getPath(rootRange, "BaseFolder", baseFolder_);
    fileName_ = xml.sourceFileName();
    // readItem resolves local paths against this folder, so the header has to be read before the
    // items.
    libraryFolder_ = folderOf(platform::codePageToUtf8(fileName_));
}

void DIndexLibrary::readItem(const DXmlReader& xml, DXmlRange itemRange) {
    // A present element gives its text as the reader keeps it (" " for a blank one); a missing
    // one leaves the field empty.
    auto text = [&](std::string_view element, std::u16string& field) {
        const int index = xml.findElement(element, itemRange);
        if (index >= 0)
            field = conversions_.utf8ToUtf16(xml.value(index));
    };
    DIndexLibraryItem item;
    text("IndexName", item.name);
    text("SearchForm", item.searchForm);
    text("ServerPath", item.serverPath);
    text("ServerUrl", item.serverUrl);
    // A blank element arrives as " ", so a test for an empty string would take it for a server
    // path.
    if (isBlank(conversions_.utf16ToUtf8(item.serverPath))) {
        std::string localPath;
        xml.getValue(itemRange, "IndexPath", localPath);
        item.indexPath = conversions_.utf8ToUtf16(resolvePath(localPath, libraryFolder_));
    } else {
        // An index on a server has no local path; its address serves as one, so "U" and "P" give
        // "U?index=P". That also lets addItem recognise duplicates among server indexes.
        item.indexPath = item.serverUrl + u"?index=" + item.serverPath;
    }
    addItem(std::move(item));
}

void DIndexLibrary::append(DIndexLibraryItem item) {
    // Doubles the room when it is full; the size + 1 covers a capacity of 0, which doubling would
    // leave at 0.
    if (items_.size() == items_.capacity())
        items_.reserve(std::max(items_.size() + 1, 2 * items_.capacity()));
    items_.push_back(std::move(item));
}

}  // namespace xml
