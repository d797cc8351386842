// Macros (the macros file and the macro character) and connector words of other languages
// (BooleanConnectors): how they are read, their bounds and errors, and searches that use them.
#include "tvxen600/search/macros.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/options.h"
#include "engine/searchjob.h"
#include "engine/server.h"
#include "tvxen600/search/connectorwords.h"
#include "tvxen600/search/requestparser.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;
using tvxengine::detail::ConnectorWords;
using tvxengine::detail::MacroTable;
using tvxengine::detail::readConnectorWords;
using Names = std::set<std::string>;
using Texts = std::vector<std::string>;

// Both the table test and the search fixture use this text; the fixture writes it to
// config/macros.xml, and its lines are plain text in spite of that name. self, ping and pong go in
// circles on purpose: reading them gives no error, and the refusal comes when a request uses one.
const char* const kMacros =
    "# test macros\n"
    "fruit = apple or pear\n"
    "one = pear\n"
    "@Tree = oak\n"  // the macro character may come first; names have no case
    "both = @fruit and @one\n"
    "self = a or @self\n"
    "ping = @pong\n"
    "pong = @ping\n"
    "small = size < 10\n";

// A case is either accepted, with error empty and position 0, or refused, with expanded empty and
// position giving the place of the macro in the request, counted in characters from 1.
struct ExpandCase {
    const char* name;
    std::string request;
    std::string expanded;  // "" when refused
    std::string error;
    size_t position;
};

// SCOPED_TRACE prints a case through testing::PrintToString, which picks up this operator, so a
// failure shows the name of the case and not the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ExpandCase& c) {
    return out << c.name;
}

// Writes links + 1 macros, each leading to the next until the last expands to the word end.
// chain(2) gives m0 = @m1, m1 = @m2 and m2 = end, so expanding @m0 goes through three macros, one
// more than the number passed.
std::string chain(int links) {
    std::string text;
    for (int i = 0; i < links; ++i) {
        text += "m" + std::to_string(i) + " = @m" + std::to_string(i + 1) + "\n";
    }
    return text + "m" + std::to_string(links) + " = end\n";
}

TEST(MacroTableTest, ExpandsWordsThatBeginWithTheMacroCharacter) {
    MacroTable table;
    Texts errors;
    table.Read(kMacros, errors);
    // A second Read adds to the table, since names from both texts are expanded below. With the
    // bound of 10 this chain is m0 to m9, ten macros, the deepest that is still accepted.
    table.Read(chain(MacroTable::kMaxDepth - 1), errors);
    // errors[0] is evaluated when the assertion fails, so an empty list is not indexed here.
    ASSERT_TRUE(errors.empty()) << errors[0];
    MacroTable deep;
    // One link longer than the chain in table: m0 to m10, eleven macros, the shortest chain past
    // the bound.
    deep.Read(chain(MacroTable::kMaxDepth), errors);
    MacroTable growing;
    // x, y, z and w each multiply the text by eight, so @x stands for 8 * 8 * 8 * 8 = 4096 copies
    // of v. At 44 bytes a copy that is over 180000 bytes, while the nesting is five deep and
    // within the depth bound, so it must be the size bound that refuses it.
    growing.Read(
        "x = @y @y @y @y @y @y @y @y\ny = @z @z @z @z @z @z @z @z\n"
        "z = @w @w @w @w @w @w @w @w\nw = @v @v @v @v @v @v @v @v\n"
        "v = abcdefgh abcdefgh abcdefgh abcdefgh abcdefgh\n",
        errors);
    // Parentheses go round an expansion of several words, so that connectors beside the macro
    // cannot regroup them; @both shows this at two levels, with the one-word macro inside left
    // bare. In the accented request the macro is character 5 but byte 7, which tells the two ways
    // of counting apart.
    const ExpandCase cases[] = {
        {"several words become a group", "@fruit and tree", "(apple or pear) and tree", "", 0},
        {"one word stays a word", "red @one", "red pear", "", 0},
        {"names have no case", "@TREE or @tree", "oak or oak", "", 0},
        {"nested", "@both", "((apple or pear) and pear)", "", 0},
        {"after a parenthesis", "(@one)", "(pear)", "", 0},
        {"not inside a word", "me@one", "me@one", "", 0},
        {"not inside quotes", "\"@one\" or @one", "\"@one\" or pear", "", 0},
        {"a lone character stays", "@ one", "@ one", "", 0},
        {"ranges in an expansion", "fox and @small", "fox and (size < 10)", "", 0},
        {"at the depth bound", "@m0", "end", "", 0},
        {"unknown", "fox or @nothing", "", "no macro is named \"nothing\"", 8},
        {"position in characters", "\xC3\xA9t\xC3\xA9 @nothing", "",
         "no macro is named \"nothing\"", 5},
        {"itself", "@self", "", "the macro \"self\" refers to itself", 1},
        {"in a circle", "x and @ping", "", "the macro \"ping\" refers to itself", 7},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        std::string out;
        std::string error;
        // Starts at 0 for each case, so a position left by an earlier refusal cannot make a later
        // case pass.
        size_t position = 0;
        const bool ok = table.Expand(c.request, '@', out, error, position);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(ok ? out : error, ok ? c.expanded : c.error);
        EXPECT_EQ(position, c.position);
    }
    std::string out;
    std::string error;
    size_t position = 0;
    // The position is that of the macro written in the request, character 5, although the bound is
    // passed ten macros further down the chain.
    EXPECT_FALSE(deep.Expand("fox @m0", '@', out, error, position));
    EXPECT_EQ(error, "macros are nested more than 10 deep");
    EXPECT_EQ(position, 5u);
    EXPECT_FALSE(growing.Expand("@x", '@', out, error, position));
    EXPECT_EQ(error, "the request is longer than 65536 bytes once its macros are expanded");
}

