// Runs the built scriva program against the real engine library: the usage text, a sample
// script that indexes and searches, registry settings that change what the engine does, word
// lists, a failed engine start, the engine's debug log and script errors.
#include <unistd.h>

#include <regex>
#include <sstream>

#include "platform/process.h"
#include "scriva/commandline.h"
#include "scrivatestsupport.h"

namespace scrivatest {
namespace {

// Starts the built program as a process of its own and judges it by its output, its exit code and
// the files it leaves. A test writes hive values, documents and a script into its folder and calls
// Run, which points the registry, home and data folders there and collects both output streams as
// one text. Lines and FoundLines cut that text up for comparison. The exit code is 0 even when the
// engine or the script fails, so the tests look for failures in the text.
constexpr RegistryRoot kUser = RegistryRoot::kCurrentUser;

struct Result {
    std::string out;  // standard output and standard error together
    // Stays -1 when the process could not be started or waited for, so that it is not mistaken for
    // the program's 0.
    int exitCode = -1;
};

class ScrivaRunTest : public ScrivaTest {
protected:
    static constexpr const char* kSetpriv = "/usr/bin/setpriv";

    void SetUp() override {
        ScrivaTest::SetUp();
        // The sample documents and rules as the sample script expects them, below the folder
        // the program starts in.
        fs::create_directories(Path("work/samples"));
        // The samples are linked, not copied, so a test must not write below them: that would
        // change the source tree. Scripts reach them as "samples/documents" because Run starts the
        // program in "work", and search results show the path through the link.
        const fs::path samples = fs::path(TOLVENIX_SOURCE_DIR) / "samples";
        fs::create_directory_symlink(samples / "documents", Path("work/samples/documents"));
        fs::create_directory_symlink(samples / "stemming", Path("work/samples/stemming"));
        fs::create_directories(Path("home"));
    }

    // Runs the program; `unprivileged` runs it as the user "nobody" when the tests run as root,
    // for whom permission bits do not hold.
    Result Run(const std::vector<std::string>& arguments, bool unprivileged = false) {
        platform::ProcessOptions options;
        options.program = program_.empty() ? std::string(SCRIVA_PROGRAM) : program_;
        options.arguments = arguments;
        std::vector<std::pair<std::string, std::string>> libraryPath;
        // When the tests do not run as root the flag changes nothing, as permission bits already
        // hold for that user.
        if (unprivileged && ::geteuid() == 0) {
            EXPECT_TRUE(fs::exists(kSetpriv)) << kSetpriv << " is needed to run as another user";
            // The other user may not pass through the build folder (a tree under /root, say):
            // it runs a copy of the program and the engine library inside the test's folder.
            const fs::path bin = Path("bin");
            fs::create_directories(bin);
            fs::copy_file(SCRIVA_PROGRAM, bin / "scriva", fs::copy_options::overwrite_existing);
            fs::copy_file(ENGINE_LIBRARY, bin / fs::path(ENGINE_LIBRARY).filename(),
                          fs::copy_options::overwrite_existing);
            // The copies must be open to others as well as the folder: the folder's bits let the
            // other user pass into it, and the bits set on its entries let that user load and run
            // them.
            fs::permissions(bin, fs::perms::others_read | fs::perms::others_exec,
                            fs::perm_options::add);
            for (const auto& entry : fs::directory_iterator(bin))
                fs::permissions(entry.path(), fs::perms::others_read | fs::perms::others_exec,
                                fs::perm_options::add);
            // Tells the dynamic loader to look for the engine library beside the copied program.
            libraryPath = {{"LD_LIBRARY_PATH", bin.string()}};
            options.program = kSetpriv;
            // setpriv changes the user and group and then runs the program in its own place, so
            // output and exit code are the program's. Clearing the extra groups keeps root's group
            // rights from opening files that the test means to be closed. The program's own
            // arguments have to follow its path.
            options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                 (bin / "scriva").string()};
            options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
        }
        // Replaces the library path set above, so a test must not set program_ when it runs
        // unprivileged as root. The one test that uses both sets program_ when it is not root.
        if (!program_.empty()) {
            libraryPath = {{"LD_LIBRARY_PATH", fs::path(program_).parent_path().string()}};
        }
        options.workingFolder = Path("work");
        options.pipes = true;
        // Keeps the run away from the registry, home and data folders of whoever runs the tests,
        // and makes the places the program picks by itself predictable: the data folder is
        // home/data.
        options.extraEnvironment = {{"TOLVENIX_REGISTRY_DIR", Path("registry")},
                                    {"HOME", Path("home")},
                                    {"XDG_DATA_HOME", Path("home/data")},
                                    {"XDG_CONFIG_HOME", Path("home/config")}};
        options.extraEnvironment.insert(options.extraEnvironment.end(), libraryPath.begin(),
                                        libraryPath.end());
        platform::Process process;
        Result result;
        // These are EXPECT checks because the fatal ASSERT kind cannot be used in a function that
        // returns a value.
        EXPECT_EQ(process.start(options), platform::ProcessStatus::kOk);
        // The output is read before the wait: a program that fills the pipe would block, and
        // waiting for it first would never end.
        EXPECT_EQ(process.exchange("", result.out), 0);
        EXPECT_EQ(process.wait(result.exitCode), 0);
        return result;
    }

