/*
 * Cuts one request at a time off the front of a connection's buffer. advance is called again with
 * the same growing buffer and resumes from the stored phase. While the head is incomplete nothing
 * but leading empty lines is erased; judgeHead then parses and removes the head and decides how
 * the body is framed, and readBody moves body bytes over. Ready and Refused stay until reset.
 */
#include "tvxsearch/serve/requestreader.h"

#include <algorithm>

#include "platform/asciitext.h"
#include "plxprot/chunkedbody.h"
#include "plxprot/requesthead.h"

namespace tvxsearch::serve {

RequestReader::RequestReader(const plxprot::RequestLimits& limits, uint64_t maxBody)
    : limits_(limits), maxBody_(maxBody) {}

// Defined here because the header only forward-declares ChunkedBodyDecoder, and destroying the
// unique_ptr needs the complete type.
RequestReader::~RequestReader() = default;

// Leaves the caller's input alone, so bytes of a next request that came early survive.
void RequestReader::reset() {
    phase_ = Phase::Head;
    started_ = false;
    scanned_ = 0;
    bodyLeft_ = 0;
    chunked_.reset();
    request_ = plxprot::HttpRequest();
    refusal_ = 0;
}

RequestReader::Step RequestReader::refuse(int status) {
    phase_ = Phase::Refused;
    refusal_ = status;
    return Step::Refused;
}

RequestReader::Step RequestReader::advance(std::string& input) {
    if (phase_ == Phase::Head) {
        if (!started_) {
            // Empty lines before a request are left over from a client's previous body.
            const size_t text = input.find_first_not_of("\r\n");
            input.erase(0, text == std::string::npos ? input.size() : text);
            started_ = !input.empty();
        }
        if (!started_) {
            return Step::More;
        }
        size_t end = 0;
        size_t emptyLine = 0;
        // The empty line can be split between two reads, so the scan goes back three bytes: with
        // 100 bytes scanned and ending in "\r\n\r", it resumes at 97 and finds the end once "\n"
        // comes.
        const size_t from = scanned_ < 3 ? 0 : scanned_ - 3;
        scanned_ = input.size();
        switch (plxprot::scanHead(input, from, limits_, end, emptyLine)) {
            case plxprot::HeadScan::Incomplete:
                return Step::More;
            case plxprot::HeadScan::RequestLineTooLong:
                return refuse(414);
            case plxprot::HeadScan::HeadTooLarge:
                return refuse(431);
            case plxprot::HeadScan::Complete:
                return judgeHead(input, end, emptyLine);
        }
    }
    if (phase_ == Phase::Body) {
        return readBody(input);
    }
    return phase_ == Phase::Ready ? Step::Ready : Step::Refused;
}

RequestReader::Step RequestReader::judgeHead(std::string& input, size_t end, size_t emptyLine) {
    // The parser reads a view into input, so the head can be erased only afterwards.
    const int status = plxprot::parseRequestHead(std::string_view(input).substr(0, end), request_);
    input.erase(0, end + emptyLine);
    if (status != 0) {
        return refuse(status);
    }
    const std::string& method = request_.method;
    if (method != "GET" && method != "HEAD" && method != "POST") {
        return refuse(405);
    }
    const plxprot::BodyFraming framing = plxprot::bodyFramingOf(request_);
    if (framing.error != 0) {
        return refuse(framing.error);
    }
    if (framing.kind == plxprot::BodyFraming::Kind::None) {
        phase_ = Phase::Ready;
        return Step::Ready;
    }
    if (framing.kind == plxprot::BodyFraming::Kind::Length) {
        // Compared as 64-bit numbers before the cast and the reserve, so an announced length
        // cannot make the reader allocate more than maxBody_.
        if (framing.length > maxBody_) {
            return refuse(413);
        }
        bodyLeft_ = framing.length;
        request_.body.reserve(static_cast<size_t>(framing.length));
    } else {
        chunked_ = std::make_unique<plxprot::ChunkedBodyDecoder>(maxBody_);
    }
    // Set before Continue is returned, so that the next advance goes straight to the body and
    // Continue comes once per request.
    phase_ = Phase::Body;
    if (request_.version == "HTTP/1.1" &&
        platform::ascii::equalsIgnoringCase(request_.header("Expect"), "100-continue")) {
        return Step::Continue;
    }
    return readBody(input);
}

RequestReader::Step RequestReader::readBody(std::string& input) {
    if (chunked_) {
        // feed returns how many bytes it used; the rest stays in input.
        input.erase(0, chunked_->feed(input.data(), input.size()));
        switch (chunked_->state()) {
            case plxprot::ChunkedBodyDecoder::State::More:
                return Step::More;
            case plxprot::ChunkedBodyDecoder::State::TooLarge:
                return refuse(413);
            case plxprot::ChunkedBodyDecoder::State::Malformed:
                return refuse(400);
            case plxprot::ChunkedBodyDecoder::State::Done:
                request_.body = std::move(chunked_->body());
                chunked_.reset();
                phase_ = Phase::Ready;
                return Step::Ready;
        }
    }
    // With 3 bytes left and "q=aGET /" in input, 3 are taken and "GET /" stays for the next
    // request. A length of 0 takes nothing and is Ready at once.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(bodyLeft_, input.size()));
    request_.body.append(input, 0, count);
    input.erase(0, count);
    bodyLeft_ -= count;
    if (bodyLeft_ > 0) {
        return Step::More;
    }
    phase_ = Phase::Ready;
    return Step::Ready;
}

}  // namespace tvxsearch::serve
