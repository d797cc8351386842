// Text and fields of HTML and XML documents.
#pragma once

#include <string>
#include <string_view>

#include "tvxen600/documents/parseddocument.h"

namespace tvxengine::detail {

// Decodes character references: the XML five, numeric ones, and (when `html`) the common
// HTML names such as "&nbsp;" and "&eacute;". An unknown reference is kept as it stands.
//   decodeEntities("a &amp; b &#233;", false) => "a & b é"
std::string decodeEntities(std::string_view text, bool html);

// HTML: the body text without tags, scripts, styles and comments; the title (also part of
// the text); each <meta name=... content=...> as a field. Inline tags (b, i, span, a, ...)
// do not separate words; other tags do.
ParsedDocument parseHtml(std::string_view utf8);

// XML: the text of every element, and each element's own text as a field named after the
// element. Elements named in `ignoreTags` (blank-separated, any case) contribute nothing,
// nor do their children. The first "title" element gives the title.
ParsedDocument parseXml(std::string_view utf8, const std::string& ignoreTags);

}  // namespace tvxengine::detail
