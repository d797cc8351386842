// DStemRuleReader: reads a stemming rules file into a list of (suffix, replacement,
// MinPrefix) entries in file order, from either of its two forms.
//
// XML form: root "TolvenixStemmingRules"; each "Item" holds "Suffix", "Replace" and
// "MinPrefix" (the first of each name counts; a missing or blank element gives an empty text
// or 0).
//
//   <TolvenixStemmingRules>
//     <Item><Suffix>ies</Suffix><Replace>y</Replace><MinPrefix>2</MinPrefix></Item>
//   </TolvenixStemmingRules>
//
// Text form: UTF-8 (a leading byte-order mark is dropped) or UTF-16LE with its byte-order
// mark, converted one 16-bit unit at a time. Lines break at CR, LF and NUL (CR LF and LF CR
// are one break). A line beginning with "*" is a comment; a line holding "-----" ends the
// rules. "N+" in front (N a non-zero number) gives MinPrefix; then "suffix -> replacement",
// where the one character in front of the arrow is the separator:
//   "2+ies -> y" => ("ies", "y", 2);  "ing -> " => ("ing", "", 0);  "ies->y" => ("ie", "y", 0)
// A line with no arrow, or with nothing in front of the arrow, is skipped.
//
// Texts are kept as read, of any length; DStemmer decides what fits its table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xml/ditemlistreader.h"

namespace text {

class DStemRuleReader : public xml::DItemListReader {
public:
    // One rule as read from the file.
    struct Entry {
        std::string suffix;
        std::string replacement;
        int32_t minPrefix = 0;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr std::string_view kRootName = "TolvenixStemmingRules";

    const std::vector<Entry>& entries() const { return entries_; }

    // Reads a decimal number as the C library's atol does (leading white space, an optional
    // sign, digits up to the first other byte; no digits give 0), limited to the 32-bit range.
    //   "  -12abc" => -12; "x1" => 0; "99999999999" => 2147483647
    static int32_t parseNumber(std::string_view text);

    // The bytes of a text-form file as UTF-8: a UTF-8 byte-order mark is dropped; after a
    // UTF-16LE byte-order mark each 16-bit unit becomes one to three bytes (an odd last byte is
    // dropped); any other content is returned as it is.
    static std::string decodeText(std::string_view bytes);

protected:
    std::string_view rootName() const override { return kRootName; }
    int readTextFile(const std::string& fileName) override;
    void clearEntries() override { entries_.clear(); }
    void readItem(const xml::DXmlReader& xml, xml::DXmlRange itemRange) override;

private:
    // Appends the entry of one text-form line; returns false when the line ends the rules.
    bool readTextLine(std::string_view line);

    std::vector<Entry> entries_;
};

}  // namespace text
