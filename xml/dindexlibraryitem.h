// DIndexLibraryItem: one index named by an index library file (see dindexlibrary.h).
//
// A local index has a folder path as its IndexPath and no server fields; an index on a web
// search server has the server's search page in ServerUrl, its path there in ServerPath, and
// ServerUrl + "?index=" + ServerPath as its IndexPath:
//   local:  Name u"Manuals", IndexPath u"/data/Web/Manuals"
//   server: ServerUrl u"http://srv/search", ServerPath u"my docs",
//           IndexPath u"http://srv/search?index=my docs"
// Texts are UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace xml {

struct DIndexLibraryItem {
    // Display name; unique within a library without regard to case.
    std::u16string name;
    // Identity of the index; unique within a library without regard to case.
    std::u16string indexPath;
    // Address of the search server's search page; empty for a local index.
    std::u16string serverUrl;
    // The index's path on the server; blank for a local index.
    std::u16string serverPath;
    // Sent by the search client with each search as the field "SearchForm"; may be empty.
    std::u16string searchForm;

    // True when the texts are equal without regard to letter case. Case is folded for the
    // letters of Latin (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic; every other
    // unit compares as it is:   (u"Caf\u00C9", u"caf\u00E9") => true
    static bool sameText(std::u16string_view a, std::u16string_view b);

    friend bool operator==(const DIndexLibraryItem&, const DIndexLibraryItem&) = default;
};

}  // namespace xml
