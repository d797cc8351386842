// libtvxen600pdf.so: PDF text through poppler, loaded by the engine on the first PDF it reads
// (documents/pdftext.cpp), so that programs that never meet a PDF do not load poppler and the
// twenty libraries it brings.
#include "tvxen600/documents/pdftext.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include "platform/asciitext.h"

namespace tvxengine::detail {

namespace {

void discardPopplerMessage(const std::string&, void*) {}

// Poppler writes its warnings about damaged files to stderr unless told otherwise; the
// programs' stderr belongs to them.
void silencePoppler() {
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(discardPopplerMessage, nullptr); });
}

std::string utf8Of(const poppler::ustring& text) {
    const poppler::byte_array bytes = text.to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

bool readPdfWithPoppler(std::string_view bytes, ParsedDocument& doc, std::string& why,
                        const PdfLimits& limits, PdfPageCount& count) {
    doc = ParsedDocument();
    count = PdfPageCount();
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        why = "larger than 2 GB";
        return false;
    }
    silencePoppler();
    std::unique_ptr<poppler::document> pdf(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!pdf) {
        why = "not a readable PDF file";
        return false;
    }
    if (pdf->is_locked()) {
        why = "encrypted: a password is needed";
        return false;
    }
    count.listed = pdf->pages();
    const int pages = std::min(count.listed, limits.pages);
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> page(pdf->create_page(i));
        std::string text;
        if (page) {
            text = utf8Of(page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
            ++count.read;
        } else {
            ++count.missing;  // the tree names no page here
        }
        for (char& c : text) {
            if (c == '\f') {
                c = '\n';
            }
        }
        // Poppler ends every block with a blank line; a page ends with one line end.
        text.resize(platform::ascii::trimEnd(text, platform::ascii::isLineSpace).size());
        if (!text.empty()) {
            text += '\n';
        }
        if (doc.text.size() + (i > 0 ? 1 : 0) + text.size() > limits.textBytes) {
            break;
        }
        if (i > 0) {
            doc.text += '\f';
        }
        doc.text += text;
    }
    const std::pair<const char*, poppler::ustring> info[] = {
        {"Title", pdf->get_title()},
        {"Author", pdf->get_author()},
        {"Subject", pdf->get_subject()},
        {"Keywords", pdf->get_keywords()},
    };
    for (const auto& [name, value] : info) {
        std::string text = utf8Of(value);
        if (!platform::ascii::isAll(text, platform::ascii::isFormSpace)) {
            doc.fields.emplace_back(name, std::move(text));
        }
    }
    if (!doc.fields.empty() && doc.fields.front().first == std::string("Title")) {
        doc.title = doc.fields.front().second;
    }
    doc.type = kTypePdf;
    return true;
}

}  // namespace tvxengine::detail

// The one entry the engine looks up (kPdfReaderEntry).
extern "C" __attribute__((visibility("default"))) bool tvxen600ReadPdfPages(
    std::string_view bytes, tvxengine::detail::ParsedDocument& doc, std::string& why,
    const tvxengine::detail::PdfLimits& limits, tvxengine::detail::PdfPageCount& count) {
    try {
        return tvxengine::detail::readPdfWithPoppler(bytes, doc, why, limits, count);
    } catch (const std::exception& e) {
        doc = tvxengine::detail::ParsedDocument();
        why = std::string("not a readable PDF file: ") + e.what();
        return false;
    }
}
