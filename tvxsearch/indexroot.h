// Index names of a web search server: each names a folder under one root folder.
#pragma once

#include <string>

namespace tvxsearch {

// The index folder that `name` stands for under `root`: the name is a relative path inside
// the root ("manuals", "support/fr"); backslashes count as separators, so a name written with
// Windows separators works too. Refused (false with `why`): an empty name, an absolute path or
// drive letter, a "." or ".." part, a NUL byte, and any name whose folder, once symbolic links
// are followed, lies outside the root. The folder need not exist.
bool resolveIndexName(const std::string& root, const std::string& name, std::string& folder,
                      std::string& why);

}  // namespace tvxsearch
