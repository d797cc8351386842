/*
 * Picks the marker, header, footer and extension strings by a switch on the format number, with
 * HTML as the fallback.
 */
#include "morwen/convertersettings.h"

namespace morwen {

ConverterSettings ConverterSettingsFor(int format) {
    switch (format) {
        case kViewAsText:
            return {"<<", ">>", "", "", ".txt"};
        case kViewAsRtf:
            return {"\\b ", "\\b0 ", "", "", ".rtf"};
        default:
            // The header's fixed #hit1 link finds its anchor only if %%ThisHit%% becomes 1 for the
            // first hit.
            return {"<A NAME=\"hit%%ThisHit%%\"></A><A HREF=\"#hit%%PrevHit%%\">&lt;&lt;</A><b>",
                    "</b><A HREF=\"#hit%%NextHit%%\">&gt;&gt;</A>",
                    "<HR><A HREF=\"#hit1\">Click here for first hit</A><BR><HR>",
                    "<HR>Converted by the Tolvenix Engine", ".html"};
    }
}

}  // namespace morwen
