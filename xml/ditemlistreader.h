// DItemListReader: the common frame of readers of item-list data files (stemming rules, index
// libraries) that exist in two forms.
//
// The XML form is a document whose root element has a fixed name, written without attributes,
// with one "Item" element per entry anywhere inside it. When the file holds no such root
// (a missing, empty or unreadable file included) the older line-oriented text form is read.
// A subclass names the root, reads one Item and reads the text form; the frame decides which
// form applies and walks the Items in document order.
#pragma once

#include <string>
#include <string_view>

#include "xml/dxmlreader.h"

namespace xml {

class DItemListReader {
public:
    // Name of the element that holds one entry in the XML form.
    static constexpr std::string_view kItemName = "Item";

    // Empties the entry list, then reads `fileName` in the XML form or, when it has no root
    // element, in the text form. Returns 0 when an XML root was found or the text form gave
    // an entry, -1 otherwise.
    int read(const std::string& fileName);

    // Reads the XML form from a file's whole content, scanned without cutting it to the root:
    // the first root element anywhere in the document counts, so a root start tag quoted in a
    // comment in front of it is not mistaken for it. `fileName` becomes the document's source
    // file name (relative paths resolve against its folder). The entry list is not emptied.
    // Returns -1, reading nothing, when there is no root element, else 0.
    int readXml(std::string_view text, const std::string& fileName);

protected:
    // Name of the XML root element, compared without regard to case.
    virtual std::string_view rootName() const = 0;
    // Called with the file name before either form is read; does nothing unless overridden.
    virtual void beginFile(const std::string& fileName);
    // Called with the parsed document and the root's index range before the Items are read;
    // does nothing unless overridden.
    virtual void readHeader(const DXmlReader& xml, DXmlRange rootRange);
    // Reads the text form of `fileName`, appending entries; -1 when it produced none, else 0.
    virtual int readTextFile(const std::string& fileName) = 0;
    // Empties the entry list.
    virtual void clearEntries() = 0;
    // Appends the entry held by the Item whose subtree is `itemRange`.
    virtual void readItem(const DXmlReader& xml, DXmlRange itemRange) = 0;

private:
    // Reads the header and every Item of the root element whose subtree is `rootRange`.
    void readRoot(const DXmlReader& xml, DXmlRange rootRange);

public:
    // Declared after the operations above so that they keep the first slots of the table.
    virtual ~DItemListReader() = default;
};

}  // namespace xml
