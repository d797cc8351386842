/*
 * Exercises the index library class through its public calls: a file or text goes in, and the
 * resulting name, folders and item list are compared with expected values. A library file comes in
 * two forms, an XML element or plain text with a header line, and both go through the same read
 * call. Most tests use a fixture that writes content to a temporary folder and reads it back, so
 * relative index paths are expected to resolve against that folder. Items hold UTF-16 text, which
 * a helper turns into UTF-8 pairs to make whole lists comparable at once. Within one test the
 * fixture keeps a single library, so a later read also shows what becomes of the earlier contents.
 */
#include "xml/dindexlibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/textencoding.h"
#include "testsupport/tempfolder.h"

using namespace common;

using xml::DIndexLibrary;
using xml::DIndexLibraryItem;

namespace {

// The library gets its text conversions from outside as function pointers. They are matched by
// position: UTF-8 to UTF-16 first, then the way back.
DIndexLibrary::TextConversions conversions() {
    return {&utf8ToUtf16, &utf16ToUtf8};
}

// Name and IndexPath of every item, as UTF-8.
std::vector<std::pair<std::string, std::string>> namesAndPaths(const DIndexLibrary& library) {
    std::vector<std::pair<std::string, std::string>> result;
    // item() returns a pointer that is null outside the list, so the loop must stay below count()
    // for the dereference to hold.
    for (int i = 0; i < library.count(); ++i)
        result.emplace_back(utf16ToUtf8(library.item(i)->name),
                            utf16ToUtf8(library.item(i)->indexPath));
    return result;
}

// Sets just the name and the path and leaves the other fields at their defaults, which is enough
// for tests that add items without any file.
DIndexLibraryItem localItem(std::u16string name, std::u16string indexPath) {
    DIndexLibraryItem item;
    item.name = std::move(name);
    item.indexPath = std::move(indexPath);
    return item;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// GoogleTest builds a new fixture object for each test, so no items or files carry over between
// tests. Reads inside one test do share library_.
class DIndexLibraryTest : public ::testing::Test {
protected:
    // Writes `content` as "TolvenixWeb.ilb" and reads it; returns what read returned.
    int readLibrary(std::string_view content) {
        // The path is kept because libraryFolder() and the fileName() checks depend on it, so
        // readLibrary() must run before libraryFolder() gives a useful answer.
        fileName_ = folder_.write("TolvenixWeb.ilb", content);
        return library_.read(fileName_);
    }
    // Serves to hand read() a folder where it expects a file.
    std::string folderPath() const { return (folder_ / "").string(); }
    // The folder without its trailing separator, as the library resolves against it.
    std::string libraryFolder() const { return DIndexLibrary::folderOf(fileName_); }

    testsupport::TempFolder folder_;
    std::string fileName_;
    DIndexLibrary library_{conversions()};
};

// Covers the tolerant side of the XML form: tag names match in any case, a root tag inside a
// comment does not count, an Item is found inside a Group as well, and a second root element has
// no effect, so the name is not "second".
TEST_F(DIndexLibraryTest, ReadsXmlLibraryValuesAndItems) {
    ASSERT_EQ(readLibrary("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<!-- an example: <TolvenixIndexLibrary> -->\n"
                          "<tolvenixindexlibrary>\n"
                          "  <NAME> Web indexes </NAME>\n"
                          "  <Action>search</Action>\n"
                          "  <BaseFolder>..\\Shared\\.\\Base</BaseFolder>\n"
                          "  <Item><IndexName>Manuals</IndexName><IndexPath>Manuals</IndexPath>"
                          "<IndexPath>ignored</IndexPath></Item>\n"
                          "  <Group><ITEM><indexname>Caf&#233; docs</indexname>\n"
                          "    <ServerUrl>http://srv.example/search</ServerUrl>\n"
                          "    <ServerPath>my docs</ServerPath><SearchForm>f1</SearchForm>\n"
                          "    <IndexPath>not used for a server index</IndexPath></ITEM></Group>\n"
                          "  <Item><IndexName></IndexName><IndexPath>/abs/../Kept</IndexPath>"
                          "<ServerPath>  </ServerPath></Item>\n"
                          "</TolvenixIndexLibrary>\n"
                          "<TolvenixIndexLibrary><Name>second</Name></TolvenixIndexLibrary>\n"),
              0);
    EXPECT_EQ(library_.name(), "Web indexes");
    EXPECT_EQ(library_.action(), "search");
    EXPECT_EQ(library_.fileName(), fileName_);
    // The base folder resolves against the library's own folder: in "..\Shared\.\Base" the ".."
    // drops the last folder and the "." vanishes, which leaves the parent plus "/Shared/Base".
    const std::string parent = DIndexLibrary::folderOf(libraryFolder());
    EXPECT_EQ(library_.baseFolder(), parent + "/Shared/Base");
    // The first item uses the first of its two IndexPath elements. The server item ignores
    // IndexPath and gets its URL, "?index=" and the server path, with the blank left unencoded.
    // The third path is absolute and therefore keeps its "..", and its empty IndexName is read as
    // a single space.
    EXPECT_EQ(namesAndPaths(library_),
              (Pairs{{"Manuals", libraryFolder() + "/Manuals"},
                     {"Caf\xC3\xA9 docs", "http://srv.example/search?index=my docs"},
                     {" ", "/abs/../Kept"}}));
    const DIndexLibraryItem& server = *library_.item(1);
    EXPECT_EQ(server.serverUrl, u"http://srv.example/search");
    EXPECT_EQ(server.serverPath, u"my docs");
    EXPECT_EQ(server.searchForm, u"f1");
    // A blank ServerPath element makes a local item and keeps the reader's " ".
    EXPECT_EQ(library_.item(2)->serverPath, u" ");
    // This item has no ServerUrl element at all, which gives an empty text; an element that is
    // present but blank gives " " instead.
    EXPECT_EQ(library_.item(2)->serverUrl, u"");
    EXPECT_EQ(library_.item(0)->searchForm, u"");
}

// A repeated path drops the item, while a repeated name only gets a number. Neither makes the read
// fail, so the result stays 0.
TEST_F(DIndexLibraryTest, KeepsNamesAndIndexPathsUnique) {
    ASSERT_EQ(readLibrary("<TolvenixIndexLibrary>\n"
                          "<Item><IndexName>Docs</IndexName><IndexPath>/i/a</IndexPath></Item>\n"
                          "<Item><IndexName>DOCS</IndexName><IndexPath>/i/b</IndexPath></Item>\n"
                          "<Item><IndexName>docs</IndexName><IndexPath>/i/c</IndexPath></Item>\n"
                          // Same path but for case: dropped, whatever its name.
                          "<Item><IndexName>Other</IndexName><IndexPath>/I/A</IndexPath></Item>\n"
                          // Same server and path: dropped.
                          "<Item><IndexName>S1</IndexName><ServerUrl>http://s/q</ServerUrl>"
                          "<ServerPath>p</ServerPath></Item>\n"
                          "<Item><IndexName>S2</IndexName><ServerUrl>http://s/q</ServerUrl>"
                          "<ServerPath>p</ServerPath></Item>\n"
                          // A listed numbered name counts as taken too.
                          "<Item><IndexName>Docs #2</IndexName><IndexPath>/i/d</IndexPath></Item>\n"
                          "</TolvenixIndexLibrary>"),
              0);
    // "DOCS" meets "Docs" and becomes "DOCS #2"; "docs" then finds #2 taken and becomes "docs #3".
    // The last item's own name, "Docs #2", is taken by then, and the number is appended to the
    // whole of it, giving "Docs #2 #2".
    EXPECT_EQ(namesAndPaths(library_), (Pairs{{"Docs", "/i/a"},
                                              {"DOCS #2", "/i/b"},
                                              {"docs #3", "/i/c"},
                                              {"S1", "http://s/q?index=p"},
                                              {"Docs #2 #2", "/i/d"}}));
    EXPECT_EQ(library_.findByName(u"dOcS #3"), 2);
    // Dropped items take up no index: S1 is the fifth Item element of the text but has index 3,
    // because "Other" was not kept.
    EXPECT_EQ(library_.findByIndexPath(u"HTTP://S/Q?INDEX=P"), 3);
    EXPECT_EQ(library_.findByName(u"missing"), -1);
    // Five items remain, so 5 is the first index past the end.
    EXPECT_EQ(library_.item(5), nullptr);
    EXPECT_EQ(library_.item(-1), nullptr);
}

// Case is ignored beyond ASCII too, here for Latin, Greek and Cyrillic letters. The unequal pairs
// guard against folding by a plain offset: U+00D7 and U+00F7 lie 0x20 apart just as upper and
// lower case letters do, and so do "[" (0x5B) and "{" (0x7B), yet none of them is a letter.
TEST(DIndexLibraryItemTest, ComparesWithoutRegardToCase) {
    struct Case {
        std::u16string a;
        std::u16string b;
        bool same;
    } cases[] = {
        {u"Manuals", u"mANUALS", true},
        {u"Caf\u00C9", u"caf\u00E9", true},
        {u"\u0141\u00F3d\u017A", u"\u0142\u00D3D\u0179", true},  // Łódź
        {u"\u0391\u03B8\u03AE\u03BD\u03B1", u"\u03B1\u0398\u03AE\u039D\u0391", true},
        {u"\u041C\u043E\u0441\u043A\u0432\u0430", u"\u043C\u041E\u0421\u041A\u0412\u0410", true},
        {u"\u00D7", u"\u00F7", false},
        {u"a", u"ab", false},
        {u"[", u"{", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DIndexLibraryItem::sameText(c.a, c.b), c.same) << utf16ToUtf8(c.a);
}

// Fills every name that numbering could offer, to reach the point where addItem() has to refuse an
// item because of its name alone.
TEST(DIndexLibraryAddItemTest, NumberedNamesRunOut) {
    DIndexLibrary library(conversions());
    EXPECT_EQ(library.name(), "Library");
    EXPECT_EQ(library.room(), DIndexLibrary::kInitialRoom);
    ASSERT_EQ(library.addItem(localItem(u"Same", u"/i/1")), 0);
    // The names "Same #2" to "Same #998" are 997 items, 998 together with "Same". Each path is
    // unique, so a failure here could come only from the name or the growing list.
    for (int n = 2; n <= 998; ++n) {
        const std::u16string number = utf8ToUtf16(std::to_string(n));
        ASSERT_EQ(library.addItem(localItem(u"Same #" + number, u"/i/" + number)), 0) << n;
    }
    // The room doubles as the list grows: 20, 40, 80, ... 1280.
    EXPECT_EQ(library.room(), 1280u);
    // "SAME" collides with "Same" and with each number up to 998, and is refused although #999 is
    // still free, as the last check shows. Numbering therefore gives up after #998.
    EXPECT_EQ(library.addItem(localItem(u"SAME", u"/i/last")), -1);
    // Here the name is new, but the path equals "/i/1" apart from case, which is reason enough to
    // refuse the item.
    EXPECT_EQ(library.addItem(localItem(u"New", u"/I/1")), -1);
    // Refused items leave the list as it was.
    EXPECT_EQ(library.count(), 998);
    EXPECT_EQ(library.addItem(localItem(u"same #999", u"/i/999")), 0);
}

// In the text form the header matches in any case and with blanks around it, the second line is
// the library name, and each further line is an item: name, path, and any extra values ignored.
// Blank lines are skipped, and both line endings are accepted, as is a last line without one.
TEST_F(DIndexLibraryTest, ReadsTextForm) {
    ASSERT_EQ(readLibrary("\xEF\xBB\xBF  tolvenix INDEX library \r\n"
                          "My library  \r\n"
                          "Manuals Manuals\r\n"
                          "\r\n"
                          "   \t\r\n"
                          "\"My docs\",\"../Old, docs/x\" ignored values\r\n"
                          "Abs,/srv/a/../b\n"
                          "OnlyName\n"
                          "\"\",, Second \"/x y\"\n"
                          "manuals elsewhere"),
              0);
    EXPECT_EQ(library_.name(), "My library");
    EXPECT_EQ(library_.fileName(), fileName_);
    const std::string folder = libraryFolder();
    const std::string parent = DIndexLibrary::folderOf(folder);
    // "OnlyName" has no path, and an empty path resolves to the library folder itself. In the line
    // for "Second" the empty quotes and the commas yield no value, so "Second" becomes the name.
    // The comma in "Old, docs" survives because it is quoted.
    EXPECT_EQ(namesAndPaths(library_), (Pairs{{"Manuals", folder + "/Manuals"},
                                              {"My docs", parent + "/Old, docs/x"},
                                              {"Abs", "/srv/a/../b"},
                                              {"OnlyName", folder},
                                              {"Second", "/x y"},
                                              {"manuals #2", folder + "/elsewhere"}}));
    EXPECT_EQ(library_.item(0)->serverUrl, u"");
}

// Separates a file that is not a library (-1) from a library without items (0); the count is 0 in
// both, so callers can't tell them apart by the list.
TEST_F(DIndexLibraryTest, ReadResults) {
    struct Case {
        const char* content;
        int result;
        int count;
    } cases[] = {
        {"", -1, 0},
        {" \r\n\t\n", -1, 0},
        {"Not a library\nName\nA a\n", -1, 0},
        // A root tag with an attribute is no library element, and its first line no header.
        {"<TolvenixIndexLibrary version=\"1\"><Item><IndexName>A</IndexName></Item>"
         "</TolvenixIndexLibrary>",
         -1, 0},
        {"<TolvenixIndexLibrary><Name>Empty</Name></TolvenixIndexLibrary>", 0, 0},
        // A root that is never closed spans only itself.
        {"<TolvenixIndexLibrary><Item><IndexName>A</IndexName></Item>", 0, 0},
        {"Tolvenix Index Library\nOnly the name\n", 0, 0},
        {"Tolvenix Index Library", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readLibrary(c.content), c.result) << c.content;
        EXPECT_EQ(library_.count(), c.count) << c.content;
    }
    EXPECT_EQ(library_.read((folder_ / "missing.ilb").string()), -1);
    // A folder gives the same result as a missing file.
    EXPECT_EQ(library_.read(folderPath()), -1);
    EXPECT_EQ(library_.readText((folder_ / "missing.ilb").string()), -1);
}

// The second file has no Name, Action or BaseFolder, so anything left over from the first would
// show up in those values.
TEST_F(DIndexLibraryTest, ReadStartsFromAnEmptyLibrary) {
    ASSERT_EQ(readLibrary("<TolvenixIndexLibrary><Name>One</Name><Action>a</Action>"
                          "<BaseFolder>/b</BaseFolder>"
                          "<Item><IndexName>A</IndexName><IndexPath>/a</IndexPath></Item>"
                          "</TolvenixIndexLibrary>"),
              0);
    EXPECT_EQ(library_.baseFolder(), "/b");
    ASSERT_EQ(readLibrary("<TolvenixIndexLibrary><Item><IndexName>B</IndexName>"
                          "<IndexPath>/b</IndexPath></Item></TolvenixIndexLibrary>"),
              0);
    // After a read the name is empty when the file gives none; "Library" is just the name of a
    // newly built object.
    EXPECT_EQ(library_.name(), "");
    EXPECT_EQ(library_.action(), "");
    EXPECT_EQ(library_.baseFolder(), "");
    EXPECT_EQ(namesAndPaths(library_), (Pairs{{"B", "/b"}}));
    // A failed read clears the library as well; the items of the last good file do not survive it.
    ASSERT_EQ(readLibrary("garbage"), -1);
    EXPECT_EQ(library_.count(), 0);
    EXPECT_EQ(library_.fileName(), "");
}

// Unlike read(), readXml() keeps the items already listed, and a text without a library element
// leaves the name alone.
TEST_F(DIndexLibraryTest, ReadXmlAddsToTheList) {
    EXPECT_EQ(library_.readXml("<x/>", "/w/lib.ilb"), -1);
    EXPECT_EQ(library_.name(), "Library");
    const char* text =
        "<TolvenixIndexLibrary><Name>N</Name><Item><IndexName>A</IndexName>"
        "<IndexPath>idx</IndexPath></Item></TolvenixIndexLibrary>";
    // The text is passed in directly; the file name supplies the folder for relative paths, so
    // "idx" becomes "/w/idx" here and "/v/idx" in the next call.
    ASSERT_EQ(library_.readXml(text, "/w/lib.ilb"), 0);
    ASSERT_EQ(library_.readXml(text, "/v/lib.ilb"), 0);
    EXPECT_EQ(library_.fileName(), "/v/lib.ilb");
    // The two paths differ, so both items stay and the second is numbered for its repeated name.
    // The file name is that of the latest call.
    EXPECT_EQ(namesAndPaths(library_), (Pairs{{"A", "/w/idx"}, {"A #2", "/v/idx"}}));
}

TEST_F(DIndexLibraryTest, LongTextLineIsCutAndEndsTheReading) {
    const std::string longName(1100, 'n');
    ASSERT_EQ(readLibrary("Tolvenix Index Library\nL\nShort /s\n" + longName +
                          " /cut-away\nAfter /after\n"),
              0);
    // The cut after 1023 characters falls inside the name, so the path on that line is lost and
    // the item points to the library folder. "After" is missing because reading stops at the cut
    // line.
    EXPECT_EQ(namesAndPaths(library_),
              (Pairs{{"Short", "/s"}, {longName.substr(0, 1023), libraryFolder()}}));
    // A line of exactly the room is an ordinary line.
    const std::string fits(1023 - 3, 'f');
    // 1020 letters and the three characters of " /f" make exactly 1023, so nothing is cut and the
    // next line is still read.
    ASSERT_EQ(readLibrary("Tolvenix Index Library\nL\n" + fits + " /f\nAfter /after\n"), 0);
    EXPECT_EQ(namesAndPaths(library_), (Pairs{{fits, "/f"}, {"After", "/after"}}));
}

// Reads the sample files from the source tree, whose root the build must define as a macro. The
// expected values have to change together with those files.
TEST(DIndexLibrarySampleTest, SampleLibrariesRead) {
    const std::string samples = std::string(TOLVENIX_SOURCE_DIR) + "/samples/halvane/";
    DIndexLibrary web(conversions());
    ASSERT_EQ(web.read(samples + "TolvenixWeb.ilb"), 0);
    EXPECT_EQ(web.name(), "Tolvenix web indexes");
    // The literal is split after \xA7 because a hex escape takes in every hex digit that follows,
    // and the "a" of "ais" is one. The backslashes in the second server path stay, as a server
    // path is not normalised like a local one.
    EXPECT_EQ(
        namesAndPaths(web),
        (Pairs{{"Sample documents (this machine)", "http://127.0.0.1:8080/?index=sample"},
               {"Support notes (fran\xC3\xA7"
                "ais)",
                "https://search.example.com/cgi-bin/tvxsearch?index=C:\\Indexes\\Support FR"}}));
    EXPECT_EQ(web.item(1)->searchForm, u"support");

    DIndexLibrary local(conversions());
    ASSERT_EQ(local.read(samples + "TolvenixLocal.ilb"), 0);
    EXPECT_EQ(local.name(), "Local indexes");
    EXPECT_EQ(namesAndPaths(local), (Pairs{{"Manuals", samples + "Indexes/Manuals"},
                                           {"Support notes", samples + "Indexes/Support notes"}}));
}

// Separators keep their form, so a "\" path stays one. A file directly under the root yields "/",
// which sets it apart from a bare file name, whose folder is empty.
TEST(DIndexLibraryPathTest, FolderOf) {
    EXPECT_EQ(DIndexLibrary::folderOf("/data/Web/TolvenixWeb.ilb"), "/data/Web");
    EXPECT_EQ(DIndexLibrary::folderOf("C:\\Web\\TolvenixWeb.ilb"), "C:\\Web");
    EXPECT_EQ(DIndexLibrary::folderOf("/TolvenixWeb.ilb"), "/");
    EXPECT_EQ(DIndexLibrary::folderOf("TolvenixWeb.ilb"), "");
}

// Blanks and commas both separate values, and a run of them counts as one separator.
TEST(DIndexLibraryPathTest, SplitTextLine) {
    using Values = std::vector<std::string>;
    EXPECT_EQ(DIndexLibrary::splitTextLine("\"My docs\",  \"C:\\My Docs\" x"),
              (Values{"My docs", "C:\\My Docs", "x"}));
    // Quotes may open in the middle of a value: they protect the blank in "b c" and join it to the
    // letters around them.
    EXPECT_EQ(DIndexLibrary::splitTextLine("a\"b c\"d,,e"), (Values{"ab cd", "e"}));
    EXPECT_EQ(DIndexLibrary::splitTextLine("\"unclosed, quote"), (Values{"unclosed, quote"}));
    EXPECT_EQ(DIndexLibrary::splitTextLine("\t a"), (Values{"a"}));
    // Empty quotes add no value, so a line of separators and empty quotes gives an empty list.
    EXPECT_EQ(DIndexLibrary::splitTextLine(" , \"\" "), Values{});
}

}  // namespace
