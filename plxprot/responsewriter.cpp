#include "plxprot/responsewriter.h"

#include <cstdio>
#include <string>

#include "platform/asciitext.h"
#include "plxprot/httpconnection.h"
#include "plxprot/httpmessage.h"
#include "plxprot/statusresponse.h"

namespace plxprot {

namespace {

using platform::ascii::equalsIgnoringCase;

// Fields that describe the connection or the framing, which only the writer sets.
bool isFramingField(const std::string& name) {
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
        bytes_ += size;
        if (chunked_) {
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

bool hasNoBody(const HttpResponse& response) {
    return response.status == 204 || response.status == 304 ||
           (response.status >= 100 && response.status < 200);
}

}  // namespace

std::string responseHead(const HttpResponse& response, ResponseFraming& framing,
                         uint64_t& bodyBytes) {
    const bool noBody = hasNoBody(response);
    const bool streamed = static_cast<bool>(response.stream);
    const bool chunked = streamed && !response.streamLength && framing.chunkedAllowed;
    if (streamed && !response.streamLength && !framing.chunkedAllowed) {
        framing.closeAfter = true;  // the end of the connection ends the body
    }

    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        if (!isFramingField(name)) {
            head += name + ": " + value + "\r\n";
        }
    }
    bodyBytes = 0;
    if (!noBody) {
        if (chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (streamed && response.streamLength) {
            bodyBytes = *response.streamLength;
            head += "Content-Length: " + std::to_string(bodyBytes) + "\r\n";
        } else if (!streamed) {
            bodyBytes = response.body.size();
            head += "Content-Length: " + std::to_string(bodyBytes) + "\r\n";
        }
    }
    if (framing.closeAfter) {
        head += "Connection: close\r\n";
    }
    head += "\r\n";
    return head;
}

bool sendResponse(HttpConnection& connection, HttpResponse& response, ResponseFraming& framing,
                  uint64_t& bodyBytes) {
    const std::string head = responseHead(response, framing, bodyBytes);
    const bool noBody = hasNoBody(response);
    const bool streamed = static_cast<bool>(response.stream);
    const bool chunked = streamed && !response.streamLength && framing.chunkedAllowed;
    if (!connection.write(head)) {
        return false;
    }
    if (noBody || framing.headOnly) {
        return connection.flush();
    }
    if (!streamed) {
        return connection.write(response.body) && connection.flush();
    }
    ConnectionSink sink(connection, chunked);
    bool complete = response.stream(sink);
    bodyBytes = sink.bytes();
    if (complete && chunked) {
        complete = connection.write("0\r\n\r\n", 5);
    }
    if (complete && response.streamLength && sink.bytes() != *response.streamLength) {
        complete = false;  // a file that changed size while it was sent
    }
    return connection.flush() && complete;
}

}  // namespace plxprot
