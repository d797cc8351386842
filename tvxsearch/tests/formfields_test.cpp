// The search form's fields, the index names of a web search server, and page templates.
#include "tvxsearch/formfields.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testsupport/tempfolder.h"
#include "tvxsearch/indexroot.h"
#include "tvxsearch/markup.h"

namespace {

using tvxsearch::FormFields;

// Covers decoding ("+" and "%20" both give a space), names sent without a value, and how numbers
// are read and bounded.
TEST(FormFieldsTest, DecodesQueryStringsAndBodies) {
    FormFields form;
    std::string error;
    ASSERT_TRUE(
        form.Parse("cmd=search&request=apple%20pie&q=a+b&empty=&flag&request=second", error));
    EXPECT_EQ(form.Get("request"), "apple pie") << "the first value of a name wins";
    EXPECT_EQ(form.Get("q"), "a b");
    EXPECT_TRUE(form.Has("empty"));
    EXPECT_TRUE(form.Has("flag"));
    EXPECT_EQ(form.Get("missing", "x"), "x");
    ASSERT_TRUE(form.Parse("searchFlags=0x48904&page=7&bad=7x&fuzzy=Yes&big=99999", error));
    EXPECT_EQ(form.Number("searchFlags", 0, 0, 0x7fffffff), 0x48904);
    EXPECT_EQ(form.Number("page", 1, 1, 5), 5) << "clamped";
    EXPECT_EQ(form.Number("bad", 3, 0, 100), 7) << "the number at the start";
    // The value "a b" has no number at its start, so the default 3 comes back.
    EXPECT_EQ(form.Number("q", 3, 0, 100), 3);
    EXPECT_TRUE(form.IsOn("fuzzy"));
    EXPECT_FALSE(form.IsOn("q"));
}

TEST(FormFieldsTest, RefusesBrokenEscapesAndFormsOverTheBounds) {
    std::string error;
    // In turn: digits that are not hexadecimal, one digit too few, a broken escape in a name, and
    // a bare percent sign at the end.
    for (const char* broken : {"a=%zz", "a=%4", "%=1", "a=%"}) {
        FormFields form;
        EXPECT_FALSE(form.Parse(broken, error)) << broken;
        EXPECT_NE(error.find("escape"), std::string::npos) << broken;
    }
    FormFields big;
    // "a=" takes two bytes, so this input fills the bound exactly and is still accepted.
    EXPECT_TRUE(big.Parse("a=" + std::string(tvxsearch::kMaxFormBytes - 2, 'x'), error));
    EXPECT_FALSE(big.Parse("b", error)) << "one byte over the bound, counted over every part";

    FormFields many;
    std::string fields;
    // The loop runs up to and including the bound, which makes one field too many.
    for (size_t i = 0; i <= tvxsearch::kMaxFormFields; ++i) {
        fields += "f" + std::to_string(i) + "=1&";
    }
    EXPECT_FALSE(many.Parse(fields, error));
    EXPECT_NE(error.find("fields"), std::string::npos);
}

TEST(IndexRootTest, NamesStayUnderTheRoot) {
    testsupport::TempFolder root("tvxsearch-root");
    std::filesystem::create_directories(root / "indexes/manuals");
    // The name "outside" has nothing suspicious in it, but the link leads out of the root, so
    // checking the text of a name is not enough.
    std::filesystem::create_directory_symlink("/etc", root / "indexes/outside");
    const std::string base = (root / "indexes").string();
    struct Case {
        const char* name;
        bool accepted;
    };
    // "support/fr" was not created and is still accepted, so a name need not exist to resolve.
    // "./manuals" is refused although it would stay below the root.
    for (const Case c :
         {Case{"manuals", true}, Case{"support/fr", true}, Case{"Indexes\\Support FR", true},
          Case{"..", false}, Case{"manuals/../../x", false}, Case{"/etc", false},
          Case{"C:\\Indexes\\Manuals", false}, Case{"..\\x", false}, Case{"outside", false},
          Case{"outside/passwd", false}, Case{"", false}, Case{"./manuals", false}}) {
        std::string folder;
        std::string why;
        EXPECT_EQ(tvxsearch::resolveIndexName(base, c.name, folder, why), c.accepted) << c.name;
        if (c.accepted) {
            // The slash matters: a sibling folder such as "indexes2" would also begin with the
            // bare base path.
            EXPECT_EQ(folder.rfind(base + "/", 0), 0u) << c.name << " => " << folder;
        } else {
            EXPECT_TRUE(folder.empty()) << c.name;
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
}

// The value of A is itself "%%B%%" and must come out unfilled, so inserted text cannot pull in
// other values. The unknown name C and the lone "%%" after 100 stay as they are.
TEST(MarkupTest, TemplatesAreFilledInOnePass) {
    EXPECT_EQ(
        tvxsearch::fillTemplate("%%A%% and %%B%%, %%C%% 100%% %%A%%", {{"A", "%%B%%"}, {"B", "b"}}),
        "%%B%% and b, %%C%% 100%% %%B%%");
    EXPECT_EQ(tvxsearch::escapeMarkup("<a href=\"x\">&'"),
              "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    // A form value has its slash escaped, while a path keeps its slashes; "é" becomes its two
    // UTF-8 bytes.
    EXPECT_EQ(tvxsearch::encodeFormValue("a b/é"), "a%20b%2F%C3%A9");
    EXPECT_EQ(tvxsearch::encodePath("/lights/a b.html"), "/lights/a%20b.html");
}

}  // namespace
