/*
 * Builds a report of search results, as HTML or plain text, showing the hits of each document
 * within their context. Execute walks the chosen items; for each it gets the text from KeptTexts
 * or, failing that, from the file, cuts it into context blocks and passes the pieces to a Writer.
 * The Writer replaces markers in headers and footers, escapes text for HTML and keeps the size
 * limit. The result goes to a string or a file. Selection, context and output settings must be
 * made before Execute, which starts by clearing the errors and text of an earlier call.
 */
#include "engine/reportjob.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "platform/asciitext.h"
#include "platform/scopedfd.h"
#include "tvxen600/api/servercore.h"
#include "tvxen600/index/founddocument.h"
#include "tvxen600/index/hitcontext.h"
#include "tvxen600/index/indexsettings.h"
#include "tvxen600/index/keptext.h"
#include "tvxen600/index/openindexes.h"
#include "tvxen600/index/termprefixes.h"
#include "tvxen600/search/resultitem.h"

namespace tvxengine {

namespace {

// Working byte by byte is correct for UTF-8, because the bytes of a multi-byte character never
// equal one of these three ASCII characters.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
}

bool isSpaceOrBreak(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\n' || c == '\f';
}

// The indexes of the listed documents, each opened once for a report, with the reading
// settings they keep.
class KeptTexts {
public:
    explicit KeptTexts(const detail::IndexReadingSettings& fallback) : fallback_(fallback) {}

    // The context of `item` from the text its index kept, without reading its file; empty when
    // the index kept none for it or the kept text cannot give what the file would.
    std::optional<detail::KeptContext> Context(const detail::ResultItem& item, bool byParagraphs,
                                               int amount) {
        // A file that is gone is reported as gone, as when it is read.
        std::error_code ec;
        if (item.indexPath.empty() || !std::filesystem::exists(item.name, ec)) {
            return std::nullopt;
        }
        try {
            // The entry is made before the index is opened. If opening throws, the entry stays
            // with open false, so later documents of that index return early without another try.
            auto [it, added] = indexes_.try_emplace(item.indexPath);
            Index& index = it->second;
            if (added) {
                index.lease = detail::leaseIndexForReading(item.indexPath);
                // The fallback settings are put in first, and loadReadingSettings then works on
                // top of them.
                index.reading = fallback_;
                detail::loadReadingSettings(index.lease.Database(), index.reading);
                index.open = true;
            }
            if (!index.open) {
                return std::nullopt;
            }
            const Xapian::Database& db = index.lease.Database();
            const std::string id = detail::idTerm(item.record.name);
            const auto post = db.postlist_begin(id);
            // An empty posting list means the index has no document under this id, so the caller
            // has to read the file.
            if (post == db.postlist_end(id)) {
                return std::nullopt;
            }
            return detail::contextFromKeptText(
                db.get_document(*post).get_value(detail::kValueKeptText), index.reading, item.hits,
                byParagraphs, amount);
        } catch (const Xapian::Error&) {
            return std::nullopt;  // the file is read as before
        }
    }

private:
    struct Index {
        detail::IndexLease lease;
        detail::IndexReadingSettings reading;
        bool open = false;
    };
    detail::IndexReadingSettings fallback_;
    std::map<std::string, Index> indexes_;
};

// The values of the markers for one document, and for one block.
struct MarkerValues {
    // Must be set before a template with a document marker such as "%%Hits%%" is written, since
    // Value dereferences it without a test.
    const detail::ResultItem* item = nullptr;
    // Page and paragraph are filled only for a context block. In a file header or footer they are
    // empty, so "%%Page%%" is replaced with nothing there.
    std::string page;
    std::string paragraph;
};

}  // namespace

// Builds one report into a string.
class ReportJob::Writer {
public:
    // The limit is in bytes of output; 0 means no limit.
    Writer(bool html, size_t limit) : html_(html), limit_(limit) {}

    // Asked between documents and between blocks, not at each append, so the text can grow past
    // the limit before the loop stops. Take trims the excess.
    bool Full() const { return limit_ > 0 && out_.size() >= limit_; }
    std::string Take() {
        if (limit_ > 0 && out_.size() > limit_) {
            size_t cut = limit_;
            // Moves the cut back to the start of a UTF-8 character. With a limit of 5 and the
            // bytes 61 62 63 64 C3 A9, out_[5] is a continuation byte, so the cut becomes 4 and
            // the half character is dropped.
            while (cut > 0 && (static_cast<unsigned char>(out_[cut]) & 0xC0) == 0x80) {
                --cut;
            }
            out_.resize(cut);
        }
        // The text is moved out, so this must be the last call on the writer.
        return std::move(out_);
    }

    void Raw(std::string_view text) { out_ += text; }

