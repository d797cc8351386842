/*
 * Turns one document into a converted copy with its hits marked, written to a file or kept as a
 * string. The input is set beforehand, directly or from a search result through SetInputItem.
 * Execute clears what the last run left and wraps Convert, which reads the document, turns the
 * textual hit positions into byte ranges, renders the output and delivers it. Problems collect in
 * errors_ along the way; a bad or unplaced hit position adds an error but does not stop the
 * conversion.
 */
#include "engine/fileconverter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/searchresults.h"
#include "platform/scopedfd.h"
#include "tvxen600/api/servercore.h"
#include "tvxen600/index/convertedoutput.h"
#include "tvxen600/index/documentwords.h"
#include "tvxen600/index/founddocument.h"
#include "tvxen600/index/indexsettings.h"

namespace tvxengine {

namespace {

// The most unplaced hit positions one error message names.
constexpr size_t kMaxPositionsNamed = 10;

// The word positions of `text`, ascending and each once; what is not a position goes to
// `errors`.
std::vector<uint32_t> readPositions(const std::string& text, std::vector<std::string>& errors) {
    // Splits at bytes up to the space character, compared as unsigned so that UTF-8 bytes count as
    // part of a word. The text "7 3 x 7" gives 3 and 7, with an error for x. The result must be
    // sorted, because placeAll runs set_difference over it.
    std::vector<uint32_t> positions;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ') {
            ++pos;
        }
        const size_t start = pos;
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) > ' ') {
            ++pos;
        }
        if (pos == start) {
            break;
        }
        const std::string word = text.substr(start, pos - start);
        char* end = nullptr;
        // strtoull sets errno only on failure, so an old value has to be cleared to make the test
        // below meaningful.
        errno = 0;
        const unsigned long long value = std::strtoull(word.c_str(), &end, 10);
        // The first character must be a digit because strtoull would also take a sign and turn
        // "-5" into a huge number. The test of `end` refuses "12a", and positions start at 1, so 0
        // is refused too. The upper bound keeps the cast below from losing bits.
        if (word[0] < '0' || word[0] > '9' || *end != '\0' || errno != 0 || value == 0 ||
            value > UINT32_MAX) {
            errors.push_back("Not a word position in Hits: " + word);
            continue;
        }
        positions.push_back(static_cast<uint32_t>(value));
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// Where each hit is, numbered 1..n in position order; positions no word holds go to `errors`.
detail::DocumentHits placeAll(const detail::FoundDocument& found,
                              const std::vector<uint32_t>& positions,
                              std::vector<std::string>& errors) {
    detail::DocumentHits hits;
    // One list per document field, even when it stays empty, so that place.field can index it
    // directly.
    hits.fields.resize(found.doc.fields.size());
    std::vector<detail::HitPlace> places = detail::placeHits(found, positions);
    // Sorting by position before numbering gives one running count across body and fields, and
    // leaves `placed` in the order set_difference needs.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
    std::vector<uint32_t> placed;
    for (const detail::HitPlace& place : places) {
        // A negative field number stands for the body; others index the document's fields.
        const bool inBody = place.field < 0;
        const auto& words =
            inBody ? found.bodyWords : found.fieldWords[static_cast<size_t>(place.field)];
        const detail::Token& word = words[place.word];
        // The end is the offset just past the word: offset 10 and length 4 give 10 to 14. The
        // count goes up first, so the first hit is number 1.
        const detail::MarkedHit hit{word.offset, word.offset + word.length, ++hits.count};
        (inBody ? hits.body : hits.fields[static_cast<size_t>(place.field)]).push_back(hit);
        placed.push_back(place.position);
    }
    std::vector<uint32_t> missing;
    std::set_difference(positions.begin(), positions.end(), placed.begin(), placed.end(),
                        std::back_inserter(missing));
    if (!missing.empty()) {
        std::string list;
        // With 12 unplaced positions the message lists the ten lowest and ends in "and 2 more".
        for (size_t i = 0; i < missing.size() && i < kMaxPositionsNamed; ++i) {
            list += (i ? " " : "") + std::to_string(missing[i]);
        }
        if (missing.size() > kMaxPositionsNamed) {
            list += " and " + std::to_string(missing.size() - kMaxPositionsNamed) + " more";
        }
        errors.push_back("The document holds no word at hit position " + list);
    }
    return hits;
}

