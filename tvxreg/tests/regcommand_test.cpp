// tvxreg's command in-process, with its streams given and its hives in a temporary
// TOLVENIX_REGISTRY_DIR. The program itself is run in tvxreg_test.cpp.
#include "tvxreg/regcommand.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/tempfolder.h"

namespace {

namespace fs = std::filesystem;

// The exit code starts at -1, outside the 0 and 1 that a command returns, so a result that was not
// filled in fails either comparison.
struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Each command gets its own streams and its own RegCommand, so commands of one test share no
// command object. What an earlier command stored reaches a later one through the hives in the
// test's folder.
class TvxregTest : public ::testing::Test {
protected:
    // This must run before the first command, because the variable is what leads the registry to
    // the temporary hives. The final 1 replaces a value inherited from the surroundings, which
    // could otherwise direct the test at other hives.
    void SetUp() override {
        fs::create_directory(hives());
        ::setenv("TOLVENIX_REGISTRY_DIR", hives().c_str(), 1);
    }
    // The environment belongs to the whole process and outlasts the fixture, so without this the
    // variable would still name the folder of a finished test.
    void TearDown() override { ::unsetenv("TOLVENIX_REGISTRY_DIR"); }
    fs::path hives() const { return folder_ / "hives"; }

    // One command with no terminal: nothing is asked.
    Result tvxreg(const std::vector<std::string>& arguments) { return run(arguments, "", false); }

    // One command on a terminal that answers with `answers`; `out` gets the questions.
    Result tvxregAnswering(const std::vector<std::string>& arguments, const std::string& answers) {
        // All answers are supplied up front. Once they are used up, the command sees the end of
        // its input instead of waiting.
        return run(arguments, answers, true);
    }

