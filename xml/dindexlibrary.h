// DIndexLibrary: reads an index library file, the list of indexes a program offers for
// searching, into DIndexLibraryItem records in file order.
//
// XML form (element names without regard to case, written without attributes; the first
// "TolvenixIndexLibrary" anywhere in the file counts, other elements are ignored):
//
//   <TolvenixIndexLibrary>
//     <Name>Web indexes</Name> <Action>...</Action> <BaseFolder>..\Shared</BaseFolder>
//     <Item><IndexName>Manuals</IndexName><IndexPath>Manuals</IndexPath></Item>
//     <Item><IndexName>Docs</IndexName><ServerUrl>http://srv/search</ServerUrl>
//           <ServerPath>docs</ServerPath><SearchForm>f1</SearchForm></Item>
//   </TolvenixIndexLibrary>
//
// Text form, tried when the file holds no XML library:
//
//   Tolvenix Index Library          (header; blanks around it and case do not matter)
//   Web indexes                     (the library's Name)
//   Manuals Manuals                 (one local index a line: name, then folder path,
//   "Old docs","../Old docs"         separated by commas or spaces; quotes hold either)
//
// Relative folder paths resolve against the library file's folder (resolvePath), so
// "Manuals" in "/data/Web/TolvenixWeb.ilb" is "/data/Web/Manuals"; absolute ones are kept as
// written. Names and index paths stay unique without regard to case: an item whose IndexPath
// is already listed is dropped, and one whose Name is taken is listed as "Name #2", "Name #3"...
//
// The file's content is UTF-8; item texts are UTF-16, converted with the conversions the
// owner hands in (the program's own, so that every text of a program converts alike).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "xml/dindexlibraryitem.h"
#include "xml/ditemlistreader.h"

namespace xml {

class DIndexLibrary : protected DItemListReader {
public:
    // The program's UTF-8 <-> UTF-16 conversions.
    struct TextConversions {
        std::u16string (*utf8ToUtf16)(std::string_view utf8);
        std::string (*utf16ToUtf8)(std::u16string_view utf16);
    };

    static constexpr std::string_view kRootName = "TolvenixIndexLibrary";
    static constexpr std::string_view kTextHeader = "Tolvenix Index Library";
    // The library's Name before any file is read.
    static constexpr std::string_view kDefaultName = "Library";
    // Room for this many items at first; then the larger of the need and twice the room.
    static constexpr size_t kInitialRoom = 20;
    // Text-form lines hold this many bytes; a longer line is cut and ends the reading.
    static constexpr size_t kLineRoom = 1023;
    // Numbered names run from " #2" to this number.
    static constexpr int kLastNameNumber = 998;

    explicit DIndexLibrary(TextConversions conversions);

    // Empties the library and reads `fileName` in the XML form or, when it holds no XML
    // library, in the text form. Returns 0 when a library was read, -1 for a missing,
    // unreadable or blank file and for one in neither form.
    int read(const std::string& fileName);

    // Reads the XML form from the file's whole content `text`: the library values (Name,
    // Action, BaseFolder) are replaced and the items added. Returns -1 when there is no
    // "TolvenixIndexLibrary" element, else 0.
    using DItemListReader::readXml;

    // Empties the library and reads the text form of `fileName`. Returns -1 when the file
    // cannot be opened or its first line is not the header, else 0.
    int readText(const std::string& fileName);

    // Appends `item` unless its IndexPath is listed already (returns -1). When its Name is
    // taken, the item is listed as "Name #n" with the first free n from 2 to 998 (-1 when none
    // is free). Returns 0 when added.
    int addItem(DIndexLibraryItem item);

    // Position of the first item whose Name / IndexPath equals the text without regard to
    // case, or -1.
    int findByName(std::u16string_view name) const;
    int findByIndexPath(std::u16string_view indexPath) const;

    int count() const { return static_cast<int>(items_.size()); }
    // The item at `position`; null outside 0 .. count() - 1.
    const DIndexLibraryItem* item(int position) const;
    // Room for items before the list must grow.
    size_t room() const { return items_.capacity(); }

    // The library's display name (UTF-8).
    const std::string& name() const { return name_; }
    // A text kept with the library (UTF-8); not used by the programs.
    const std::string& action() const { return action_; }
    // The base folder, resolved against the file's folder (UTF-8); not used by the programs.
    const std::string& baseFolder() const { return baseFolder_; }
    // The file last read.
    const std::string& fileName() const { return fileName_; }

    // The folder part of a file name: everything before its last separator ("/" or "\"), the
    // root "/" for a file in the root, and empty for a name without a separator.
    //   "/data/Web/TolvenixWeb.ilb" => "/data/Web"; "TolvenixWeb.ilb" => ""
    static std::string folderOf(std::string_view fileName);

    // The values of one text-form line: commas and spaces separate them outside double quotes;
    // quotes are dropped and blank values skipped.
    //   "\"My docs\",  \"C:\\My Docs\" x"  =>  {"My docs", "C:\\My Docs", "x"}
    static std::vector<std::string> splitTextLine(std::string_view line);

protected:
    std::string_view rootName() const override { return kRootName; }
    int readTextFile(const std::string& fileName) override { return readText(fileName); }
    void clearEntries() override;
    void readHeader(const DXmlReader& xml, DXmlRange rootRange) override;
    void readItem(const DXmlReader& xml, DXmlRange itemRange) override;

private:
    // Appends to the list, growing its room as described at kInitialRoom.
    void append(DIndexLibraryItem item);

    TextConversions conversions_;
    std::vector<DIndexLibraryItem> items_;
    std::string baseFolder_;
    std::string fileName_;
    std::string name_{kDefaultName};
    std::string action_;
    // Folder of the file being read, for relative index paths.
    std::string libraryFolder_;
};

}  // namespace xml
