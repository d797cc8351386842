// An HTML page's furniture (title, header, navigation, footer): marked in its text, which
// stays word for word what it was, so that searches find the same words at the same places.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tvxen600/documents/markuptext.h"

namespace {

using tvxengine::detail::ParsedDocument;
using tvxengine::detail::parseHtml;

// The text of each furniture range, blank runs squeezed.
std::vector<std::string> furnitureOf(const ParsedDocument& doc) {
    // A range is a pair of offsets into doc.text, with end one past its last byte. A range of
    // blanks alone would still give an entry, an empty string, so the number of results equals the
    // number of ranges.
    std::vector<std::string> out;
    for (const auto& [start, end] : doc.furniture) {
        std::string squeezed;
        bool blank = false;
        for (char c : doc.text.substr(start, end - start)) {
            if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
                // A blank is just remembered here and written before the next other character.
                // Blanks at the start are dropped because squeezed is still empty, and those at
                // the end because nothing follows: " a \n b " gives "a b".
                blank = !squeezed.empty();
                continue;
            }
            squeezed += std::string(blank ? " " : "") + c;
            blank = false;
        }
        out.push_back(squeezed);
    }
    return out;
}

// furniture lists the expected texts in the order of their ranges in the page, with blank runs
// squeezed as furnitureOf does.
struct FurnitureCase {
    const char* name;
    const char* html;
    std::vector<std::string> furniture;
};

std::ostream& operator<<(std::ostream& out, const FurnitureCase& c) {
    return out << c.name;
}

class PageFurnitureTest : public ::testing::TestWithParam<FurnitureCase> {};

TEST_P(PageFurnitureTest, MarksTheRangesOfThePagesFurniture) {
    const FurnitureCase& c = GetParam();
    EXPECT_EQ(furnitureOf(parseHtml(c.html)), c.furniture);
}

// A first heading counts as furniture when it repeats the title, with case and runs of blanks
// ignored, even if navigation stands between them; the same words in a later paragraph do not
// count. Nested furniture gives one range for the outermost element, and an element left open runs
// to the end of the page.
const FurnitureCase kFurnitureCases[] = {
    {"TitleHeaderNavAndFooter",
     "<html><head><title>T one</title></head><body><header><h1>Head</h1></header>"
     "<nav><a href=x>a</a> <a href=y>b</a></nav><main><p>main text</p></main>"
     "<footer>foot</footer></body></html>",
     {"T one", "Head", "a b", "foot"}},
    {"NoFurniture", "<p>just text</p>", {}},
    {"ATitleRepeatedByTheFirstHeading",
     "<title>Tide &amp; tables</title><h1>Tide  &amp; TABLES</h1><p>Tide tables</p>",
     {"Tide & tables", "Tide & TABLES"}},
    {"AFirstHeadingUnlikeTheTitle",
     "<title>Tide tables</title><h1>Harbour</h1><p>x</p>",
     {"Tide tables"}},
    {"ATitleRepeatedAfterTheNavigation",
     "<title>Tides</title><nav>home</nav><h1>Tides</h1><p>x</p>",
     {"Tides", "home", "Tides"}},
    {"ATitleRepeatedLaterIsText", "<title>Tides</title><p>x</p><p>Tides</p>", {"Tides"}},
    {"NestedFurniture", "<header>a<nav>b</nav>c</header><p>x</p><nav>d</nav>", {"a b c", "d"}},
    {"AnUnclosedNavRunsToTheEnd", "<p>x</p><nav>a<p>b</p>", {"a b"}},
    {"ASelfClosedTagOpensNothing", "<p>x</p><nav/><p>y</p>", {}},
    {"AStrayEndTag", "</nav><p>x</p>", {}},
    {"UpperCaseTags", "<NAV>a</NAV><p>x</p>", {"a"}},
    {"AScriptInsideTheNavigation", "<nav>a<script>var b;</script>c</nav><p>x</p>", {"a c"}},
    {"FurnitureAfterTheText", "<p>x</p><footer>f</footer>", {"f"}},
    {"AnUnclosedTitle", "<title>T<p>x</p>", {"T x"}},
};

// GoogleTest builds test names from these, so a case's name must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Pages, PageFurnitureTest, ::testing::ValuesIn(kFurnitureCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PageFurnitureTextTest, TheTextIsWhatItWasWithoutFurniture) {
    // header, nav and footer end a paragraph as div does: the same text, the same words.
    const std::string page =
        "<html><head><title>Beacon</title></head><body><header><h1>Beacon</h1></header>"
        "<nav><a href=x>Contents</a></nav><p>The beacon</p><footer>Notes</footer></body></html>";
    std::string plain = page;
    for (const std::string tag : {"header", "nav", "footer"}) {
        // Searching for the name with its ">" catches start and end tags alike, provided the start
        // tag has no attributes, as in this page. The loop ends because "div>" contains none of
        // the three names.
        for (size_t at; (at = plain.find(tag + ">")) != std::string::npos;) {
            plain.replace(at, tag.size(), "div");
        }
    }
    const ParsedDocument furnished = parseHtml(page);
    EXPECT_EQ(furnished.text, parseHtml(plain).text);
    EXPECT_EQ(furnished.title, "Beacon");
    // Shows that the page really had ranges marked, since equal texts would prove little if
    // nothing had been.
    EXPECT_FALSE(furnished.furniture.empty());
}

TEST(PageFurnitureTextTest, APageKeepsAtMostItsBoundOfRanges) {
    std::string page;
    // The paragraph between two navigations keeps their ranges apart, so there are 3000 candidates
    // for 1024 places. The letter n occurs in the navigations alone, so counting it shows that
    // text past the bound is kept, though unmarked.
    for (int i = 0; i < 3000; ++i) {
        page += "<nav>n</nav><p>x</p>";
    }
    const ParsedDocument doc = parseHtml(page);
    EXPECT_EQ(doc.furniture.size(), 1024u);
    EXPECT_EQ(std::count(doc.text.begin(), doc.text.end(), 'n'), 3000);
}

}  // namespace
