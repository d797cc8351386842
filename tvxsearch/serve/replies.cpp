/*
 * Builds plain-text refusals from a status code, and narrows a finished response to the part a
 * Range header asks for, rewriting status, headers and body in place.
 */
#include "tvxsearch/serve/replies.h"

#include "plxprot/byterange.h"

namespace tvxsearch::serve {

namespace {

// The limits are spelled out by hand, so a change to one such as kMaxFormBytes needs its sentence
// changed here too.
const char* refusalText(int status) {
    switch (status) {
        case 400:
            return "The request is not well-formed HTTP";
        case 405:
            return "tvxsearch answers GET, HEAD and POST";
        case 413:
            return "The search form is larger than 64 KB";
        case 414:
            return "The request line is longer than 8 KB";
        case 431:
            return "The request head is larger than 32 KB or has more than 100 fields";
        case 501:
            return "The request's transfer coding is not supported";
        case 503:
            return "The server is busy; try again shortly";
        case 505:
            return "The server answers HTTP/1.0 and HTTP/1.1";
        default:
            return "The request is refused";
    }
}

}  // namespace

// A status without its own sentence keeps its number and gets the general text; the content type
// stays ServeReply's plain-text default.
ServeReply refusalReply(int status) {
    ServeReply reply;
    reply.status = status;
    reply.body = std::string(refusalText(status)) + "\n";
    return reply;
}

// Needs the complete body in place, since the range is resolved against its size. Any other kind
// of range leaves the response untouched.
void applyRange(plxprot::HttpResponse& response, const std::string& header) {
    // Taken before the body is replaced, because both Content-Range forms report the full length:
    // bytes 0-99 of 1000 give "bytes 0-99/1000" and a 100-byte body.
    const uint64_t size = response.body.size();
    const plxprot::ByteRange range = plxprot::ByteRange::parse(header, size);
    if (range.kind() == plxprot::ByteRange::Kind::Partial) {
        response.status = 206;
        response.setHeader("Content-Range", "bytes " + std::to_string(range.first()) + "-" +
                                                std::to_string(range.last()) + "/" +
                                                std::to_string(size));
        response.body = response.body.substr(static_cast<size_t>(range.first()),
                                             static_cast<size_t>(range.length()));
    } else if (range.kind() == plxprot::ByteRange::Kind::Unsatisfiable) {
        response.status = 416;
        response.setContent("The range lies beyond the reply\n", "text/plain; charset=utf-8");
        response.setHeader("Content-Range", "bytes */" + std::to_string(size));
    }
}

}  // namespace tvxsearch::serve
