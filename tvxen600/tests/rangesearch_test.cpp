// Date and size conditions: how they are read (bounds, errors with their position) and what they
// find in a real index, also in one made before the values were stored.
#include <gtest/gtest.h>

#include <xapian.h>

#include <chrono>
#include <ctime>
#include <ostream>

#include "engine/server.h"
#include "tvxen600/index/indexfolder.h"
#include "tvxen600/search/rangecondition.h"
#include "tvxen600/search/requestparser.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;
using tvxengine::detail::parseRequest;
using tvxengine::detail::RequestNode;
using Names = std::set<std::string>;

// Makes texts of a known size: the result has the bytes of `piece` times `times`, and is empty for
// 0.
std::string repeatText(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// Seconds since 1970 of a local time.
long long localTime(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    // The C library counts years from 1900 and months from 0.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // A negative value lets mktime work out whether daylight saving time applies on that day; a
    // fixed 0 could shift summer dates by an hour.
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

// Both bounds belong to the range. An open side holds the smallest or largest long long, and a low
// above the high means that nothing can match.
struct BoundsCase {
    const char* request;
    tvxengine::detail::ValueSlot slot;
    long long low;
    long long high;
};

// Lets PrintToString show the request in a failure's trace in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const BoundsCase& c) {
    return out << c.request;
}

// Strict comparisons move the bound by one: 100k is 102400, so "<" ends at 102399. A date stands
// for its whole day, so "> 2024-01-01" starts at midnight of January 2 and "=" ends one second
// before it. "size = 1.5" gives 2 to 1, an empty range, rather than an error.
TEST(RangeParseTest, ConditionsBecomeInclusiveBounds) {
    using tvxengine::detail::kValueModified;
    using tvxengine::detail::kValueSize;
    const long long jan1 = localTime(2024, 1, 1, 0, 0);
    const long long jan2 = localTime(2024, 1, 2, 0, 0);
    const BoundsCase cases[] = {
        {"size < 100k", kValueSize, LLONG_MIN, 102399},
        {"size<=100K", kValueSize, LLONG_MIN, 102400},
        {"size >100", kValueSize, 101, LLONG_MAX},
        {"SIZE>= 1.5m", kValueSize, 1572864, LLONG_MAX},
        {"size = 2gb", kValueSize, 2147483648LL, 2147483648LL},
        {"size = 1.5", kValueSize, 2, 1},  // no whole number of bytes
        {"size < 1.5", kValueSize, LLONG_MIN, 1},
        {"date > 2024-01-01", kValueModified, jan2, LLONG_MAX},
        {"date >= 2024-01-01", kValueModified, jan1, LLONG_MAX},
        {"date= 2024-01-01", kValueModified, jan1, jan2 - 1},
        {"date < 2024-01-01", kValueModified, LLONG_MIN, jan1 - 1},
        {"Date <=2024-01-01", kValueModified, LLONG_MIN, jan2 - 1},
        {"date = 2024-02-29", kValueModified, localTime(2024, 2, 29, 0, 0),
         localTime(2024, 3, 1, 0, 0) - 1},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const auto parsed = parseRequest(c.request, {}, false);
        ASSERT_EQ(parsed.error, "");
        // The range is read only after the node is known to be one.
        ASSERT_EQ(parsed.root->kind, RequestNode::kRange);
        EXPECT_EQ(parsed.root->range.slot, c.slot);
        EXPECT_EQ(parsed.root->range.low, c.low);
        EXPECT_EQ(parsed.root->range.high, c.high);
    }
}

// The name must be the exact word and be followed by a comparison. "date palm" lacks the
// comparison, and in "sizes > 5" the name differs, so the sign is not refused but passed over.
TEST(RangeParseTest, NamesWithoutAComparisonAreWords) {
    for (const char* request : {"date", "date palm", "size matters", "sizes > 5", "dates"}) {
        SCOPED_TRACE(request);
        const auto parsed = parseRequest(request, {}, false);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.root->kind, RequestNode::kPhrase);
    }
    const auto combined = parseRequest("fox and size < 1k or date > 2024-01-01", {}, false);
    ASSERT_EQ(combined.error, "");
    // "and" binds tighter than "or", so the root is the "or", with "fox and size < 1k" on its left
    // and the date on its right. Conditions stand in the tree wherever a word could.
    ASSERT_EQ(combined.root->kind, RequestNode::kOr);
    EXPECT_EQ(combined.root->children[0]->kind, RequestNode::kAnd);
    EXPECT_EQ(combined.root->children[0]->children[1]->kind, RequestNode::kRange);
    EXPECT_EQ(combined.root->children[1]->kind, RequestNode::kRange);
}

