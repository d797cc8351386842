// The bounds on a request's head that the project's HTTP servers share (the collection server
// here and `tvxsearch --serve`), and the judgement of a head as its bytes arrive.
//
//   "GET / HTTP/1.1\r\nHost: x\r\n\r\n"              => Complete, end 25, emptyLine 2
//   "GET / HTTP/1.1\r\nHost: x\r\n"                  => Incomplete
//   a first line of more than 8 KB, ended or not     => RequestLineTooLong (414)
//   a head of more than 32 KB, or of 101 fields      => HeadTooLarge (431)
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace plxprot {

struct RequestLimits {
    size_t requestLine = 8 * 1024;              // bytes before the first line end; more => 414
    size_t head = 32 * 1024;                    // bytes of the whole head; more => 431
    size_t headerFields = 100;                  // header fields; more => 431
    std::chrono::milliseconds headTime{10000};  // from the head's first byte to its end
};

enum class HeadScan {
    Incomplete,          // the empty line that ends the head has not come yet
    Complete,            // within every bound
    RequestLineTooLong,  // answer 414
    HeadTooLarge,        // answer 431: too many bytes or too many fields
};

// Judges the bytes of a head gathered so far; `head` starts with the request line (empty lines
// before it already dropped). The empty line is looked for from `from` on (bytes before it were
// looked at by an earlier call). Complete: `end` is the length of the head up to and without
// the empty line, `emptyLine` that line's length (1 for LF, 2 for CR LF); bytes after it are
// the body or the next request.
HeadScan scanHead(std::string_view head, size_t from, const RequestLimits& limits, size_t& end,
                  size_t& emptyLine);

}  // namespace plxprot