    // The failure message reads arguments[0] and arguments[1], so pass at least a verb and a key.
    // The output is compared whole, so this suits commands that print the success line and nothing
    // else, not queries.
    void expectSuccess(const std::vector<std::string>& arguments) {
        Result result = tvxreg(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments[0] << " " << arguments[1] << ": " << result.err;
        EXPECT_EQ(result.out, "The operation completed successfully.\n");
        EXPECT_EQ(result.err, "");
    }

    testsupport::TempFolder folder_{"tvxreg-test"};

private:
    // RegCommand keeps references to the three streams, so they are declared before it and outlive
    // it. The texts are taken after the command has returned.
    Result run(const std::vector<std::string>& arguments, const std::string& input,
               bool interactive) {
        std::istringstream in(input);
        std::ostringstream out;
        std::ostringstream err;
        Result result;
        result.exitCode = tvxreg::RegCommand(in, out, err, interactive).run(arguments);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
};

// This includes the line break, so it can be compared with the whole error stream as well as
// searched for in it.
const char kNotFound[] =
    "ERROR: The system was unable to find the specified registry key or value.\n";

TEST_F(TvxregTest, AddedValuesAreQueriedInTheConventionalLayout) {
    const std::string key = "HKCU\\Software\\Tolvenix Corp.\\T";
    // No /t is given here, and the query below shows the value as REG_SZ, the type used when none
    // is named.
    expectSuccess({"add", key, "/v", "Name", "/d", "a \"quoted\" C:\\path"});
    // Decimal input comes back in hexadecimal: 42 is 2 * 16 + 10, hence 0x2a.
    expectSuccess({"add", key, "/v", "Count", "/t", "REG_DWORD", "/d", "42"});
    // This covers the largest 32-bit value, hexadecimal input and a type name in lower case.
    expectSuccess({"add", key, "/v", "Hex", "/t", "reg_dword", "/d", "0xFFFFFFFF"});
    expectSuccess({"add", key, "/v", "Blob", "/t", "REG_BINARY", "/d", "01fF"});
    expectSuccess({"add", key, "/ve", "/d", "default"});
    expectSuccess({"add", key + "\\Sub"});
    // Verb and switch are accepted in upper case, and a switch may begin with "-" in place of "/".
    expectSuccess({"ADD", key + "\\Another", "-F"});

    Result all = tvxreg({"query", "hkcu\\software\\TOLVENIX CORP.\\t"});
    EXPECT_EQ(all.exitCode, 0);
    // The root is spelled out and the key appears in its stored case, although the query used
    // lower case. Values keep the order in which they were added, while Another is listed before
    // Sub even though Sub was added first.
    EXPECT_EQ(all.out,
              "\nHKEY_CURRENT_USER\\Software\\Tolvenix Corp.\\T\n"
              "    Name    REG_SZ    a \"quoted\" C:\\path\n"
              "    Count    REG_DWORD    0x2a\n"
              "    Hex    REG_DWORD    0xffffffff\n"
              "    Blob    REG_BINARY    01FF\n"
              "    (Default)    REG_SZ    default\n"
              "\n"
              "HKEY_CURRENT_USER\\Software\\Tolvenix Corp.\\T\\Another\n"
              "HKEY_CURRENT_USER\\Software\\Tolvenix Corp.\\T\\Sub\n");
    EXPECT_EQ(all.err, "");

    // The name matches regardless of case and is printed as stored. With /v, the other values and
    // the subkeys are left out.
    Result one = tvxreg({"query", key, "/v", "count"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out,
              "\nHKEY_CURRENT_USER\\Software\\Tolvenix Corp.\\T\n"
              "    Count    REG_DWORD    0x2a\n\n");

    // The hive itself is REGEDIT4 text that other tools can read.
    std::string hive = testsupport::readFile(hives() / "user.reg");
    // In the file, quotes and backslashes are escaped and a number takes eight hexadecimal digits.
    // Searching for the header and two values as one text also fixes their order and that nothing
    // stands between them.
    EXPECT_NE(hive.find("[HKEY_CURRENT_USER\\Software\\Tolvenix Corp.\\T]\n"
                        "\"Name\"=\"a \\\"quoted\\\" C:\\\\path\"\n"
                        "\"Count\"=dword:0000002a\n"),
              std::string::npos)
        << hive;
}

TEST_F(TvxregTest, RecursiveQueryWalksTheSubkeys) {
    expectSuccess({"add", "HKLM\\Software\\A", "/v", "x", "/d", "1"});
    expectSuccess({"add", "HKLM\\Software\\A\\B", "/v", "x", "/d", "2"});
    expectSuccess({"add", "HKLM\\Software\\A\\C", "/v", "y", "/d", "3"});
    // HKLM is kept in system.reg and HKCU in user.reg. Commands that touch one root do not create
    // the file of the other.
    EXPECT_TRUE(fs::exists(hives() / "system.reg"));
    EXPECT_FALSE(fs::exists(hives() / "user.reg"));

    Result tree = tvxreg({"query", "HKEY_LOCAL_MACHINE\\Software\\A", "/s"});
    EXPECT_EQ(tree.exitCode, 0);
    EXPECT_EQ(tree.out,
              "\nHKEY_LOCAL_MACHINE\\Software\\A\n    x    REG_SZ    1\n"
              "\nHKEY_LOCAL_MACHINE\\Software\\A\\B\n    x    REG_SZ    2\n"
              "\nHKEY_LOCAL_MACHINE\\Software\\A\\C\n    y    REG_SZ    3\n\n");

    // The search begins one level above A. Software itself has no value and C has only y, so
    // neither is printed; X matches x in A and in B, which gives the count of 2.
    Result found = tvxreg({"query", "HKLM\\Software", "/v", "X", "/s"});
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(found.out,
              "\nHKEY_LOCAL_MACHINE\\Software\\A\n    x    REG_SZ    1\n"
              "\nHKEY_LOCAL_MACHINE\\Software\\A\\B\n    x    REG_SZ    2\n"
              "\nEnd of search: 2 match(es) found.\n");
}

TEST_F(TvxregTest, MissingKeysAndValuesAreReported) {
    expectSuccess({"add", "HKCR\\.pdf", "/v", "Content Type", "/d", "application/pdf"});
    // The one stored value is a named one, so /ve fails as well, and the same subkey name under
    // HKCU does not count. The deletions carry /f so that the missing item, not the missing
    // answer, is what gets reported. A recursive search without a match is an error too.
    const std::vector<std::vector<std::string>> cases = {
        {"query", "HKCR\\.doc"},
        {"query", "HKCR\\.pdf", "/v", "Missing"},
        {"query", "HKCR\\.pdf", "/ve"},
        {"query", "HKCU\\.pdf"},
        {"delete", "HKCR\\.pdf", "/v", "Missing", "/f"},
        {"delete", "HKCR\\.doc", "/f"},
        {"query", "HKCR", "/v", "Missing", "/s"},
    };
    for (const auto& arguments : cases) {
        Result result = tvxreg(arguments);
        EXPECT_EQ(result.exitCode, 1) << arguments[1];
        EXPECT_NE(result.err.find(kNotFound), std::string::npos) << arguments[1] << result.err;
    }
}

TEST_F(TvxregTest, BadCommandLinesAreRefusedWithoutChanges) {
    // Several cases sit just past a limit: 4294967296 is one more than 32 bits hold, "12a" starts
    // as a number but does not end as one, and "012" has an odd number of digits. The key written
    // with two trailing backslashes still counts as the bare root.
    const struct {
        std::vector<std::string> arguments;
        const char* firstLine;
    } cases[] = {
        {{}, "ERROR: Invalid syntax."},
        {{"frob", "HKCU\\x"}, "ERROR: Invalid syntax. Unknown operation \"frob\"."},
        {{"query"}, "ERROR: Invalid syntax. KEY is missing."},
        {{"query", "HKCU", "/x"}, "ERROR: Invalid syntax. Unexpected \"/x\"."},
        {{"query", "HKCU", "/v"}, "ERROR: Invalid syntax. Unexpected \"/v\"."},
        {{"query", "HKCU", "/v", "a", "/ve"}, "ERROR: Invalid syntax. Unexpected \"/ve\"."},
        {{"query", "HKCU", "/f"}, "ERROR: Invalid syntax. Unexpected \"/f\"."},
        {{"add", "HKCU\\x", "/s"}, "ERROR: Invalid syntax. Unexpected \"/s\"."},
        {{"delete", "HKCU\\x", "/va", "/v", "a"}, "ERROR: Invalid syntax. /va goes without /v."},
        {{"add", "HKCU\\x", "/t", "REG_QWORD", "/d", "1"},
         "ERROR: Invalid syntax. Unknown type \"REG_QWORD\": use REG_SZ, REG_DWORD or REG_BINARY."},
        {{"add", "HKCU\\x", "/t", "REG_DWORD", "/d", "12a"},
         "ERROR: Invalid syntax. Specify a number from 0 to 4294967295 for /d."},
        {{"add", "HKCU\\x", "/t", "REG_DWORD", "/d", "4294967296"},
         "ERROR: Invalid syntax. Specify a number from 0 to 4294967295 for /d."},
        {{"add", "HKCU\\x", "/t", "REG_BINARY", "/d", "0g"},
         "ERROR: Invalid syntax. Specify pairs of hexadecimal digits for /d."},
        {{"add", "HKCU\\x", "/t", "REG_BINARY", "/d", "012"},
         "ERROR: Invalid syntax. Specify pairs of hexadecimal digits for /d."},
        {{"query", "HKEY_USERS\\x"}, "ERROR: Invalid key name."},
        {{"add", "Software\\x"}, "ERROR: Invalid key name."},
        {{"delete", "HKCU", "/f"}, "ERROR: Invalid key name. A root key cannot be deleted."},
        {{"delete", "HKCU\\\\", "/f"}, "ERROR: Invalid key name. A root key cannot be deleted."},
    };
    for (const auto& c : cases) {
        Result result = tvxreg(c.arguments);
        // The first case has no arguments, so element 0 must not be read there.
        std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(result.exitCode, 1) << label;
        // Just the first line of the error text is compared; what may follow it is left open.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.firstLine) << label;
        EXPECT_EQ(result.out, "") << label;
    }
    // The hives folder starts empty, so the absence of user.reg shows that no refused add under
    // HKCU\x got as far as writing.
    EXPECT_FALSE(fs::exists(hives() / "user.reg"));
}

TEST_F(TvxregTest, WithoutATerminalChangesThatNeedAnAnswerNeedF) {
    const std::string key = "HKCU\\Software\\T";
    // The subkey is there for the last deletion, which has to take it along with its parent.
    expectSuccess({"add", key + "\\Sub", "/v", "keep", "/d", "1"});
    expectSuccess({"add", key, "/v", "v", "/d", "old"});
    expectSuccess({"add", key, "/v", "w", "/d", "new value needs no answer"});
    // The complete file is kept, so the comparisons below notice any change in it, not just one to
    // the value concerned.
    std::string before = testsupport::readFile(hives() / "user.reg");

    // "V" differs from the stored "v" in case alone, so this add is an overwrite and needs an
    // answer, unlike the add of the new value "w" above.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"add", key, "/v", "V", "/d", "new"},
             {"delete", key, "/v", "v"},
             {"delete", key, "/va"},
             {"delete", key},
         }) {
        Result result = tvxreg(arguments);
        // The number of arguments tells the cases apart in a failure message: 6, 4, 3 and 2.
        EXPECT_EQ(result.exitCode, 1) << arguments[0] << " " << arguments.size();
        EXPECT_NE(result.err.find("/f"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(testsupport::readFile(hives() / "user.reg"), before);
    }

    expectSuccess({"add", key, "/v", "V", "/d", "new", "/f"});
    // Overwriting through "V" changes the data but keeps the name as first stored, "v".
    EXPECT_NE(tvxreg({"query", key, "/v", "v"}).out.find("    v    REG_SZ    new\n"),
              std::string::npos);
    // This removes v and w but leaves the key and its subkey, as the next query shows.
    expectSuccess({"delete", key, "/va", "/f"});
    Result emptied = tvxreg({"query", key});
    EXPECT_EQ(emptied.out,
              "\nHKEY_CURRENT_USER\\Software\\T\n\nHKEY_CURRENT_USER\\Software\\T\\Sub\n");
    expectSuccess({"delete", key, "/f"});
    EXPECT_EQ(tvxreg({"query", key + "\\Sub"}).err, kNotFound);
    // Deleting T leaves its parent in place, now with neither values nor subkeys.
    EXPECT_EQ(tvxreg({"query", "HKCU\\Software"}).out, "\nHKEY_CURRENT_USER\\Software\n\n");
}

TEST_F(TvxregTest, InteractiveAnswersDecide) {
    const std::string key = "HKCU\\Software\\T";
    expectSuccess({"add", key, "/v", "v", "/d", "old"});

    // Two lines are supplied: "maybe" is used up by the first question and "No" by the repeated
    // one.
    Result refused = tvxregAnswering({"add", key, "/v", "v", "/d", "new"}, "maybe\nNo\n");
    EXPECT_EQ(refused.exitCode, 1);
    // An answer that is neither yes nor no brings the question again.
    const std::string question = "Value v exists, overwrite (Yes/No)? ";
    size_t first = refused.out.find(question);
    // The test must stop here if the question is missing: npos + 1 wraps to 0, and the next search
    // would start over from the beginning.
    ASSERT_NE(first, std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find(question, first + 1), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("The operation was cancelled by the user."), std::string::npos);
    EXPECT_NE(tvxreg({"query", key, "/v", "v"}).out.find("REG_SZ    old\n"), std::string::npos);

    // The input ends without an answer: nothing changes.
    Result unanswered = tvxregAnswering({"add", key, "/v", "v", "/d", "new"}, "");
    EXPECT_EQ(unanswered.exitCode, 1);
    EXPECT_NE(tvxreg({"query", key, "/v", "v"}).out.find("REG_SZ    old\n"), std::string::npos);

    // The first round already stores "new" and the later ones write the same data again, so for
    // those the exit code and the message are what is checked.
    for (const char* yes : {"yes\n", "Y\n", "YES\n"}) {
        SCOPED_TRACE(yes);
        Result accepted = tvxregAnswering({"add", key, "/v", "v", "/d", "new"}, yes);
        EXPECT_EQ(accepted.exitCode, 0) << accepted.out << accepted.err;
        EXPECT_NE(accepted.out.find("The operation completed successfully."), std::string::npos);
    }
    EXPECT_NE(tvxreg({"query", key, "/v", "v"}).out.find("REG_SZ    new\n"), std::string::npos);

    // The command uses the short root name, but the question spells it out in full.
    Result deleted = tvxregAnswering({"delete", key}, "Y\n");
    EXPECT_EQ(deleted.exitCode, 0);
    EXPECT_NE(deleted.out.find("Permanently delete the registry key HKEY_CURRENT_USER\\Software\\T"
                               " (Yes/No)? "),
              std::string::npos)
        << deleted.out;
    EXPECT_EQ(tvxreg({"query", key}).err, kNotFound);
}

TEST_F(TvxregTest, DamagedHiveIsNamedAndKeptAsItWas) {
    // The key line lacks its closing bracket. It is the third line, after the heading and a blank
    // one, which is the number expected in the message.
    const std::string damaged = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\n";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before a command reads it.
    std::ofstream(hives() / "user.reg") << damaged;
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"query", "HKCU\\Software"}, {"add", "HKCU\\Software", "/v", "x", "/d", "1"}}) {
        Result result = tvxreg(arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "ERROR: " + (hives() / "user.reg").string() +
                                  ", line 3: key line without closing \"]\"; the registry hive "
                                  "is damaged and was not read\n");
    }
    // The add ran last, so an unchanged file shows that it did not replace the damaged hive with a
    // new one.
    EXPECT_EQ(testsupport::readFile(hives() / "user.reg"), damaged);
}

TEST_F(TvxregTest, HelpDescribesTheVerbsAndTheAnswerRule) {
    // "delete /?" has no key, yet it gives the help and exit code 0 rather than a syntax error.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"/?"}, {"delete", "/?"}}) {
        Result result = tvxreg(arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("tvxreg query  KEY"), std::string::npos);
        EXPECT_NE(result.out.find("refused unless /f is given"), std::string::npos);
        EXPECT_NE(result.out.find("TOLVENIX_REGISTRY_DIR"), std::string::npos);
    }
}

}  // namespace
