#include "xml/dindexlibraryitem.h"

namespace xml {

namespace {

// The small letter of `unit` for the scripts an index name is usually written in.
char16_t foldCase(char16_t unit) {
    if (unit >= u'A' && unit <= u'Z')
        return static_cast<char16_t>(unit + 0x20);
    if (unit < 0xC0)
        return unit;
    // Latin-1: À..Þ except the multiplication sign.
    if (unit <= 0xDE)
        return unit == 0xD7 ? unit : static_cast<char16_t>(unit + 0x20);
    // Latin Extended-A pairs capital and small letters as even and odd units, apart from the
    // stretch 0x139..0x148 and 0x179..0x17E, where the capital is odd, and a few singles.
    if (unit >= 0x100 && unit <= 0x137)
        return static_cast<char16_t>(unit | 1);
    if ((unit >= 0x139 && unit <= 0x148) || (unit >= 0x179 && unit <= 0x17E))
        return (unit & 1) ? static_cast<char16_t>(unit + 1) : unit;
    if (unit >= 0x14A && unit <= 0x177)
        return static_cast<char16_t>(unit | 1);
    if (unit == 0x178)
        return 0xFF;
    // Greek capitals, without the unassigned 0x3A2.
    if (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2)
        return static_cast<char16_t>(unit + 0x20);
    // Cyrillic: Ѐ..Џ and А..Я.
    if (unit >= 0x400 && unit <= 0x40F)
        return static_cast<char16_t>(unit + 0x50);
    if (unit >= 0x410 && unit <= 0x42F)
        return static_cast<char16_t>(unit + 0x20);
    return unit;
}

}  // namespace

bool DIndexLibraryItem::sameText(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && foldCase(a[i]) != foldCase(b[i]))
            return false;
    }
    return true;
}

}  // namespace xml
