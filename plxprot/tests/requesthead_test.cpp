/*
 * Checks how a request head is turned into decisions: parseRequestHead splits the text into
 * method, target and fields or refuses it, bodyFramingOf works out from the fields how the body is
 * delimited, and wantsClose tells whether the connection should end. The first two are driven by
 * tables in which 0 means accepted and another number is the HTTP status of the refusal. Framing
 * and closing rows set the fields directly, so they do not depend on the parser.
 */
#include "plxprot/requesthead.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace plxprot {
namespace {

// The head includes the line end of its last line but not the empty line that would follow. In
// refused rows method, target and headers are fillers that the test does not compare.
struct HeadCase {
    const char* name;
    std::string head;
    int status;  // 0: accepted
    std::string method;
    std::string target;
    HeaderFields headers;
};

void PrintTo(const HeadCase& c, std::ostream* out) {
    *out << c.name;
}

class RequestHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(RequestHeadTest, ParsesOrRefuses) {
    const HeadCase& c = GetParam();
    HttpRequest request;
    EXPECT_EQ(parseRequestHead(c.head, request), c.status);
    if (c.status == 0) {
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.headers, c.headers);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heads, RequestHeadTest,
    ::testing::Values(
        HeadCase{"crlf", "GET /a HTTP/1.1\r\nHost: x\r\n", 0, "GET", "/a", {{"Host", "x"}}},
        HeadCase{"bare_line_feeds", "GET /a HTTP/1.1\nHost:x  \n", 0, "GET", "/a", {{"Host", "x"}}},
        HeadCase{"no_fields", "HEAD /?q=1 HTTP/1.0\r\n", 0, "HEAD", "/?q=1", {}},
        HeadCase{"repeated_field",
                 "GET / HTTP/1.1\r\nA: 1\r\nA: 2\r\n",
                 0,
                 "GET",
                 "/",
                 {{"A", "1"}, {"A", "2"}}},
        HeadCase{"empty_value", "GET / HTTP/1.1\r\nA:\r\n", 0, "GET", "/", {{"A", ""}}},
        HeadCase{"no_version", "GET /a\r\n", 400, "", "", {}},
        HeadCase{"two_spaces", "GET  /a HTTP/1.1\r\n", 400, "", "", {}},
        HeadCase{"method_not_a_token", "G(T /a HTTP/1.1\r\n", 400, "", "", {}},
        HeadCase{"control_in_target", "GET /a\tb HTTP/1.1\r\n", 400, "", "", {}},
        HeadCase{"not_http", "GET /a FTP/1.1\r\n", 400, "", "", {}},
        HeadCase{"http2", "GET /a HTTP/2.0\r\n", 505, "", "", {}},
        HeadCase{"http1x", "GET /a HTTP/1.x\r\n", 505, "", "", {}},
        HeadCase{"space_in_name", "GET / HTTP/1.1\r\nBad Name: x\r\n", 400, "", "", {}},
        HeadCase{"space_before_colon", "GET / HTTP/1.1\r\nName : x\r\n", 400, "", "", {}},
        HeadCase{"folded_line", "GET / HTTP/1.1\r\nA: 1\r\n folded\r\n", 400, "", "", {}},
        HeadCase{"no_colon", "GET / HTTP/1.1\r\nNoColon\r\n", 400, "", "", {}},
        HeadCase{"control_in_value", "GET / HTTP/1.1\r\nA: x\x01y\r\n", 400, "", "", {}}),
    [](const ::testing::TestParamInfo<HeadCase>& param) { return std::string(param.param.name); });

// kind and length count only when error is 0.
struct FramingCase {
    const char* name;
    HeaderFields headers;
    BodyFraming::Kind kind;
    uint64_t length;
    int error;
};

void PrintTo(const FramingCase& c, std::ostream* out) {
    *out << c.name;
}

class BodyFramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(BodyFramingTest, ReadsLengthAndEncoding) {
    const FramingCase& c = GetParam();
    HttpRequest request;
    request.headers = c.headers;
    BodyFraming framing = bodyFramingOf(request);
    EXPECT_EQ(framing.error, c.error);
    if (c.error == 0) {
        EXPECT_EQ(framing.kind, c.kind);
        EXPECT_EQ(framing.length, c.length);
    }
}

using Kind = BodyFraming::Kind;
// A length of 0 counts as no body. The limit on a length is its digit count: 18 nines pass, while
// 1000000000000000000 has 19 digits and is refused although it fits in uint64_t. Two equal
// lengths, or a length beside chunked, get 400, because a wrong guess at the body's end would make
// its bytes look like the next request.
INSTANTIATE_TEST_SUITE_P(
    Framings, BodyFramingTest,
    ::testing::Values(
        FramingCase{"none", {}, Kind::None, 0, 0},
        FramingCase{"length", {{"Content-Length", "12"}}, Kind::Length, 12, 0},
        FramingCase{"zero_length", {{"content-length", "0"}}, Kind::None, 0, 0},
        FramingCase{"eighteen_digits",
                    {{"Content-Length", "999999999999999999"}},
                    Kind::Length,
                    999999999999999999ull,
                    0},
        FramingCase{
            "nineteen_digits", {{"Content-Length", "1000000000000000000"}}, Kind::None, 0, 400},
        FramingCase{
            "two_lengths", {{"Content-Length", "5"}, {"Content-Length", "5"}}, Kind::None, 0, 400},
        FramingCase{"length_list", {{"Content-Length", "1, 1"}}, Kind::None, 0, 400},
        FramingCase{"length_not_a_number", {{"Content-Length", "12a"}}, Kind::None, 0, 400},
        FramingCase{"negative_length", {{"Content-Length", "-1"}}, Kind::None, 0, 400},
        FramingCase{"empty_length", {{"Content-Length", ""}}, Kind::None, 0, 400},
        FramingCase{"chunked", {{"Transfer-Encoding", "Chunked"}}, Kind::Chunked, 0, 0},
        FramingCase{"gzip", {{"Transfer-Encoding", "gzip"}}, Kind::None, 0, 501},
        FramingCase{"chunked_gzip", {{"Transfer-Encoding", "chunked, gzip"}}, Kind::None, 0, 501},
        FramingCase{"chunked_and_length",
                    {{"Transfer-Encoding", "chunked"}, {"Content-Length", "3"}},
                    Kind::None,
                    0,
                    400},
        FramingCase{"two_encodings",
                    {{"Transfer-Encoding", "chunked"}, {"Transfer-Encoding", "chunked"}},
                    Kind::None,
                    0,
                    400}),
    [](const ::testing::TestParamInfo<FramingCase>& param) {
        return std::string(param.param.name);
    });

// HTTP/1.1 keeps the connection unless the field lists close; HTTP/1.0 closes it unless the field
// says keep-alive. Case does not matter and close wins, so "Keep-Alive, CLOSE" closes.
TEST(RequestHeadClose, FollowsConnectionFieldAndVersion) {
    struct CloseCase {
        std::string version;
        HeaderFields headers;
        bool close;
    };
    const std::vector<CloseCase> cases = {
        {"HTTP/1.1", {}, false},
        {"HTTP/1.1", {{"Connection", "close"}}, true},
        {"HTTP/1.1", {{"Connection", "Keep-Alive, CLOSE"}}, true},
        {"HTTP/1.1", {{"connection", "keep-alive"}}, false},
        {"HTTP/1.0", {}, true},
        {"HTTP/1.0", {{"Connection", "keep-alive"}}, false},
    };
    for (const CloseCase& c : cases) {
        HttpRequest request;
        request.version = c.version;
        request.headers = c.headers;
        // The rows have no names, so a failure shows the version and the first field's value; the
        // check for empty keeps headers[0] from reading a missing element.
        EXPECT_EQ(wantsClose(request), c.close)
            << c.version << " " << (c.headers.empty() ? "" : c.headers[0].second);
    }
}

}  // namespace
}  // namespace plxprot
