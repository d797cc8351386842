/*
 * Moves a whole text between memory and a file, with a DFile opened for each call. The code page
 * variant only converts the name to UTF-8 and passes the rest on to writeWholeFile.
 */
#include "common/wholefile.h"

#include "common/dfile.h"
#include "common/textencoding.h"

namespace common {

int readWholeFile(DString& text, std::string_view name, int64_t limit) {
    text.clear();
    DFile file;
    if (file.open(name, DFile::kRead) != 0)
        return -1;
    int64_t wanted = file.size();
    if (limit >= 0 && limit < wanted)
        wanted = limit;
    if (wanted == 0)
        return 0;
    // Must come before the cast to 32 bits, which would cut a larger size short.
    if (wanted > static_cast<int64_t>(DString::kMaximumCapacity))
        throw DString::kOutOfMemory;
    text.setLength(static_cast<uint32_t>(wanted));
    const int64_t got = file.read64(text.data(), wanted);
    // Trims the text to what arrived; a negative count leaves it empty.
    text.setLength(got > 0 ? static_cast<uint32_t>(got) : 0);
    return got == wanted ? 0 : -1;
}

int writeWholeFile(std::string_view text, std::string_view name, bool append) {
    DFile file;
    const uint32_t flags = DFile::kRead | DFile::kWrite | DFile::kCreate |
                           (append ? 0u : static_cast<uint32_t>(DFile::kTruncate));
    if (file.open(name, flags) != 0)
        return -1;
    if (append && file.seek(file.size()) != 0)
        return -1;
    const int64_t written = file.write64(text.data(), static_cast<int64_t>(text.size()));
    if (written != static_cast<int64_t>(text.size()))
        return -1;
    // A failed close counts as a failed write.
    return file.close();
}

int writeWholeFileCodePageName(std::string_view text, std::string_view codePageName, bool append) {
    return writeWholeFile(text, systemCodePageToUtf8(codePageName), append);
}

}  // namespace common
