// Searching a folder without an index: its files go into a temporary index that lives as long
// as the search, so the search finds, ranks and marks them exactly as an indexed search would.
#pragma once

#include <memory>
#include <string>

#include "tvxen600/search/searchrun.h"

namespace tvxengine::detail {

class ServerCore;

// Indexes the files of `folder` (subfolders included) that pass the include and exclude
// filters into a new folder under the user's temporary folder, with the engine's current
// options. The index is removed when the last copy of the result's `keep` goes. On failure the
// path is empty and `why` says what went wrong.
FolderIndex indexFolderForSearch(const std::shared_ptr<ServerCore>& core, const std::string& folder,
                                 const std::string& includeFilters,
                                 const std::string& excludeFilters, std::string& why);

}  // namespace tvxengine::detail
