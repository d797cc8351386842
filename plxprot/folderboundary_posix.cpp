#include "plxprot/folderboundary.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace plxprot {

namespace {

// realpath(3) into a std::string; false with errno set on failure.
bool resolvePath(const std::string& name, std::string& resolved) {
    std::unique_ptr<char, decltype(&std::free)> buffer(realpath(name.c_str(), nullptr), &std::free);
    if (!buffer) {
        return false;
    }
    resolved = buffer.get();
    return true;
}

}  // namespace

FolderBoundary::FolderBoundary(const std::string& folder) {
    std::string resolved;
    struct stat info;
    if (resolvePath(folder, resolved) && stat(resolved.c_str(), &info) == 0 &&
        S_ISDIR(info.st_mode)) {
        folder_ = resolved;
    }
}

FolderBoundary::Result FolderBoundary::resolve(const std::string& name,
                                               std::string& resolved) const {
    if (folder_.empty()) {
        return Result::Missing;
    }
    std::string candidate;
    if (!resolvePath(name, candidate)) {
        return errno == EACCES ? Result::Denied : Result::Missing;
    }
    bool inside =
        candidate == folder_ || folder_ == "/" ||
        (candidate.size() > folder_.size() && candidate.compare(0, folder_.size(), folder_) == 0 &&
         candidate[folder_.size()] == '/');
    if (!inside) {
        return Result::Outside;
    }
    resolved = std::move(candidate);
    return Result::Inside;
}

}  // namespace plxprot
