#include "text/dstemmer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <string>

#include "testsupport/tempfolder.h"

using text::DStemmer;
using text::DStemRule;

namespace {

// A stemmer loaded from a text-form rules file holding `rules`.
std::unique_ptr<DStemmer> loadRules(const testsupport::TempFolder& folder, std::string_view rules) {
    auto stemmer = std::make_unique<DStemmer>();
    EXPECT_EQ(stemmer->load(folder.write("rules.txt", rules)), 0) << rules;
    return stemmer;
}

std::string xmlItems(int count, int oversizedFirst = 0) {
    std::string xml = "<TolvenixStemmingRules>\n";
    for (int i = 0; i < count; ++i) {
        const std::string suffix =
            i < oversizedFirst ? std::string(32, 'z') : "s" + std::to_string(i);
        xml += "<Item><Suffix>" + suffix + "</Suffix><Replace>r</Replace><MinPrefix>" +
               std::to_string(i) + "</MinPrefix></Item>\n";
    }
    return xml + "</TolvenixStemmingRules>\n";
}

struct StemCase {
    const char* name;
    std::string rules;
    std::string word;
    std::string expected;
    int result;
};

// The case's name stands for it in test names and failure messages.
void PrintTo(const StemCase& c, std::ostream* out) {
    *out << c.name;
}

class StemTest : public testing::TestWithParam<StemCase> {};

TEST_P(StemTest, StemsAsTheRulesSay) {
    const StemCase& c = GetParam();
    testsupport::TempFolder folder;
    auto stemmer = loadRules(folder, c.rules);
    std::string word = c.word;
    EXPECT_EQ(stemmer->stem(word), c.result);
    EXPECT_EQ(word, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StemTest,
    testing::Values(
        StemCase{"PluralIesBecomesY", "2+ies -> y\n", "ponies", "pony", 0},
        StemCase{"CaseMatters", "2+ies -> y\n", "PONIES", "PONIES", -1},
        StemCase{"TooFewCharactersInFront", "2+ies -> y\n", "ties", "ties", -1},
        StemCase{"LastByteEndsNoSuffix", "2+ies -> y\n", "pony", "pony", -1},
        // The first rule in file order wins and the scan restarts after each change.
        StemCase{"FirstRuleWinsAndScanRestarts", "s -> \nes -> \n", "boxes", "boxe", 0},
        StemCase{"RulesChainAfterRestart", "ing -> \n2+pp -> p\n", "hopping", "hop", 0},
        // MinPrefix counts characters: 5 characters in 7 bytes, 2 of them in front of "en"
        // plus 1, leave 3 in front; 4 such characters leave 2. The shortest-word test (in
        // bytes) lets both through.
        StemCase{"MinPrefixCountsCharacters", "3+en -> \n", "\xC3\xA4\xC3\xA4pen",
                 "\xC3\xA4\xC3\xA4p", 0},
        StemCase{"MinPrefixNotMetInCharacters", "3+en -> \n",
                 "\xC3\xA4\xC3\xA4"
                 "en",
                 "\xC3\xA4\xC3\xA4"
                 "en",
                 0},
        StemCase{"NegativeMinPrefix", "-2+xyz -> q\n", "xyz", "q", 0},
        // A replacement that ends in its own suffix changes the word 513 times, then stops.
        StemCase{"SelfFeedingRuleStopsAfter513Changes", "a -> ba\n", "a",
                 std::string(513, 'b') + "a", 0},
        StemCase{"RulesUndoingEachOtherStop", "a -> b\nb -> a\n", "a", "b", 0},
        // An empty suffix fits every word but is filed under byte 0: only the empty word
        // passes the shortest-word test for it.
        StemCase{"EmptySuffixRuleGrowsEmptyWord", " -> x\n", "", std::string(513, 'x'), 0},
        StemCase{"EmptySuffixRuleTurnedAwayByLastByte", " -> x\n", "ab", "ab", -1},
        StemCase{"EmptyWordWithoutEmptySuffix", "2+ies -> y\n", "", "", -1},
        // After a change the rules with an empty suffix still fit, whatever the last byte.
        StemCase{"EmptySuffixRuleAfterChange", "s -> \n -> x\n", "cats",
                 "cat" + std::string(513, 'x'), 0},
        // A rule with a large MinPrefix fires once another rule has grown the word enough:
        // 23 times "\xC3\xA9z" (2 characters each) and "a" leave 45 characters before "za".
        StemCase{"CharactersCountedWhileWordGrows", "45+za -> q\na -> \xC3\xA9za\n", "a",
                 [] {
                     std::string s;
                     for (int i = 0; i < 22; ++i)
                         s += "\xC3\xA9z";
                     return s + "\xC3\xA9q";
                 }(),
                 0},
        StemCase{"NonAsciiSuffix",
                 "1+\xC3\xA9"
                 "es -> \xC3\xA9\n",
                 "caf\xC3\xA9"
                 "es",
                 "caf\xC3\xA9", 0}),
    [](const testing::TestParamInfo<StemCase>& test) { return test.param.name; });

// stem as a plain loop over applyRule, which counts the whole word for every rule.
std::string referenceStem(const DStemmer& stemmer, std::string word) {
    int changes[DStemmer::kRuleSlots] = {};
    for (int i = 0; i < stemmer.count();) {
        if (DStemmer::applyRule(stemmer.rule(i), word) != 0) {
            ++i;
            continue;
        }
        if (++changes[i] > DStemmer::kMaxChanges)
            break;
        i = 0;
    }
    return word;
}

TEST(DStemmerTest, StemAgreesWithRulesAppliedOneByOne) {
    // Growing words with multi-byte and cut-short sequences at the place of the cut.
    const char* rules[] = {
        "45+za -> q\na -> \xC3\xA9za\n",
        "45+za -> q\na -> \xC3za\n",
        "30+\xA9 -> \na -> \xE2\x82\xAC"
        "a\n\xAC"
        "a -> \xC3\xA9\n",
        "3+bb -> \xF0\x9F\x98\nb -> bb\n\x98 -> \x80\x80"
        "b\n",
        "2+ies -> y\ns -> \nes -> \n3+ing -> \n2+pp -> p\n",
    };
    const char* words[] = {"a",
                           "ab",
                           "b",
                           "\xC3\xA9"
                           "a",
                           "hopping",
                           "ponies",
                           "\xF0"};
    for (const char* text : rules) {
        testsupport::TempFolder folder;
        auto stemmer = loadRules(folder, text);
        for (const char* w : words) {
            std::string word = w;
            if (stemmer->stem(word) == 0) {
                EXPECT_EQ(word, referenceStem(*stemmer, w)) << text << " / " << w;
            }
        }
    }
}

TEST(DStemmerTest, EmptyTableLeavesWordsAlone) {
    DStemmer stemmer;
    std::string word = "ponies";
    EXPECT_EQ(stemmer.stem(word), 0);
    EXPECT_EQ(word, "ponies");
    EXPECT_EQ(stemmer.stemRoot(word), 6);
    EXPECT_EQ(word, "ponies");
}

struct RootCase {
    std::string rules;
    std::string word;
    std::string expected;
};

void PrintTo(const RootCase& c, std::ostream* out) {
    *out << (c.word.empty() ? "(empty)" : c.word) << " => "
         << (c.expected.empty() ? "(empty)" : c.expected);
}

class StemRootTest : public testing::TestWithParam<RootCase> {};

TEST_P(StemRootTest, KeepsThePrefixSharedByAllForms) {
    const RootCase& c = GetParam();
    testsupport::TempFolder folder;
    auto stemmer = loadRules(folder, c.rules);
    std::string word = c.word;
    EXPECT_EQ(stemmer->stemRoot(word), static_cast<int>(c.expected.size()));
    EXPECT_EQ(word, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StemRootTest,
    testing::Values(RootCase{"2+ies -> y\n", "ponies", "pon"},
                    RootCase{"2+ies -> y\n", "pony", "pon"}, RootCase{"2+ies -> y\n", "cat", "cat"},
                    RootCase{"2+ies -> y\n", "", ""},
                    // The reverse rule needs MinPrefix characters in front too.
                    RootCase{"4+ies -> y\n", "pony", "pony"},
                    // "create" and "creation" share "creat": the endings share "at".
                    RootCase{"ation -> ate\n", "creation", "creat"},
                    RootCase{"ation -> ate\n", "create", "creat"},
                    // Rules that only remove text have no reverse.
                    RootCase{"s -> \n", "cats", "cat"}, RootCase{"s -> \n", "cat", "cat"},
                    // A long word is copied off the stack.
                    RootCase{"2+ies -> y\n", std::string(100, 'p') + "ies",
                             std::string(100, 'p')}));

TEST(DStemmerTest, ApplyRuleChangesOnlyAFittingWord) {
    testsupport::TempFolder folder;
    auto stemmer = loadRules(folder, "2+ies -> y\n -> x\n");
    const DStemRule& ies = stemmer->rule(0);
    struct {
        std::string word;
        int result;
        std::string expected;
    } cases[] = {{"ponies", 0, "pony"},
                 {"ties", -1, "ties"},
                 {"PONIES", -1, "PONIES"},
                 {"es", -1, "es"},
                 {"pony", -1, "pony"}};
    for (const auto& c : cases) {
        std::string word = c.word;
        EXPECT_EQ(DStemmer::applyRule(ies, word), c.result) << c.word;
        EXPECT_EQ(word, c.expected);
    }
    // The empty suffix fits any word.
    std::string word = "ab";
    EXPECT_EQ(DStemmer::applyRule(stemmer->rule(1), word), 0);
    EXPECT_EQ(word, "abx");
}

TEST(DStemmerTest, ShortestWordIsLeastMinPrefixPlusSuffixCharactersPerLastByte) {
    testsupport::TempFolder folder;
    auto stemmer = loadRules(folder,
                             "2+ies -> y\n"
                             "s -> \n"
                             "-5+es -> e\n"
                             "3+ing -> \n"
                             "2+\xC3\xA9 -> e\n"
                             " -> x\n"
                             "2147483647+ed -> \n"
                             "99999999999+ly -> \n");
    ASSERT_EQ(stemmer->count(), 8);
    EXPECT_EQ(stemmer->shortestWord('s'), -3);
    EXPECT_EQ(stemmer->shortestWord('g'), 6);
    EXPECT_EQ(stemmer->shortestWord(0xA9), 3);  // one character of two bytes
    EXPECT_EQ(stemmer->shortestWord(0), 0);
    EXPECT_EQ(stemmer->rule(7).minPrefix, 2147483647);
    // MinPrefix + suffix characters beyond 32000 never lowers the value.
    EXPECT_EQ(stemmer->shortestWord('d'), DStemmer::kNoRule);
    EXPECT_EQ(stemmer->shortestWord('y'), DStemmer::kNoRule);
    EXPECT_EQ(stemmer->shortestWord('x'), DStemmer::kNoRule);
}

TEST(DStemmerTest, RuleRecordDescribesStoredTexts) {
    testsupport::TempFolder folder;
    auto stemmer = loadRules(folder,
                             "3+\xC3\xA9n -> \xE2\x82\xAC"
                             "e\n");
    const DStemRule& rule = stemmer->rule(0);
    EXPECT_EQ(rule.minPrefix, 3);
    EXPECT_STREQ(rule.suffix, "\xC3\xA9n");
    EXPECT_EQ(rule.suffixLength, 3);
    EXPECT_EQ(rule.suffixChars, 2);
    EXPECT_STREQ(rule.replacement,
                 "\xE2\x82\xAC"
                 "e");
    EXPECT_EQ(rule.replacementLength, 4);
    EXPECT_EQ(rule.replacementChars, 2);
}

TEST(DStemmerTest, LoadsAtMost511Rules) {
    testsupport::TempFolder folder;
    DStemmer stemmer;
    ASSERT_EQ(stemmer.load(folder.write("many.xml", xmlItems(600))), 0);
    ASSERT_EQ(stemmer.count(), 511);
    EXPECT_STREQ(stemmer.rule(510).suffix, "s510");
    EXPECT_EQ(stemmer.rule(510).minPrefix, 510);
    // A full table takes nothing more, and still reports its rules.
    EXPECT_EQ(stemmer.load(folder.write("more.txt", "x -> y\n")), 0);
    EXPECT_EQ(stemmer.count(), 511);
}

TEST(DStemmerTest, LoadAppendsToTheTable) {
    testsupport::TempFolder folder;
    DStemmer stemmer;
    ASSERT_EQ(stemmer.load(folder.write("a.txt", "s -> \n")), 0);
    ASSERT_EQ(stemmer.load(folder.write("b.txt", "2+ies -> y\n")), 0);
    ASSERT_EQ(stemmer.count(), 2);
    EXPECT_EQ(stemmer.shortestWord('s'), 1);
    // A file without rules leaves the table as it was, and the table still has rules.
    EXPECT_EQ(stemmer.load((folder / "missing.txt").string()), 0);
    EXPECT_EQ(stemmer.count(), 2);
}

TEST(DStemmerTest, DropsEntriesWithTextsLongerThan31Bytes) {
    testsupport::TempFolder folder;
    const std::string max(31, 'm');
    const std::string over(32, 'k');
    auto stemmer = loadRules(folder, over + " -> x\n" +           // suffix too long
                                         "a -> " + over + "\n" +  // replacement too long
                                         max + " -> " + max + "\n" + std::string(2000, 'q') +
                                         " -> \n" + "s -> \n");
    ASSERT_EQ(stemmer->count(), 2);
    EXPECT_EQ(stemmer->rule(0).suffix, max);
    EXPECT_EQ(stemmer->rule(0).suffixLength, 31);
    EXPECT_EQ(stemmer->rule(0).replacement, max);
    EXPECT_STREQ(stemmer->rule(1).suffix, "s");
    // No rule for the dropped entries: a word ending in the long suffix stays as it is.
    std::string word = "u" + over;
    EXPECT_EQ(stemmer->stem(word), -1);
    EXPECT_EQ(word, "u" + over);
}

TEST(DStemmerTest, DroppedEntriesDoNotCountTowardTheLimit) {
    testsupport::TempFolder folder;
    DStemmer stemmer;
    ASSERT_EQ(stemmer.load(folder.write("many.xml", xmlItems(600, 50))), 0);
    ASSERT_EQ(stemmer.count(), 511);
    EXPECT_STREQ(stemmer.rule(0).suffix, "s50");
    EXPECT_STREQ(stemmer.rule(510).suffix, "s560");
}

TEST(DStemmerTest, RuleTextEndsAtNul) {
    testsupport::TempFolder folder;
    DStemmer stemmer;
    // A NUL byte written into the file ends the text, as it ends the stored C string.
    const std::string xml = "<TolvenixStemmingRules><Item><Suffix>ab" + std::string(1, '\0') +
                            std::string(40, 'c') + "</Suffix><Replace>x" + std::string(1, '\0') +
                            "y</Replace></Item></TolvenixStemmingRules>";
    ASSERT_EQ(stemmer.load(folder.write("nul.xml", xml)), 0);
    EXPECT_STREQ(stemmer.rule(0).suffix, "ab");
    EXPECT_EQ(stemmer.rule(0).suffixLength, 2);
    EXPECT_STREQ(stemmer.rule(0).replacement, "x");
    EXPECT_EQ(stemmer.rule(0).replacementLength, 1);
}

TEST(DStemmerTest, LoadFailsWithoutRules) {
    testsupport::TempFolder folder;
    const std::string files[] = {
        (folder / "missing.txt").string(),
        (folder / "").string(),  // the folder itself: not readable as a file
        folder.write("empty.txt", ""),
        folder.write("noarrow.txt", "* comment\nies y\n"),
        folder.write("noitems.xml",
                     "<TolvenixStemmingRules><Rule>x</Rule></TolvenixStemmingRules>"),
        folder.write("oversized.txt", std::string(40, 'x') + " -> y\n"),
    };
    for (const std::string& file : files) {
        DStemmer stemmer;
        EXPECT_EQ(stemmer.load(file), -1) << file;
        EXPECT_EQ(stemmer.count(), 0);
    }
}

TEST(DStemmerTest, BinaryJunkLoadsWithoutHarm) {
    testsupport::TempFolder folder;
    std::string junk;
    uint32_t state = 12345;
    for (int i = 0; i < 65536; ++i) {
        state = state * 1103515245 + 12345;
        junk.push_back(static_cast<char>(state >> 16));
    }
    std::string noArrows = junk;
    for (char& c : noArrows) {
        if (c == '>')
            c = '?';
    }
    DStemmer stemmer;
    EXPECT_EQ(stemmer.load(folder.write("junk.bin", noArrows)), -1);
    // With arrows sprinkled in, whatever rules come out stay within the table and its texts.
    for (size_t i = 100; i < junk.size(); i += 97)
        junk.replace(i, 4, " -> ");
    if (stemmer.load(folder.write("junk2.bin", junk)) == 0) {
        ASSERT_LE(stemmer.count(), DStemmer::kMaxRules);
        for (int i = 0; i < stemmer.count(); ++i) {
            EXPECT_LE(stemmer.rule(i).suffixLength, DStemRule::kMaxTextLength);
            EXPECT_EQ(std::string_view(stemmer.rule(i).suffix).size(),
                      static_cast<size_t>(stemmer.rule(i).suffixLength));
        }
        std::string word = junk.substr(0, 200);
        stemmer.stem(word);
        stemmer.stemRoot(word);
    }
}

}  // namespace
