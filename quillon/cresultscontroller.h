// CResultsController: the decisions of a results window (frmSplitResults), without windows.
//
// It holds a search's results for the window's life: the rows of the list, the sorting by
// column, and what the browser shows for a chosen row. A found document is converted to HTML
// with its hits marked and linked to their neighbours; the converted files lie in a folder of
// their own, made with a unique name in the user's private temporary folder, and the folder
// goes when the controller does (the window closes).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/searchresults.h"
#include "engine/server.h"
#include "quillon/hitnavigator.h"
#include "samplekit/privatetempfolder.h"

namespace quillon {

// One row of the list; `tag` is the row's place in the results.
struct ResultRow {
    std::string name;
    std::string hits;  // sign-padded, right-aligned in 6 characters
    std::string location;
    std::string date;
    int tag = 0;
};

// What the browser is to show for a row.
struct ShownDocument {
    // The document's own name, shown as the title while it is displayed.
    std::string originalFile;
    // The file the browser opens (the converted file, or the document itself for images and
    // PDF documents), and a fragment to add to its URL ("#page=2&search=fox").
    std::string file;
    std::string fragment;
    int hitTotal = 0;
    // The browser pane's title: the name and " N hits".
    std::string title;
    // Set when the document cannot be shown; the message to show instead.
    std::string error;
};

// The list's columns, 1 to 4, and the column a header click sorts by.
enum ResultColumn { kNameColumn = 1, kHitsColumn = 2, kLocationColumn = 3, kDateColumn = 4 };

// Every results window's HTML conversion: hit n carries the anchor "hit" & n and arrows to
// its neighbours; the header has "hit0", the script the arrows call and a link to hit 1.
inline constexpr const char* kBeforeHit =
    "<A NAME=hit%%ThisHit%%></A><A HREF=\"javascript:gotoHit('hit%%PrevHit%%')\">&lt;&lt;</A>";
inline constexpr const char* kAfterHit =
    "<A NAME=hit%%ThisHit%%></A><A HREF=\"javascript:gotoHit('hit%%NextHit%%')\">&gt;&gt;</A>";
inline constexpr const char* kConvertedHeader =
    "<script language=\"JavaScript\"> function gotoHit(where) {  window.location.hash = where; } "
    "</script> <HR><A Name=hit0></A><A HREF=\"javascript:gotoHit('hit1')\">Click here for first "
    "hit</A><BR><HR>";
inline constexpr const char* kConvertedFooter = "<HR>Converted by the Tolvenix Engine";
inline constexpr const char* kPdfHighlightError =
    "Unable to create PDF highlight URL.  tvx_svr may not be registered.";

class CResultsController {
public:
    CResultsController(tvxengine::Server& engine,
                       std::shared_ptr<tvxengine::SearchResults> results);
    CResultsController(const CResultsController&) = delete;
    CResultsController& operator=(const CResultsController&) = delete;

    tvxengine::SearchResults& Results() { return *results_; }
    const std::shared_ptr<tvxengine::SearchResults>& SharedResults() const { return results_; }
    // The list's title: "fox" -- 4 hits in 2 files, with the counts sign-padded.
    std::string ListTitle() const;

    // The rows in the results' order.
    const std::vector<ResultRow>& Rows() const { return rows_; }
    void FillList();

    // A header click: the same column again sorts the other way; another column sorts in its
    // first direction (name and location ascending, hits and date descending). Refills the list.
    void SortByColumn(int column);
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }
    // The engine's sort flags for a column and direction: (kHitsColumn, false) => 16 + 0x10000.
    static int SortFlags(int column, bool ascending);

    // What to show for the result at `tag`; the hit total becomes the document's.
    ShownDocument Open(int tag);
    HitNavigator& Hits() { return hits_; }
    // The row of the document shown last; -1 before the first.
    int ShownTag() const { return shownTag_; }

    // Where a hit step goes. The steps run across the listed documents: from the last hit of
    // a document on to the first hit of the next row, and from the top of a document back to
    // the last hit of the row before; at the ends of the list they wrap within the document.
    struct HitMove {
        int openTag = -1;        // a row whose document is to be shown first; -1 for none
        bool toLastHit = false;  // then go to its last hit (else its first)
    };
    // Steps the hit navigator when the move stays in the shown document; otherwise says which
    // row to open (OpenForHitMove).
    HitMove NextHit();
    HitMove PreviousHit();
    // Opens the row of `move` and puts the navigator on its first or last hit.
    ShownDocument OpenForHitMove(const HitMove& move);

    // The browser pane's title once a page has loaded at `location` (a URL): the shown
    // document's name while the browser shows its converted file (or an anchor of it), else
    // the location itself.
    std::string TitleForLocation(const std::string& location) const;

    // The folder of this window's converted files; empty until the first conversion.
    const std::string& ConvertedFolder() const { return convertedFolder_.Path(); }

private:
    ShownDocument Convert(int tag, const std::string& name);

    tvxengine::Server& engine_;
    std::shared_ptr<tvxengine::SearchResults> results_;
    std::vector<ResultRow> rows_;
    int sortColumn_ = 0;
    bool sortAscending_ = false;
    HitNavigator hits_;
    ShownDocument shown_;
    int shownTag_ = -1;
    samplekit::PrivateTempFolder convertedFolder_{"quillon-results-"};
};

}  // namespace quillon