// Positions count from 1 and name the start of the wrong part: in "fox and date>=24-01-01" the
// date starts at 15. When the value is missing at the end, the position is one past the last
// character, 7 for the six of "size <". 2023-02-29 is refused because 2023 is no leap year.
TEST(RangeParseTest, BadConditionsAreRefusedAtTheirPosition) {
    const struct {
        const char* request;
        const char* error;
    } cases[] = {
        {"date > 2024-13-01",
         "Request error at position 8: the date \"2024-13-01\" is not valid: write it as "
         "YYYY-MM-DD"},
        {"date > 2023-02-29",
         "Request error at position 8: the date \"2023-02-29\" is not valid: write it as "
         "YYYY-MM-DD"},
        {"fox and date>=24-01-01",
         "Request error at position 15: the date \"24-01-01\" is not valid: write it as "
         "YYYY-MM-DD"},
        {"size < lots",
         "Request error at position 8: the size \"lots\" is not valid: write a number of bytes, "
         "with k, m or g after it"},
        {"size < 5t",
         "Request error at position 8: the size \"5t\" is not valid: write a number of bytes, "
         "with k, m or g after it"},
        {"size => 5",
         "Request error at position 6: \"=>\" is not a comparison: use <, <=, >, >= "
         "or ="},
        {"size <",
         "Request error at position 7: \"size <\" needs a value after it, not the end "
         "of the request"},
        {"size < and fox",
         "Request error at position 8: \"size <\" needs a value after it, not "
         "\"and\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto parsed = parseRequest(c.request, {}, false);
        // A refused request has no tree, so callers must look at the error before using the root.
        EXPECT_EQ(parsed.root, nullptr);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Three files far apart in size and date, so that a condition can split them at different places.
// c.txt has 120000 bytes, just over the 102400 of 100k, and was changed at 23:30, so its day must
// last until local midnight.
class RangeSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        const struct {
            const char* name;
            std::string text;
            long long modified;
        } files[] = {
            {"a.txt", "fox a", localTime(2020, 3, 15, 12, 0)},                 // 5 bytes
            {"b.txt", repeatText("fox ", 500), localTime(2024, 1, 1, 12, 0)},  // 2000
            {"c.txt", repeatText("lorem ", 20000), localTime(2024, 6, 30, 23, 30)},
        };
        for (const auto& file : files) {
            const std::string path = folder->Write("docs/" + std::string(file.name), file.text);
            // Set before the index is built, since the job takes the dates from the files. The
            // file clock may count from another start than the system clock, hence the conversion.
            std::filesystem::last_write_time(
                path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(
                          static_cast<std::time_t>(file.modified))));
        }
        server = new tvxengine::Server;
        ASSERT_EQ(enginetest::buildIndex(*server, folder->Path("index"), folder->Path("docs")), "");
    }
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* RangeSearchTest::folder = nullptr;
tvxengine::Server* RangeSearchTest::server = nullptr;

struct RangeCase {
    const char* request;
    Names expected;
};

std::ostream& operator<<(std::ostream& out, const RangeCase& c) {
    return out << c.request;
}

// Used by both tests below, so an index with stored values and one without must give the same
// answers. The 2000 bytes of b.txt lie between 1k and 2k, and its noon on 2024-01-01 is inside
// that day, so ">" leaves it out while ">=" finds it. A leading "not" selects from all documents.
const RangeCase kRangeCases[] = {
    {"date > 2024-01-01", {"c.txt"}},
    {"date >= 2024-01-01", {"b.txt", "c.txt"}},
    {"date = 2024-01-01", {"b.txt"}},
    {"date < 2024-01-01", {"a.txt"}},
    {"date < 2024-06-30", {"a.txt", "b.txt"}},
    {"date <= 2024-06-30", {"a.txt", "b.txt", "c.txt"}},
    {"size < 100k", {"a.txt", "b.txt"}},
    {"size >= 1k", {"b.txt", "c.txt"}},
    {"size >= 2k", {"c.txt"}},  // 2,000 bytes are less than 2k
    {"size = 2000", {"b.txt"}},
    {"fox and size > 1k", {"b.txt"}},
    {"fox or date > 2024-02-01", {"a.txt", "b.txt", "c.txt"}},
    {"fox not size < 10", {"b.txt"}},
    {"size > 1k and date < 2024-03-01", {"b.txt"}},
    {"(size < 10) or (date = 2024-06-30)", {"a.txt", "c.txt"}},
    {"not date < 2024-01-01", {"b.txt", "c.txt"}},
};

TEST_F(RangeSearchTest, ConditionsFindTheDocumentsInRange) {
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const enginetest::Found found =
            enginetest::search(*server, folder->Path("index"), c.request);
        EXPECT_EQ(found.names, c.expected);
        EXPECT_EQ(found.error, "");
    }
}

// An index made before the values were stored: its document records answer instead.
TEST_F(RangeSearchTest, IndexesWithoutTheValuesAnswerFromTheRecords) {
    // A separate index over the same files, because stripping the shared one would affect the
    // other test.
    TempFolder own;
    ASSERT_EQ(enginetest::buildIndex(*server, own.Path("index"), folder->Path("docs")), "");
    {
        // Scoped so that the writable database is closed and its lock released before the searches
        // open the index.
        Xapian::WritableDatabase db(tvxengine::detail::readableIndexFolder(own.Path("index")));
        // The empty term's posting list runs through all documents of a Xapian database.
        for (auto it = db.postlist_begin(""); it != db.postlist_end(""); ++it) {
            Xapian::Document doc = db.get_document(*it);
            // Removes the value slots but leaves the terms and the record, from which the size and
            // date must then be answered.
            doc.clear_values();
            // Written back under the same id, so the document is changed in place and not added
            // again.
            db.replace_document(*it, doc);
        }
        db.commit();
        // Proves that no sizes are stored any more; otherwise the searches could pass without
        // using the records.
        ASSERT_EQ(db.get_value_freq(tvxengine::detail::kValueSize), 0u);
    }
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(testing::PrintToString(c));
        EXPECT_EQ(enginetest::search(*server, own.Path("index"), c.request).names, c.expected);
    }
}

}  // namespace
