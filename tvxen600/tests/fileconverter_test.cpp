// File conversion with marked hits over a real index of real files: each input kind (text in
// three encodings, HTML with meta fields and scripts, XML, binary, PDF), each output format,
// the hit markers, escaping, script removal, output to a string and to a file, a converter
// made without a server, and the errors.
#include "engine/fileconverter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/indexjob.h"
#include "engine/options.h"
#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"
#include "tvxen600/tests/pdffixture.h"

namespace {

using enginetest::TempFolder;
using testing::HasSubstr;
using testing::Not;
using tvxengine::FileConverter;

// 1 alpha 2 beta 3 gamma 4 delta 5 café 6 😀 7 omega
const char* const kPlain = "alpha <beta> & {gamma} \\ delta caf\xC3\xA9 \xF0\x9F\x98\x80 omega";

// Title words 1-2, heading 3-4, then 5 café 6 tau 7 upsilon 8 phi; the meta field
// "description" after a gap: 109 lambda 110 mu.
const char* const kPage =
    "<html><head><title>Page title</title>\n"
    "<meta name=\"description\" content=\"lambda mu\">\n"
    "<script>document.write('sigma');</script>\n"
    "</head>\n"
    "<body onload=\"evil()\"><h1>Heading rho</h1>\n"
    "<p>caf&eacute; tau <a href=\"  JavaScript:alert(1)\">upsilon</a> "
    "<a href=\"other.html\" onclick=\"x()\">phi</a></p>\n"
    "</body></html>\n";

// One temporary folder, one server and one index serve the whole suite, since building the index
// for each test would repeat the same work. The index covers docs only. Tests that need further
// files write them to other subfolders (bare, out, hostile), so the indexed documents stay the
// same whatever order the tests run in.
class FileConverterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder has to exist before anything else here, because Index() and Doc() go through
        // this pointer.
        folder = new TempFolder;
        folder->Write("docs/plain.txt", kPlain);
        folder->Write("docs/page.html", kPage);
        // Low byte first, with a byte-order mark in front. The mark must not show up in converted
        // output.
        folder->Write("docs/utf16.txt", enginetest::utf16Bytes(u"zeta eta theta", false, true));
        // Neither accented byte is valid UTF-8 here: 0xE9 is followed by a blank and 0xEF by a
        // plain letter, so the file can only be read as code page text.
        folder->Write("docs/cp1252.txt", "caf\xE9 na\xEFve kappa");
        folder->Write("docs/data.xml",
                      "<?xml version=\"1.0\"?><doc><name>chi psi</name>"
                      "<body>omicron &amp; pi</body></doc>");
        // The last piece needs its explicit length of 5: it starts with a zero byte, and a plain C
        // string would end there and come out empty. The control bytes form no words, so BINARY is
        // word 1 and word1 is word 2.
        folder->Write("docs/blob.bin", std::string("\x01\x02\x03\x04", 4) + "BINARY" +
                                           std::string(3, '\0') + "word1 word2" +
                                           std::string("\0\x07xy\0", 5) + "runs here\xFF");
        // Two pages with three and two words. Positions run on across pages, so "second" is word
        // 4.
        folder->Write("docs/book.pdf",
                      enginetest::PdfWriter({{"first page words"}, {"second page"}}).Write());
        server = new tvxengine::Server;
        // Runs after all the writes, as the job indexes what it finds in docs at that moment. An
        // empty string means the job succeeded; otherwise its error text appears in the failure.
        ASSERT_EQ(enginetest::buildIndex(*server, Index(), folder->Path("docs")), "");
    }
    static void TearDownTestSuite() {
        // The server goes first, so that the folder holding its index outlives it.
        delete server;
        delete folder;
    }
    // The index lies beside docs and not inside it, which keeps its own files out of the folder
    // being indexed.
    static std::string Index() { return folder->Path("index"); }
    static std::string Doc(const std::string& name) { return folder->Path("docs/" + name); }

    // A converter of `name` to a string, hits `hits`, "<<" and ">>" around them.
    std::unique_ptr<FileConverter> Converter(const std::string& name, const std::string& hits,
                                             int format) {
        auto converter = server->NewFileConverter();
        converter->SetInputFile(Doc(name));
        // With the index path set, the document is read with the settings stored in that index, so
        // the hit positions mean the same words as they did when it was indexed.
        converter->SetDocIndexPath(Index());
        converter->SetHits(hits);
        converter->SetBeforeHit("<<");
        converter->SetAfterHit(">>");
        converter->SetOutputFormat(format);
        converter->SetOutputToString(true);
        return converter;
    }

    // The output of converting `name`, with no error expected.
    std::string Convert(const std::string& name, const std::string& hits, int format) {
        auto converter = Converter(name, hits, format);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(converter->Execute()) << converter->Errors().Text();
        // Checked apart from the result of Execute, which can be true while errors are recorded,
        // for example for hit positions the document does not hold.
        EXPECT_EQ(converter->Errors().Count(), 0) << converter->Errors().Text();
        return converter->OutputString();
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* FileConverterTest::folder = nullptr;
tvxengine::Server* FileConverterTest::server = nullptr;

TEST_F(FileConverterTest, TextOutputMarksHitsAtTheStartMiddleAndEnd) {
    // Punctuation takes no position and stays outside the markers: beta is 2, gamma 3, delta 4,
    // and the emoji counts as word 6, which makes omega 7. Text output escapes nothing, so the
    // angle brackets and the ampersand come out as they are.
    EXPECT_EQ(Convert("plain.txt", "1 4 7", tvxengine::kConvertToText),
              "<<alpha>> <beta> & {gamma} \\ <<delta>> caf\xC3\xA9 \xF0\x9F\x98\x80 <<omega>>");
}

TEST_F(FileConverterTest, MarkersNumberTheHitsAndLinkTheFirstAndLastToTheTop) {
    // The hits are given out of order on purpose. Markers are numbered by place in the document,
    // so alpha is 1, delta 2 and omega 3. The first hit has 0 as its previous and the last has 0
    // as its next, giving [0<1>2], [1<2>3] and [2<3>0].
    auto converter = Converter("plain.txt", "7 1 4", tvxengine::kConvertToText);
    converter->SetBeforeHit("[%%PrevHit%%<%%ThisHit%%>%%NextHit%%]");
    converter->SetAfterHit("(/%%ThisHit%%)");
    converter->SetHeader("HEAD ");
    converter->SetFooter(" FOOT");
    ASSERT_TRUE(converter->Execute());
    EXPECT_EQ(converter->OutputString(),
              "HEAD [0<1>2]alpha(/1) <beta> & {gamma} \\ [1<2>3]delta(/2) caf\xC3\xA9 "
              "\xF0\x9F\x98\x80 [2<3>0]omega(/3) FOOT");
}

TEST_F(FileConverterTest, TheResultItemGivesFileHitsAndIndex) {
    const auto found = enginetest::search(*server, Index(), "delta or omega");
    ASSERT_EQ(found.names, std::set<std::string>{"plain.txt"});
    auto converter = server->NewFileConverter();
    // Takes input file, hits and index path from the first result, so none of them is set by hand
    // in this test.
    ASSERT_TRUE(converter->SetInputItem(*found.results, 0));
    EXPECT_EQ(converter->InputFile(), Doc("plain.txt"));
    EXPECT_EQ(converter->Hits(), "4 7");
    EXPECT_EQ(converter->DocIndexPath(), found.results->DocDetailItem("_indexPath"));
    // The search found one document, so item 1 is out of range. The refused call leaves the values
    // of item 0 in place, and the conversion below still marks delta and omega.
    EXPECT_FALSE(converter->SetInputItem(*found.results, 1));
    converter->SetOutputToString(true);
    converter->SetOutputFormat(tvxengine::kConvertToText);
    converter->SetBeforeHit("*");
    ASSERT_TRUE(converter->Execute()) << converter->Errors().Text();
    // No text after the hit was set, so the word is followed directly by the rest of the line.
    EXPECT_THAT(converter->OutputString(), HasSubstr("*delta caf"));
    EXPECT_THAT(converter->OutputString(), HasSubstr("*omega"));
}

TEST_F(FileConverterTest, HtmlOutputOfTextEscapesAndAnchorsTheLastHit) {
    auto converter = Converter("plain.txt", "1 4 7", 0);  // HTML when not set
    converter->SetBeforeHit("<b id=%%ThisHit%%>");
    converter->SetAfterHit("</b>");
    converter->SetHeader("<h1>Top</h1>");
    converter->SetFooter("<hr>End");
    // The quotes in this address would end the href attribute early, so they must come out as
    // &quot;.
    converter->SetBaseHref("file:///x/a \"b\".txt");
    converter->SetConvertFlags(tvxengine::kConvertHitAnchors);
    ASSERT_TRUE(converter->Execute());
    const std::string out = converter->OutputString();
    EXPECT_THAT(out, HasSubstr("<meta charset=\"utf-8\">"));
    EXPECT_THAT(out, HasSubstr("<base href=\"file:///x/a &quot;b&quot;.txt\">"));
    // The anchor for hit 0 stands before the header, so that a link to the previous hit from the
    // first one leads to the very top.
    EXPECT_THAT(out, HasSubstr("<a name=\"hit0\"></a><h1>Top</h1><pre"));
    // The document's own brackets and ampersand are escaped while the markers go in as markup.
    // Only the last of the three hits gets the hit_last anchor, placed just before its marker.
    EXPECT_THAT(out,
                HasSubstr("><b id=1>alpha</b> &lt;beta&gt; &amp; {gamma} \\ <b id=2>delta</b> "
                          "caf\xC3\xA9 \xF0\x9F\x98\x80 <a name=\"hit_last\"></a><b id=3>omega</b>"
                          "</pre>\n"
                          "<hr>End\n</body></html>\n"));
    // Without the anchors bit, no anchors of the converter's own.
    converter->SetConvertFlags(0);
    // The same converter runs again with its other settings kept, and the new output replaces the
    // old one.
    ASSERT_TRUE(converter->Execute());
    EXPECT_THAT(converter->OutputString(), Not(HasSubstr("hit_last")));
    EXPECT_THAT(converter->OutputString(), Not(HasSubstr("hit0")));
}

TEST_F(FileConverterTest, RtfOutputEscapesAndWritesUnicodeAsSignedUnits) {
    // RTF writes a character beyond ASCII as a signed 16-bit number followed by a substitute for
    // readers that lack it. é is 233. The emoji needs two UTF-16 units, 0xD83D and 0xDE00, that is
    // 55357 and 56832; less 65536 each they become -10179 and -8704. Both units stay within one
    // pair of markers.
    auto converter = Converter("plain.txt", "1 5 6 7", tvxengine::kConvertToRtf);
    converter->SetBeforeHit("{\\b ");
    converter->SetAfterHit("}");
    converter->SetHeader("{\\colortbl;}");
    converter->SetFooter("\\par END");
    ASSERT_TRUE(converter->Execute());
    // Braces and backslashes of the document are escaped, since they are RTF syntax, but those in
    // the header, footer and markers are written as given.
    EXPECT_EQ(converter->OutputString(),
              "{\\rtf1{\\colortbl;}\n{\\b alpha} <beta> & \\{gamma\\} \\\\ delta "
              "{\\b caf\\u233?} {\\b \\u-10179?\\u-8704?} {\\b omega}\\par END}");
}

TEST_F(FileConverterTest, HtmlKeepsItsMarkupWithHitsInPlaceAndScriptsRemoved) {
    // Field words start 101 positions after the last word before them: the page ends with word 8,
    // so lambda is 109.
    auto converter = Converter("page.html", "5 8 109", tvxengine::kConvertToHtml);
    converter->SetBeforeHit("<em>");
    converter->SetAfterHit("</em>");
    converter->SetHeader("<div>HEADER</div>");
    converter->SetFooter("<div>FOOTER</div>");
    converter->SetBaseHref("file:///docs/page.html");
    ASSERT_TRUE(converter->Execute()) << converter->Errors().Text();
    const std::string out = converter->OutputString();
    // The charset comes first inside the head, ahead of the title, and the base address follows
    // it.
    EXPECT_THAT(out,
                HasSubstr("<head><meta charset=\"utf-8\"><base href=\"file:///docs/page.html\">"
                          "<title>Page title</title>"));
    EXPECT_THAT(out, HasSubstr("<body><div>HEADER</div><h1>Heading rho</h1>"));
    // The entity keeps its source spelling and is marked as a whole. The script link loses its
    // href although the address starts with blanks and mixes upper and lower case, while the
    // ordinary link loses only its onclick.
    EXPECT_THAT(out, HasSubstr("<p><em>caf&eacute;</em> tau <a>upsilon</a> "
                               "<a href=\"other.html\"><em>phi</em></a></p>"));
    // A meta field is not visible in the page itself, so it is listed after the body text with its
    // hit marked, and the footer comes after that list.
    EXPECT_THAT(out, HasSubstr("<b>description</b>: <em>lambda</em> mu<br>\n</p>\n"
                               "<div>FOOTER</div></body></html>"));
    for (const char* gone :
         {"<script", "document.write", "onload", "onclick", "evil", "JavaScript:", "alert"}) {
        EXPECT_THAT(out, Not(HasSubstr(gone))) << gone;
    }
    converter->SetConvertFlags(tvxengine::kConvertKeepScripts);
    ASSERT_TRUE(converter->Execute());
    EXPECT_THAT(converter->OutputString(), HasSubstr("<script>document.write('sigma');</script>"));
    EXPECT_THAT(converter->OutputString(), HasSubstr("<body onload=\"evil()\">"));
    EXPECT_THAT(converter->OutputString(), HasSubstr("onclick=\"x()\""));
}

// Without head and body tags, the charset still comes after the doctype (a page that starts
// with anything else is read in quirks mode), the header before the text, the footer last.
TEST_F(FileConverterTest, HtmlWithoutHeadOrBodyStillGetsCharsetHeaderAndFooter) {
    // Written outside docs, so it is not in the index. The converter below gets no index path
    // either, and reads the file with the default options.
    folder->Write("bare/bare.html", "<!DOCTYPE html><html><p>lone word</p></html>");
    auto converter = server->NewFileConverter();
    converter->SetInputFile(folder->Path("bare/bare.html"));
    converter->SetHits("2");
    converter->SetBeforeHit("[");
    converter->SetAfterHit("]");
    converter->SetHeader("<div>H</div>");
    converter->SetFooter("<div>F</div>");
    converter->SetOutputToString(true);
    ASSERT_TRUE(converter->Execute()) << converter->Errors().Text();
    EXPECT_EQ(converter->OutputString(),
              "<!DOCTYPE html><html><meta charset=\"utf-8\"><div>H</div><p>lone [word]</p>"
              "<div>F</div></html>");
}

// What the program gives (header, markers) is written as given, scripts and all: a window's
// hit navigation lives in them.
TEST_F(FileConverterTest, TheProgramsOwnMarkupKeepsItsScripts) {
    auto converter = Converter("page.html", "5", tvxengine::kConvertToHtml);
    converter->SetBeforeHit("<A HREF=\"javascript:gotoHit('hit%%PrevHit%%')\">&lt;&lt;</A>");
    converter->SetHeader("<script>function gotoHit(where) {}</script><A Name=hit0></A>");
    converter->SetConvertFlags(2);
    ASSERT_TRUE(converter->Execute());
    const std::string out = converter->OutputString();
    // The converter's own hit0 anchor precedes the header, which brings another one. Both stay, as
    // the header is not examined.
    EXPECT_THAT(out, HasSubstr("<body><a name=\"hit0\"></a><script>function gotoHit(where) {}"
                               "</script><A Name=hit0></A>"));
    // The only hit is first and last at once: its previous hit is 0, which turns the link into
    // hit0, and it carries the hit_last anchor.
    EXPECT_THAT(out, HasSubstr("<a name=\"hit_last\"></a><A HREF=\"javascript:gotoHit('hit0')\">"
                               "&lt;&lt;</A>caf&eacute;"));
}

TEST_F(FileConverterTest, HitsInAnHtmlTitleCountButAreNotMarked) {
    // Word 2 is "title" and word 4 is "rho". A title element can hold no markup, so its hit gets
    // no marker but still uses up number 1, and rho is numbered 2.
    auto converter = Converter("page.html", "2 4", tvxengine::kConvertToHtml);
    converter->SetBeforeHit("<em>%%ThisHit%%:");
    converter->SetAfterHit("</em>");
    ASSERT_TRUE(converter->Execute());
    EXPECT_THAT(converter->OutputString(), HasSubstr("<title>Page title</title>"));
    EXPECT_THAT(converter->OutputString(), HasSubstr("Heading <em>2:rho</em>"));
}

TEST_F(FileConverterTest, EveryEncodingAndKindOfFileIsReadAsTheIndexerReadIt) {
    const int text = tvxengine::kConvertToText;
    EXPECT_EQ(Convert("utf16.txt", "1 3", text), "<<zeta>> eta <<theta>>");
    EXPECT_EQ(Convert("cp1252.txt", "2", text), "caf\xC3\xA9 <<na\xC3\xAFve>> kappa");
    // The text holds chi, psi, omicron and pi as words 1 to 4. The field "name" then takes 105 and
    // 106, and "body" starts 101 later at 207. So 3 and 207 are the same omicron, once in the text
    // and once in the field list.
    const std::string xml = Convert("data.xml", "3 207", text);
    EXPECT_THAT(xml, HasSubstr("<<omicron>> & pi"));
    EXPECT_THAT(xml, HasSubstr("\n\nname: chi psi\nbody: <<omicron>> & pi\n"));
    // Binary files are read as code page text by default, zero bytes as blanks.
    EXPECT_EQ(Convert("blob.bin", "2", text),
              "\x01\x02\x03\x04"
              "BINARY   <<word1>> word2 \x07xy runs here\xC3\xBF");
    // A page break is a form feed in text output and a rule in HTML output.
    const std::string pdf = Convert("book.pdf", "1 4", text);
    EXPECT_THAT(pdf, HasSubstr("<<first>> page words"));
    EXPECT_THAT(pdf, HasSubstr("\f<<second>> page"));
    EXPECT_THAT(Convert("book.pdf", "4", tvxengine::kConvertToHtml),
                HasSubstr("<hr>\n<<second>> page"));
}

TEST_F(FileConverterTest, InputFieldsFollowTheFileAndAreShownWithTheirHits) {
    // The file ends with word 7, so the first field starts at 108 with nu, followed by xi at 109.
    // The next field starts at 109 + 101 = 210.
    auto converter = Converter("plain.txt", "108 109 210", tvxengine::kConvertToText);
    // Names and values alternate, separated by tabs. The star before a name is not shown in the
    // output.
    converter->SetInputFields("CustomField1\tnu xi\t*Hidden\tone");
    ASSERT_TRUE(converter->Execute()) << converter->Errors().Text();
    EXPECT_EQ(converter->OutputString(),
              std::string(kPlain) + "\n\nCustomField1: <<nu>> <<xi>>\nHidden: <<one>>\n");
    converter->SetConvertFlags(tvxengine::kConvertNoFields);
    ASSERT_TRUE(converter->Execute());
    EXPECT_EQ(converter->OutputString(), kPlain);
}

TEST_F(FileConverterTest, OutputStringIsCutOnACharacterBoundary) {
    auto converter = Converter("plain.txt", "", tvxengine::kConvertToText);
    // The two bytes of "é" are 34-35, the four of the emoji 37-40.
    for (const auto& [max, expected] : std::vector<std::pair<int, size_t>>{
             {35, 34}, {36, 36}, {39, 37}, {41, 41}, {1, 1}, {0, std::string(kPlain).size()}}) {
        // A limit of 35 would split the é, so the output stops at 34; 39 falls inside the emoji
        // and gives 37. Limits of 36 and 41 lie on a boundary and are used in full, and 0 means no
        // limit.
        converter->SetOutputStringMaxSize(max);
        ASSERT_TRUE(converter->Execute());
        EXPECT_EQ(converter->OutputString(), std::string(kPlain).substr(0, expected)) << max;
    }
}

TEST_F(FileConverterTest, AFileIsReplacedOnlyByAWholeOutput) {
    // This also creates the out folder, whose entries are counted at the end.
    const std::string out = folder->Write("out/converted.html", "old content");
    auto converter = Converter("plain.txt", "1", tvxengine::kConvertToText);
    converter->SetOutputToString(false);
    converter->SetOutputFile(out);
    ASSERT_TRUE(converter->Execute()) << converter->Errors().Text();
    EXPECT_EQ(testsupport::readFile(out), "<<alpha>>" + std::string(kPlain).substr(5));
    EXPECT_EQ(converter->OutputString(), "");

    // With the input missing, the run must fail before it touches the output file, which still
    // holds the previous conversion.
    converter->SetInputFile(Doc("missing.txt"));
    EXPECT_FALSE(converter->Execute());
    EXPECT_THAT(converter->Errors().Item(0), HasSubstr("missing.txt"));
    EXPECT_THAT(testsupport::readFile(out), HasSubstr("<<alpha>>"));  // untouched

    // The input is valid again, so that the next two failures can only come from the output path.
    converter->SetInputFile(Doc("plain.txt"));
    converter->SetOutputFile(folder->Path("no-such-folder/x.html"));
    EXPECT_FALSE(converter->Execute());
    EXPECT_THAT(converter->Errors().Item(0), HasSubstr("no-such-folder"));
    converter->SetOutputFile("");
    EXPECT_FALSE(converter->Execute());
    EXPECT_EQ(converter->Errors().Item(0), "No output file");
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(folder->Path("out"))) {
        ++files;  // no temporary file left beside it
    }
    EXPECT_EQ(files, 1);
}

