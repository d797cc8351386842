// libFuzzer target: the RTF reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/rtfreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string html =
        ui::rtfToHtml(std::string_view(reinterpret_cast<const char*>(data), size));
    // Output stays in proportion to the input (the longest expansion is a symbol's entity).
    if (html.size() > 64 * size + 16) {
        __builtin_trap();
    }
    return 0;
}
