// Reading the small text files that the options name (thesaurus, macros).
#pragma once

#include <string>
#include <vector>

namespace tvxengine::detail {

// Reads the file at `path` as text (UTF-8, or as the document reader decodes its byte-order
// mark) into `text`. False, with "<label> cannot be read: <path>" or "<label> is larger than
// <maxBytes> bytes: <path>" added to `errors`, when it cannot be read or is larger.
bool readConfigText(const std::string& path, size_t maxBytes, const std::string& label,
                    std::string& text, std::vector<std::string>& errors);

}  // namespace tvxengine::detail
