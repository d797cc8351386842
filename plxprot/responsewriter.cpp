/*
 * Writes a response to a connection: the head first, then a body held in memory, queued from a
 * file or produced by a stream. appendResponseHead chooses the framing (a length, chunks, or the
 * end of the connection), and sendResponse must deliver the body in just that form. `framing` goes
 * both ways: the caller states what is allowed, and closeAfter may come back set.
 */
#include "plxprot/responsewriter.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "platform/asciitext.h"
#include "platform/scopedfd.h"
#include "plxprot/httpconnection.h"
#include "plxprot/httpmessage.h"
#include "plxprot/statusresponse.h"

namespace plxprot {

namespace {

using platform::ascii::equalsIgnoringCase;

// Fields that describe the connection or the framing, which only the writer sets.
bool isFramingField(const std::string& name) {
    // Such fields in response.headers are dropped, so a handler's own Content-Length cannot stand
    // beside the one written here.
    return equalsIgnoringCase(name, "Content-Length") ||
           equalsIgnoringCase(name, "Transfer-Encoding") ||
           equalsIgnoringCase(name, "Connection") || equalsIgnoringCase(name, "Keep-Alive");
}

// Passes a stream's pieces to the connection as they come, counting them; as chunks when
// `chunked`.
class ConnectionSink : public BodySink {
public:
    ConnectionSink(HttpConnection& connection, bool chunked)
        : connection_(connection), chunked_(chunked) {}

    bool write(const char* data, size_t size) override {
        if (size == 0) {
            return true;  // an empty chunk would end the body
        }
        // Counts body bytes only, not chunk size lines, and counts them before the write, so a
        // piece whose write fails is included.
        bytes_ += size;
        if (chunked_) {
            // Room for 16 hexadecimal digits, CR LF and the NUL, 19 bytes in all. A piece of 300
            // bytes gets the line "12c".
            char line[24];
            int length = std::snprintf(line, sizeof line, "%zx\r\n", size);
            return connection_.write(line, static_cast<size_t>(length)) &&
                   connection_.write(data, size) && connection_.write("\r\n", 2);
        }
        return connection_.write(data, size);
    }

    uint64_t bytes() const { return bytes_; }

private:
    HttpConnection& connection_;
    bool chunked_;
    uint64_t bytes_ = 0;
};

// A body that is not held whole in `body`: produced while it is sent, or sent from a file.
bool isStreamed(const HttpResponse& response) {
    return static_cast<bool>(response.stream) || static_cast<bool>(response.file);
}

void appendNumber(std::string& out, uint64_t number) {
    // The largest 64-bit number has 20 digits, so the conversion cannot run out of room; to_chars
    // adds no NUL, hence the explicit length.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, static_cast<size_t>(end - digits));
}

// Statuses that HTTP defines as having no body; for them neither a length nor an encoding is
// written, and sendResponse stops after the head.
bool hasNoBody(const HttpResponse& response) {
    return response.status == 204 || response.status == 304 ||
           (response.status >= 100 && response.status < 200);
}

}  // namespace

std::string responseHead(const HttpResponse& response, ResponseFraming& framing,
                         uint64_t& bodyBytes) {
    std::string head;
    appendResponseHead(head, response, framing, bodyBytes);
    return head;
}

void appendResponseHead(std::string& out, const HttpResponse& response, ResponseFraming& framing,
                        uint64_t& bodyBytes) {
    const bool noBody = hasNoBody(response);
    const bool streamed = isStreamed(response);
    const bool chunked = streamed && !response.streamLength && framing.chunkedAllowed;
    if (streamed && !response.streamLength && !framing.chunkedAllowed) {
        framing.closeAfter = true;  // the end of the connection ends the body
    }

    out += "HTTP/1.1 ";
    appendNumber(out, static_cast<uint64_t>(response.status));
    out += ' ';
    out += reasonPhrase(response.status);
    out += "\r\n";
    for (const auto& [name, value] : response.headers) {
        if (!isFramingField(name)) {
            out += name;
            out += ": ";
            out += value;
            out += "\r\n";
        }
    }
    // For a stream of unknown length this stays 0 here; sendResponse puts in the sink's count once
    // the stream has run.
    bodyBytes = 0;
    if (!noBody) {
        if (chunked) {
            out += "Transfer-Encoding: chunked\r\n";
        } else {
            if (streamed) {
                bodyBytes = response.streamLength ? *response.streamLength : 0;
            } else {
                bodyBytes = response.body.size();
            }
            // Left out only for a stream of unknown length on a connection without chunks; the
            // "Connection: close" below then tells the client how the body ends.
            if (!streamed || response.streamLength) {
                out += "Content-Length: ";
                appendNumber(out, bodyBytes);
                out += "\r\n";
            }
        }
    }
    if (framing.closeAfter) {
        out += "Connection: close\r\n";
    }
    out += "\r\n";
}

bool sendResponse(HttpConnection& connection, HttpResponse& response, ResponseFraming& framing,
                  uint64_t& bodyBytes) {
    appendResponseHead(connection.pending(), response, framing, bodyBytes);
    const bool noBody = hasNoBody(response);
    // A head-only answer still carries the length or encoding that the full answer would have.
    if (noBody || framing.headOnly) {
        return connection.flush();
    }
    if (response.file) {
        if (!response.streamLength) {
            return false;  // a file body is always sent with its length
        }
        connection.queueFile(response.file, response.fileOffset, *response.streamLength);
        return connection.flush();
    }
    if (!response.stream) {
        return connection.write(response.body) && connection.flush();
    }
    // Must agree with the choice in appendResponseHead, whose head has already announced it;
    // otherwise the client would read chunk lines as content or content as chunk lines.
    const bool chunked = !response.streamLength && framing.chunkedAllowed;
    ConnectionSink sink(connection, chunked);
    bool complete = response.stream(sink);
    bodyBytes = sink.bytes();
    // The closing chunk is sent only after a complete stream, so a client can tell a body that
    // broke off from a finished one.
    if (complete && chunked) {
        complete = connection.write("0\r\n\r\n", 5);
    }
    // With 1000 bytes announced and 900 produced, the client would take the next answer's first
    // 100 bytes for this body. The head is already written, so the mismatch can only be reported
    // through the result.
    if (complete && response.streamLength && sink.bytes() != *response.streamLength) {
        complete = false;  // a file that changed size while it was sent
    }
    // Flushes first, so that what was produced is still sent when the stream failed; the result is
    // true only if both succeeded.
    return connection.flush() && complete;
}

}  // namespace plxprot
