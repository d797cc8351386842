#include "text/utf8charcount.h"

#include <cstring>

namespace text {

int64_t utf8CharCount(const char* text) {
    if (text == nullptr)
        return 0;
    return utf8CharCount(std::string_view(text, std::strlen(text)));
}

int64_t utf8CharCount(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    // Plain ASCII, the usual case: one character per byte up to a NUL or the end.
    while (i < size && bytes[i] != 0 && bytes[i] < 0x80)
        ++i;
    int64_t count = static_cast<int64_t>(i);
    while (i < size && bytes[i] != 0) {
        const size_t length = static_cast<size_t>(utf8SequenceLength(bytes[i]));
        ++count;
        for (size_t k = 1; k < length; ++k) {
            if (i + k >= size || bytes[i + k] == 0)
                return count;
        }
        i += length;
    }
    return count;
}

}  // namespace text
