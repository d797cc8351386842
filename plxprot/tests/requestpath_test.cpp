/*
 * Feeds raw request targets to RequestPath::parse and checks the verdict, the decoded segments,
 * the trailing slash and the query that come back. A table of PathCase rows drives one
 * parameterized test, with accepted targets first, then forbidden ones, then malformed ones. A
 * separate test covers rebuilding the tail of a path and telling an empty query from none.
 */
#include "plxprot/requestpath.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "plxprot/tests/casename.h"

namespace plxprot {
namespace {

using Verdict = RequestPath::Verdict;

// Segments are listed decoded, the query exactly as sent: "/docs/a%20b.html?q=%2e%2e/x&y" gives "a
// b.html" but keeps "q=%2e%2e/x&y".
struct PathCase {
    std::string target;
    Verdict verdict;
    std::vector<std::string> segments;
    bool trailingSlash;
    std::string query;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase; without it a failure would print the struct as raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << '"' << c.target << '"';
}

class RequestPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(RequestPathTest, SplitsDecodesAndChecks) {
    const PathCase& c = GetParam();
    RequestPath path = RequestPath::parse(c.target);
    EXPECT_EQ(path.verdict(), c.verdict);
    // Compared for rejected targets too: "/a/../b" must yield no segments although "a" alone was
    // acceptable.
    EXPECT_EQ(path.segments(), c.segments);
    // For the other verdicts, the flag and query in the row are only fillers and are not compared.
    if (c.verdict == Verdict::Ok) {
        EXPECT_EQ(path.trailingSlash(), c.trailingSlash);
        EXPECT_EQ(path.query(), c.query);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, RequestPathTest,
    ::testing::Values(
        PathCase{"/", Verdict::Ok, {}, true, ""},
        PathCase{"/index.html", Verdict::Ok, {"index.html"}, false, ""},
        PathCase{"/docs/", Verdict::Ok, {"docs"}, true, ""},
        PathCase{"/docs/a%20b.html?q=%2e%2e/x&y",
                 Verdict::Ok,
                 {"docs", "a b.html"},
                 false,
                 "q=%2e%2e/x&y"},
        PathCase{"/a+b%C3%A9.htm", Verdict::Ok, {"a+b\xC3\xA9.htm"}, false, ""},
        PathCase{"/..hidden/x..y", Verdict::Ok, {"..hidden", "x..y"}, false, ""},
        PathCase{"/cgi-bin/run/x/y?", Verdict::Ok, {"cgi-bin", "run", "x", "y"}, false, ""},
        // Anything that could step out of the folder.
        PathCase{"/..", Verdict::Forbidden, {}, false, ""},
        PathCase{"/a/../b", Verdict::Forbidden, {}, false, ""},
        PathCase{"/a/./b", Verdict::Forbidden, {}, false, ""},
        PathCase{"/%2e%2e/etc/passwd", Verdict::Forbidden, {}, false, ""},
        PathCase{"/%2E%2e/x", Verdict::Forbidden, {}, false, ""},
        PathCase{"/.%2e/x", Verdict::Forbidden, {}, false, ""},
        PathCase{"/a%2f..%2fb", Verdict::Forbidden, {}, false, ""},
        PathCase{"/a%2Fb", Verdict::Forbidden, {}, false, ""},
        PathCase{"/a\\b", Verdict::Forbidden, {}, false, ""},
        PathCase{"/..%5c..%5cx", Verdict::Forbidden, {}, false, ""},
        PathCase{"/a%00.html", Verdict::Forbidden, {}, false, ""},
        PathCase{"//etc/passwd", Verdict::Forbidden, {}, false, ""},
        PathCase{"/a//b", Verdict::Forbidden, {}, false, ""},
        // Not a path at all, or broken escapes.
        PathCase{"", Verdict::BadRequest, {}, false, ""},
        PathCase{"index.html", Verdict::BadRequest, {}, false, ""},
        PathCase{"http://localhost/index.html", Verdict::BadRequest, {}, false, ""},
        PathCase{"*", Verdict::BadRequest, {}, false, ""},
        PathCase{"/a%2", Verdict::BadRequest, {}, false, ""},
        PathCase{"/a%zz", Verdict::BadRequest, {}, false, ""}),
    [](const ::testing::TestParamInfo<PathCase>& param) {
        // GoogleTest wants parameter names that are unique and free of characters such as '/' and
        // '%', so a target cannot serve as it stands.
        return test::caseName(param.index, param.param.target);
    });

TEST(RequestPathJoin, RebuildsTheRestOfThePath) {
    RequestPath path = RequestPath::parse("/cgi-bin/run/a%20b/c/?x=1");
    // Segments count from 0 (cgi-bin, run, "a b", c), so 2 starts at "a b"; the result is decoded
    // and keeps the trailing slash.
    EXPECT_EQ(path.joinedFrom(2), "/a b/c/");
    // An index equal to the segment count leaves just the trailing slash, or nothing when the path
    // has none.
    EXPECT_EQ(path.joinedFrom(4), "/");
    EXPECT_EQ(RequestPath::parse("/cgi-bin/run").joinedFrom(2), "");
    EXPECT_EQ(RequestPath::parse("/docs?x").rawPath(), "/docs");
    EXPECT_TRUE(RequestPath::parse("/docs?").hasQuery());
    EXPECT_FALSE(RequestPath::parse("/docs").hasQuery());
}

}  // namespace
}  // namespace plxprot
