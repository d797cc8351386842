// Content types of the files a collection serves, by file name extension.
//
//   "index.HTML" => "text/html"      "a/b.pdf" => "application/pdf"
//   "font.woff2" => "font/woff2"     "README", "x.unknown" => "application/octet-stream"
#pragma once

#include <string_view>

namespace plxprot {

// The content type for `name` (a file name or path), looked up by its extension without regard
// to case; "application/octet-stream" for an unknown extension or none.
std::string_view mimeTypeForName(std::string_view name);

}  // namespace plxprot
