// Runs the built stavik program with real rules files and standard input, and checks what it
// writes to standard output and standard error and its exit code.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// runAs changes to the test folder before it starts the program, so a relative path here would be
// looked up from there. The program sees this same text as argv[0], which is why usage and error
// messages are compared with it.
const std::string kProgram = STAVIK_PROGRAM;
// Written before each read, including the read that ends the loop, so a run over n words prints it
// n + 1 times.
const std::string kPrompt = "Enter a word to stem or press CTRL-Break to quit\n";

std::string usage(const std::string& programName) {
    return "Usage: " + programName +
           " [rule file]\nTest stemming rules in a file by applying them to a\nseries of words.\n";
}

struct Result {
    std::string out;
    std::string err;
    int exitCode = -1;
};

class StavikTest : public testing::Test {
protected:
    // create_directory returns false when the name is taken, which draws another number, and
    // throws on other errors, so the loop cannot spin on a temporary folder that is not writable.
    // GoogleTest builds a new fixture for each test, so no files are shared between tests.
    StavikTest() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        do {
            folder_ = base / ("tolvenix-stavik-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(folder_));
    }
    ~StavikTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    std::string write(const std::string& name, const std::string& bytes) const {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its path is handed out.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::string quote(const std::string& text) {
        std::string quoted = "'";
        // A quote cannot be escaped inside single quotes, so it closes them, adds \' and opens
        // them again: it's becomes 'it'\''s'.
        for (char c : text)
            quoted += c == '\'' ? "'\\''"s : std::string(1, c);
        return quoted + "'";
    }

    // Runs `command` (the program as invoked) with `args`, in the test folder, with `input` as
    // standard input.
    Result runAs(const std::string& command, const std::vector<std::string>& args,
                 const std::string& input) const {
        write("stdin", input);
        std::string line = "cd " + quote(folder_.string()) + " && " + command;
        for (const std::string& arg : args)
            line += " " + quote(arg);
        // echo runs last, so system() reports echo's status and the program's own exit code goes
        // through the file "status". The names stdin, stdout, stderr and status are thus taken in
        // the test folder; a test that writes a rules file under one of them would have it
        // overwritten.
        line += " <stdin >stdout 2>stderr; echo $? >status";
        EXPECT_EQ(std::system(line.c_str()), 0) << line;
        Result run;
        run.out = read(path("stdout"));
        run.err = read(path("stderr"));
        run.exitCode = std::stoi(read(path("status")));
        return run;
    }

    Result run(const std::vector<std::string>& args, const std::string& input = "") const {
        return runAs(quote(kProgram), args, input);
    }

    // A session with the rule 'ies' -> 'y' (MinPrefix 2).
    Result session(const std::string& input) const {
        // "ponies" leaves "pon", three characters, and becomes "pony"; "ties" leaves only "t",
        // below the minimum of 2, and stays.
        return run({write("rules.txt", "2+ies -> y\n")}, input);
    }

    std::filesystem::path folder_;
};

TEST_F(StavikTest, UsageWithoutArgument) {
    const Result r = run({});
    EXPECT_EQ(r.out, usage(kProgram));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// "--help" or "--version" alone is answered, not taken for a rules file.
TEST_F(StavikTest, AnswersHelpAndVersion) {
    const Result version = run({"--version"});
    EXPECT_TRUE(std::regex_match(version.out,
                                 std::regex("stavik \\(Tolvenix\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
    EXPECT_EQ(version.exitCode, 0);
    const Result help = run({"--help"});
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Usage: stavik RULEFILE");
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.exitCode, 0);
    // With a word to stem after it, "--help" is a rules file name as before.
    const Result asFile = run({"--help", "x"});
    EXPECT_EQ(asFile.exitCode, 2);
}

TEST_F(StavikTest, UsageNamesTheProgramAsInvoked) {
    std::filesystem::copy_file(kProgram, path("stem-tester"));
    std::filesystem::permissions(path("stem-tester"), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const Result r = runAs("./stem-tester", {}, "");
    EXPECT_EQ(r.out, usage("./stem-tester"));
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(StavikTest, UsageWhenFirstArgumentHoldsQuestionMark) {
    // Even a rules file that exists: the question mark decides.
    const std::string rules = write("rules?.txt", "2+ies -> y\n");
    // quote keeps the shell from expanding the "?" as a file name pattern.
    for (const std::string& arg : {"?"s, "/?"s, "-?"s, "a?b"s, rules}) {
        const Result r = run({arg}, "ponies\n");
        EXPECT_EQ(r.out, usage(kProgram)) << arg;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST_F(StavikTest, ErrorWhenRulesFileGivesNoRule) {
    const std::string files[] = {
        "missing rules.txt",  // relative, as given on the command line
        path("missing.txt"),
        write("empty.txt", ""),
        path(""),  // a folder
        write("comments.txt", "* only a comment\n"),
        write("noitems.xml", "<TolvenixStemmingRules></TolvenixStemmingRules>"),
        write("junk.bin", "\x01\x02\xFF\xFE\x00\x7F"s),
    };
    for (const std::string& file : files) {
        const Result r = run({file}, "ponies\n");
        EXPECT_EQ(r.out, "") << file;
        EXPECT_EQ(r.err, kProgram + ": Error reading stemming rules in file \"" + file + "\"\n");
        EXPECT_EQ(r.exitCode, 2);
    }
}

TEST_F(StavikTest, StemsAndStemRootsEachLine) {
    // "!" alone is not an empty line: its stem root is empty, and the loop goes on to "ties".
    const Result r = session("Ponies\n!ponies\n!PONY\n!\nties\nPONIES\n");
    EXPECT_EQ(r.out, kPrompt + "pony\n" + kPrompt + "Stem root = pon\n" + kPrompt +
                         "Stem root = pon\n" + kPrompt + "Stem root = \n" + kPrompt + "ties\n" +
                         kPrompt + "pony\n" + kPrompt);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(StavikTest, ReadsBothRulesFileForms) {
    const std::string xml =
        write("rules.xml",
              "<TolvenixStemmingRules><Item><Suffix>ies</Suffix><Replace>y"
              "</Replace><MinPrefix>2</MinPrefix></Item></TolvenixStemmingRules>");
    // The literal is split after \xFE because the digit 2 would otherwise join the hex escape. The
    // s suffix keeps the NUL bytes, which are the high bytes of the UTF-16 little-endian
    // characters.
    const std::string utf16 = write("rules16.txt",
                                    "\xFF\xFE"
                                    "2\0+\0i\0e\0s\0 \0-\0>\0 \0y\0"s);
    for (const std::string& file : {xml, utf16}) {
        const Result r = run({file}, "ponies\n");
        EXPECT_EQ(r.out, kPrompt + "pony\n" + kPrompt) << file;
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST_F(StavikTest, FurtherArgumentsAreIgnored) {
    // Only argv[1] is searched for a question mark, so "extra?" does not bring up the usage text.
    const Result r = run({write("rules.txt", "2+ies -> y\n"), "extra?", "more"}, "ponies\n");
    EXPECT_EQ(r.out, kPrompt + "pony\n" + kPrompt);
    EXPECT_EQ(r.exitCode, 0);
}

struct LineCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and must be unique within the suite.
    const char* name;
    std::string input;
    std::vector<std::string> outputs;  // one per word before the loop ends
};

// GoogleTest finds this by argument-dependent lookup; without it, failure messages would show the
// struct as raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in testing::Test a second
// time next to the one in StavikTest.
class StavikLineTest : public StavikTest, public testing::WithParamInterface<LineCase> {};

TEST_P(StavikLineTest, EndsTheLoopWhereExpected) {
    const LineCase& c = GetParam();
    const Result r = session(c.input);
    std::string expected = kPrompt;
    for (const std::string& output : c.outputs)
        expected += output + "\n" + kPrompt;
    // Several inputs hold another "ponies" after the line that ends the loop; reading on would add
    // a "pony" and a prompt here.
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// The two long cases sit on either side of the buffer size of 1024, which leaves room for 1023
// characters and a NUL. 1017 letters and "ponies" make exactly 1023, so getline also takes the
// line feed and the next word is read. With "XYZ" the line has 1026: getline stores the first 1023
// and sets the failure state, so the following read gives an empty line and the loop ends.
INSTANTIATE_TEST_SUITE_P(
    Lines, StavikLineTest,
    testing::Values(LineCase{"EndOfInput", "", {}},
                    LineCase{"LastLineWithoutLineFeed", "ponies", {"pony"}},
                    LineCase{"EmptyLineEnds", "ponies\n\nponies\n", {"pony"}},
                    LineCase{"BlankLineEnds", "ponies\n \t\r\f\nponies\n", {"pony"}},
                    LineCase{"StarEnds", "ponies\n*ponies\nponies\n", {"pony"}},
                    // Trailing blanks go, leading and inner blanks stay; the line is one word.
                    LineCase{"TrailingBlanksRemoved", "ponies \t\r\n", {"pony"}},
                    LineCase{"LeadingBlankKept", " Ponies\n", {" pony"}},
                    LineCase{"InnerBlanksKept", "big ponies\n", {"big pony"}},
                    LineCase{"StarInsideDoesNotEnd", "a*ponies\n", {"a*pony"}},
                    LineCase{"StemRootOfBlankRest", "! \n", {"Stem root = "}},
                    // Only A to Z are lowered; other bytes stay as they are.
                    LineCase{"OnlyAsciiLettersLowered", "\xC3\x84PONIES\n", {"\xC3\x84pony"}},
                    // The line ends at a NUL byte, as the C string in the buffer does.
                    LineCase{"NulEndsTheLine", "ponies\0xyz\nponies\n"s, {"pony", "pony"}},
                    // 1023 characters fit the buffer and the loop goes on; with a 1024th the first
                    // 1023 are the word and the loop ends.
                    LineCase{"LineOf1023Characters",
                             std::string(1017, 'a') + "ponies\nponies\n",
                             {std::string(1017, 'a') + "pony", "pony"}},
                    LineCase{"LineLongerThan1023Characters",
                             std::string(1017, 'a') + "poniesXYZ\nponies\n",
                             {std::string(1017, 'a') + "pony"}}),
    [](const testing::TestParamInfo<LineCase>& test) { return test.param.name; });

TEST_F(StavikTest, EnglishSampleRules) {
    const std::string samples = std::string(TOLVENIX_SOURCE_DIR) + "/samples/stemming/";
    // Both forms of the sample rules must give the same stems for these words, so a change to one
    // file may have to be made in the other.
    for (const char* file : {"english.txt", "english.xml"}) {
        const Result r = run({samples + file}, "Running\nHappiness\n!relational\n");
        EXPECT_EQ(r.out, kPrompt + "run\n" + kPrompt + "happy\n" + kPrompt + "Stem root = relat\n" +
                             kPrompt)
            << file;
        EXPECT_EQ(r.exitCode, 0);
    }
}

}  // namespace
