/*
 * Runs the path both file forms share: the list is emptied, the XML form is tried, and the
 * subclass's hooks then get the header and each Item, or just the file name when the text form has
 * to be read.
 */
#include "xml/ditemlistreader.h"

#include <vector>

namespace xml {

int DItemListReader::read(const std::string& fileName) {
    clearEntries();
    beginFile(fileName);
    const std::string_view root = rootName();
    DXmlReader xml;
    xml.loadFile(fileName, root);
    const DXmlRange rootRange = xml.elementRange(root, xml.wholeRange());
    if (rootRange.empty())
        return readTextFile(fileName);
    readRoot(xml, rootRange);
    return 0;
}

int DItemListReader::readXml(std::string_view text, const std::string& fileName) {
    DXmlReader xml;
    xml.load(text, {});
    // Set before readRoot, because the hooks may resolve relative paths through the reader.
    xml.setSourceFileName(fileName);
    const DXmlRange rootRange = xml.elementRange(rootName(), xml.wholeRange());
    if (rootRange.empty())
        return -1;
    readRoot(xml, rootRange);
    return 0;
}

void DItemListReader::readRoot(const DXmlReader& xml, DXmlRange rootRange) {
    readHeader(xml, rootRange);
    // An Item nested inside another is listed too, so readItem runs for both.
    const std::vector<int> items = xml.findAll(kItemName, rootRange);
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        readItem(xml, xml.itemRange(items, i));
}

void DItemListReader::beginFile(const std::string&) {}

void DItemListReader::readHeader(const DXmlReader&, DXmlRange) {}

}  // namespace xml
