/*
 * Runs the search controller from finding its index library to handing the results to another
 * program. A typical test writes a library whose items point at a local HTTP server, calls open()
 * and then search(), and compares the text shown, the results file and the request the server
 * recorded. The user's configuration and cache folders are led to temporary places through
 * environment variables wherever a controller is made. Programs the controller starts are shell
 * scripts that record their arguments in a file, which the test waits for. Later tests vary where
 * the library lies and whether the program's folder may be written.
 */
#include "halvane/csearchdlgcontroller.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/privatemodule.h"
#include "platform/scopedfd.h"
#include "testsupport/localhttpserver.h"
#include "testsupport/tempfolder.h"

namespace {

using namespace std::chrono_literals;

// Holds one character that ISO-8859-1 has (è) and one that it lacks (€), so that a conversion
// through that code page shows in the text.
const std::string kReply = "<?xml version=\"1.0\"?><results>cr\xC3\xA8me \xE2\x82\xAC</results>";

// A file that cannot be opened gives an empty text, so a missing file shows up as a failed
// comparison in the caller.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Waits up to two seconds for a file that a started program writes.
std::string waitForFile(const std::string& path) {
    // 200 rounds of 10 ms make the two seconds. Existence is enough to go by only because the
    // scripts write to a ".tmp" name and rename the finished file. After the last round readFile
    // gives an empty text, and the caller's comparison fails.
    for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(10ms);
    return readFile(path);
}

// Sets or unsets an environment variable for one scope.
class ScopedVariable {
public:
    // Passing null unsets the variable, which is not the same as setting it to an empty text. The
    // name is kept as a pointer and must outlive the object, as the string literals used here do.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        // Tells a variable that was unset from one that was set but empty; the destructor must
        // restore each as it was.
        hadOld_ = std::getenv(name) != nullptr;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

// The user's configuration and cache folders, kept apart from the real ones for one test.
struct UserFolders {
    // The order of the members matters: the paths are built from home, and the variables read the
    // paths. Destruction runs backwards, so the environment is restored before the folder object
    // goes. Neither config nor cache is created here; one test relies on the cache folder staying
    // absent.
    testsupport::TempFolder home{"halvane-home"};
    std::string config = (home / "config").string();
    std::string cache = (home / "cache").string();
    ScopedVariable configVariable{"XDG_CONFIG_HOME", config.c_str()};
    ScopedVariable cacheVariable{"XDG_CACHE_HOME", cache.c_str()};
};

// The names of the files in `folder`, in order.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::perms modeOf(const std::filesystem::path& path) {
    // symlink_status looks at the entry itself, so a link would not pass off its target's mode as
    // its own.
    return std::filesystem::symlink_status(path).permissions() & std::filesystem::perms::mask;
}

// An index library whose one item, named `name`, is searched at `url`.
std::string libraryOf(const std::string& name, const std::string& url = "http://127.0.0.1:9/") {
    // Both texts go in unescaped and must hold no markup characters. The default URL serves the
    // tests that only list the item and never search it.
    return "<TolvenixIndexLibrary><Item><IndexName>" + name + "</IndexName><ServerUrl>" + url +
           "</ServerUrl><ServerPath>x</ServerPath></Item></TolvenixIndexLibrary>";
}

class CSearchDlgControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        // The code page outlives the test object, which is why TearDown sets it again.
        platform::setCodePage("UTF-8");
        httplib::Server& s = server_.server();
        s.Get("/search", [this](const httplib::Request& request, httplib::Response& response) {
            // The handler runs on a thread of the server while the test reads the list from its
            // own, so both sides take mutex_.
            std::lock_guard<std::mutex> lock(mutex_);
            // The target is kept as it came over the wire, percent escapes included, so that tests
            // can compare the encoding itself.
            targets_.push_back(request.target);
            response.set_content(kReply, "text/xml");
        });
        s.Get("/error-page", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html>no such index</html>", "text/html");
        });
        s.Get("/bare-404",
              [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        s.Get("/no-length", [](const httplib::Request&, httplib::Response& response) {
            // A chunked reply carries no Content-Length; done() sends the closing chunk that marks
            // the end. The 10 is the length of "<results/>".
            response.set_chunked_content_provider("text/xml", [](size_t, httplib::DataSink& sink) {
                sink.write("<results/>", 10);
                sink.done();
                return true;
            });
        });
        ASSERT_TRUE(server_.start());
        // Must end with a slash, since the tests and the controller's results path put file names
        // straight behind it.
        programFolder_ = (folder_ / "").string();
    }
    void TearDown() override { platform::setCodePage(""); }

    // The order of the items fixes the selections used in the tests: 0 is answered with kReply, 1
    // with an error page, 2 with a 404 without a body, 3 without a length, and 4 has no server URL
    // at all. The server must be running already, because its address goes into the text.
    void writeLibrary() {
        const std::string base = server_.url("");
        folder_.write("TolvenixWeb.ilb",
                      "<TolvenixIndexLibrary><Name>Test</Name>"
                      "<Item><IndexName>Docs \xE2\x82\xAC</IndexName><ServerUrl>" +
                          base +
                          "/search</ServerUrl><ServerPath>docs</ServerPath></Item>"
                          "<Item><IndexName>Error page</IndexName><ServerUrl>" +
                          base +
                          "/error-page</ServerUrl><ServerPath>x</ServerPath></Item>"
                          "<Item><IndexName>Bare 404</IndexName><ServerUrl>" +
                          base +
                          "/bare-404</ServerUrl><ServerPath>x</ServerPath></Item>"
                          "<Item><IndexName>No length</IndexName><ServerUrl>" +
                          base +
                          "/no-length</ServerUrl><ServerPath>x</ServerPath></Item>"
                          "<Item><IndexName>Local</IndexName><IndexPath>idx</IndexPath></Item>"
                          "</TolvenixIndexLibrary>");
    }

    // Returns a copy made under the lock, so the caller can read it while the server goes on.
    std::vector<std::string> targets() {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }

    UserFolders user_;
    testsupport::TempFolder folder_;
    std::string programFolder_;
    LocalHttpServer server_;
    std::mutex mutex_;
    std::vector<std::string> targets_;
};

