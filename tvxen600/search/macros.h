// Macros of requests: a word that begins with the macro character stands for a piece of request
// text defined in the macros file of the options.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tvxen600/api/servercore.h"

namespace tvxengine::detail {

// The macros of one file.
//
// Format (UTF-8, or any text the document reader recognises by its byte-order mark): one macro
// per line, "name = expansion"; the name may be written with the macro character before it;
// blanks around both are dropped; a line whose first character that is not blank is "#" is a
// comment, and a later line of the same name replaces an earlier one. Markup tags ("<" followed
// by a letter, "/", "?" or "!", up to ">") end a line like a line break, and the entities &lt;
// &gt; &amp; &quot; &apos; are read as their characters, so the file may be XML:
//   fruit = apple or pear or plum        <macro>fruit = apple or pear or plum</macro>
//   recent = date >= 2024-01-01          <macro>small = size &lt; 10k</macro>
// Names are letters, digits, "_", "-" and "." and are compared without case. Bounds: a file of
// at most kMaxFileBytes and kMaxMacros macros; a name of at most 64 bytes, an expansion of at
// most 4,096 (a longer one is refused with an error naming its line).
class MacroTable {
public:
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    static constexpr size_t kMaxMacros = 10000;
    static constexpr int kMaxDepth = 10;
    static constexpr size_t kMaxExpandedBytes = 64 * 1024;

    void Read(const std::string& text, std::vector<std::string>& errors);
    bool Load(const std::string& path, std::vector<std::string>& errors);

    // Replaces each word of `request` that begins with `macroChar` (at the start, after a blank
    // or "(", outside double quotes) by its expansion, itself expanded the same way. An
    // expansion of more than one word is put in parentheses, so it stays one unit of the
    // request. False, with `error` and the character position (from 1) of the macro word in
    // `request`, for a name not defined, a macro that refers to itself, macros nested more than
    // kMaxDepth deep, or a result longer than kMaxExpandedBytes.
    //   fruit = apple or pear:  "@fruit and tree" => "(apple or pear) and tree"
    //   one = pear:             "red @one"        => "red pear"
    bool Expand(std::string_view request, char macroChar, std::string& out, std::string& error,
                size_t& errorPosition) const;

private:
    bool ExpandText(std::string_view text, char macroChar, int depth,
                    std::vector<std::string>& active, std::string& out, std::string& error) const;

    std::map<std::string, std::string> macros_;  // lower-case name => expansion
};

// Expands the macros of `request` with the macros file of `settings`, which is read only when
// a word of the request begins with the macro character. False with a request error (as
// parseRequest words it) in `error`; texts about the file (not found, refused lines) are added
// to `notes`.
bool expandRequestMacros(const std::string& request, const EngineSettings& settings,
                         std::string& out, std::string& error, std::vector<std::string>& notes);

}  // namespace tvxengine::detail
