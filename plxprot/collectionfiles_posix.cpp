/*
 * Turns a parsed request path into an answer. serve joins the segments, opens the result through
 * boundary_ and chooses by the type of what was opened: a regular file goes to serveFile, a folder
 * is redirected to its slash form or searched for a default document. serveFile settles status,
 * range and headers, then leaves the open descriptor in the response for the connection to send
 * from. Until that handover a ScopedFd owns the descriptor, so every early return closes it.
 */
#include "plxprot/collectionfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <cerrno>
#include <memory>

#include "platform/scopedfd.h"
#include "plxprot/byterange.h"
#include "plxprot/mimetypes.h"
#include "plxprot/statusresponse.h"

namespace plxprot {

// With RWF_NOWAIT the read fails instead of waiting for the disk, so any error other than an
// interrupted call, which is retried, counts as not ready. The explicit offset leaves the
// descriptor's file position alone.
bool CollectionFiles::readsAtOnce(int fd, uint64_t offset) {
    char byte;
    iovec piece{&byte, 1};
    ssize_t got;
    do {
        got = preadv2(fd, &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    } while (got < 0 && errno == EINTR);
    return got >= 0;  // 0 past the end: nothing to wait for either
}

CollectionFiles::CollectionFiles(const std::string& dataFolder,
                                 std::vector<std::string> defaultDocuments)
    : boundary_(dataFolder), defaultDocuments_(std::move(defaultDocuments)) {}

void CollectionFiles::serve(const RequestPath& path, const std::string& rangeHeader,
                            HttpResponse& res) const {
    std::string relative;
    // Segments "docs" and "a.pdf" give "docs/a.pdf"; the path "/" leaves the string empty, which
    // stands for the data folder itself.
    for (const std::string& segment : path.segments()) {
        if (!relative.empty()) {
            relative += '/';
        }
        relative += segment;
    }
    int fd = -1;
    switch (boundary_.open(relative, fd)) {
        case FolderBoundary::Result::Inside:
            break;
        case FolderBoundary::Result::Missing:
            setStatusResponse(res, 404);
            return;
        case FolderBoundary::Result::Outside:
        case FolderBoundary::Result::Denied:
            setStatusResponse(res, 403);
            return;
    }
    platform::ScopedFd opened(fd);
    struct stat info;
    // Asks the open descriptor rather than the name, so the answer describes the very file that
    // will be sent even if the name is replaced meanwhile.
    if (fstat(fd, &info) != 0) {
        setStatusResponse(res, 404);
        return;
    }
    if (S_ISREG(info.st_mode)) {
        // A trailing slash addresses a folder, so "/a.pdf/" is not found even though the file
        // exists.
        if (path.trailingSlash()) {
            setStatusResponse(res, 404);
            return;
        }
        // release gives up ownership here because serveFile takes the descriptor over; keeping it
        // in both would close it twice.
        serveFile(opened.release(), info, path.segments().back(), rangeHeader, res);
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        setStatusResponse(res, 403);
        return;
    }
    if (!path.trailingSlash()) {
        // The query has to survive the redirect: "/docs?x=1" leads to "/docs/?x=1".
        std::string location = path.rawPath() + "/";
        if (path.hasQuery()) {
            location += "?" + path.query();
        }
        setRedirectResponse(res, location);
        return;
    }
    // The order of the list decides. A name that is missing, refused or not a regular file is
    // passed over, so a refusal here does not become a 403. The document's own name gives the
    // content type, as the request path has none.
    for (const std::string& document : defaultDocuments_) {
        int documentFd = -1;
        if (boundary_.open(relative.empty() ? document : relative + "/" + document, documentFd) !=
            FolderBoundary::Result::Inside) {
            continue;
        }
        platform::ScopedFd candidate(documentFd);
        if (fstat(documentFd, &info) == 0 && S_ISREG(info.st_mode)) {
            serveFile(candidate.release(), info, document, rangeHeader, res);
            return;
        }
    }
    setStatusResponse(res, 404);
}

void CollectionFiles::serveFile(int fd, const struct stat& info, const std::string& typeName,
                                const std::string& rangeHeader, HttpResponse& res) const {
    // Closed when the response that sends from it is done with it.
    auto file = std::make_shared<const platform::ScopedFd>(fd);
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    const std::string type(mimeTypeForName(typeName));
    res.setHeader("Accept-Ranges", "bytes");

    ByteRange range = ByteRange::parse(rangeHeader, size);
    uint64_t first = 0;
    uint64_t length = size;
    res.status = 200;
    if (range.kind() == ByteRange::Kind::Unsatisfiable) {
        setStatusResponse(res, 416);
        res.setHeader("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    // Both ends are inclusive: bytes 200 to 299 of a 1000-byte file give length 100 and "bytes
    // 200-299/1000".
    if (range.kind() == ByteRange::Kind::Partial) {
        first = range.first();
        length = range.length();
        res.status = 206;
        res.setHeader("Content-Range", "bytes " + std::to_string(range.first()) + "-" +
                                           std::to_string(range.last()) + "/" +
                                           std::to_string(size));
    }

    // With nothing to send, the answer gets ordinary empty content and the file is closed on
    // return.
    if (length == 0) {
        res.setContent(std::string(), type);
        return;
    }
    // Sent by the connection straight from the file (or, for HEAD, only announced).
    res.setHeader("Content-Type", type);
    res.streamLength = length;
    res.fileOffset = first;
    res.file = std::move(file);
}

}  // namespace plxprot