TEST_F(CSearchDlgControllerTest, OpensTheLibraryBesideTheProgram) {
    CSearchDlgController missing(programFolder_);
    EXPECT_EQ(missing.open(), -1);
    EXPECT_TRUE(missing.itemNames().empty());
    // The results path is known even though open() failed: it does not hang on the library.
    EXPECT_EQ(missing.resultsPath(), programFolder_ + "HalvaneResults.xml");

    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    EXPECT_EQ(controller.itemNames(), (std::vector<std::string>{"Docs \xE2\x82\xAC", "Error page",
                                                                "Bare 404", "No length", "Local"}));
}

TEST_F(CSearchDlgControllerTest, SearchSendsTheRequestAndSavesTheReply) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);

    // The literal is split because a hex escape takes in every hex digit that follows: the last
    // "e" would otherwise become part of \xA9.
    const auto outcome = controller.search(0,
                                           "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                                           "e");
    EXPECT_FALSE(outcome.noSelection);
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(outcome.resultText, kReply);
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);
    // The whole list is compared, so this also shows that one search sends one request. A blank
    // becomes %20, not "+", and the escapes use lower-case hex digits of the UTF-8 bytes.
    EXPECT_EQ(targets(), std::vector<std::string>{
                             "/search?cmd=search&index=docs&returnXml=Yes"
                             "&request=Cr%c3%a8me%20br%c3%bbl%c3%a9e&searchFlags=0x48904"});

    // A blank request sends no "request" field; the second reply replaces the file.
    std::filesystem::remove(controller.resultsPath());
    EXPECT_TRUE(controller.search(0, " ").saved);
    EXPECT_EQ(targets().back(), "/search?cmd=search&index=docs&returnXml=Yes&searchFlags=0x48904");
    // The file was removed before this search, so its content can only come from the second reply.
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);
}

