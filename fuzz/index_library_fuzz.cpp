// Reads arbitrary bytes as an index library file (either form) and checks what the reader
// promises: names and index paths stay unique without regard to case, so each item is found
// again by its own name and its own path; the values of a text-form line hold no quotes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/textencoding.h"
#include "fuzz/scratchfolder.h"
#include "xml/dindexlibrary.h"

using fuzz::check;
using xml::DIndexLibrary;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string file = fuzz::writeScratchFile("input.ilb", text);
    DIndexLibrary library({&common::utf8ToUtf16, &common::utf16ToUtf8});
    const int result = library.read(file);
    check(result == 0 || result == -1);
    check(library.item(-1) == nullptr && library.item(library.count()) == nullptr);
    for (int i = 0; i < library.count(); ++i) {
        const auto* item = library.item(i);
        check(item != nullptr);
        check(library.findByName(item->name) == i);
        check(library.findByIndexPath(item->indexPath) == i);
    }
    for (const std::string_view line : {text.substr(0, 200), text.substr(text.size() / 2)}) {
        for (const std::string& value : DIndexLibrary::splitTextLine(line))
            check(!value.empty() && value.find('"') == std::string::npos);
    }
    return 0;
}
