#include "morwen/morwentext.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "morwen/convertersettings.h"
#include "morwen/indexingoptions.h"

namespace morwen {
namespace {

struct SplitCase {
    const char* name;
    std::string entry;
    std::string document;
    std::string hits;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

class FoundEntrySplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FoundEntrySplitTest, GivesBackTheDocumentAndItsHits) {
    const FoundEntry split = SplitFoundEntry(GetParam().entry);
    EXPECT_EQ(split.document, GetParam().document);
    EXPECT_EQ(split.hits, GetParam().hits);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FoundEntrySplitTest,
    ::testing::Values(
        SplitCase{"PathAndThreeHits", "/docs/a b.txt [3 7 12]", "/docs/a b.txt", "3 7 12"},
        SplitCase{"NameHoldingABracketSplitsAtTheLast", "/docs/x [draft].txt [4 5]",
                  "/docs/x [draft].txt", "4 5"},
        SplitCase{"NameEndingInABracketedWord", "/docs/notes [old] [9]", "/docs/notes [old]", "9"},
        SplitCase{"NoHits", "/docs/a.txt []", "/docs/a.txt", ""},
        SplitCase{"NoClosingBracket", "/docs/a.txt [1 2", "/docs/a.txt", "1 2"},
        SplitCase{"NoBracketAtAll", "/docs/a.txt", "/docs/a.txt", ""},
        SplitCase{"BracketWithoutSpaceIsPartOfTheName", "/docs/a[1].txt", "/docs/a[1].txt", ""}),
    [](const ::testing::TestParamInfo<SplitCase>& c) { return std::string(c.param.name); });

TEST(FoundEntryTest, AnEntryMadeFromADocumentSplitsBackIntoIt) {
    for (const std::string document : {"/d/a.txt", "/d/x [1] y.txt", "/d/ends [2]", ""}) {
        const std::string entry = FoundEntryText(document, "10 20 30");
        const FoundEntry split = SplitFoundEntry(entry);
        EXPECT_EQ(split.document, document) << entry;
        EXPECT_EQ(split.hits, "10 20 30") << entry;
    }
    EXPECT_EQ(FoundEntryText("/d/a.txt", "1 2"), "/d/a.txt [1 2]");
}

TEST(MorwenTextTest, TextsOfTheDialogs) {
    EXPECT_EQ(EngineVersionLine(6, 0, 1), " 6. 0 (Build  1)");
    EXPECT_EQ(EngineVersionLine(-1, 12, 0), "-1. 12 (Build  0)");
    EXPECT_EQ(InitOutcomeText(true, "Engine started"), "OK: Engine started");
    EXPECT_EQ(InitOutcomeText(false, "No home folder"), "Failed: No home folder");
    EXPECT_EQ(WordListLine("fox", 3), "fox 3\r\n");
    EXPECT_EQ(FoundStatusText("/d/a.txt", "1 2"), "Found: /d/a.txt hits = 1 2");
    EXPECT_EQ(SearchingStatusText("/idx"), "Searching /idx");
    EXPECT_EQ(
        FoundDetailText("Title: A\tSize: 10", "fox:2 dog:1"),
        "Title: A\tSize: 10\r\nHit Counts by Word: fox:2 dog:1\r\nHit Byte Offsets: \r\n\r\n");
    EXPECT_EQ(SearchOutcomeText("", 2, 15), "Search complete.   2 files with  15 hits");
    EXPECT_EQ(SearchOutcomeText("", 0, 0), "Search complete.   0 files with  0 hits");
    EXPECT_EQ(SearchOutcomeText("Index not found, Request error", 2, 15),
              "Index not found, Request error");
}

TEST(ConverterSettingsTest, EachViewFormatMarksHitsInItsOwnMarkup) {
    const ConverterSettings text = ConverterSettingsFor(kViewAsText);
    EXPECT_EQ(text.beforeHit, "<<");
    EXPECT_EQ(text.afterHit, ">>");
    EXPECT_EQ(text.header + text.footer, "");
    EXPECT_EQ(text.extension, ".txt");

    const ConverterSettings rtf = ConverterSettingsFor(kViewAsRtf);
    EXPECT_EQ(rtf.beforeHit, "\\b ");
    EXPECT_EQ(rtf.afterHit, "\\b0 ");
    EXPECT_EQ(rtf.header + rtf.footer, "");
    EXPECT_EQ(rtf.extension, ".rtf");

    const ConverterSettings html = ConverterSettingsFor(kViewAsHtml);
    EXPECT_EQ(html.beforeHit,
              "<A NAME=\"hit%%ThisHit%%\"></A><A HREF=\"#hit%%PrevHit%%\">&lt;&lt;</A><b>");
    EXPECT_EQ(html.afterHit, "</b><A HREF=\"#hit%%NextHit%%\">&gt;&gt;</A>");
    EXPECT_EQ(html.header, "<HR><A HREF=\"#hit1\">Click here for first hit</A><BR><HR>");
    EXPECT_EQ(html.footer, "<HR>Converted by the Tolvenix Engine");
    EXPECT_EQ(html.extension, ".html");

    EXPECT_EQ(ConverterSettingsFor(0).beforeHit, html.beforeHit) << "other formats are HTML";
}

TEST(IndexingOptionsTest, BinaryFilesBothWays) {
    EXPECT_EQ(BinaryFilesChoiceFor(1), BinaryFilesChoice::kFilterText);
    EXPECT_EQ(BinaryFilesChoiceFor(2), BinaryFilesChoice::kIndexCompletely);
    EXPECT_EQ(BinaryFilesChoiceFor(3), BinaryFilesChoice::kDoNotIndex);
    EXPECT_EQ(BinaryFilesChoiceFor(0), BinaryFilesChoice::kIndexCompletely);
    EXPECT_EQ(BinaryFilesChoiceFor(7), BinaryFilesChoice::kIndexCompletely);
    for (int value : {1, 2, 3})
        EXPECT_EQ(BinaryFilesValue(BinaryFilesChoiceFor(value)), value);
}

TEST(IndexingOptionsTest, HyphensBothWaysWithAllThreeForValuesOutsideOneToThree) {
    EXPECT_EQ(HyphensChoiceFor(1), HyphensChoice::kIgnore);
    EXPECT_EQ(HyphensChoiceFor(2), HyphensChoice::kSearchable);
    EXPECT_EQ(HyphensChoiceFor(3), HyphensChoice::kAsSpaces);
    for (int outside : {4, 0, -1, 5, 99})
        EXPECT_EQ(HyphensChoiceFor(outside), HyphensChoice::kAllThree) << outside;
    for (int value : {1, 2, 3, 4})
        EXPECT_EQ(HyphensValue(HyphensChoiceFor(value)), value);
}

}  // namespace
}  // namespace morwen