TEST_F(CSearchDlgControllerTest, NothingIsSentWithoutASelection) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    // The library has five items, 0 to 4: -1 stands for no selection and 5 is the first index past
    // the end.
    for (int selection : {-1, 5}) {
        const auto outcome = controller.search(selection, "x");
        EXPECT_TRUE(outcome.noSelection);
        EXPECT_EQ(outcome.resultText, "");
    }
    EXPECT_TRUE(targets().empty());
    EXPECT_FALSE(std::filesystem::exists(controller.resultsPath()));
}

TEST_F(CSearchDlgControllerTest, BlankRepliesShowTheReadersError) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    // Stands for the results of an earlier search, which a blank reply must leave as they are.
    folder_.write("HalvaneResults.xml", "previous");
    // The text shown has two lines: the code that came back, then the reader's own error. Item 2
    // yields the HTTP status 404; item 4 has no server URL, so the code is the reader's -1004 and
    // no server is involved.
    struct Case {
        int selection;
        const char* text;
    } cases[] = {
        {2, "Server returned: 404\r\n404: Not found: "},
        {4, "Server returned: -1004\r\n-1004: Invalid URL "},
    };
    for (const Case& c : cases) {
        const auto outcome = controller.search(c.selection, "x");
        EXPECT_EQ(outcome.resultText, c.text);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(readFile(controller.resultsPath()), "previous");
    }

    // Nobody listens: the reader's connection error.
    server_.stop();
    // Item 0 is the one that succeeds elsewhere, so the stopped server is the only cause of the
    // error.
    EXPECT_EQ(controller.search(0, "x").resultText,
              "Server returned: -1005\r\n-1005: Unable to connect to ");
}

TEST_F(CSearchDlgControllerTest, AnErrorPageIsShownAndSaved) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    // The status is 404 as for item 2, but this reply has a body. A body is shown and saved like
    // any result, without the "Server returned" text.
    const auto outcome = controller.search(1, "x");
    EXPECT_EQ(outcome.resultText, "<html>no such index</html>");
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(readFile(controller.resultsPath()), "<html>no such index</html>");
}

TEST_F(CSearchDlgControllerTest, AReplyWithoutLengthIsReadToItsEnd) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    // With no length announced, the reader has to go by the closing chunk; stopping early would
    // cut the text or lose it.
    const auto outcome = controller.search(3, "x");
    EXPECT_EQ(outcome.resultText, "<results/>");
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(readFile(controller.resultsPath()), "<results/>");
}

TEST_F(CSearchDlgControllerTest, AFailedSaveIsReportedAndTheStaleFileIsNotOpened) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    // A folder in the results file's place cannot be replaced by the file.
    std::filesystem::create_directory(controller.resultsPath());
    const auto outcome = controller.search(0, "x");
    // A failed save does not cost the user the reply: it is still shown.
    EXPECT_EQ(outcome.resultText, CSearchDlgController::throughCodePage(kReply));
    EXPECT_FALSE(outcome.saved);
    const std::string expected =
        "The results could not be saved to " + controller.resultsPath() + ": Is a directory";
    EXPECT_EQ(outcome.saveErrorText, expected);
    std::string error;
    // Something does exist at the results path, yet it is not opened. The controller remembers the
    // failed save and gives the same text again.
    EXPECT_EQ(controller.openInBrowser(error), -1);
    EXPECT_EQ(error, expected);

    std::filesystem::remove(controller.resultsPath());
    // A save that succeeds clears the remembered error, so one failure does not block later
    // searches.
    const auto next = controller.search(0, "x");
    EXPECT_TRUE(next.saved);
    EXPECT_EQ(next.saveErrorText, "");
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);
}

TEST_F(CSearchDlgControllerTest, TextsPassThroughTheCodePage) {
    writeLibrary();
    // Set before the controller reads the library, since the item names are to come out in this
    // code page too.
    ASSERT_TRUE(platform::setCodePage("ISO-8859-1"));
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    EXPECT_EQ(controller.itemNames()[0], "Docs $");
    // The typed "é€" as the code page holds it: é stays, € becomes "$".
    const auto outcome = controller.search(0, "\xC3\xA9\xE2\x82\xAC");
    // %24 is the "$" that took the place of €. The é still goes out as the two UTF-8 bytes c3 a9,
    // not as the single byte e9 of ISO-8859-1: the code page limits the characters, not the
    // encoding of the request.
    EXPECT_EQ(targets().back(),
              "/search?cmd=search&index=docs&returnXml=Yes&request=%c3%a9%24"
              "&searchFlags=0x48904");
    EXPECT_EQ(outcome.resultText, "<?xml version=\"1.0\"?><results>cr\xC3\xA8me $</results>");
    // Only the text shown is converted. The file keeps the reply as received, with its €.
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);
}

