// Where the hits of a found PDF document are, in a form a PDF viewer can be handed.
#pragma once

#include <string>

#include "tvxen600/index/indexsettings.h"
#include "tvxen600/search/resultitem.h"

namespace tvxengine::detail {

// The highlight data of `item` when it is a PDF document ("" otherwise, or when its file
// cannot be read again). The first line is a URL fragment that opens a PDF viewer (pdf.js,
// Chromium's viewer) at the first hit's page with the hit words searched; each further line
// lists one page's hits as word@character, the character position (code points from 0) of
// the hit in that page's text as the engine reads it:
//   #page=2&search=delta%20gamma
//   page 2: delta@15 gamma@40
//   page 5: Delta@0
// Hits in the document's fields (its title, say) have no page and are not listed; a
// document without body hits gives "#page=1". `fallback` reads documents of an index that
// keeps no reading settings.
std::string pdfHighlightData(const ResultItem& item, const IndexReadingSettings& fallback);

}  // namespace tvxengine::detail
