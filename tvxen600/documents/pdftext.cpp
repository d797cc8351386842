#include "tvxen600/documents/pdftext.h"

#include <mutex>

#include "platform/privatemodule.h"
#include "platform/sharedlibrary.h"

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