TEST_F(FileConverterTest, PositionsTheDocumentDoesNotHoldAreErrorsAndTheRestIsMarked) {
    // Two kinds of bad hits: x7 is not a number and is reported by itself, while 50 and 99 are
    // numbers past the seventh word and share one message. Neither stops the conversion, so
    // Execute still returns true and words 1 and 7 are marked.
    auto converter = Converter("plain.txt", "1 50 x7 7 99", tvxengine::kConvertToText);
    EXPECT_TRUE(converter->Execute());
    EXPECT_EQ(converter->Errors().Text(),
              "Not a word position in Hits: x7\nThe document holds no word at hit position "
              "50 99\n");
    EXPECT_THAT(converter->OutputString(), HasSubstr("<<alpha>>"));
    EXPECT_THAT(converter->OutputString(), HasSubstr("<<omega>>"));
    auto none = server->NewFileConverter();
    // An output is chosen so that the missing input is the only thing left to complain about.
    none->SetOutputToString(true);
    EXPECT_FALSE(none->Execute());
    EXPECT_EQ(none->Errors().Item(0), "No input file");
}

TEST_F(FileConverterTest, ConvertersCountAmongTheAllocatedObjects) {
    auto converter = server->NewFileConverter();
    // The server is shared by the suite, so the count is 1 only if the converters of earlier tests
    // are gone.
    EXPECT_THAT(server->AllocatedObjects(), HasSubstr("FileConverter 1"));
    converter.reset();
    EXPECT_THAT(server->AllocatedObjects(), Not(HasSubstr("FileConverter")));
}

