#include "tvxen600/documents/pdftext.h"

#include <mutex>

#include "platform/sharedlibrary.h"

namespace tvxengine::detail {

namespace {

// The PDF library, loaded once: from the folder of this library first (a build tree, or an
// installation that keeps the two together), then wherever the dynamic loader looks.
struct PdfReader {
    platform::SharedLibrary library;
    PdfReaderEntry entry = nullptr;
    std::string error;
};

const PdfReader& pdfReader() {
    static PdfReader reader;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string folder =
            platform::folderOfLoadedModule(reinterpret_cast<const void*>(&looksLikePdf));
        std::string error;
        const bool opened =
            (!folder.empty() && reader.library.Open(folder + "/" + kPdfReaderLibrary, error)) ||
            reader.library.Open(kPdfReaderLibrary, error);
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
    return reader.entry(bytes, doc, why, limits);
}

}  // namespace tvxengine::detail