TEST(MacroTableTest, LinesThatCannotBeReadAreNamed) {
    MacroTable table;
    Texts errors;
    // The long expansion has 4097 bytes, one over the limit. The last line shows that markup
    // around a macro is dropped and that &lt; is read as the character it stands for.
    table.Read("good = fox\nno equals sign\nbad name = x\n = x\nlong = " + std::string(4097, 'x') +
                   "\n<macros><macro>xml = size &lt; 5</macro></macros>\n",
               errors);
    EXPECT_EQ(errors,
              (Texts{"Macros line 2: \"name = expansion\" is expected",
                     "Macros line 3: the name \"bad name\" must be letters, digits, \"_\", "
                     "\"-\" or \".\" (at most 64)",
                     "Macros line 4: the name \"\" must be letters, digits, \"_\", \"-\" or "
                     "\".\" (at most 64)",
                     "Macros line 5: the expansion is longer than 4096 bytes"}));
    std::string out;
    std::string error;
    size_t position = 0;
    // A line that cannot be read is left out without stopping the rest: good stands before the
    // four bad lines and xml after them, and both expand.
    EXPECT_TRUE(table.Expand("@good or @xml", '@', out, error, position)) << error;
    EXPECT_EQ(out, "fox or (size < 5)");
}

TEST(ConnectorWordsTest, TheOptionIsReadAsDocumented) {
    Texts errors;
    // Words in a list may be parted by commas or by blanks, blanks around a connector's name and
    // its capitals do not matter, and the empty entries made by the closing semicolons are passed
    // over without an error.
    const ConnectorWords words = readConnectorWords(
        "and=und,et; OR = oder ou\nnot=nicht;within=nahe;contains=enth\xC3\x84lt;;", errors);
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(words.andWords, (Texts{"und", "et"}));
    EXPECT_EQ(words.orWords, (Texts{"oder", "ou"}));
    EXPECT_EQ(words.notWords, Texts{"nicht"});
    EXPECT_EQ(words.withinWords, Texts{"nahe"});
    EXPECT_EQ(words.containsWords, Texts{"enth\xC3\xA4lt"});  // folded

    // The three bad entries are reported in their order and the good one at the end adds nothing.
    // The check above found errors empty, so the list compared here comes from this call alone.
    readConnectorWords("und; maybe=vielleicht; and=a(b; and=fine", errors);
    EXPECT_EQ(errors, (Texts{"BooleanConnectors: \"und\" is not \"connector=words\"",
                             "BooleanConnectors: \"maybe=vielleicht\" names no connector: use "
                             "and, or, not, within or contains",
                             "BooleanConnectors: \"and=a(b\" holds a word that is too long or has "
                             "( ) \" or /: a(b"}));
    errors.clear();
    std::string many = "and=";
    // The <= makes one word more than the bound, so the list must be cut to the bound and the cut
    // reported once.
    for (size_t i = 0; i <= tvxengine::detail::kMaxConnectorWords; ++i) {
        many += "w" + std::to_string(i) + " ";
    }
    EXPECT_EQ(readConnectorWords(many, errors).andWords.size(),
              tvxengine::detail::kMaxConnectorWords);
    EXPECT_EQ(errors.size(), 1u);
}

