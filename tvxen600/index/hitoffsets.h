// Where a found document's hits are in its file: byte offsets in the file itself, not in the
// text taken from it, so that a program can mark the hits in the original.
#pragma once

#include <string>
#include <vector>

#include "tvxen600/documents/sourcemap.h"
#include "tvxen600/index/indexsettings.h"
#include "tvxen600/search/resultitem.h"

namespace tvxengine::detail {

// The byte offset and length in the file of each hit of `item` in its body, in position order,
// the file read as its index read it (`fallback` when the index keeps no reading settings). A
// hit word with a character reference or encoded characters covers all of their bytes. Empty when
// the file cannot be read, for PDF documents (their hits have pages, see pdfHighlightData) and for
// documents of a data source; hits in fields are left out.
std::vector<ByteRange> hitFileRanges(const ResultItem& item, const IndexReadingSettings& fallback);

// (offset, length) pairs as text: one hit a line, "offset length" in decimal.
//   {{0, 5}, {12, 11}} => "0 5\n12 11\n"
std::string byteRangesText(const std::vector<ByteRange>& hits);

}  // namespace tvxengine::detail
