#include "tvxen600/index/indexfolder.h"

#include <filesystem>

namespace tvxengine::detail {

namespace fs = std::filesystem;

namespace {

// `index` without the separators that may end it, so that a suffix names a sibling.
std::string folderName(const std::string& index) {
    std::string name = index;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    return name;
}

}  // namespace

bool holdsIndex(const std::string& folder) {
    std::error_code ec;
    return fs::exists(fs::path(folder) / "iamglass", ec) ||
           fs::exists(fs::path(folder) / "iamchert", ec);
}

std::string compactedCopyFolder(const std::string& index) {
    return folderName(index) + ".compact-tmp";
}

std::string previousCopyFolder(const std::string& index) {
    return folderName(index) + ".compact-old";
}

std::string readableIndexFolder(const std::string& index) {
    if (!holdsIndex(index)) {
        const std::string previous = previousCopyFolder(index);
        if (holdsIndex(previous)) {
            return previous;
        }
    }
    return index;
}

bool recoverIndexFolder(const std::string& index, std::string& error) {
    const std::string previous = previousCopyFolder(index);
    const std::string copy = compactedCopyFolder(index);
    std::error_code ec;
    if (!holdsIndex(index) && holdsIndex(previous)) {
        // An empty folder is what a failed open may have left; rename replaces it.
        if (fs::exists(index, ec) && !fs::is_empty(index, ec)) {
            error = "The index " + index + " was being compressed; its previous copy is in " +
                    previous + " but " + index + " holds other files";
            return false;
        }
        fs::rename(previous, folderName(index), ec);
        if (ec) {
            error =
                "Unable to restore the index " + index + " from " + previous + ": " + ec.message();
            return false;
        }
    }
    if (holdsIndex(index)) {
        // Remains of a compress; failing to remove them harms nothing.
        fs::remove_all(copy, ec);
        fs::remove_all(previous, ec);
    }
    return true;
}

}  // namespace tvxengine::detail
