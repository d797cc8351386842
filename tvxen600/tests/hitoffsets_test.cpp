// SearchResults::DocHitByteOffsets over a real index: the bytes of the file at each offset
// are the hit word, in UTF-8, UTF-16 either order, Windows-1252, a binary file and HTML with
// character references.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "engine/indexjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "tvxen600/documents/markuptext.h"
#include "tvxen600/support/utf8.h"
#include "tvxen600/tests/enginetestutil.h"
#include "tvxen600/tests/pdffixture.h"

namespace {

using enginetest::TempFolder;
using namespace tvxengine::detail;
using enginetest::utf16Bytes;

// Parses the slice as a page of its own, so tags and character references inside a hit resolve as
// they do in the whole file: "br<b>&ucirc;</b>l&eacute;e" becomes "brûlée". A slice of blanks
// alone gives an empty string, because passing npos to substr as the start would throw.
std::string htmlText(const std::string& slice) {
    const std::string text = parseHtml(slice).text;
    const size_t first = text.find_first_not_of(" \n");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \n") + 1);
}

struct OffsetCase {
    const char* name;  // the file's name in the index
    std::string content;
    const char* request;
    // Sees only the bytes of the hit, without the start of the file. The byte order of UTF-16
    // therefore has to be fixed by each case and cannot be read from a mark.
    std::function<std::string(const std::string&)> decode;  // a slice of the file as text
    // One entry for each hit, in file order and not in request order: "quokka or zeta" lists zeta
    // first. A word that occurs twice is listed twice.
    std::vector<std::string> words;                         // the hit words, folded
};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of OffsetCase. Failures then show the file name instead of a byte dump of the struct.
void PrintTo(const OffsetCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<OffsetCase>& offsetCases() {
    const auto same = [](const std::string& s) { return s; };
    // Built on the first call, so the parameter list and SetUpTestSuite share one table whatever
    // the order of static initialization. The binary case passes its length, 18, because a zero
    // byte would end a plain literal. The last letter of "brûlée" is spelled \x65 because a plain
    // e after \xA9 would be read as another hex digit.
    static const std::vector<OffsetCase> cases = {
        {"utf8.txt",
         "na\xC3\xAFve Caf\xC3\xA9 words caf\xC3\xA9",
         "caf\xC3\xA9",
         same,
         {"caf\xC3\xA9", "caf\xC3\xA9"}},
        {"utf8mark.txt", "\xEF\xBB\xBFthe xylophone", "xylophone", same, {"xylophone"}},
        {"utf16le.txt",
         utf16Bytes(u"zeta caf\u00E9 eta \U0001F600x quokka", false, true),
         "quokka or zeta",
         [](const std::string& s) { return utf16BytesToUtf8(s, false); },
         {"zeta", "quokka"}},
        {"utf16be.txt",
         utf16Bytes(u"plain wombat and caf\u00E9 again", true, false),
         "wombat",
         [](const std::string& s) { return utf16BytesToUtf8(s, true); },
         {"wombat"}},
        {"cp1252.txt",
         "the na\xEFve narwhal",
         "narwhal or na\xC3\xAFve",
         [](const std::string& s) { return windows1252ToUtf8(s); },
         {"na\xC3\xAFve", "narwhal"}},
        {"blob.bin",
         std::string("\x01\x02\x03\x04\0\0caf\xE9 \x07okapi\0", 18),
         "okapi",
         [](const std::string& s) { return windows1252ToUtf8(s); },
         {"okapi"}},
        {"page.html",
         "<html><head><title>Ibis</title></head><body><p>caf&eacute; &amp; cr&#232;me<br>"
         "br<b>&ucirc;</b>l&eacute;e and IBIS</p></body></html>",
         "ibis or cr\xC3\xA8me or br\xC3\xBBl\xC3\xA9\x65",
         htmlText,
         {"ibis", "cr\xC3\xA8me", "br\xC3\xBBl\xC3\xA9\x65", "ibis"}},
    };
    return cases;
}

// The index is built once per suite, not per test. The TEST_P cases and the TEST_F tests count as
// two suites, so set-up and tear-down each run once for both, and the static pointers are assigned
// anew. A TEST_F test here has no parameter and must not call GetParam.
class HitOffsetsTest : public ::testing::TestWithParam<OffsetCase> {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        for (const OffsetCase& c : offsetCases()) {
            folder->Write(std::string("docs/") + c.name, c.content);
        }
        // Holds the same word as page.html, so a search for "ibis" finds two documents and Select
        // has to pick by name.
        folder->Write("docs/book.pdf", enginetest::PdfWriter({{"ibis on a page"}}).Write());
        server = new tvxengine::Server;
        ASSERT_EQ(enginetest::buildIndex(*server, folder->Path("index"), folder->Path("docs")), "");
    }
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }

