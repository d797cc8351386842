#include "tvxen600/documents/pdftext.h"

#include <mutex>

#include "platform/privatemodule.h"
#include "platform/sharedlibrary.h"
#include "tvxen600/documents/pdfpagetree.h"

namespace tvxengine::detail {

namespace {

// The PDF library, loaded once: a private module found beside the program, beside this
// library (a build tree) or in the installed module folder; else wherever the dynamic loader
// looks, which also names it in the error when it is nowhere.
struct PdfReader {
    platform::SharedLibrary library;
    PdfReaderEntry entry = nullptr;
    std::string error;
};

const PdfReader& pdfReader() {
    static PdfReader reader;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string path = platform::findPrivateModule(
            kPdfReaderLibrary, reinterpret_cast<const void*>(&looksLikePdf));
        std::string error;
        const bool opened = reader.library.Open(path.empty() ? kPdfReaderLibrary : path, error);
        if (opened) {
            reader.entry =
                reinterpret_cast<PdfReaderEntry>(reader.library.Symbol(kPdfReaderEntry, error));
        }
        if (reader.entry == nullptr) {
            reader.error = "PDF files cannot be read: " + error;
        }
    });
    return reader;
}

std::string pagesText(long long pages) {
    return std::to_string(pages) + (pages == 1 ? " page" : " pages");
}

// The sentence for a damaged page tree of which `read` pages were read in the end.
std::string damagedTreeProblem(const PdfPageTreeRepair& repair, int read) {
    return "the PDF's page tree is damaged" +
           (repair.countKnown ? " (it claims " + pagesText(repair.claimedPages) + ")"
                              : std::string()) +
           "; " + pagesText(read) + " read";
}

}  // namespace

bool looksLikePdf(std::string_view bytes) {
    return bytes.substr(0, 5) == "%PDF-";
}

bool readPdf(std::string_view bytes, ParsedDocument& doc, std::string& why,
             const PdfLimits& limits) {
    const PdfReader& reader = pdfReader();
    if (reader.entry == nullptr) {
        doc = ParsedDocument();
        why = reader.error;
        return false;
    }
    PdfPageCount count;
    if (!reader.entry(bytes, doc, why, limits, count)) {
        return false;
    }
    if (!count.damaged()) {
        return true;
    }
    // The file with each planned update after it, read again; the reading that finds the most
    // pages is kept. A tree below its root may be whole, so the update that keeps the old root
    // (and what its pages take from it) goes first.
    const PdfPageTreeRepair repair = planPageTreeRepair(bytes);
    for (const std::string* update : {&repair.aboveOldRoot, &repair.everyPage}) {
        if (update->empty() || count.read >= repair.pageObjects) {
            continue;
        }
        std::string mended;
        mended.reserve(bytes.size() + update->size());
        mended.append(bytes).append(*update);
        ParsedDocument again;
        std::string againWhy;
        PdfPageCount againCount;
        if (reader.entry(mended, again, againWhy, limits, againCount) &&
            againCount.read > count.read) {
            doc = std::move(again);
            count = againCount;
        }
    }
    // A file that holds no page and says so has lost nothing.
    if (!(count.read == 0 && repair.pageObjects == 0 && repair.countKnown &&
          repair.claimedPages == 0)) {
        doc.problem = damagedTreeProblem(repair, count.read);
    }
    return true;
}

}  // namespace tvxengine::detail
