// A chunked request body taken piece by piece as it arrives, so that a blocking reader and an
// event loop judge it alike: chunk sizes in hexadecimal (at most 15 digits; extensions after
// ';' are ignored), each chunk's data followed by a line end, a last chunk of size 0, then
// trailer fields (dropped) up to an empty line.
//
//   "5;x=1\r\nhello\r\n6\r\n world\r\n0\r\nA: 1\r\n\r\n"  => Done, body "hello world"
//   "zz\r\n", "\r\n" (no size), "3\r\nabcX\r\n"               => Malformed
//   a size line or trailer field over 1 KB, trailers over 8 KB => Malformed
//   chunks adding up to more than `limit` bytes               => TooLarge, once the size line
//                                                               that passes it is read
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plxprot {

class ChunkedBodyDecoder {
public:
    enum class State { More, Done, TooLarge, Malformed };

    explicit ChunkedBodyDecoder(uint64_t limit) : limit_(limit) {}

    // Takes bytes of the body as they come; returns how many it used. It stops using them once
    // the body is Done (what follows is the next request) or refused.
    size_t feed(const char* data, size_t size);

    State state() const { return state_; }
    // True while the decoder waits for a chunk's data rather than a line.
    bool inChunkData() const { return part_ == Part::Data; }
    // The data of the chunks read so far.
    std::string& body() { return body_; }

private:
    enum class Part { SizeLine, Data, DataEnd, Trailer };

    // Acts on a whole line (without its line end) of the current part.
    void takeLine();

    uint64_t limit_;
    State state_ = State::More;
    Part part_ = Part::SizeLine;
    std::string line_;
    uint64_t chunkLeft_ = 0;
    size_t trailerBytes_ = 0;
    std::string body_;
};

}  // namespace plxprot
