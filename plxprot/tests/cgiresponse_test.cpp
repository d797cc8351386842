/*
 * Checks how the raw output of a CGI program is read as a response. Each row gives an output and
 * either the status, redirect flag, header fields and body expected from it, or the fact that it
 * is no valid response. One parameterized test parses the output and compares these parts.
 */
#include "plxprot/cgiresponse.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "plxprot/tests/casename.h"

namespace plxprot {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// In rows that are not valid the fields after that flag are fillers and are not compared.
struct OutputCase {
    std::string output;
    bool valid;
    int status;
    bool localRedirect;
    Fields headers;
    std::string body;
};

// The output with its line ends shown, so that a failing case can be read.
void PrintTo(const OutputCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.output);
}

class CgiResponseTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(CgiResponseTest, ReadsTheHeaderBlock) {
    const OutputCase& c = GetParam();
    std::optional<CgiResponse> response = CgiResponse::parse(c.output);
    // An ASSERT, not an EXPECT, because the lines below read the optional and may do so only when
    // it holds a value.
    ASSERT_EQ(response.has_value(), c.valid);
    if (!c.valid) {
        return;
    }
    EXPECT_EQ(response->status(), c.status);
    EXPECT_EQ(response->isLocalRedirect(), c.localRedirect);
    // Compares the fields as an ordered list, so order, repeated names such as Set-Cookie, and the
    // program's own spelling ("content-type") all have to survive.
    EXPECT_EQ(response->headers(), c.headers);
    EXPECT_EQ(response->body(), c.body);
}

// The first empty line ends the header block, and later ones belong to the body. Status is used
// up: "Status: 404 Gone away" gives 404 and no header field. A path starting with "//" names
// another host, so it is no local redirect, and an explicit Status also sends a local path to the
// client. Status 9 and 600 are refused, as is a lone carriage return within a value, which a
// client might take for the end of a line.
INSTANTIATE_TEST_SUITE_P(
    Outputs, CgiResponseTest,
    ::testing::Values(
        OutputCase{"Content-Type: text/plain\n\nhi\n",
                   true,
                   200,
                   false,
                   {{"Content-Type", "text/plain"}},
                   "hi\n"},
        OutputCase{"content-type:text/html\r\nX-A: 1\r\n\r\n<p>\r\n\r\nmore",
                   true,
                   200,
                   false,
                   {{"content-type", "text/html"}, {"X-A", "1"}},
                   "<p>\r\n\r\nmore"},
        OutputCase{"Status: 404 Gone away\r\nContent-Type: text/html\r\n\r\nx",
                   true,
                   404,
                   false,
                   {{"Content-Type", "text/html"}},
                   "x"},
        OutputCase{"Status: 201\n\n", true, 201, false, {}, ""},
        // The server frames the body itself.
        OutputCase{"Content-Type: a/b\nContent-Length: 99\nConnection: close\n"
                   "Transfer-Encoding: chunked\nSet-Cookie: a=1\nSet-Cookie: b=2\n\nbody",
                   true,
                   200,
                   false,
                   {{"Content-Type", "a/b"}, {"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}},
                   "body"},
        // Redirects: a local path is served by the server, anything else goes to the client.
        OutputCase{"Location: /other.html?x=1\n\n", true, 200, true, {}, ""},
        OutputCase{"Location: http://example.org/\n\n",
                   true,
                   302,
                   false,
                   {{"Location", "http://example.org/"}},
                   ""},
        OutputCase{
            "Location: //example.org/\n\n", true, 302, false, {{"Location", "//example.org/"}}, ""},
        OutputCase{"Status: 301 Moved\nLocation: /new/\n\n",
                   true,
                   301,
                   false,
                   {{"Location", "/new/"}},
                   ""},
        // Not a CGI response: the server answers 502.
        OutputCase{"", false, 0, false, {}, ""}, OutputCase{"hello world", false, 0, false, {}, ""},
        OutputCase{"Content-Type: text/plain", false, 0, false, {}, ""},
        OutputCase{"Content-Type: text/plain\nbody without empty line", false, 0, false, {}, ""},
        OutputCase{"X-Only: 1\n\nbody", false, 0, false, {}, ""},
        OutputCase{"\nbody", false, 0, false, {}, ""},
        OutputCase{"Status: 9\n\n", false, 0, false, {}, ""},
        OutputCase{"Status: 600 Too high\n\n", false, 0, false, {}, ""},
        OutputCase{"Status: abc\n\n", false, 0, false, {}, ""},
        OutputCase{"Bad Name: x\nContent-Type: a/b\n\n", false, 0, false, {}, ""},
        OutputCase{"Content-Type: a/b\rInjected: 1\n\n", false, 0, false, {}, ""}),
    [](const ::testing::TestParamInfo<OutputCase>& param) {
        // The names are cut at about 48 characters, so long outputs with the same beginning are
        // told apart by their index.
        return test::caseName(param.index, param.param.output);
    });

}  // namespace
}  // namespace plxprot
