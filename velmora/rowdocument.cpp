/*
 * Turns the columns of one row into a document's name, text and fields in a single pass. Each
 * value is cut to its bound first, then appended to the text and the fields, which fill up
 * independently of each other. The pass ends early once neither part takes more.
 */
#include "velmora/rowdocument.h"

#include <algorithm>

namespace velmora {

namespace {

// True for the bytes that continue a UTF-8 character.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Appends `piece` when the result stays within kMaxDocumentBytes; false once it would not.
bool AppendWithinBound(std::string& document, const std::string& piece) {
    if (document.size() + piece.size() > kMaxDocumentBytes)
        return false;
    document += piece;
    return true;
}

}  // namespace

std::string BoundedValue(std::string value) {
    if (value.size() <= kMaxValueBytes)
        return value;
    std::size_t cut = kMaxValueBytes;
    // Steps back while the first byte to be dropped continues a character, so the cut falls before
    // that character's lead byte.
    while (cut > 0 && IsContinuationByte(value[cut]))
        --cut;
    value.resize(cut);
    return value;
}

RowDocument MakeRowDocument(const std::string& table, const std::vector<ColumnValue>& columns,
                            bool skipText, bool skipFields) {
    RowDocument document;
    document.name = table + "#";
    if (!columns.empty()) {
        document.name += columns.front().name + "=";
        if (columns.front().value)
            document.name += BoundedValue(*columns.front().value);
    }
    // A skipped part starts out as full, so one flag covers both cases. A flag once set stays set:
    // later columns are dropped even if they are small enough to fit.
    bool textFull = skipText;
    bool fieldsFull = skipFields;
    for (const ColumnValue& column : columns) {
        if (textFull && fieldsFull)
            break;
        const std::string value = column.value ? BoundedValue(*column.value) : std::string();
        if (!textFull)
            textFull = !AppendWithinBound(document.text, column.name + " = " + value + "\r\n");
        if (!fieldsFull) {
            std::string fieldValue = value.empty() ? std::string(" ") : value;
            std::replace(fieldValue.begin(), fieldValue.end(), '\t', ' ');
            fieldsFull =
                !AppendWithinBound(document.fields, column.name + "\t" + fieldValue + "\t");
        }
    }
    return document;
}

}  // namespace velmora
