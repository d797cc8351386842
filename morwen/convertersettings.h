// How morwen's search dialog has a found document converted for viewing: the hit markers,
// header, footer and file extension of each output format.
#pragma once

#include <string>

namespace morwen {

// The view buttons' formats (FileConverter::OutputFormat).
enum ViewFormat {
    kViewAsText = 202,
    kViewAsRtf = 212,
    kViewAsHtml = 226,
};

struct ConverterSettings {
    std::string beforeHit;
    std::string afterHit;
    std::string header;
    std::string footer;
    std::string extension;  // ".txt", ".rtf" or ".html"
};

// The settings of `format`: text marks hits "<<" ">>", RTF bolds them with \b and \b0, and
// HTML (also for any other format) puts an anchor "hit<n>" at each hit with "<<" and ">>"
// links to the previous and next hit, a header that links to the first hit and a footer.
ConverterSettings ConverterSettingsFor(int format);

}  // namespace morwen