TEST_F(CSearchDlgControllerTest, OpenInBrowser) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    std::string error;
    EXPECT_EQ(controller.openInBrowser(error), -1);
    // No search has run yet, so there is no results file, and the system's own error text is
    // passed on.
    EXPECT_EQ(error, "No such file or directory");

    const std::string record = (folder_ / "opened").string();
    // The script writes each argument with a "|" behind it, first to a ".tmp" name and then
    // renamed, so waitForFile cannot catch it half written.
    const std::string opener =
        folder_.write("opener", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + record + ".tmp'\nmv '" +
                                    record + ".tmp' '" + record + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setenv("TOLVENIX_SHELL_OPEN", opener.c_str(), 1);
    controller.search(0, "x");
    EXPECT_EQ(controller.openInBrowser(error), 0) << error;
    unsetenv("TOLVENIX_SHELL_OPEN");
    // A single "|" at the end proves that the path arrived as one argument and that nothing else
    // was passed.
    EXPECT_EQ(waitForFile(record), controller.resultsPath() + "|");
}

// A program that writes its working folder and its arguments, one per line in brackets, to
// `record` once it has them all.
void writeRecordingProgram(const std::string& program, const std::string& record) {
    // The script has to work with a PATH that leads nowhere, so mv is called by its full path,
    // while pwd and echo are built into the shell. The double quotes around the record's name let
    // it hold a blank or an apostrophe. The stream is a temporary and closes with this statement,
    // before anything can start the program.
    std::ofstream(program) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \""
                           << record << ".tmp\"\n/bin/mv \"" << record << ".tmp\" \"" << record
                           << "\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

TEST(CSearchDlgControllerTolvenixTest, StartsTheDesktopProgramWithTheResultsFile) {
    UserFolders user;
    testsupport::TempFolder folder;
    // Nothing along PATH: only the program beside halvane can be found.
    ScopedVariable path("PATH", (folder / "empty").c_str());
    // A folder name with a blank and a quote must reach the program as one argument.
    const std::string programFolder = (folder / "it's here").string() + "/";
    std::filesystem::create_directory(programFolder);
    const std::string record = programFolder + "started";
    const std::string program = programFolder + CSearchDlgController::kDesktopProgramName;
    writeRecordingProgram(program, record);

    CSearchDlgController controller(programFolder);
    // The result is not checked because no library was written for this test; handing over results
    // does not need one.
    controller.open();
    EXPECT_EQ(controller.desktopProgram(), program);
    // Nothing saved yet: nothing to show.
    EXPECT_EQ(controller.openInTolvenix(), -1);
    // The file is written directly instead of through search(), so this test needs no server.
    ASSERT_EQ(platform::replaceFileAtomically(controller.resultsPath(),
                                              "<Results><Doc>a<b> & \"c\"</Doc>\n</Results>"),
              0);
    EXPECT_EQ(controller.openInTolvenix(), 0);
    // plexor shows collections: the results come as one escaped page in a folder of their own.
    const std::string collection = programFolder + CSearchDlgController::kResultsCollectionName;
    // The first line is the working folder, which pwd prints without the trailing slash; after it
    // come exactly two arguments, the switch and the folder of the results page.
    EXPECT_EQ(waitForFile(record),
              (folder / "it's here").string() + "\n[/o]\n[" + collection + "]\n");
    std::string page;
    ASSERT_EQ(platform::readWholeFile(collection + "/index.html", page), 0);
    // The markup of the results must be readable as text in the page: "<" becomes "&lt;", "&"
    // becomes "&amp;", the quote becomes "&quot;" and the line break becomes "<BR>".
    EXPECT_NE(page.find("&lt;Results&gt;&lt;Doc&gt;a&lt;b&gt; &amp; &quot;c&quot;&lt;/Doc&gt;<BR>"
                        "&lt;/Results&gt;"),
              std::string::npos)
        << page;
    // A raw tag left in the page would be taken as markup and vanish from view.
    EXPECT_EQ(page.find("<Doc>"), std::string::npos) << page;

    // The results are still there, and the same controller gives -1 now, so what it found earlier
    // is not enough for a later start.
    std::filesystem::remove(program);
    EXPECT_EQ(controller.openInTolvenix(), -1);
}

// Installed, halvane and plexor share bin/; else plexor is found along PATH, as the desktop
// starts programs. Without one, there is nothing to open the results in.
TEST(CSearchDlgControllerTolvenixTest, FindsTheDesktopProgramAlongThePath) {
    UserFolders user;
    testsupport::TempFolder folder;
    const std::string programFolder = (folder / "halvane").string() + "/";
    std::filesystem::create_directories(programFolder);
    std::filesystem::create_directories(folder / "tools");
    std::filesystem::create_directories(folder / "empty");
    const std::string record = (folder / "started").string();
    const std::string program = (folder / "tools" / "plexor").string();
    writeRecordingProgram(program, record);
    {
        // The folder without the program comes first, so the lookup has to go on to the second
        // entry.
        const std::string search = (folder / "empty").string() + ":" + (folder / "tools").string();
        ScopedVariable path("PATH", search.c_str());
        CSearchDlgController controller(programFolder);
        controller.open();
        EXPECT_EQ(controller.desktopProgram(), program);
        ASSERT_EQ(platform::replaceFileAtomically(controller.resultsPath(), "<Results/>"), 0);
        EXPECT_EQ(controller.openInTolvenix(), 0);
        // The program was found in tools, but it is started in the folder of halvane.
        EXPECT_EQ(waitForFile(record), (folder / "halvane").string() + "\n[/o]\n[" + programFolder +
                                           CSearchDlgController::kResultsCollectionName + "]\n");
    }
    // A file of that name that may not be run does not count.
    std::filesystem::permissions(
        program, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The first PATH has no such file, the second has one without the right to run it; both must
    // count as not found.
    for (const std::string& search : {(folder / "empty").string(), (folder / "tools").string()}) {
        ScopedVariable path("PATH", search.c_str());
        CSearchDlgController controller(programFolder);
        controller.open();
        EXPECT_EQ(controller.desktopProgram(), "") << search;
        // The results saved in the block above still exist, so -1 here comes from the missing
        // program and not from missing results.
        EXPECT_EQ(controller.openInTolvenix(), -1) << search;
    }
}

// Where the index library is looked for: beside the program, in the user's configuration
// folder, then the sample installed with the program.
struct LibraryCase {
    const char* name;
    const char* beside;      // the file beside the program: null for none, "DIR" for a folder
    const char* user;        // in $XDG_CONFIG_HOME/tolvenix/halvane
    const char* installed;   // in <prefix>/share/tolvenix/samples/halvane
    bool configThroughHome;  // XDG_CONFIG_HOME unset, HOME set: ~/.config is looked in
    int result;
    const char* itemName;   // the one item listed, when the library was read
    const char* errorText;  // "MISSING": the missing-library text with the folders looked in;
                            // "USER": the user's library named; else the text itself
};

// GoogleTest prints a parameter through this operator; without it a failure would show the bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const LibraryCase& c) {
    return out << c.name;
}

class LibraryLookupTest : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(LibraryLookupTest, TakesTheFirstLibraryFound) {
    const LibraryCase& c = GetParam();
    UserFolders user;
    // An installed layout: <prefix>/bin with the private module folder and the samples.
    testsupport::TempFolder root{"halvane-prefix"};
    const std::filesystem::path bin = root / "prefix" / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(platform::privateModuleFolder(bin.string()));
    const std::filesystem::path samples = root / "prefix/share/tolvenix/samples/halvane";
    // Works out where the controller should look: with the variable unset, .config below HOME
    // takes its place.
    const std::string config = c.configThroughHome ? (user.home / ".config").string() : user.config;
    ScopedVariable home("HOME", user.home.string().c_str());
    // The user object has set this variable already. This one is destroyed first and puts that
    // value back, then the user object restores the value from before the test.
    ScopedVariable configVariable("XDG_CONFIG_HOME",
                                  c.configThroughHome ? nullptr : config.c_str());
    // Puts one place of the lookup into the state the case asks for; null leaves it empty. The
    // ASSERT needs a function that returns nothing and leaves only this lambda, not the test.
    const auto place = [](const std::filesystem::path& file, const char* content) {
        if (content == nullptr)
            return;
        if (std::string(content) == "DIR")
            std::filesystem::create_directories(file);
        else
            ASSERT_TRUE(testsupport::writeFile(file, content));
    };
    place(bin / "TolvenixWeb.ilb", c.beside);
    const std::filesystem::path userLibrary = config + "/tolvenix/halvane/TolvenixWeb.ilb";
    place(userLibrary, c.user);
    place(samples / "TolvenixWeb.ilb", c.installed);

    CSearchDlgController controller(bin.string() + "/");
    // The list names all three places in lookup order, whether or not a file is there.
    EXPECT_EQ(controller.libraryCandidates(),
              (std::vector<std::string>{(bin / "TolvenixWeb.ilb").string(), userLibrary.string(),
                                        (samples / "TolvenixWeb.ilb").string()}));
    ASSERT_EQ(controller.open(), c.result);
    if (c.result == 0) {
        EXPECT_EQ(controller.itemNames(), std::vector<std::string>{c.itemName});
        return;
    }
    // The two keywords stand for texts with temporary paths in them, which are not known before
    // the test runs.
    std::string expected = c.errorText;
    if (expected == "MISSING") {
        expected = std::string(CSearchDlgController::kMissingLibraryText) + ", nor in:\n" +
                   userLibrary.parent_path().string() + "\n" + samples.string();
    } else if (expected == "USER") {
        expected = "The index library " + userLibrary.string() + " cannot be read.";
    }
    EXPECT_EQ(controller.openErrorText(), expected);
}

// The cases hold bare pointers into these strings, so the strings must last as long as the
// program; temporaries would leave the pointers dangling.
const std::string kBeside = libraryOf("Beside");
const std::string kUser = libraryOf("User");
const std::string kInstalled = libraryOf("Installed");
const char* const kDamaged = "neither XML nor the text form\n";

// Each case gives the three places in the order in which they are looked in. A folder with the
// library's name is passed over, but a damaged file ends the lookup: with kDamaged beside the
// program, open() gives -1 although both other places hold a good library.
INSTANTIATE_TEST_SUITE_P(
    Places, LibraryLookupTest,
    ::testing::Values(
        LibraryCase{"BesideTheProgramFirst", kBeside.c_str(), kUser.c_str(), kInstalled.c_str(),
                    false, 0, "Beside", ""},
        LibraryCase{"ThenTheUsersConfigurationFolder", nullptr, kUser.c_str(), kInstalled.c_str(),
                    false, 0, "User", ""},
        LibraryCase{"ThatFolderIsBelowHomeWithoutTheVariable", nullptr, kUser.c_str(),
                    kInstalled.c_str(), true, 0, "User", ""},
        LibraryCase{"ThenTheInstalledSample", nullptr, nullptr, kInstalled.c_str(), false, 0,
                    "Installed", ""},
        LibraryCase{"AFolderOfTheNameIsPassedOver", "DIR", kUser.c_str(), nullptr, false, 0, "User",
                    ""},
        LibraryCase{"NoneAnywhere", nullptr, nullptr, nullptr, false, -1, "", "MISSING"},
        LibraryCase{"ADamagedLibraryBesideTheProgramEndsIt", kDamaged, kUser.c_str(),
                    kInstalled.c_str(), false, -1, "", CSearchDlgController::kMissingLibraryText},
        LibraryCase{"ADamagedUserLibraryIsNamed", nullptr, kDamaged, kInstalled.c_str(), false, -1,
                    "", "USER"}),
    [](const ::testing::TestParamInfo<LibraryCase>& testCase) {
        // GoogleTest takes only letters, digits and underscores in these names, so the case names
        // are written as one word.
        return std::string(testCase.param.name);
    });

// Where the results are saved: beside the program only when its folder may be written and is
// no installation's; else in the user's cache folder, made private, written without following
// a link planted there.
class ResultsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        platform::setCodePage("UTF-8");
        server_.server().Get("/search", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kReply, "text/xml");
        });
        ASSERT_TRUE(server_.start());
        // Only the expected path is worked out here. The folder is not made, because one test
        // checks the modes of the folders the controller makes.
        cacheFolder_ = user_.cache + "/tolvenix/halvane";
    }
    void TearDown() override {
        platform::setCodePage("");
        // A folder made read-only can be emptied again.
        std::error_code ignored;
        // Just one test makes this folder; for the others the call fails, and the error code keeps
        // it from throwing.
        std::filesystem::permissions(root_ / "readonly", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }

    // A program folder with the library, below <root>/<path>.
    std::filesystem::path programFolder(const std::string& path) {
        const std::filesystem::path folder = root_ / path;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The server must be started before, since its port goes into the
        // library.
        EXPECT_TRUE(testsupport::writeFile(folder / "TolvenixWeb.ilb",
                                           libraryOf("Docs", server_.url("/search"))));
        return folder;
    }

    UserFolders user_;
    testsupport::TempFolder root_{"halvane-results"};
    LocalHttpServer server_;
    std::string cacheFolder_;
};