TEST(ConnectorWordsTest, TheParserReadsThemBesideTheEnglishOnes) {
    Texts errors;
    tvxengine::detail::RequestSyntax syntax;
    syntax.connectors =
        readConnectorWords("and=und; or=oder; not=nicht; within=nahe; contains=enthaelt", errors);
    using tvxengine::detail::RequestNode;
    // The kind of the root node shows which connector was recognized. A connector and the negation
    // after it, as in the sixth request, give the same kind as the negation alone, and connector
    // words inside quotes are plain words of a phrase.
    const struct {
        const char* request;
        RequestNode::Kind kind;
    } cases[] = {
        {"apfel und birne", RequestNode::kAnd},
        {"apfel UND birne", RequestNode::kAnd},
        {"apfel and birne", RequestNode::kAnd},
        {"apfel oder birne", RequestNode::kOr},
        {"apfel nicht birne", RequestNode::kNot},
        {"apfel und nicht birne", RequestNode::kNot},
        {"nicht birne", RequestNode::kNot},
        {"apfel nahe/3 birne", RequestNode::kNear},
        {"apfel w/3 birne", RequestNode::kNear},
        {"titel enthaelt apfel", RequestNode::kField},
        {"\"apfel und birne\"", RequestNode::kPhrase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto parsed = parseRequest(c.request, syntax);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.root->kind, c.kind);
    }
    // The request has 9 characters, so its end is reported as position 10, one past the last; the
    // connector itself begins at character 7.
    EXPECT_EQ(parseRequest("apfel und", syntax).error,
              "Request error at position 10: \"und\" at position 7 needs a word or group after "
              "it, not the end of the request");
}

// The index and the server are built once for the suite. Options saved on the server stay in force
// for later searches and later tests, so a test calls SetOptions before it searches.
class MacroSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        folder->Write("docs/a.txt", "apple tree");
        folder->Write("docs/b.txt", "pear tree");
        folder->Write("docs/c.txt", "plum");
        folder->Write("config/macros.xml", kMacros);
        server = new tvxengine::Server;
        ASSERT_EQ(enginetest::buildIndex(*server, folder->Path("index"), folder->Path("docs")), "");
    }
    // The server goes first, because its index and its options home lie in the folder.
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }

    // Saves the options that the next searches run with. macrosFile is a bare name looked up in
    // the config folder, and a macroChar of '\0' means that no character introduces a macro.
    static void SetOptions(const std::string& macrosFile, const std::string& connectors,
                           char macroChar = '@') {
        auto options = server->NewOptions();
        options->SetOptionsHomeDir(folder->Path("config"));
        options->SetMacrosFile(macrosFile);
        options->SetBooleanConnectors(connectors);
        options->SetMacroChar(macroChar);
        options->Save();
    }
    static enginetest::Found Search(const std::string& request) {
        return enginetest::search(*server, folder->Path("index"), request);
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* MacroSearchTest::folder = nullptr;
tvxengine::Server* MacroSearchTest::server = nullptr;

TEST_F(MacroSearchTest, MacrosAndConnectorWordsFindTheirDocuments) {
    SetOptions("macros.xml", "and=und; or=oder; not=nicht");
    // The third request becomes (apple or pear) nicht pear: the group finds a.txt and b.txt, and
    // the negation takes b.txt away.
    const struct {
        const char* request;
        Names expected;
    } cases[] = {
        {"@fruit", {"a.txt", "b.txt"}},      {"@fruit and tree", {"a.txt", "b.txt"}},
        {"@fruit nicht @one", {"a.txt"}},    {"plum oder @one", {"b.txt", "c.txt"}},
        {"tree und nicht apple", {"b.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const enginetest::Found found = Search(c.request);
        EXPECT_EQ(found.names, c.expected);
        EXPECT_TRUE(found.errors.empty()) << found.error;
    }
    // plum alone would find c.txt, but a request with a refused macro is not searched in part:
    // there are no names, just the error.
    const enginetest::Found circle = Search("plum or @ping");
    EXPECT_TRUE(circle.names.empty());
    EXPECT_EQ(circle.errors,
              Texts{"Request error at position 9: the macro \"ping\" refers to itself"});
}

TEST_F(MacroSearchTest, OptionsThatCannotBeUsedAreNamed) {
    SetOptions("missing.xml", "maybe=vielleicht");
    const enginetest::Found found = Search("@fruit");
    EXPECT_TRUE(found.names.empty());
    // Bad options do not stop the search from reporting further. The missing file leaves no macros
    // defined, so the request then fails as well, and the three errors come in the order options,
    // file, request.
    EXPECT_EQ(found.errors, (Texts{"BooleanConnectors: \"maybe=vielleicht\" names no connector: "
                                   "use and, or, not, within or contains",
                                   "Macros file not found: missing.xml",
                                   "Request error at position 1: no macro is named \"fruit\""}));
    // Another macro character, or none: "@" is an ordinary character again.
    SetOptions("macros.xml", "", '$');
    // fruit expands to plain words, so it works under any macro character; a macro whose expansion
    // refers to others with "@" would not be resolved under this one.
    EXPECT_EQ(Search("$fruit").names, (Names{"a.txt", "b.txt"}));
    EXPECT_EQ(Search("@fruit").names, Names{});
    EXPECT_EQ(Search("@fruit").errors, Texts{});
    SetOptions("macros.xml", "", '\0');
    EXPECT_EQ(Search("@one").errors, Texts{});
}

}  // namespace
