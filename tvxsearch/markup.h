// Escaping for the pages and XML that tvxsearch writes, and for the links in them.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tvxsearch {

// & < > " ' as character references (for HTML and XML text and attribute values).
std::string escapeMarkup(std::string_view text);
void appendEscaped(std::string& out, std::string_view text);

// A form value for a query string: letters, digits and "-_.~" stay, every other byte is %XX.
std::string encodeFormValue(std::string_view value);

// A path for a URL: as encodeFormValue, but "/" stays.
std::string encodePath(std::string_view path);

// `text` with every "%%Name%%" whose Name is in `values` replaced by its value, in one pass:
// text a value brings in is never taken for a token. Other "%%...%%" stay as they are.
std::string fillTemplate(std::string_view text, const std::map<std::string, std::string>& values);

}  // namespace tvxsearch
