// Keeps file names inside one folder: a name is resolved with realpath (every symbolic link
// followed) and accepted only when the result is the folder itself or lies below it.
//
//   folder /srv/data (a link to /disk/data): "/srv/data/a.html" => Inside "/disk/data/a.html"
//   "/srv/data/link-to-etc/passwd" => Outside      "/srv/data/missing.html" => Missing
#pragma once

#include <string>

namespace plxprot {

class FolderBoundary {
public:
    enum class Result { Inside, Outside, Missing, Denied };

    // `folder` must exist; its resolved form is taken now. valid() is false when it cannot be
    // resolved or is not a directory.
    explicit FolderBoundary(const std::string& folder);

    bool valid() const { return !folder_.empty(); }
    // The folder's resolved name, no trailing slash (except for "/").
    const std::string& folder() const { return folder_; }

    // Resolves `name` (a path below folder()); sets `resolved` when the result is Inside.
    // Denied: a part of the name may not be searched or read.
    Result resolve(const std::string& name, std::string& resolved) const;

private:
    std::string folder_;
};

}  // namespace plxprot