// `text` cut to at most `maxBytes` bytes at a UTF-8 character boundary.
void cutAtCharacter(std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return;
    }
    // text[end] is the first byte to be dropped. While it is a continuation byte, the cut would
    // split a character, so it moves back: "aé" cut to 2 bytes becomes "a".
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
}

}  // namespace

// Every constructor ends up here, so each converter registers once and the destructor's Unregister
// balances it. The shared core stays alive at least as long as the converter.
FileConverter::FileConverter(std::shared_ptr<detail::ServerCore> core) : core_(std::move(core)) {
    core_->Register("FileConverter");
}

FileConverter::FileConverter() : FileConverter(std::make_shared<detail::ServerCore>()) {}

FileConverter::~FileConverter() {
    core_->Unregister("FileConverter");
}

// Moves `results` to the document at `index` and copies its name, hits and index path. When there
// is no such document it returns false and leaves the earlier input as it was.
bool FileConverter::SetInputItem(SearchResults& results, int index) {
    if (!results.GetNthDoc(index)) {
        return false;
    }
    inputFile_ = results.DocName();
    hits_ = results.DocHits();
    docIndexPath_ = results.DocDetailItem("_indexPath");
    return true;
}

bool FileConverter::Execute() {
    // Cleared before anything can fail, so a failed run never shows the errors or output string of
    // the one before.
    errors_.clear();
    outputString_.clear();
    try {
        return Convert();
    } catch (const std::exception& e) {
        errors_.push_back(std::string("Conversion failed: ") + e.what());
    } catch (...) {
        errors_.push_back("Conversion failed");
    }
    return false;
}

bool FileConverter::Convert() {
    if (inputFile_.empty()) {
        errors_.push_back("No input file");
        return false;
    }
    if (!outputToString_ && outputFile_.empty()) {
        errors_.push_back("No output file");
        return false;
    }
    const detail::IndexReadingSettings fallback = detail::readingSettingsOf(*core_->Settings());
    detail::FoundDocument found;
    std::string why;
    if (!detail::readFoundDocument(inputFile_, docIndexPath_, fallback,
                                   detail::splitSourceFields(inputFields_), found, why)) {
        errors_.push_back("Unable to read " + inputFile_ + ": " + why);
        return false;
    }
    // readPositions finishes before placeAll starts, so errors about malformed positions come
    // before those about positions without a word.
    const detail::DocumentHits hits = placeAll(found, readPositions(hits_, errors_), errors_);
    detail::ConvertStyle style;
    style.format = outputFormat_;
    style.flags = convertFlags_;
    style.beforeHit = beforeHit_;
    style.afterHit = afterHit_;
    style.header = header_;
    style.footer = footer_;
    style.baseHref = baseHref_;
    std::string output = detail::writeConverted(found, inputFile_, hits, style);
    core_->Log().Write("FileConverter " + inputFile_ + ": " + std::to_string(hits.count) +
                       " hits, " + std::to_string(output.size()) + " bytes");
    if (outputToString_) {
        // A limit of zero or less means no limit. The cut comes after logging, so the log gives
        // the full size.
        if (outputStringMaxSize_ > 0) {
            cutAtCharacter(output, static_cast<size_t>(outputStringMaxSize_));
        }
        outputString_ = std::move(output);
        return true;
    }
    // A nonzero result is an errno value, which strerror turns into text.
    if (const int error = platform::replaceFileAtomically(outputFile_, output); error != 0) {
        errors_.push_back("Unable to write " + outputFile_ + ": " + std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace tvxengine
