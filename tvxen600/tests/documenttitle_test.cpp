// The title a document without one of its own gets: its first line, cut after a whole word.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/server.h"
#include "tvxen600/documents/documentreader.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using tvxengine::detail::leadingTitle;

struct TitleCase {
    const char* name;
    const char* text;
    int maxChars;
    const char* title;
};

// Makes GoogleTest print the case's name for a parameter instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TitleCase& c) {
    return out << c.name;
}

class LeadingTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(LeadingTitleTest, IsTheFirstLineCutAfterAWord) {
    const TitleCase& c = GetParam();
    EXPECT_EQ(leadingTitle(c.text, c.maxChars), c.title);
}

// In "The keepers wrote" the second word ends at character 11 and the whole line at 17. A limit of
// 13 falls inside "wrote" and goes back to 11; a limit of 12 ends on the blank, which is dropped.
// The accented title has 10 characters in 12 bytes, so a limit counted in bytes would lose its
// second word. Its literal is split before the last e because C++ would otherwise read that letter
// as part of the hex escape.
const TitleCase kTitleCases[] = {
    {"TheFirstLineOnly", "Harbour log\nday one: fog", 80, "Harbour log"},
    {"BlankLinesAndBlanksBefore", "\n \t\r\n  Harbour \t log  \nday one", 80, "Harbour log"},
    {"CutAfterAWholeWord", "The keepers wrote", 13, "The keepers"},
    {"CutWhereAWordEnds", "The keepers wrote", 11, "The keepers"},
    {"CutBeforeTheBlank", "The keepers wrote", 12, "The keepers"},
    {"AWholeLineThatFits", "The keepers wrote", 17, "The keepers wrote"},
    {"OneLongWordIsCutInside", "Lighthousekeepers wrote", 5, "Light"},
    {"CharactersNotBytes",
     "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
     "e",
     10, "caf\xC3\xA9 cr\xC3\xA8me"},
    {"CarriageReturnLineEnd", "first line\r\nsecond", 80, "first line"},
    {"PageEnd", "page one\fpage two", 80, "page one"},
    {"NoText", "", 80, ""},
    {"OnlyBlanks", "  \n\t\n\f ", 80, ""},
    {"NoRoom", "word", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, LeadingTitleTest, ::testing::ValuesIn(kTitleCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(DocumentTitleTest, AnIndexedTextFileIsTitledByItsFirstLine) {
    enginetest::TempFolder folder;
    // The expected title is 78 characters long; with the next word, "passing", it would be 86.
    folder.Write("docs/log.txt",
                 "The keepers of the Skerry Stack light kept a log of the weather, and the ships "
                 "passing by on the way\nsecond line of the log\n");
    // The page has no title element, so its first paragraph serves as the first line; the end of
    // the paragraph ends the title.
    folder.Write("docs/untitled.html", "<html><body><p>Harbour notes</p><p>kept daily</p>");
    folder.Write("docs/titled.html", "<title>Log book</title><p>kept daily</p>");
    tvxengine::Server server;
    ASSERT_EQ(enginetest::buildIndex(server, folder.Path("index"), folder.Path("docs")), "");
    const auto titleOf = [&](const std::string& request) {
        auto found = enginetest::search(server, folder.Path("index"), request);
        // Each request uses a word found in one of the three files, so result 0 is the file meant.
        EXPECT_EQ(found.results->Count(), 1) << request;
        // Makes document 0 the current one, which DocDetailItem then reads from.
        found.results->GetNthDoc(0);
        return found.results->DocDetailItem("_title");
    };
    EXPECT_EQ(titleOf("skerry"),
              "The keepers of the Skerry Stack light kept a log of the weather, and the ships");
    EXPECT_EQ(titleOf("harbour"), "Harbour notes");
    EXPECT_EQ(titleOf("book"), "Log book");
    // The same word finds the file in a plain search above, so the empty result here comes from
    // the field and not from a missing document.
    EXPECT_TRUE(
        enginetest::search(server, folder.Path("index"), "title contains skerry").names.empty())
        << "a title made from the text is not the field of a title";
}

}  // namespace
