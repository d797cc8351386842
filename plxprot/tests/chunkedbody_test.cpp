/*
 * Checks the decoder for chunked request bodies, including how it ends and what it leaves unread.
 * Each row gives an input, the state the decoder must reach and, for a complete body, the decoded
 * bytes and the rest of the input. The test runs a new decoder over each row twice, once with the
 * input in one piece and once in single bytes.
 */
#include "plxprot/chunkedbody.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace plxprot {
namespace {

struct ChunkedCase {
    const char* name;
    std::string input;
    ChunkedBodyDecoder::State state;
    // The default lets rows that end in another state than Done leave out the body and the rest.
    std::string body{};
    std::string left{};  // what follows the body
};

void PrintTo(const ChunkedCase& c, std::ostream* out) {
    *out << c.name;
}

class ChunkedBodyTest : public ::testing::TestWithParam<ChunkedCase> {};

using State = ChunkedBodyDecoder::State;

// Each body is fed whole and byte by byte: the outcome must not depend on how it arrives.
TEST_P(ChunkedBodyTest, DecodesOrRefuses) {
    const ChunkedCase& c = GetParam();
    for (const bool byteByByte : {false, true}) {
        SCOPED_TRACE(byteByByte ? "byte by byte" : "whole");
        // The limit of 16 bytes is hexadecimal 10, the size in the "just the limit" row. A chunk
        // of size 11, which is 17 bytes, is refused from its size line alone.
        ChunkedBodyDecoder decoder(16);
        size_t used = 0;
        if (byteByByte) {
            // Stops as soon as the state changes, so that bytes after the body are not fed. While
            // the state is More each call has to use its byte, or this loop would not end.
            while (used < c.input.size() && decoder.state() == State::More) {
                used += decoder.feed(c.input.data() + used, 1);
            }
        } else {
            // The result can be less than the input's size, because the decoder stops at the end
            // of the body.
            used = decoder.feed(c.input.data(), c.input.size());
        }
        EXPECT_EQ(decoder.state(), c.state);
        if (c.state == State::Done) {
            EXPECT_EQ(decoder.body(), c.body);
            // What remains is the start of the next request on the connection, such as "GET
            // /next", and must not be lost.
            EXPECT_EQ(c.input.substr(used), c.left);
        }
    }
}

// The row with sixteen digits stands for the value 1, so it is refused for its number of digits
// and not for its size.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ChunkedBodyTest,
    ::testing::Values(
        ChunkedCase{"chunks with an extension and a trailer",
                    "5;name=x\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: 1\r\n\r\nGET /next",
                    State::Done, "hello world", "GET /next"},
        ChunkedCase{"bare line feeds and padded sizes", "3 \nabc\n0\n\n", State::Done, "abc"},
        ChunkedCase{"empty body", "0\r\n\r\n", State::Done, ""},
        ChunkedCase{"just the limit", "10\r\n0123456789abcdef\r\n0\r\n\r\n", State::Done,
                    "0123456789abcdef"},
        ChunkedCase{"past the limit", "10\r\n0123456789abcdef\r\n1\r\n", State::TooLarge},
        ChunkedCase{"one chunk past the limit", "11\r\n", State::TooLarge},
        ChunkedCase{"size not hexadecimal", "zz\r\nabc\r\n", State::Malformed},
        ChunkedCase{"no size", "\r\nabc\r\n", State::Malformed},
        ChunkedCase{"sixteen digits", "0000000000000001\r\nx\r\n0\r\n\r\n", State::Malformed},
        ChunkedCase{"data longer than its size", "3\r\nabcX\r\n0\r\n\r\n", State::Malformed},
        ChunkedCase{"size line over 1 KB", "1;" + std::string(1100, 'e') + "\r\n",
                    State::Malformed},
        ChunkedCase{"trailers over 8 KB",
                    "0\r\n" +
                        [] {
                            std::string fields;
                            // Ten lines of 3 + 1000 + 2 = 1005 bytes make 10050 bytes. Each line
                            // is below 1 KB, so it is the total over 8 KB that has to be refused.
                            for (int i = 0; i < 10; ++i) {
                                fields += "X: " + std::string(1000, 't') + "\r\n";
                            }
                            return fields;
                        }() +
                        "\r\n",
                    State::Malformed},
        ChunkedCase{"cut short", "5\r\nhel", State::More}));

}  // namespace
}  // namespace plxprot
