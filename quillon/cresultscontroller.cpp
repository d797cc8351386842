/*
 * Turns a search's results into list rows, sorts them and decides what the browser opens for a
 * row. GetNthDoc picks the document that the following Doc calls on results_ read, so it has to
 * come before them. A document opened without error is kept in shown_ and shownTag_ and its hit
 * count goes to hits_; hit steps and page titles depend on that state. When a step leaves the
 * document, NextHit and PreviousHit just name the row, and OpenForHitMove opens it and places the
 * navigator.
 */
#include "quillon/cresultscontroller.h"

#include <utility>

#include "engine/fileconverter.h"
#include "platform/asciitext.h"
#include "samplekit/demotext.h"

namespace quillon {

namespace {

struct ColumnSort {
    int key;
    bool firstAscending;
};

// The sort key and first direction of columns 1 to 4.
constexpr ColumnSort kColumnSorts[] = {{tvxengine::kSortByName, true},
                                       {tvxengine::kSortByHits, false},
                                       {tvxengine::kSortByLocation, true},
                                       {tvxengine::kSortByDate, false}};
constexpr int kSortFlagAlways = 0x10000;

std::string HitsTitle(const std::string& name, long long hits) {
    return name + " " + samplekit::SignPadded(hits) + " hits";
}

// The last four characters of `name` are `extension` (".PDF"), whatever their case.
bool HasExtension(const std::string& name, std::string_view extension) {
    // The size test must come first: for a name shorter than the extension the unsigned
    // subtraction would wrap and substr would throw.
    return name.size() >= extension.size() &&
           platform::ascii::equalsIgnoringCase(
               std::string_view(name).substr(name.size() - extension.size()), extension);
}

}  // namespace

// The engine is held by reference and must outlive the controller. The list is filled at once, so
// Rows() is usable straight after construction.
CResultsController::CResultsController(tvxengine::Server& engine,
                                       std::shared_ptr<tvxengine::SearchResults> results)
    : engine_(engine), results_(std::move(results)) {
    FillList();
}

std::string CResultsController::ListTitle() const {
    return "\"" + results_->Request() + "\" -- " + samplekit::SignPadded(results_->TotalHits()) +
           " hits in " + samplekit::SignPadded(results_->Count()) + " files";
}

void CResultsController::FillList() {
    rows_.clear();
    for (int i = 0; i < results_->Count(); ++i) {
        results_->GetNthDoc(i);
        ResultRow row;
        row.name = results_->DocDetailItem("_shortName");
        row.hits = samplekit::SignPadded(results_->DocHitCount());
        // A text of 3 characters gets 3 blanks in front; one of 6 or more stays whole.
        if (row.hits.size() < 6)
            row.hits.insert(0, 6 - row.hits.size(), ' ');
        row.location = results_->DocDetailItem("_location");
        row.date = results_->DocDetailItem("_date");
        // The tag is the row's index in the present order, so it holds until the next sort.
        row.tag = i;
        rows_.push_back(std::move(row));
    }
}

// Columns count from 1 and the table from 0, hence the - 1 below. A column outside 1 to 4 gets the
// constant flag without a key or direction.
int CResultsController::SortFlags(int column, bool ascending) {
    if (column < kNameColumn || column > kDateColumn)
        return kSortFlagAlways;
    return kColumnSorts[column - 1].key + (ascending ? tvxengine::kSortAscending : 0) +
           kSortFlagAlways;
}

void CResultsController::SortByColumn(int column) {
    if (column < kNameColumn || column > kDateColumn)
        return;
    // Compares with the old sortColumn_, so this must run before the assignment below. sortColumn_
    // starts at 0, which matches no column, and so the first click takes the table's direction:
    // repeated clicks on hits give descending, ascending, descending.
    sortAscending_ =
        column == sortColumn_ ? !sortAscending_ : kColumnSorts[column - 1].firstAscending;
    sortColumn_ = column;
    results_->Sort(SortFlags(column, sortAscending_), "");
    // The rows moved: the document shown has no row to step on from until one is opened.
    shownTag_ = -1;
    FillList();
}

ShownDocument CResultsController::Open(int tag) {
    ShownDocument shown;
    // A bad tag returns before any state changes, so the document shown earlier stays the current
    // one.
    if (!results_->GetNthDoc(tag)) {
        shown.error = "No document at row " + std::to_string(tag);
        return shown;
    }
    const std::string name = results_->DocName();
    const int hitCount = results_->DocHitCount();
    if (HasExtension(name, ".PDF")) {
        const std::string data = results_->PdfHighlightData();
        shown.originalFile = name;
        shown.file = name;
        // Just the first line of the data is used: "#page=2" followed by a newline and more gives
        // "#page=2". Without a newline, find returns npos and substr takes the whole text.
        shown.fragment = data.substr(0, data.find('\n'));
        shown.title = HitsTitle(name, 0);
        if (shown.fragment.empty() || shown.fragment[0] != '#')
            shown.error = kPdfHighlightError;
    } else if (HasExtension(name, ".TIF")) {
        shown.originalFile = name;
        shown.file = name;
        shown.hitTotal = hitCount;
        shown.title = HitsTitle(name, hitCount);
    } else {
        shown = Convert(tag, name);
    }
    // State changes on success alone; after an error the navigator, title and row still belong to
    // the document shown before.
    if (shown.error.empty()) {
        hits_.SetHitTotal(shown.hitTotal);
        shown_ = shown;
        shownTag_ = tag;
    }
    return shown;
}

CResultsController::HitMove CResultsController::NextHit() {
    HitMove move;
    // Moves on only if a row follows: with 3 rows, the last hit of row 1 names row 2, while on row
    // 2 the navigator handles the step itself. After a sort shownTag_ is -1, which also keeps the
    // step in the navigator.
    if (shownTag_ >= 0 && hits_.AtLastHit() && shownTag_ + 1 < results_->Count()) {
        move.openTag = shownTag_ + 1;
        return move;
    }
    hits_.Next();
    return move;
}

CResultsController::HitMove CResultsController::PreviousHit() {
    HitMove move;
    // Row 0 has no row before it, hence > 0 where NextHit tests >= 0.
    if (shownTag_ > 0 && hits_.AtTop()) {
        move.openTag = shownTag_ - 1;
        move.toLastHit = true;
        return move;
    }
    hits_.Previous();
    return move;
}

ShownDocument CResultsController::OpenForHitMove(const HitMove& move) {
    ShownDocument shown = Open(move.openTag);
    // Must follow Open, which gives the navigator the new document's hit total that HitTotal()
    // returns here.
    if (shown.error.empty())
        hits_.SetCurrentHit(move.toLastHit ? hits_.HitTotal() : 1);
    return shown;
}

ShownDocument CResultsController::Convert(int tag, const std::string& name) {
    ShownDocument shown;
    // Each conversion asks for a new file name in the window's own folder.
    const std::string output = convertedFolder_.NewFileName();
    if (output.empty()) {
        shown.error = "The temporary folder cannot be used for the converted document.";
        return shown;
    }
    auto converter = engine_.NewFileConverter();
    converter->SetInputItem(*results_, tag);
    converter->SetBaseHref("file://" + name);
    converter->SetBeforeHit(kBeforeHit);
    converter->SetAfterHit(kAfterHit);
    converter->SetHeader(kConvertedHeader);
    converter->SetFooter(kConvertedFooter);
    converter->SetOutputFile(output);
    converter->SetConvertFlags(tvxengine::kConvertHitAnchors);
    // Conversion errors are not shown: the browser shows what the file holds.
    converter->Execute();
    // Selects the row again before its hit count is read, so the count is this document's whatever
    // the conversion did to the selection.
    results_->GetNthDoc(tag);
    shown.originalFile = name;
    shown.file = output;
    shown.hitTotal = results_->DocHitCount();
    shown.title = HitsTitle(name, shown.hitTotal);
    return shown;
}

std::string CResultsController::TitleForLocation(const std::string& location) const {
    // Both texts are upper-cased, so case plays no part in the comparisons.
    const std::string upper = platform::ascii::toUpper(location);
    if (upper.find("#HIT") != std::string::npos)
        return shown_.originalFile;
    const std::string file = platform::ascii::toUpper(shown_.file);
    if (!file.empty() && upper.size() >= file.size() &&
        upper.compare(upper.size() - file.size(), file.size(), file) == 0)
        return shown_.originalFile;
    return location;
}

}  // namespace quillon
