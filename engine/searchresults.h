// The documents a search found, with their hits and details.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/reportjob.h"

namespace tvxengine {

namespace detail {
struct ResultItem;
class ServerCore;
}  // namespace detail

// Keys of SearchResults::Sort; add kSortAscending for ascending order.
enum SortKey {
    kSortAscending = 2,
    kSortByName = 4,
    kSortByDate = 8,
    kSortByHits = 16,
    kSortByLocation = 1024,
};

// A list of found documents. GetNthDoc selects one; the Doc... members then describe it.
// Before any selection, or after selecting outside the list, they give empty values.
class SearchResults {
public:
    SearchResults(std::string request, std::vector<detail::ResultItem> items);
    ~SearchResults();
    SearchResults(const SearchResults&) = delete;
    SearchResults& operator=(const SearchResults&) = delete;

    int Count() const;
    // Selects item `index` (0-based); false when there is none.
    bool GetNthDoc(int index);

    // Full name of the document: a file path, or the name a data source gave.
    std::string DocName() const;
    int DocHitCount() const;
    // The hits as word positions in the document, ascending, blank-separated ("3 7 12").
    std::string DocHits() const;
    std::vector<uint32_t> DocHitPositions() const;
    double DocScore() const;
    // One detail: "_shortName" (name without folder), "_location" (folder), "_date"
    // ("YYYY-MM-DD HH:MM:SS", local time), "_size" (bytes), "_title", "_indexPath", "_type"
    // ("Text", "HTML", "XML", "Binary", "Data"), "_hitCount", or a stored field. "" when absent.
    std::string DocDetailItem(const std::string& name) const;
    // Every detail of the selected item, one "name=value" line each.
    std::string DocDetails() const;

    // The request that found these documents.
    const std::string& Request() const { return request_; }
    // Hits in all documents.
    long long TotalHits() const;

    // Reorders the list by SortKey `flags` (unknown bits ignored) or, when `field` is not
    // empty, by that detail item's text. The selection is cleared.
    void Sort(int flags, const std::string& field);

    // Where the selected item's hits are in its file itself (not in the text taken from it),
    // so that a program can mark them in the original: one hit a line, "offset length" (bytes,
    // decimal), in position order. A hit word written with character references or in UTF-16
    // covers all of its bytes ("caf&eacute;" is 11 bytes). Hits in fields are left out; "" with
    // no selection, for a PDF document (see PdfHighlightData), a data source's document or a
    // file that cannot be read. Reads the file again, as its index read it.
    //   "alpha beta alpha", hits 1 3 => "0 5\n11 5\n"
    std::string DocHitByteOffsets() const;
    // The same as numbers: (offset, length) of each hit.
    std::vector<std::pair<uint64_t, uint64_t>> DocHitByteRanges() const;

    // Where the selected item's hits are when it is a PDF document: a URL fragment for a PDF
    // viewer, then the hits page by page; "" for any other item. For example
    //   #page=2&search=delta%20gamma
    //   page 2: delta@15 gamma@40
    // (word@character: the hit's character position, from 0, in its page's text).
    std::string PdfHighlightData() const;

    // A report job over the list as it is now, with no item selected (see ReportJob).
    std::unique_ptr<ReportJob> NewSearchReportJob() const;
    // The engine these results came from; the objects made from them count in its
    // AllocatedObjects. Set by SearchJob::Results.
    void AttachCore(std::shared_ptr<detail::ServerCore> core) { core_ = std::move(core); }

private:
    std::shared_ptr<detail::ServerCore> core_;
    std::string request_;
    // Mutable: hits that the search left for later are read into the items when asked for.
    mutable std::vector<detail::ResultItem> items_;
    int selected_ = -1;
    const detail::ResultItem* Selected() const;
    const detail::ResultItem* SelectedWithHits() const;
    void ReadAllHits() const;
};

}  // namespace tvxengine
