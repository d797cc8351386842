// One connection's requests read as their bytes arrive, for the event loop of tvxsearch's
// server: the head within the bounds of plxprot/requestlimits.h, judged before any body is read,
// then a body of at most `maxBody` bytes (with Content-Length or chunked).
//
//   "GET /?q=a HTTP/1.1\r\nHost: x\r\n\r\n"            => Ready
//   "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nq=a"   => Ready, body "q=a"
//   ... "Expect: 100-continue" and a body to come        => Continue, then the body
//   Content-Length over maxBody, or chunks adding up to more => Refused 413 (the body unread)
//   a request line over 8 KB / a head over 32 KB or 100 fields  => Refused 414 / 431
//   a method other than GET, HEAD and POST               => Refused 405
//   malformed head or framing                            => Refused 400 (505, 501 as plxprot says)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plxprot/httpmessage.h"
#include "plxprot/requestlimits.h"

namespace plxprot {
class ChunkedBodyDecoder;
}

namespace tvxsearch::serve {

class RequestReader {
public:
    enum class Step {
        More,      // more bytes are needed
        Continue,  // the client waits for "100 Continue" before it sends the body: send it,
                   // then call advance again
        Ready,     // request() is whole
        Refused,   // answer refusal() and end the connection
    };

    RequestReader(const plxprot::RequestLimits& limits, uint64_t maxBody);
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // Takes what the current request needs from the front of `input` (the connection's bytes
    // not used yet); what follows a whole request stays there for the next one.
    Step advance(std::string& input);

    // True once a byte of the current request has come (empty lines before it aside).
    bool started() const { return started_; }
    // True once the head is read and judged and the body is being read.
    bool readingBody() const { return phase_ == Phase::Body; }

    plxprot::HttpRequest& request() { return request_; }
    int refusal() const { return refusal_; }

    // Starts over for the next request of the connection.
    void reset();

private:
    enum class Phase { Head, Body, Ready, Refused };

    Step refuse(int status);
    Step judgeHead(std::string& input, size_t end, size_t emptyLine);
    Step readBody(std::string& input);

    plxprot::RequestLimits limits_;
    uint64_t maxBody_;
    Phase phase_ = Phase::Head;
    bool started_ = false;
    size_t scanned_ = 0;  // head bytes already looked at for the empty line
    uint64_t bodyLeft_ = 0;
    std::unique_ptr<plxprot::ChunkedBodyDecoder> chunked_;
    plxprot::HttpRequest request_;
    int refusal_ = 0;
};

}  // namespace tvxsearch::serve
