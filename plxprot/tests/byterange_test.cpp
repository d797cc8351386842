/*
 * Checks how a Range header is applied to a file of a given size. Each row of the table at the end
 * pairs a header and a size with the expected kind and, for a partial answer, the expected first
 * and last byte. One parameterized test parses the header and compares the outcome, so a new case
 * needs only a new row.
 */
#include "plxprot/byterange.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "plxprot/tests/casename.h"

namespace plxprot {
namespace {

using Kind = ByteRange::Kind;

struct RangeCase {
    std::string header;
    uint64_t size;
    Kind kind;
    uint64_t first;
    uint64_t last;
};

// GoogleTest finds this overload through the namespace of RangeCase and shows the header text in
// failure messages.
void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << '"' << c.header << '"';
}

class ByteRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ByteRangeTest, AppliesTheHeaderToTheSize) {
    const RangeCase& c = GetParam();
    ByteRange range = ByteRange::parse(c.header, c.size);
    EXPECT_EQ(range.kind(), c.kind);
    // The positions are compared for partial ranges only; the zeros in the other rows are fillers.
    if (c.kind == Kind::Partial) {
        EXPECT_EQ(range.first(), c.first);
        EXPECT_EQ(range.last(), c.last);
        // Both ends are inclusive, so bytes 0 to 99 make a length of 100.
        EXPECT_EQ(range.length(), c.last - c.first + 1);
    }
}

// An end past the file is cut to its last byte: 990-2000 of 1000 becomes 990-999. A suffix counts
// back from the end: -100 starts at 1000 - 100 = 900, and -5000 starts at 0. An empty file has no
// byte to serve, so even 0-0 cannot be satisfied.
INSTANTIATE_TEST_SUITE_P(
    Headers, ByteRangeTest,
    ::testing::Values(
        RangeCase{"", 1000, Kind::Whole, 0, 0}, RangeCase{"bytes=0-99", 1000, Kind::Partial, 0, 99},
        RangeCase{" BYTES=10-19 ", 1000, Kind::Partial, 10, 19},
        RangeCase{"bytes=999-999", 1000, Kind::Partial, 999, 999},
        RangeCase{"bytes=990-2000", 1000, Kind::Partial, 990, 999},
        RangeCase{"bytes=500-", 1000, Kind::Partial, 500, 999},
        RangeCase{"bytes=-100", 1000, Kind::Partial, 900, 999},
        RangeCase{"bytes=-5000", 1000, Kind::Partial, 0, 999},
        RangeCase{"bytes=0-", 1, Kind::Partial, 0, 0},
        // Starts at or past the end, or asks for nothing.
        RangeCase{"bytes=1000-", 1000, Kind::Unsatisfiable, 0, 0},
        RangeCase{"bytes=1000-1001", 1000, Kind::Unsatisfiable, 0, 0},
        RangeCase{"bytes=-0", 1000, Kind::Unsatisfiable, 0, 0},
        RangeCase{"bytes=0-0", 0, Kind::Unsatisfiable, 0, 0},
        RangeCase{"bytes=-10", 0, Kind::Unsatisfiable, 0, 0},
        // Served whole: other units, several ranges, malformed or overflowing numbers.
        RangeCase{"items=0-1", 1000, Kind::Whole, 0, 0},
        RangeCase{"bytes=0-1,5-6", 1000, Kind::Whole, 0, 0},
        RangeCase{"bytes=9-3", 1000, Kind::Whole, 0, 0},
        RangeCase{"bytes=a-3", 1000, Kind::Whole, 0, 0},
        RangeCase{"bytes=3", 1000, Kind::Whole, 0, 0},
        RangeCase{"bytes=-", 1000, Kind::Whole, 0, 0},
        RangeCase{"bytes=+1-2", 1000, Kind::Whole, 0, 0},
        RangeCase{"bytes=99999999999999999999999-", 1000, Kind::Whole, 0, 0}),
    [](const ::testing::TestParamInfo<RangeCase>& param) {
        // The index keeps the names distinct even when two headers reduce to the same letters and
        // digits.
        return test::caseName(param.index, param.param.header);
    });

}  // namespace
}  // namespace plxprot