    // Selects the item named `name` among the results of `request`.
    static std::shared_ptr<tvxengine::SearchResults> Select(const std::string& request,
                                                            const std::string& name) {
        auto found = enginetest::search(*server, folder->Path("index"), request);
        for (int i = 0; i < found.results->Count(); ++i) {
            // DocDetailItem reads the selected document, so each one is selected before its name
            // is compared. On a match the loop returns at once and leaves that document selected
            // for the caller.
            found.results->GetNthDoc(i);
            if (found.results->DocDetailItem("_shortName") == name) {
                return found.results;
            }
        }
        // ADD_FAILURE records the failure without ending the test, so the caller goes on with
        // whatever document was selected last.
        ADD_FAILURE() << request << " did not find " << name;
        return found.results;
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* HitOffsetsTest::folder = nullptr;
tvxengine::Server* HitOffsetsTest::server = nullptr;

TEST_P(HitOffsetsTest, TheFileBytesAtEachOffsetAreTheHitWord) {
    const OffsetCase& c = GetParam();
    const auto results = Select(c.request, c.name);
    const auto ranges = results->DocHitByteRanges();
    // Has to stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(ranges.size(), c.words.size()) << results->DocHitByteOffsets();
    std::string text;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const auto [offset, length] = ranges[i];
        // substr would silently shorten a range that runs past the end of the file, so the bound
        // is checked first.
        ASSERT_LE(offset + length, c.content.size());
        EXPECT_EQ(foldText(c.decode(c.content.substr(offset, length))), c.words[i])
            << "hit " << i << " at " << offset << " length " << length;
        text += std::to_string(offset) + " " + std::to_string(length) + "\n";
    }
    EXPECT_EQ(results->DocHitByteOffsets(), text);
}

INSTANTIATE_TEST_SUITE_P(Encodings, HitOffsetsTest, ::testing::ValuesIn(offsetCases()),
                         [](const ::testing::TestParamInfo<OffsetCase>& p) {
                             // googletest allows only letters, digits and underscores in these
                             // names, so "utf8.txt" becomes "utf8_txt". Every case name needs a
                             // dot, and only the first is replaced.
                             std::string name = p.param.name;
                             name[name.find('.')] = '_';
                             return name;
                         });

TEST_F(HitOffsetsTest, TheTextIsOneHitALine) {
    // Offsets count bytes, not characters: "naïve " takes 7 bytes because ï takes two, and "Café"
    // takes 5.
    EXPECT_EQ(Select("caf\xC3\xA9", "utf8.txt")->DocHitByteOffsets(), "7 5\n19 5\n");
    // A character reference is all of its bytes: "caf&eacute;" is 11.
    EXPECT_EQ(Select("caf\xC3\xA9", "page.html")->DocHitByteOffsets(), "47 11\n");
}

TEST_F(HitOffsetsTest, NothingWithoutASelectionOrForAPdf) {
    auto results = Select("ibis", "book.pdf");
    EXPECT_EQ(results->DocHitByteOffsets(), "");
    // An index of -1 clears the selection, so the empty answers below come from having no
    // document, not from the PDF.
    results->GetNthDoc(-1);
    EXPECT_EQ(results->DocHitByteOffsets(), "");
    EXPECT_TRUE(results->DocHitByteRanges().empty());
}

}  // namespace