    // A header or footer with its markers replaced; marker values are escaped in HTML.
    void Template(const std::string& text, const MarkerValues& values) {
        size_t pos = 0;
        while (pos < text.size()) {
            // Looks for a pair of "%%" and takes what is between as a name. In "100%% of %%Hits%%"
            // the first pair encloses " of ", which is no marker, so only the first "%%" is
            // written and the search goes on behind it; the next pair then encloses "Hits". An
            // opening "%%" without a partner is copied with the rest of the text.
            const size_t open = text.find("%%", pos);
            const size_t close = open == std::string::npos ? open : text.find("%%", open + 2);
            if (close == std::string::npos) {
                out_.append(text, pos, std::string::npos);
                return;
            }
            // Template text outside markers is copied unescaped, so headers and footers can
            // contain markup of their own.
            out_.append(text, pos, open - pos);
            const std::string name = text.substr(open + 2, close - open - 2);
            std::string value;
            if (Value(name, values, value)) {
                Text(value);
                pos = close + 2;
            } else {
                out_ += "%%";  // not a marker: kept, and its closing "%%" may open the next
                pos = open + 2;
            }
        }
    }

    // Document text: escaped in HTML, with a paragraph end written as <P>; page ends become
    // line ends in plain text.
    void Body(std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c != '\n' && c != '\f') {
                if (html_) {
                    appendEscaped(out_, text.substr(i, 1));
                } else {
                    out_ += c;
                }
                ++i;
                continue;
            }
            // Takes the whole run of spaces and breaks that starts at this line or page end. In
            // HTML, a line end, two spaces and another line end count as two line ends and give
            // one paragraph mark, while a single line end is copied. In plain text a run is copied
            // too, unless it has a page end; then two line ends replace all of it.
            size_t j = i;
            int lineEnds = 0;
            bool pageEnd = false;
            while (j < text.size() && isSpaceOrBreak(text[j])) {
                lineEnds += text[j] == '\n';
                pageEnd = pageEnd || text[j] == '\f';
                ++j;
            }
            if (html_ && (pageEnd || lineEnds >= 2)) {
                out_ += "\n<P>";
            } else if (html_ || !pageEnd) {
                out_.append(text.substr(i, j - i));
            } else {
                out_ += "\n\n";
            }
            i = j;
        }
    }

    void Text(std::string_view text) {
        if (html_) {
            appendEscaped(out_, text);
        } else {
            out_ += text;
        }
    }

private:
    // The result tells whether the name is a marker, not whether it has a value: a known marker
    // with an empty value returns true and disappears from the output. Names match in any letter
    // case.
    static bool Value(const std::string& name, const MarkerValues& values, std::string& value) {
        static const std::pair<const char*, const char*> kDetails[] = {
            {"Hits", "_hitCount"}, {"Filename", "_shortName"}, {"Location", "_location"},
            {"Date", "_date"},     {"Size", "_size"},
        };
        for (const auto& [marker, detail] : kDetails) {
            if (platform::ascii::equalsIgnoringCase(name, marker)) {
                value = detail::detailItem(*values.item, detail);
                return true;
            }
        }
        if (platform::ascii::equalsIgnoringCase(name, "Page")) {
            value = values.page;
            return true;
        }
        if (platform::ascii::equalsIgnoringCase(name, "Paragraph")) {
            value = values.paragraph;
            return true;
        }
        return false;
    }

    bool html_;
    size_t limit_;
    std::string out_;
};

// selected_ takes its size from the member items_, not from the parameter, which has been moved
// from. items_ must therefore be declared before selected_ in the class. The core may be null
// here.
ReportJob::ReportJob(std::shared_ptr<detail::ServerCore> core,
                     std::vector<detail::ResultItem> items)
    : core_(std::move(core)), items_(std::move(items)), selected_(items_.size(), false) {
    if (core_) {
        core_->Register("ReportJob");
    }
}

ReportJob::~ReportJob() {
    if (core_) {
        core_->Unregister("ReportJob");
    }
}

// Both ends are included and clamped to the list: with 5 items, -2 to 1 selects items 0 and 1.
// Calls add to each other. Even a range that matches nothing sets selectionMade_, after which the
// report no longer covers all items by default.
void ReportJob::SelectItems(int from, int to) {
    selectionMade_ = true;
    const int first = std::max(from, 0);
    const int last = std::min(to, static_cast<int>(items_.size()) - 1);
    for (int i = first; i <= last; ++i) {
        selected_[static_cast<size_t>(i)] = true;
    }
}

void ReportJob::SelectAll() {
    selectionMade_ = true;
    selected_.assign(items_.size(), true);
}

// Without a selection call all items count as selected, and Execute follows the same rule in its
// loop.
int ReportJob::SelectedCount() const {
    return selectionMade_ ? static_cast<int>(std::count(selected_.begin(), selected_.end(), true))
                          : static_cast<int>(items_.size());
}

// Words and paragraphs share context_, so the later of the two setter calls decides both the
// amount and the unit.
void ReportJob::SetWordsOfContext(int n) {
    context_ = std::max(n, 0);
    byParagraphs_ = false;
}

void ReportJob::SetParagraphsOfContext(int n) {
    context_ = std::max(n, 0);
    byParagraphs_ = true;
}