TEST_F(ResultsFolderTest, AnInstallationsProgramFolderIsNeverWritten) {
    const std::filesystem::path bin = programFolder("prefix/bin");
    // This folder is what marks bin as an installation. Here bin itself can be written, so nothing
    // else sends the results to the cache.
    std::filesystem::create_directories(platform::privateModuleFolder(bin.string()));
    const std::vector<std::string> before = namesIn(bin);

    CSearchDlgController controller(bin.string() + "/");
    ASSERT_EQ(controller.open(), 0);
    EXPECT_EQ(controller.resultsPath(), cacheFolder_ + "/HalvaneResults.xml");
    EXPECT_TRUE(controller.search(0, "x").saved);
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);
    // The same names as before: no results file and no leftover temporary file beside the program.
    EXPECT_EQ(namesIn(bin), before);
    // The folders made on the way are the user's alone.
    for (const std::string& folder : {user_.cache, user_.cache + "/tolvenix", cacheFolder_})
        EXPECT_EQ(modeOf(folder), std::filesystem::perms::owner_all) << folder;
}

TEST_F(ResultsFolderTest, AWritableFolderOutsideAnInstallationKeepsThemBesideTheProgram) {
    const std::filesystem::path folder = programFolder("collection/data");
    CSearchDlgController controller(folder.string() + "/");
    ASSERT_EQ(controller.open(), 0);
    EXPECT_EQ(controller.resultsPath(), (folder / "HalvaneResults.xml").string());
    EXPECT_TRUE(controller.search(0, "x").saved);
    // With the results beside the program, the cache folder is not even created.
    EXPECT_FALSE(std::filesystem::exists(user_.cache));
}

