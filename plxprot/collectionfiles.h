// Answers GET and HEAD requests for the files of the data folder: the default documents of a
// folder, content types by extension, single byte ranges, and refusals for anything that
// resolves outside the folder.
//
//   "/"              => the first default document of the data folder that exists, else 404
//   "/docs"          => 301 to "/docs/" (a folder is addressed with its trailing slash)
//   "/a.pdf" + Range => 206 with Content-Range, or 416 when the range starts past the end
//   "/link/x" where link points outside => 403
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plxprot/folderboundary.h"
#include "plxprot/httpmessage.h"
#include "plxprot/requestpath.h"

namespace plxprot {

class CollectionFiles {
public:
    CollectionFiles(const std::string& dataFolder, std::vector<std::string> defaultDocuments);

    bool valid() const { return boundary_.valid(); }

    // True when the page of the open file `fd` at `offset` is in memory, so that sending from
    // there starts without waiting for the disk; false when it is not, or when the file system
    // cannot tell (RWF_NOWAIT unsupported). Reads one byte.
    static bool readsAtOnce(int fd, uint64_t offset);

    // Fills `res` for `path` (whose verdict is Ok). `rangeHeader` is the request's Range value
    // or empty. No file content is read here: a file's answer carries the open file and the
    // part of it to send (HttpResponse::file), which the connection hands to the kernel; a
    // HEAD request gets the same headers and no body.
    void serve(const RequestPath& path, const std::string& rangeHeader, HttpResponse& res) const;

private:
    // Answers with the regular file open as `fd` (taken over) of which `info` is the status.
    void serveFile(int fd, const struct stat& info, const std::string& typeName,
                   const std::string& rangeHeader, HttpResponse& res) const;

    FolderBoundary boundary_;
    std::vector<std::string> defaultDocuments_;
};

}  // namespace plxprot
