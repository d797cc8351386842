// A temporary index of a folder, for a search without an index.
#include "tvxen600/api/folderindex.h"

#include <filesystem>

#include "platform/tempfolder.h"
#include "tvxen600/index/indexrun.h"

namespace tvxengine::detail {

namespace fs = std::filesystem;

namespace {

// Removes the temporary index folder when the search is done with it.
struct TemporaryIndex {
    std::string path;
    // File-system errors land in ec and are dropped, since an exception leaving a destructor would
    // end the program.
    ~TemporaryIndex() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

FolderIndex indexFolderForSearch(const std::shared_ptr<ServerCore>& core, const std::string& folder,
                                 const std::string& includeFilters,
                                 const std::string& excludeFilters, std::string& why) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        why = "The folder to search does not exist: " + folder;
        return {};
    }
    std::string path;
    if (const int error = platform::makeTempFolderIn("tvxsearch-", path); error != 0) {
        why = "Unable to make a temporary index for " + folder + ": " +
              std::error_code(error, std::generic_category()).message();
        return {};
    }
    // Declared before run, so on the failure return below run is destroyed first and the folder is
    // removed after it. From here on the folder goes away on any exit that does not pass keep on
    // to the result.
    auto keep = std::make_shared<TemporaryIndex>();
    keep->path = path;
    IndexRequest request;
    request.indexPath = path + "/index";
    request.create = true;
    request.add = true;
    request.toAddDir = folder;
    request.includeFilters = includeFilters;
    request.excludeFilters = excludeFilters;
    IndexRun run(core, request);
    run.Control().RunHere([&run] { run.Run(); });
    const std::vector<std::string> errors = run.Control().Errors();
    // Success is judged by the index having been created, not by an empty error list. A run that
    // reports two errors but still makes the index returns it, with both errors in notes.
    if (!fs::exists(request.indexPath, ec)) {
        why = "Unable to read the folder " + folder +
              (errors.empty() ? std::string() : ": " + errors.front());
        return {};
    }
    FolderIndex index;
    index.path = request.indexPath;
    index.keep = keep;
    index.notes = errors;  // files that could not be read
    return index;
}

}  // namespace tvxengine::detail
