// Reads a document file into text and fields.
#pragma once

#include <string>
#include <string_view>

#include "tvxen600/documents/parseddocument.h"
#include "tvxen600/documents/sourcemap.h"

namespace tvxengine::detail {

// Decodes plain text: a UTF-16 byte-order mark decides; after a UTF-8 one, well-formed UTF-8 is
// UTF-8 and anything else the Windows-1252 code page. Without a mark, text that looks like
// UTF-16 (many zero bytes at odd or even offsets) is UTF-16, well-formed UTF-8 is UTF-8, and
// anything else is the Windows-1252 code page. `map`, when given, learns the encoding.
std::string decodeText(std::string_view bytes, SourceMap* map = nullptr);

// True when the bytes hold zero bytes or many control characters and are not UTF-16 text.
bool looksBinary(std::string_view bytes);

// The document of `bytes`, a file named `name`. HTML by extension (.htm, .html, .xhtml,
// .shtml) or a leading "<!DOCTYPE html"/"<html"; XML by extension (.xml) or a leading "<?xml";
// binary content per `binaryFiles` (BinaryFilesMode): 1 keeps runs of four or more printable
// characters, 2 reads it as code page text, 3 gives false (not indexed). `map`, when given,
// learns where each byte of doc.text came from in `bytes` (see SourceMap). A PDF that cannot be
// read gives false too; then `why`, when given, says why (see readPdf).
bool parseDocument(std::string_view bytes, const std::string& name, int binaryFiles,
                   const std::string& xmlIgnoreTags, ParsedDocument& doc, SourceMap* map = nullptr,
                   std::string* why = nullptr);

// The title of a document that has none of its own: the first line of its text that holds more
// than blanks, blank runs squeezed, cut to at most `maxChars` characters after a whole word
// (inside a word only when the first word alone is longer).
//   leadingTitle("\n  Harbour  log\nday one", 80) => "Harbour log"
//   leadingTitle("The keepers wrote", 13) => "The keepers"
std::string leadingTitle(std::string_view text, int maxChars);

}  // namespace tvxengine::detail
