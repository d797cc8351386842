// Keeps file names inside one folder: a name is accepted only when, with every symbolic link
// followed, it is the folder itself or lies below it.
//
//   folder /srv/data (a link to /disk/data): "/srv/data/a.html" => Inside "/disk/data/a.html"
//   "/srv/data/link-to-etc/passwd" => Outside      "/srv/data/missing.html" => Missing
//
// On Linux open() first asks the kernel to resolve the name beneath the folder (openat2 with
// RESOLVE_BENEATH), which costs one system call; a name the kernel will not resolve that way
// (a symbolic link that leaves the folder or is absolute, or an older kernel) is checked with
// realpath against the folder's resolved name, as resolve() does.
#pragma once

#include <string>

namespace plxprot {

class FolderBoundary {
public:
    enum class Result { Inside, Outside, Missing, Denied };

    // `folder` must exist; it is resolved and opened now. valid() is false when it cannot be
    // resolved or is not a directory.
    explicit FolderBoundary(const std::string& folder);
    ~FolderBoundary();
    FolderBoundary(const FolderBoundary&) = delete;
    FolderBoundary& operator=(const FolderBoundary&) = delete;

    bool valid() const { return !folder_.empty(); }
    // The folder's resolved name, no trailing slash (except for "/").
    const std::string& folder() const { return folder_; }

    // Resolves `name` (a full path below folder()); sets `resolved` when the result is Inside.
    // Denied: a part of the name may not be searched or read.
    Result resolve(const std::string& name, std::string& resolved) const;

    // Opens `relative` (a path below the folder, "" for the folder itself) for reading, without
    // blocking on a FIFO; sets `fd` when the result is Inside. The caller closes `fd`.
    Result open(const std::string& relative, int& fd) const;

private:
    std::string folder_;
    int folderFd_ = -1;
};

}  // namespace plxprot