TEST_F(FileConverterTest, HostileInputsAreBoundedAndDoNotBreakTheConverter) {
    std::string big;
    while (big.size() < 20 * 1024 * 1024) {
        big += "filler words of a very large file\n";
    }
    folder->Write("hostile/big.txt", big);
    folder->Write("hostile/bad.html",
                  "<html><body><p>open <b>bold &#99999999; &bogus <a href='x' onclick=y>link"
                  "<script>never closed <p>more");
    auto converter = server->NewFileConverter();
    converter->SetInputFile(folder->Path("hostile/big.txt"));
    // Each line holds seven words and there are over 600,000 lines, so position 1000000 exists. It
    // lies far beyond the output limit, which must not turn it into an error.
    converter->SetHits("1 3 1000000");
    converter->SetBeforeHit("[");
    converter->SetOutputToString(true);
    converter->SetOutputStringMaxSize(1000);
    ASSERT_TRUE(converter->Execute()) << converter->Errors().Text();
    // The limit counts the HTML around the text too. All of it is ASCII, so the cut falls at
    // exactly 1000 bytes.
    EXPECT_EQ(converter->OutputString().size(), 1000u);
    EXPECT_THAT(converter->OutputString(), HasSubstr("[filler words [of"));

    converter->SetInputFile(folder->Path("hostile/bad.html"));
    converter->SetHits("1 5");  // "open" and "link"; 99999999 is a word
    // Settings last from one run to the next, so the limit of the big file has to be lifted here.
    converter->SetOutputStringMaxSize(0);
    ASSERT_TRUE(converter->Execute()) << converter->Errors().Text();
    const std::string out = converter->OutputString();
    EXPECT_THAT(out, HasSubstr("[open <b>bold"));
    EXPECT_THAT(out, HasSubstr("<a href='x'>[link"));
    // A script that is never closed runs to the end of the file, and everything after its tag goes
    // with it.
    EXPECT_THAT(out, Not(HasSubstr("never closed")));
}

