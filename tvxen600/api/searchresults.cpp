/*
 * Holds the documents found by a search and answers questions about one chosen document at a time.
 * GetNthDoc moves the choice, and the Doc methods and PdfHighlightData then describe that
 * document, or give empty or zero values when none is chosen. Hits are fetched through readHits
 * only by the methods that need them, and are kept in items_. Sort reorders the list and drops the
 * choice, so GetNthDoc has to be called again after it.
 */
#include "engine/searchresults.h"

#include <algorithm>
#include <functional>

#include "platform/asciitext.h"
#include "tvxen600/api/servercore.h"
#include "tvxen600/index/hitoffsets.h"
#include "tvxen600/index/pdfhighlight.h"
#include "tvxen600/search/resultitem.h"
#include "tvxen600/search/searchrun.h"

namespace tvxengine {

SearchResults::SearchResults(std::string request, std::vector<detail::ResultItem> items)
    : request_(std::move(request)), items_(std::move(items)) {}

SearchResults::~SearchResults() = default;

int SearchResults::Count() const {
    return static_cast<int>(items_.size());
}

bool SearchResults::GetNthDoc(int index) {
    // An index out of range clears the choice instead of keeping the old one: with 3 items, 0 to 2
    // are accepted, and 3 or -1 leaves nothing chosen.
    selected_ = index >= 0 && index < Count() ? index : -1;
    return selected_ >= 0;
}

const detail::ResultItem* SearchResults::Selected() const {
    return selected_ >= 0 ? &items_[static_cast<size_t>(selected_)] : nullptr;
}

// Fills in the hits inside items_ even though the method is const. Methods that use hits must go
// through here or ReadAllHits, since Selected does not fetch them.
const detail::ResultItem* SearchResults::SelectedWithHits() const {
    if (selected_ < 0) {
        return nullptr;
    }
    detail::ResultItem& item = items_[static_cast<size_t>(selected_)];
    detail::readHits(item);
    return &item;
}

void SearchResults::ReadAllHits() const {
    for (detail::ResultItem& item : items_) {
        detail::readHits(item);
    }
}

std::string SearchResults::DocName() const {
    return Selected() ? Selected()->name : "";
}

int SearchResults::DocHitCount() const {
    return SelectedWithHits() ? static_cast<int>(SelectedWithHits()->hits.size()) : 0;
}

std::string SearchResults::DocHits() const {
    return SelectedWithHits() ? detail::hitsText(SelectedWithHits()->hits) : "";
}

std::vector<uint32_t> SearchResults::DocHitPositions() const {
    return SelectedWithHits() ? SelectedWithHits()->hits : std::vector<uint32_t>();
}

double SearchResults::DocScore() const {
    return Selected() ? Selected()->score : 0;
}

std::string SearchResults::DocDetailItem(const std::string& name) const {
    // Of the details, only the hit count makes this method fetch the hits; other names are
    // answered from the item as it is.
    const detail::ResultItem* item =
        platform::ascii::equalsIgnoringCase(name, "_hitCount") ? SelectedWithHits() : Selected();
    return item ? detail::detailItem(*item, name) : "";
}

std::string SearchResults::DocDetails() const {
    return SelectedWithHits() ? detail::detailText(*SelectedWithHits()) : "";
}

long long SearchResults::TotalHits() const {
    ReadAllHits();
    long long total = 0;
    for (const auto& item : items_) {
        total += static_cast<long long>(item.hits.size());
    }
    return total;
}

// Uses one key only. A field name comes before the flags, and among these name, hits, location and
// date are tried in that order. With no key the order stays, but the choice is still dropped.
void SearchResults::Sort(int flags, const std::string& field) {
    if (!field.empty() || (flags & kSortByHits)) {
        ReadAllHits();  // a field may be "_hitCount"
    }
    const bool ascending = (flags & kSortAscending) != 0;
    using Item = detail::ResultItem;
    const auto lowerName = [](const Item& item) {
        return platform::ascii::toLower(detail::detailItem(item, "_shortName"));
    };
    // Returns <0, 0, >0 for a before b in ascending order.
    std::function<int(const Item&, const Item&)> compare;
    if (!field.empty()) {
        compare = [&](const Item& a, const Item& b) {
            // Field values are compared as text, so in ascending order "10" comes before "9".
            return detail::detailItem(a, field).compare(detail::detailItem(b, field));
        };
    } else if (flags & kSortByName) {
        compare = [&](const Item& a, const Item& b) { return lowerName(a).compare(lowerName(b)); };
    } else if (flags & kSortByHits) {
        compare = [](const Item& a, const Item& b) {
            // Converted to int before subtracting, because an unsigned 2 - 5 would wrap to a huge
            // value instead of giving -3.
            return static_cast<int>(a.hits.size()) - static_cast<int>(b.hits.size());
        };
    } else if (flags & kSortByLocation) {
        compare = [](const Item& a, const Item& b) { return a.name.compare(b.name); };
    } else if (flags & kSortByDate) {
        compare = [](const Item& a, const Item& b) {
            return a.record.modified < b.record.modified ? -1
                                                         : a.record.modified > b.record.modified;
        };
    } else {
        selected_ = -1;
        return;
    }
    // Items with equal keys keep their present order in both directions, because descending tests
    // c > 0 instead of reversing the list. Hit counts 3, 5, 3 in descending order give the second
    // item, then the first, then the third. Sorting by one key and then by another thus keeps the
    // first order within ties.
    std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
        const int c = compare(a, b);
        return ascending ? c < 0 : c > 0;
    });
    selected_ = -1;
}

std::string SearchResults::PdfHighlightData() const {
    // With a document chosen, SelectedWithHits cannot return null, so it is dereferenced below
    // without another test.
    if (!Selected()) {
        return std::string();
    }
    detail::IndexReadingSettings fallback;
    if (core_) {
        fallback = detail::readingSettingsOf(*core_->Settings());
    }
    return detail::pdfHighlightData(*SelectedWithHits(), fallback);
}

std::vector<std::pair<uint64_t, uint64_t>> SearchResults::DocHitByteRanges() const {
    if (!Selected()) {
        return {};
    }
    detail::IndexReadingSettings fallback;
    if (core_) {
        fallback = detail::readingSettingsOf(*core_->Settings());
    }
    try {
        return detail::hitFileRanges(*SelectedWithHits(), fallback);
    } catch (const std::exception&) {
        return {};  // out of memory for the file: nothing to show
    }
}

std::string SearchResults::DocHitByteOffsets() const {
    return detail::byteRangesText(DocHitByteRanges());
}

std::unique_ptr<ReportJob> SearchResults::NewSearchReportJob() const {
    // The hits are fetched before the items are copied, because the report job uses the hits of
    // its own copies. Sorting this list later does not affect the job, and the document chosen
    // here is not passed on as its selection.
    ReadAllHits();
    return std::make_unique<ReportJob>(core_, items_);
}

}  // namespace tvxengine
