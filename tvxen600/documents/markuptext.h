// Text and fields of HTML and XML documents.
#pragma once

#include <string>
#include <string_view>

#include "tvxen600/documents/parseddocument.h"
#include "tvxen600/documents/sourcemap.h"

namespace tvxengine::detail {

// The name of the tag that starts after "<" or "</" at `pos`, as written.
//   tagName("<Div class=x>", 1) => "Div"
std::string tagName(std::string_view s, size_t pos);

// The first place from `from` where `needle` (lower case) stands in `s`, in any case; npos
// when there is none.
size_t findNoCase(std::string_view s, std::string_view needle, size_t from);

// Decodes character references: the XML five, numeric ones, and (when `html`) the common
// HTML names such as "&nbsp;" and "&eacute;". An unknown reference is kept as it stands.
//   decodeEntities("a &amp; b &#233;", false) => "a & b é"
std::string decodeEntities(std::string_view text, bool html);

// HTML: the body text without tags, scripts, styles and comments; the title (also part of
// the text); each <meta name=... content=...> as a field. Inline tags (b, i, span, a, ...)
// do not separate words; block elements (p, div, h1-h6, li, tr, table, blockquote, pre, ...)
// end a paragraph with a blank line ("\n\n"), <br> ends a line ("\n"), other tags put a
// blank. `map`, when given, learns where each byte of the text came from in `utf8`.
// doc.furniture holds the title's text, the text of header, nav and footer elements, and the
// body's first line when it repeats the title (a heading outside the header).
//   "<p>one<br>t<b>w</b>o</p>" => text "\n\none\ntwo\n\n"
//   "<title>T</title><nav>a</nav><h1>T</h1><p>b</p>" => furniture: the ranges of "T", "a", "T"
ParsedDocument parseHtml(std::string_view utf8, SourceMap* map = nullptr);

// XML: the text of every element, and each element's own text as a field named after the
// element. Elements named in `ignoreTags` (blank-separated, any case) contribute nothing,
// nor do their children. The first "title" element gives the title. `map` as for parseHtml.
ParsedDocument parseXml(std::string_view utf8, const std::string& ignoreTags,
                        SourceMap* map = nullptr);

}  // namespace tvxengine::detail
