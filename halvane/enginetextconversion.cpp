/*
 * Wraps the engine's two buffer-filling conversions as functions on strings. Each sizes a buffer
 * for the worst case, lets the engine fill it and cuts the result to the length reported; empty or
 * oversized input gives an empty string.
 */
#include "halvane/enginetextconversion.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/tvxfunctions.h"

std::u16string engineUtf8ToUtf16(std::string_view utf8) {
    if (utf8.empty())
        return {};
    if (utf8.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return {};
    // One unit per byte at most, and the terminator.
    std::vector<uint16_t> units(utf8.size() + 1);
    const int32_t written = tvxUtf8ToUtf16(units.data(), static_cast<int32_t>(units.size()),
                                           utf8.data(), static_cast<int32_t>(utf8.size()), 0);
    // A negative count from the engine is taken as 0, which gives an empty string instead of an
    // invalid range.
    return std::u16string(units.begin(), units.begin() + std::max<int32_t>(written, 0));
}

std::string engineUtf16ToUtf8(std::u16string_view utf16) {
    if (utf16.empty())
        return {};
    // Keeps size * 5 + 12 within int32_t, the type in which the engine takes the buffer length.
    if (utf16.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max() / 5 - 12))
        return {};
    // Five bytes per unit at most, plus 12.
    std::string bytes(utf16.size() * 5 + 12, '\0');
    const std::vector<uint16_t> units(utf16.begin(), utf16.end());
    const int32_t written = tvxUtf16ToUtf8(bytes.data(), static_cast<int32_t>(bytes.size()),
                                           units.data(), static_cast<int32_t>(units.size()), 0);
    bytes.resize(static_cast<size_t>(std::max<int32_t>(written, 0)));
    return bytes;
}

xml::DIndexLibrary::TextConversions engineTextConversions() {
    return {&engineUtf8ToUtf16, &engineUtf16ToUtf8};
}
