// One client connection of the local server, buffered in both directions: reads come from a
// buffer filled by one recv, and output is gathered so that a whole small response (header
// block and body) leaves in one send; a file body follows its head straight from the file.
//
// Every read is bounded in size and in time, so that a client cannot make the server hold more
// than a few tens of kilobytes for a request it has not yet judged: the request line and the
// header block have caps of their own, and a head must arrive within its time limit however
// slowly its bytes trickle in.
//
// The socket is non-blocking. A connection that may wait (the default) waits for the client
// where a read or a send cannot go on at once, at most `ioTimeout` each time (5 seconds), as
// a blocking socket with that SO_RCVTIMEO and SO_SNDTIMEO would. One that may not wait
// (setWaiting(false), for a thread that serves many connections) stops there instead: the call
// fails with wouldBlock() set and nothing lost, and output not yet sent stays queued, file part
// included, for a later flush().
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "plxprot/requestlimits.h"

namespace platform {
class ScopedFd;
}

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

    static constexpr std::chrono::milliseconds kDefaultIoTimeout{5000};

    // Takes `fd` (a connected socket, made non-blocking here when it is not); the destructor
    // sends what queued output the client takes at once (never a file part: a reply with one
    // still to send is reset), shuts the socket down and closes it.
    explicit HttpConnection(int fd, std::chrono::milliseconds ioTimeout = kDefaultIoTimeout);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    int fd() const { return fd_; }

    // Whether reads and sends wait for the client (see above). On by default.
    void setWaiting(bool waiting) { waiting_ = waiting; }
    // True when the last call failed only because it would have had to wait.
    bool wouldBlock() const { return wouldBlock_; }

    // Reads what the client has sent when nothing is buffered, without waiting: false when
    // nothing came (wouldBlock() tells whether the connection is still fine) or it ended.
    bool receiveAvailable();
    // True when bytes of a request are buffered.
    bool hasInput() const { return inputStart_ < inputEnd_; }
    // Frees the buffers while nothing is in them, for a connection that waits for its next
    // request: an idle connection holds no more than its descriptor and this object.
    void releaseBuffers();
    // True when a whole request head is buffered (after the empty lines a client may leave
    // before a request, which are dropped), so that readHead needs no further read. False
    // also when only empty lines came.
    bool headIsBuffered();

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
    // The output queued and not yet sent, for a writer that composes a head straight into it
    // instead of building a text of its own first.
    std::string& pending() { return output_; }
    // Queues `length` bytes of the regular file `file` from `offset` on, after what is queued;
    // flush() passes them from the file to the socket in the kernel (sendfile). The bytes
    // queued before go out with MSG_MORE, so that a head and the start of its body leave in one
    // packet. Never more than `length` bytes are sent, whatever the file has grown to
    // meanwhile; a file that ends before fails the connection, which then ends with a reset
    // (what is still queued is dropped, and the client learns that the reply is broken).
    // A thread that flushes a file must hold SIGPIPE blocked (sendfile cannot be told not to
    // raise it): see blockBrokenPipeSignal.
    void queueFile(std::shared_ptr<const platform::ScopedFd> file, uint64_t offset,
                   uint64_t length);
    // File bytes sent since the last queueFile.
    uint64_t fileBytesSent() const { return fileSent_; }
    // Sends everything queued. False when the connection has failed, or (wouldBlock()) when it
    // may not wait and the client is not ready for the rest.
    bool flush();

    // Blocks SIGPIPE in the calling thread, so that a client gone in the middle of a file
    // gives an error instead of the signal's default action, which ends the process.
    static void blockBrokenPipeSignal();

    // Ends the connection after a refusal: sends what is queued, tells the client that nothing
    // more comes, and reads and drops what it still sends (at most a megabyte, for at most a
    // second) so that the refusal reaches it before the connection is reset. It waits for that
    // whatever setWaiting says.
    void closeAfterRefusal();

    // The client's address ("127.0.0.1"); empty when it cannot be found. Looked up once.
    const std::string& remoteAddress();

private:
    // Refills the input buffer when it is empty: false at the end of the stream, on an error,
    // on the time-out, or when it may not wait.
    bool fill();
    // After EAGAIN: waits up to the time-out for `events` when the connection may wait; sets
    // wouldBlock_ and returns false when it may not.
    bool awaitReady(short events);
    // Sends the queued file part; see flush().
    bool sendQueuedFile();

    int fd_;
    std::chrono::milliseconds ioTimeout_;
    bool waiting_ = true;
    bool wouldBlock_ = false;
    bool failed_ = false;
    bool reset_ = false;  // end with a reset instead of an orderly close
    std::string output_;
    size_t outputSent_ = 0;  // bytes at the front of output_ already sent
    std::shared_ptr<const platform::ScopedFd> file_;
    uint64_t fileOffset_ = 0;  // where the rest of the queued file part starts
    uint64_t fileLeft_ = 0;
    uint64_t fileSent_ = 0;
    std::string remoteAddress_;
    bool remoteAddressKnown_ = false;
    std::unique_ptr<char[]> input_;  // kInputSize bytes while a request is read
    size_t inputStart_ = 0;
    size_t inputEnd_ = 0;
};

}  // namespace plxprot