// Returns false only for an unknown format, a missing output file name or a failed write.
// Documents that cannot be read are listed in errors_ and the report goes on, so a caller should
// look at Errors even after true.
bool ReportJob::Execute() {
    errors_.clear();
    outputString_.clear();
    if (outputFormat_ != kReportOutputHtml && outputFormat_ != kReportOutputText) {
        errors_.push_back("Unknown report output format " + std::to_string(outputFormat_) +
                          " (202 text, 226 HTML)");
        return false;
    }
    if (!outputToString_ && outputFile_.empty()) {
        errors_.push_back("No output file for the report");
        return false;
    }
    // The maximum size counts only for string output. Testing for a positive value first keeps a
    // negative one from becoming a huge size_t.
    const size_t limit =
        outputToString_ && outputStringMaxSize_ > 0 ? static_cast<size_t>(outputStringMaxSize_) : 0;
    Writer writer(outputFormat_ == kReportOutputHtml, limit);
    if (outputFormat_ == kReportOutputHtml) {
        writer.Raw("<html><head><meta charset=\"utf-8\"></head><body>\n");
    }
    detail::IndexReadingSettings fallback;
    if (core_) {
        fallback = detail::readingSettingsOf(*core_->Settings());
    }
    // Noted as an error but not fatal: the loop below then writes nothing, and the output is still
    // produced.
    if (SelectedCount() == 0) {
        errors_.push_back(items_.empty() ? "The results list is empty"
                                         : "No item of the results list is selected");
    }
    KeptTexts kept(fallback);
    for (size_t i = 0; i < items_.size() && !writer.Full(); ++i) {
        if (selectionMade_ && !selected_[i]) {
            continue;
        }
        const detail::ResultItem& item = items_[i];
        MarkerValues values{&item, "", ""};
        // Written before the document is read, so a document that cannot be read still gets its
        // header, and its footer further down.
        writer.Template(fileHeader_, values);
        std::optional<detail::KeptContext> context;
        std::string why;
        if (!item.record.isFile) {
            errors_.push_back("Unable to read " + item.name +
                              ": a data source document without a file");
        } else if (context = kept.Context(item, byParagraphs_, context_); !context) {
            // Reached only when the index could not supply the text. The file is then read with
            // the fallback settings.
            detail::FoundDocument found;
            if (detail::readFoundDocument(item.name, item.indexPath, fallback, {}, found, why)) {
                // The layout must be computed before found is moved into the context, because the
                // text left behind by the move is unspecified.
                const detail::TextLayout layout(found.doc.text);
                context.emplace(detail::KeptContext{std::move(found), layout});
            } else {
                errors_.push_back("Unable to read " + item.name + ": " + why);
            }
        }
        if (context) {
            const detail::FoundDocument& found = context->found;
            const detail::TextLayout& layout = context->layout;
            const auto places = detail::placeHits(found, item.hits);
            // A view into the text owned by context, so context must stay unchanged until the
            // blocks are written.
            const std::string_view text = found.doc.text;
            for (const detail::ContextBlock& block :
                 detail::contextBlocks(found, places, layout, byParagraphs_, context_)) {
                if (writer.Full()) {
                    break;
                }
                // Page and paragraph are those of the first hit, not of the start of the block,
                // which may lie on an earlier page. A block without hits uses its start.
                const size_t firstHit = block.hits.empty() ? block.start : block.hits[0].first;
                const auto& paragraphs = layout.Paragraphs();
                // An index into paragraphs, not the number to show. It is used only after the test
                // that the list is not empty.
                const size_t paragraph = layout.ParagraphAt(firstHit);
                values.page = std::to_string(layout.PageAt(firstHit));
                values.paragraph =
                    paragraphs.empty() ? "1" : std::to_string(paragraphs[paragraph].number);
                writer.Template(contextHeader_, values);
                // Writes the block in alternating pieces. For a block from 10 to 30 with hits
                // 14-18 and 22-25, the plain pieces are 10-14, 18-22 and 25-30, and each hit
                // stands between beforeHit_ and afterHit_. The hits must be in ascending order
                // without overlap, or start - at would not be a valid length.
                size_t at = block.start;
                for (const auto& [start, end] : block.hits) {
                    writer.Body(text.substr(at, start - at));
                    writer.Raw(beforeHit_);
                    writer.Body(text.substr(start, end - start));
                    writer.Raw(afterHit_);
                    at = end;
                }
                writer.Body(text.substr(at, block.end - at));
                writer.Raw("\n");
            }
            // Cleared so that the footer does not show the page and paragraph of the last block.
            values.page.clear();
            values.paragraph.clear();
        }
        writer.Template(fileFooter_, values);
    }
    if (outputFormat_ == kReportOutputHtml) {
        writer.Raw("</body></html>\n");
    }
    std::string report = writer.Take();
    if (outputToString_) {
        outputString_ = std::move(report);
        return true;
    }
    // The whole report is built in memory first and the file replaced in one step, so no partly
    // written report appears under the output name.
    if (const int error = platform::replaceFileAtomically(outputFile_, report); error != 0) {
        errors_.push_back("Unable to write " + outputFile_ + ": " +
                          std::generic_category().message(error));
        return false;
    }
    if (core_) {
        core_->Log().Write("ReportJob wrote " + outputFile_);
    }
    return true;
}

StringList ReportJob::Errors() const {
    return StringList(errors_);
}

}  // namespace tvxengine
