/*
 * Drives one read through overridable steps: entries are cleared, the file is tried as XML, and an
 * empty root range hands the whole job to readTextFile.
 */
#include "text/ditemlistreader.h"

#include <vector>

int DItemListReader::read(const std::string& fileName) {
    clearEntries();
    beginFile(fileName);
    const std::string_view root = rootName();
    DXmlReader xml;
    xml.loadFile(fileName, root);
    const DXmlRange rootRange = xml.elementRange(root, xml.wholeRange());
    if (rootRange.empty())
        return readTextFile(fileName);
    readHeader(xml, rootRange);
    const std::vector<int> items = xml.findAll(kItemName, rootRange);
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        readItem(xml, xml.itemRange(items, i));
    // Still 0 when the root holds no items.
    return 0;
}

void DItemListReader::beginFile(const std::string&) {}

void DItemListReader::readHeader(const DXmlReader&, DXmlRange) {}
