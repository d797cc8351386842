// Reads RTF into HTML that a rich-text view (QTextEdit::setHtml) shows: the RTF that the engine's
// file converter writes, and the common control words of a user's RTF file.
//
// Understood: groups; the font table and the colour table (\red \green \blue); \b \i \ul (and
// their 0 forms, \ulnone), \cfN, \plain; \par \line \tab \page (a rule); \uN with \ucN bytes of
// fallback skipped; \'hh in the document's code page (\ansicpgN, Windows-1252 when not given);
// \~ \- \_ and the typographic symbols (\emdash \endash \lquote \rquote \ldblquote \rdblquote
// \bullet); \{ \} \\. Skipped with their groups: destinations marked \* and the known ones a
// reader does not show (\info \stylesheet \pict \object \header \footer \fldinst ...).
//
//   rtfToHtml("{\\rtf1 a {\\b bold}\\par caf\\'e9}") =>
//     "<p>a <span style=\"font-weight:bold\">bold</span></p><p>café</p>"
//
// Bounds: input past kMaxRtfBytes is not read beyond the bound; groups deeper than
// kMaxRtfDepth are read as text of the group around them (their formatting is not kept); a
// number longer than ten digits ends there. Malformed input never fails: unbalanced braces
// close or are ignored, unknown control words are skipped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

constexpr size_t kMaxRtfBytes = 64 * 1024 * 1024;
constexpr int kMaxRtfDepth = 200;

// The HTML body of `rtf`: paragraphs in <p>, formatting in <span style=...>, text escaped.
std::string rtfToHtml(std::string_view rtf);

}  // namespace ui