// A converter made without a server reads the document with the settings its index keeps,
// not with the default options: here numbers were not indexed, so "three" is word 2.
TEST(FileConverterWithoutServerTest, TakesTheReadingSettingsFromTheIndex) {
    TempFolder folder;
    const std::string file = folder.Write("docs/n.txt", "one 2 three");
    tvxengine::Server server;
    auto options = server.NewOptions();
    options->SetIndexNumbers(0);
    // The options must be saved before the index is built, because the index keeps the settings it
    // was built with.
    options->Save();
    ASSERT_EQ(enginetest::buildIndex(server, folder.Path("index"), folder.Path("docs")), "");

    FileConverter converter;
    converter.SetInputFile(file);
    converter.SetHits("2");
    converter.SetBeforeHit("<<");
    converter.SetAfterHit(">>");
    converter.SetOutputFormat(tvxengine::kConvertToText);
    converter.SetOutputToString(true);
    converter.SetDocIndexPath(folder.Path("index"));
    ASSERT_TRUE(converter.Execute()) << converter.Errors().Text();
    // The index skipped the number, so it takes no position: "one" is 1 and "three" is 2.
    EXPECT_EQ(converter.OutputString(), "one 2 <<three>>");
    converter.SetDocIndexPath("");  // the default options: numbers are words
    ASSERT_TRUE(converter.Execute()) << converter.Errors().Text();
    EXPECT_EQ(converter.OutputString(), "one <<2>> three");
}

}  // namespace