// Root may write any folder: the program then runs as the user "nobody", to whom the folder
// is read-only as it is to any user but its owner.
TEST_F(ResultsFolderTest, AReadOnlyProgramFolderSendsThemToTheCache) {
    const std::filesystem::path folder = programFolder("readonly");
    // Permission bits do not stop root from writing, so as root this test would prove nothing
    // without a change of user.
    const bool asRoot = ::geteuid() == 0;
    struct passwd* nobody = asRoot ? ::getpwnam("nobody") : nullptr;
    ASSERT_TRUE(!asRoot || nobody != nullptr) << "running as root, the user nobody is needed";
    // Made by the test because "nobody" could not create it in a home folder that it may only pass
    // through.
    std::filesystem::create_directories(user_.cache);
    if (asRoot) {
        // "nobody" passes through the test folders and owns the cache folder.
        for (const std::filesystem::path& path : {user_.home.path(), root_.path()})
            std::filesystem::permissions(path, std::filesystem::perms::others_exec,
                                         std::filesystem::perm_options::add);
        ASSERT_EQ(::chown(user_.cache.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // Replaces the whole mode: reading and entering for the owner and for others, writing for no
    // one. TearDown gives the owner's rights back so that the folder can be emptied.
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                    std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    std::filesystem::permissions(folder / "TolvenixWeb.ilb", std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);

    // An assertion that fails in the child would not reach the parent's test run, so the child
    // sends what it saw through this pipe as one text.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The child has only the thread that called fork. The server keeps running in the parent and
    // answers the child's search from there.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        // The order counts: once setuid has given up root, the groups could no longer be changed.
        // Exit code 3 means that this step failed, 4 that the report was not written.
        if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                       ::setuid(nobody->pw_uid) != 0))
            ::_exit(3);
        CSearchDlgController controller(folder.string() + "/");
        std::string report = controller.open() == 0 ? "opened" : "not opened";
        report += "|" + controller.resultsPath() + "|";
        report += controller.search(0, "x").saved ? "saved" : "not saved";
        // The child leaves through _exit, so it runs no destructors of the fixture, whose folders
        // the parent still needs.
        const ssize_t written = ::write(pipeEnds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    // read returns 0 only when no write end is open any more. That is why the parent closed its
    // own first; the child's closes when it exits.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after the pipe has been read to its end, so the child cannot hang on a full
    // pipe while the parent waits for it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    // Resembles "opened|<path>|saved": the library could be read in the read-only folder, and the
    // results went to the cache.
    EXPECT_EQ(report, "opened|" + cacheFolder_ + "/HalvaneResults.xml|saved");
    EXPECT_EQ(readFile(cacheFolder_ + "/HalvaneResults.xml"), kReply);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"TolvenixWeb.ilb"});
}