    std::string program_;  // the program to run instead of the built one, when not empty

    static std::string SampleScript() {
        return (fs::path(TOLVENIX_SOURCE_DIR) / "samples/scripts/index-and-search.txt").string();
    }

    // A final line break adds no empty line, so "a\nb\n" gives two lines, and a last line without
    // a break still counts.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The lines of `text` that begin with "Found ".
    static std::vector<std::string> FoundLines(const std::string& text) {
        std::vector<std::string> found;
        for (const std::string& line : Lines(text)) {
            // Searching backwards from position 0 can match at the very start alone. The lines for
            // single documents are indented by two spaces and so are left out.
            if (line.rfind("Found ", 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
};

TEST_F(ScrivaRunTest, UsageText) {
    // Three ways to end up without a script to run: no arguments, an unknown switch, and "/s" with
    // no name after it. The whole output has to be the usage text, so not even the program's title
    // may come before it.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"/x"}, {"/s"}}) {
        const Result result = Run(arguments);
        EXPECT_EQ(result.out, CommandLine::kUsageText);
        EXPECT_EQ(result.exitCode, 0);
    }
    EXPECT_EQ(Lines(CommandLine::kUsageText).size(), 9u);
}

// "--help" or "--version" alone is answered, not run as a script of that name.
TEST_F(ScrivaRunTest, AnswersHelpAndVersion) {
    const Result version = Run({"--version"});
    // The expression has to match the whole output, so nothing may be printed besides the version
    // line.
    EXPECT_TRUE(std::regex_match(version.out,
                                 std::regex("scriva \\(Tolvenix\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
    EXPECT_EQ(version.exitCode, 0);
    const Result help = Run({"--help"});
    EXPECT_EQ(help.out, std::string(CommandLine::kUsageText) + "\n" + CommandLine::kLogPlaceText);
    EXPECT_EQ(help.exitCode, 0);
}

TEST_F(ScrivaRunTest, SampleScriptIndexesAndSearches) {
    const Result result =
        Run({"/s", SampleScript(), "/h", Path("home"), "/p", "build/sample-private"});
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = Lines(result.out);
    // Fatal, because taking the first eight lines of a shorter list would run past its end.
    ASSERT_GE(lines.size(), 8u) << result.out;
    const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
    // Fixes the order of a run: title, folders, log place, where the options come from, then the
    // script's own output. The log place is empty without "/l", and the private folder is printed
    // as it was given, relative.
    EXPECT_EQ(head, (std::vector<std::string>{
                        "Tolvenix Batch Script Utility",
                        "-----------------------------",
                        "Home directory = " + Path("home"),
                        "Private directory = build/sample-private",
                        "Log file: ",
                        "Using Tolvenix Desktop registry option settings",
                        "Indexing the sample documents",
                        "Opening index",
                    }));
    // Index steps come through the status callback, results through the message callback.
    EXPECT_NE(result.out.find("\nCreating index\n"), std::string::npos);
    EXPECT_NE(result.out.find("\nIndexing complete\n"), std::string::npos);
    EXPECT_NE(result.out.find("\nIndex build/sample-private/sample-index: 5 documents, "),
              std::string::npos);
    // The counts follow from the sample documents and the sample script, in the order of its
    // searches, so a change to either has to be carried over here.
    EXPECT_EQ(FoundLines(result.out), (std::vector<std::string>{
                                          "Found 3 documents with 4 hits for lighthouse",
                                          "Found 1 documents with 3 hits for bakery and bread",
                                          "Found 1 documents with 8 hits for tide* not bicycle",
                                          "Found 1 documents with 2 hits for flash* w/3 seconds",
                                          "Found 3 documents with 5 hits for lighthouse",
                                          "Found 1 documents with 4 hits for bee",
                                      }));
    EXPECT_NE(
        result.out.find("\n  " + Path("work/samples/documents/beekeeping.txt") + " (4 hits: "),
        std::string::npos);
    EXPECT_EQ(result.out.find("Error"), std::string::npos) << result.out;
    // The relative private folder was resolved against the folder the program started in, which is
    // "work".
    EXPECT_TRUE(fs::is_directory(Path("work/build/sample-private/sample-index")));
}

TEST_F(ScrivaRunTest, RegistrySettingsReachTheEngine) {
    // The private folder from the registry, and a noise word list found in it.
    SetText(kUser, "PrivateDir", "%%AppData%%\\Private");
    SetText(kUser, "NoiseWordList", "mynoise.dat");
    // A noise word is not indexed. Finding lighthouse 0 times, where the same documents otherwise
    // give 3 documents with 4 hits, proves that both settings reached the engine.
    Write("home/data/Private/mynoise.dat", "lighthouse\n");
    // The script is run twice on the same index path. "index create" has to start the index
    // afresh, or the second run would still search the one built without lighthouse.
    Write("script.txt", "set IndexPath " + Path("index") + "\nset ToAddDir samples/documents\n" +
                            "index create add\nsearch lighthouse\n");

    Result result = Run({Path("script.txt"), "/h", Path("home")});
    EXPECT_NE(result.out.find("Private directory = " + Path("home/data/Private") + "\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(FoundLines(result.out),
              std::vector<std::string>{"Found 0 documents with 0 hits for lighthouse"});

    // With /t the engine keeps its own options, while the private folder still comes from the
    // registry.
    result = Run({Path("script.txt"), "/h", Path("home"), "/t"});
    EXPECT_NE(result.out.find("Using default option settings\n"), std::string::npos);
    EXPECT_NE(result.out.find("Private directory = " + Path("home/data/Private") + "\n"),
              std::string::npos);
    EXPECT_EQ(FoundLines(result.out),
              std::vector<std::string>{"Found 3 documents with 4 hits for lighthouse"});
}

TEST_F(ScrivaRunTest, WordListCommands) {
    // The Phonic setting comes between the two words commands because it acts on those after it.
    // In "listwords tide 1" the range 1 takes one neighbour on each side, which makes three words.
    // The bare listwords is the script's eighth line, the number its error has to name.
    Write("script.txt", "set IndexPath " + Path("index") +
                            "\nset ToAddDir samples/documents\nindex create add\n"
                            "words lighthouse*\nset Phonic yes\nwords tide\nlistwords tide 1\n"
                            "listwords\n");
    const Result result = Run({Path("script.txt"), "/t", "/h", Path("home")});
    EXPECT_EQ(result.exitCode, 0);
    // Searching for one unbroken block checks the order of the answers and that nothing is printed
    // between them.
    EXPECT_NE(result.out.find("\nWords matching lighthouse*: 2\n"
                              "  lighthouse (3 documents)\n"
                              "  lighthouses (1 documents)\n"
                              // "that" sounds like "tide" (the same Soundex code, t300).
                              "Words matching tide: 2\n"
                              "  that (5 documents)\n"
                              "  tide (1 documents)\n"
                              "Words around tide: 3\n"
                              "  through (2 documents)\n"
                              "  tide (1 documents)\n"
                              "  tides (1 documents)\n"
                              "Error reported through tvxInitInfo callback: Line 8: \"listwords\" "
                              "needs a word and, if wanted, a range\n"),
              std::string::npos)
        << result.out;
}

TEST_F(ScrivaRunTest, EngineThatDoesNotInitialize) {
    Write("script.txt", "echo the script still runs\n");
    struct Case {
        std::vector<std::string> folders;
        std::string error;
        std::string code;
    };
    // The first case names a home folder that does not exist. The second names a plain file as the
    // private folder, so no folder can be made there. Each has its own error code.
    const Case cases[] = {
        {{"/h", Path("no-such-home")},
         "Initialization failed: Home folder does not exist: " + Path("no-such-home"),
         "1"},
        {{"/h", Path("home"), "/p", Write("a-file", "x")},
         "Initialization failed: Private folder cannot be created: " + Path("a-file"),
         "2"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"/s", Path("script.txt"), "/t"};
        arguments.insert(arguments.end(), c.folders.begin(), c.folders.end());
        const Result result = Run(arguments);
        EXPECT_EQ(result.exitCode, 0);
        const std::vector<std::string> lines = Lines(result.out);
        // Five lines for title, folders and log place, which are skipped below, and the five
        // compared. The exact count rules out further messages, and the echo at the end shows that
        // the script runs although the engine did not start.
        ASSERT_EQ(lines.size(), 10u) << result.out;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
                  (std::vector<std::string>{
                      "Using default option settings",
                      "Error reported through tvxInitInfo callback: " + c.error,
                      "Tolvenix Engine did not initialize",
                      "Error code = " + c.code,
                      "the script still runs",
                  }));
    }
}

TEST_F(ScrivaRunTest, DebugLogInTheHomeFolder) {
    Write("script.txt", "echo logged\n");
    const Result result = Run({"/l", "/s", Path("script.txt"), "/h", Path("home")});
    EXPECT_NE(result.out.find("Log file: " + Path("home") + "/tolvenix.log\n"), std::string::npos);
    std::ifstream log(Path("home/tolvenix.log"), std::ios::binary);
    std::ostringstream text;
    text << log.rdbuf();
    // The log has to hold more than its opening lines: the registry message is there because the
    // run has no "/t".
    EXPECT_NE(text.str().find("============== scriva ===================="), std::string::npos);
    EXPECT_NE(text.str().find("Setting up Tolvenix Desktop Registry settings"), std::string::npos);
}

// An installed program's folder is not the user's to write: /l without /h keeps the log in the
// user's data folder and says where, and the program's folder stays as it was.
TEST_F(ScrivaRunTest, DebugLogOfAProgramInAFolderItCannotWrite) {
    Write("script.txt", "echo logged\n");
    // The program may run as another user, who has to pass through the test's folder to reach
    // anything in it and needs to write in the home folder, where the data folder will be made.
    fs::permissions(Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(Path("home"), fs::perms::all, fs::perm_options::add);
    // As root, Run makes the same "bin" folder itself, and the other user gets no right to write
    // there. Both ways put the program in "bin", so the checks below hold for either.
    if (::geteuid() != 0) {
        // The program in a folder of its own that this user may not write either.
        fs::create_directories(Path("bin"));
        fs::copy_file(SCRIVA_PROGRAM, Path("bin/scriva"));
        fs::copy_file(ENGINE_LIBRARY,
                      Path("bin") + "/" + fs::path(ENGINE_LIBRARY).filename().string());
        // Replaces the folder's permissions and takes the owner's write bit away. This has to come
        // after the copying, since no file can be added to the folder afterwards.
        fs::permissions(Path("bin"), fs::perms::owner_read | fs::perms::owner_exec);
        program_ = Path("bin/scriva");
    }
    const Result result = Run({"/l", "/t", "/s", Path("script.txt")}, true);
    if (::geteuid() != 0) {
        // The folder needs its write bit back, or the files in it could not be deleted when the
        // test's folder is removed.
        fs::permissions(Path("bin"), fs::perms::owner_all);
    }
    const std::string log = Path("home/data/tolvenix/scriva/tolvenix.log");
    // Without "/h" the program's own folder serves as the home folder, even though the log goes
    // elsewhere.
    EXPECT_NE(result.out.find("Home directory = " + Path("bin") + "\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Log file: " + log + "\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("logged\n"), std::string::npos) << result.out;
    // The notice about a missing log goes to standard error, which is part of this text too.
    EXPECT_EQ(result.out.find("no debug log"), std::string::npos) << result.out;
    EXPECT_NE(testsupport::readFile(log).find("Debug logging started"), std::string::npos)
        << testsupport::readFile(log);
    EXPECT_FALSE(fs::exists(Path("bin/tolvenix.log")));
}

// A user who may only read an index can verify it: verify opens it for reading only.
TEST_F(ScrivaRunTest, VerifyNeedsOnlyReadAccess) {
    Write("docs/a.txt", "apple pie");
    Write("make.txt", "set IndexPath " + Path("index") + "\nset ToAddDir " + Path("docs") +
                          "\nindex create add\n");
    Write("verify.txt", "set IndexPath " + Path("index") + "\nindex verify\n");
    const Result made = Run({Path("make.txt"), "/t", "/h", Path("home")});
    // Fatal, because the verify run would show nothing about permissions if there were no index to
    // open.
    ASSERT_NE(made.out.find("Index " + Path("index") + ": 1 documents"), std::string::npos)
        << made.out;

    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const auto& entry : fs::directory_iterator(Path("index"))) {
        fs::permissions(entry.path(), readOnly);
    }
    // The folder needs the execute bits besides reading, or the files in it could not be opened at
    // all.
    fs::permissions(Path("index"), readOnly | fs::perms::owner_exec | fs::perms::group_exec |
                                       fs::perms::others_exec);
    // The other user passes through the test folder and writes its log in the home folder.
    fs::permissions(Path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    // Whatever the first run left in the home folder belongs to the user running the tests, so the
    // entries are opened up one by one; the folder's own bits do not extend to them.
    for (const auto& entry : fs::recursive_directory_iterator(Path("home"))) {
        fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    }
    fs::permissions(Path("home"), fs::perms::all, fs::perm_options::add);

    const Result verified = Run({Path("verify.txt"), "/t", "/h", Path("home")}, true);
    EXPECT_EQ(verified.out.find("Error"), std::string::npos) << verified.out;
    EXPECT_NE(verified.out.find("Index " + Path("index") + ": 1 documents"), std::string::npos)
        << verified.out;
    // Deleting files takes write permission on their folder, not on the files, so the index files
    // can stay read-only.
    fs::permissions(Path("index"), fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(ScrivaRunTest, ScriptErrorsComeThroughTheErrorCallback) {
    // The middle line is no command. Its error has to appear between the two echoes, with line
    // number 2, and the script has to go on after it.
    Write("script.txt", "echo first\nfrobnicate\necho last\n");
    Result result = Run({Path("script.txt"), "/t", "/h", Path("home")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("first\n"
                              "Error reported through tvxInitInfo callback: Line 2: unknown "
                              "command \"frobnicate\"\n"
                              "last\n"),
              std::string::npos)
        << result.out;

    // A folder opens without an error but is no script: it gets the same message.
    fs::create_directories(Path("scripts"));
    for (const std::string& unreadable : {Path("missing.txt"), Path("scripts")}) {
        result = Run({unreadable, "/t", "/h", Path("home")});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_NE(result.out.find("Error reported through tvxInitInfo callback: Unable to open "
                                  "batch script " +
                                  unreadable + "\n"),
                  std::string::npos)
            << unreadable << ": " << result.out;
    }

    // 300 bytes are over the limit of 255 even before the folder is added, so the expected message
    // takes the size from the full name. This message is the whole output, which shows that the
    // run ends before the title is printed.
    const std::string longName = Path(std::string(300, 'n'));
    result = Run({longName});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "The script name is too long (" + std::to_string(longName.size()) +
                              " bytes, at most 255): " + longName + "\n");
}

}  // namespace
}  // namespace scrivatest
