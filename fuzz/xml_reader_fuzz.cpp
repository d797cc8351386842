// Feeds arbitrary bytes to DXmlReader::load and walks the resulting table the way the rules
// and index library readers do. The first byte picks the root name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/dxmlreader.h"

using xml::DXmlRange;
using xml::DXmlReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const roots[] = {"", "TolvenixStemmingRules", "TolvenixIndexLibrary", "r"};
    std::string_view root = size > 0 ? roots[data[0] % 4] : "";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (size > 0)
        text.remove_prefix(1);
    DXmlReader reader;
    reader.load(text, root);
    DXmlRange rootRange = reader.elementRange(root.empty() ? "r" : root, reader.wholeRange());
    std::vector<int> items = reader.findAll("Item", rootRange);
    std::string value;
    for (int i = 0; i < static_cast<int>(items.size()) + 1; ++i) {
        DXmlRange range = reader.itemRange(items, i);
        reader.getValue(range, "Suffix", value);
        reader.getValue(range, "Replace", value);
    }
    for (int i = 0; i < reader.count(); ++i) {
        DXmlRange subtree = reader.subtreeRange(i);
        if (subtree.last >= reader.count() || reader.level(i) < 0)
            __builtin_trap();
        if (reader.value(i).empty() || reader.name(i).empty())
            __builtin_trap();
    }
    return 0;
}