TEST_F(ResultsFolderTest, ALinkPlantedInTheCacheIsReplacedNotFollowed) {
    const std::filesystem::path bin = programFolder("prefix/bin");
    std::filesystem::create_directories(platform::privateModuleFolder(bin.string()));
    const std::filesystem::path victim = root_ / "victim";
    ASSERT_TRUE(testsupport::writeFile(victim, "keep"));
    std::filesystem::create_directories(cacheFolder_);
    // The link sits exactly where the results go; a plain write to that path would land in victim.
    std::filesystem::create_symlink(victim, cacheFolder_ + "/HalvaneResults.xml");

    CSearchDlgController controller(bin.string() + "/");
    ASSERT_EQ(controller.open(), 0);
    EXPECT_TRUE(controller.search(0, "x").saved);
    EXPECT_EQ(readFile(victim), "keep");
    // The link is gone and a regular file has its place, which is how victim could keep its text.
    EXPECT_FALSE(std::filesystem::is_symlink(controller.resultsPath()));
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);

    // A link in the place of the folder itself is refused.
    std::filesystem::remove_all(cacheFolder_);
    std::filesystem::create_directories(root_ / "elsewhere");
    std::filesystem::create_directory_symlink(root_ / "elsewhere", cacheFolder_);
    // The same controller searches again, so the folder is checked at each save and not just once
    // at the start.
    const auto outcome = controller.search(0, "x");
    EXPECT_FALSE(outcome.saved);
    // The end of the message is the system's text for ELOOP, the error for a link met where none
    // is followed.
    EXPECT_EQ(outcome.saveErrorText, "The results could not be saved to " +
                                         controller.resultsPath() +
                                         ": Too many levels of symbolic links");
    EXPECT_TRUE(std::filesystem::is_empty(root_ / "elsewhere"));
}

// The result keeps its last separator, be it a slash or a backslash, so that a file name can
// follow directly. For "/halvane" that leaves "/" alone.
TEST(CSearchDlgControllerFolderTest, ProgramFolderOf) {
    EXPECT_EQ(CSearchDlgController::programFolderOf("/opt/tolvenix/halvane"), "/opt/tolvenix/");
    EXPECT_EQ(CSearchDlgController::programFolderOf("C:\\Apps\\halvane.exe"), "C:\\Apps\\");
    EXPECT_EQ(CSearchDlgController::programFolderOf("/halvane"), "/");
}

}  // namespace
