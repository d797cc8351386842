// One client connection of the local server, buffered in both directions: reads come from a
// buffer filled by one recv, and output is gathered so that a whole small response (header
// block and body) leaves in one send.
//
// Every read is bounded in size and in time, so that a client cannot make the server hold more
// than a few tens of kilobytes for a request it has not yet judged: the request line and the
// header block have caps of their own, and a head must arrive within its time limit however
// slowly its bytes trickle in. Single reads wait at most the socket's SO_RCVTIMEO, and sends at
// most its SO_SNDTIMEO; the server sets both on every connection it accepts.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "plxprot/requestlimits.h"

namespace plxprot {

class HttpConnection {
public:
    using Limits = RequestLimits;

    enum class HeadResult {
        Ok,
        Closed,              // the client closed or went silent; nothing to answer
        RequestLineTooLong,  // answer 414
        HeadTooLarge,        // answer 431 (too many bytes or fields)
    };

    enum class BodyResult { Ok, TooLarge, Malformed, Failed };

    // Takes `fd` (a connected socket); the destructor shuts it down and closes it.
    explicit HttpConnection(int fd);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Waits for the first byte of the next request: true when it is there, false after `idle`
    // without any, when the client has closed, or once `stopping` is set.
    bool waitForRequest(std::chrono::milliseconds idle, const std::atomic<bool>& stopping);

    // Reads the next request's head up to and without the empty line that ends it (leading
    // empty lines are skipped). Bytes after it stay for readBody.
    HeadResult readHead(std::string& head, const Limits& limits);

    // Reads exactly `size` body bytes into `body`.
    BodyResult readBody(uint64_t size, std::string& body);
    // Reads a chunked body of at most `limit` bytes into `body`, with its trailer fields
    // (which are dropped).
    BodyResult readChunkedBody(uint64_t limit, std::string& body);

    // Queues output; sends when enough has gathered. False once the connection has failed.
    bool write(const char* data, size_t size);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // Sends everything queued. False when the connection has failed.
    bool flush();
    // The output queued and not yet sent, for a writer that composes a head straight into it
    // instead of building a text of its own first.
    std::string& pending() { return output_; }

    // Sends what is queued, then `length` bytes of the regular file open as `fd` from `offset`
    // on, passed by the kernel from the file to the socket (sendfile). The queued bytes go out
    // with MSG_MORE, so that a head and the start of its body leave in one packet. `sent` is
    // set to the file bytes sent; never more than `length`, whatever the file has grown to
    // meanwhile. False when the connection failed, a send waited longer than the socket's
    // SO_SNDTIMEO, or the file ended before `length` bytes; the connection must end then, and
    // after a file that ended early it ends with a reset (what is still queued is dropped). A
    // thread that calls this must hold SIGPIPE blocked (sendfile cannot be told not to raise
    // it): see blockBrokenPipeSignal.
    bool sendFile(int fd, uint64_t offset, uint64_t length, uint64_t& sent);

    // Blocks SIGPIPE in the calling thread, so that a client gone in the middle of a sendFile
    // gives an error instead of the signal's default action, which ends the process.
    static void blockBrokenPipeSignal();

    // Ends the connection after a refusal: sends what is queued, tells the client that nothing
    // more comes, and reads and drops what it still sends (at most a megabyte, for at most a
    // second) so that the refusal reaches it before the connection is reset.
    void closeAfterRefusal();

    // The client's address ("127.0.0.1"); empty when it cannot be found.
    std::string remoteAddress() const;

private:
    // Refills the input buffer when it is empty: false at the end of the stream, on an error
    // or on the receive time-out.
    bool fill();
    bool sendAll(const char* data, size_t size, int flags = 0);

    int fd_;
    bool failed_ = false;
    bool reset_ = false;  // end with a reset instead of an orderly close
    std::string output_;
    char input_[16384];
    size_t inputStart_ = 0;
    size_t inputEnd_ = 0;
};

}  // namespace plxprot
