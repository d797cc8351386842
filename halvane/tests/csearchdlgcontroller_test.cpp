#include "halvane/csearchdlgcontroller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "testsupport/localhttpserver.h"
#include "testsupport/tempfolder.h"

namespace {

using namespace std::chrono_literals;

const std::string kReply = "<?xml version=\"1.0\"?><results>cr\xC3\xA8me \xE2\x82\xAC</results>";

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Waits up to two seconds for a file that a started program writes.
std::string waitForFile(const std::string& path) {
    for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(10ms);
    return readFile(path);
}

class CSearchDlgControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        platform::setCodePage("UTF-8");
        httplib::Server& s = server_.server();
        s.Get("/search", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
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
            response.set_chunked_content_provider("text/xml", [](size_t, httplib::DataSink& sink) {
                sink.write("<results/>", 10);
                sink.done();
                return true;
            });
        });
        ASSERT_TRUE(server_.start());
        programFolder_ = (folder_ / "").string();
    }
    void TearDown() override { platform::setCodePage(""); }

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

    std::vector<std::string> targets() {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }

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

    const auto outcome = controller.search(0,
                                           "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                                           "e");
    EXPECT_FALSE(outcome.noSelection);
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(outcome.resultText, kReply);
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);
    EXPECT_EQ(targets(), std::vector<std::string>{
                             "/search?cmd=search&index=docs&returnXml=Yes"
                             "&request=Cr%c3%a8me%20br%c3%bbl%c3%a9e&searchFlags=0x48904"});

    // A blank request sends no "request" field; the second reply replaces the file.
    std::filesystem::remove(controller.resultsPath());
    EXPECT_TRUE(controller.search(0, " ").saved);
    EXPECT_EQ(targets().back(), "/search?cmd=search&index=docs&returnXml=Yes&searchFlags=0x48904");
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);
}

TEST_F(CSearchDlgControllerTest, NothingIsSentWithoutASelection) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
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
    folder_.write("HalvaneResults.xml", "previous");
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
    EXPECT_EQ(controller.search(0, "x").resultText,
              "Server returned: -1005\r\n-1005: Unable to connect to ");
}

TEST_F(CSearchDlgControllerTest, AnErrorPageIsShownAndSaved) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    const auto outcome = controller.search(1, "x");
    EXPECT_EQ(outcome.resultText, "<html>no such index</html>");
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(readFile(controller.resultsPath()), "<html>no such index</html>");
}

TEST_F(CSearchDlgControllerTest, AReplyWithoutLengthIsReadToItsEnd) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    const auto outcome = controller.search(3, "x");
    EXPECT_EQ(outcome.resultText, "<results/>");
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(readFile(controller.resultsPath()), "<results/>");
}

TEST_F(CSearchDlgControllerTest, AFailedSaveIsReportedAndTheStaleFileIsNotOpened) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    // Every write to the results file fails as on a full disk.
    std::filesystem::create_symlink("/dev/full", controller.resultsPath());
    const auto outcome = controller.search(0, "x");
    EXPECT_EQ(outcome.resultText, CSearchDlgController::throughCodePage(kReply));
    EXPECT_FALSE(outcome.saved);
    const std::string expected = "The results could not be saved to " + controller.resultsPath() +
                                 ": No space left on device";
    EXPECT_EQ(outcome.saveErrorText, expected);
    std::string error;
    EXPECT_EQ(controller.openInBrowser(error), -1);
    EXPECT_EQ(error, expected);

    std::filesystem::remove(controller.resultsPath());
    const auto next = controller.search(0, "x");
    EXPECT_TRUE(next.saved);
    EXPECT_EQ(next.saveErrorText, "");
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);
}

TEST_F(CSearchDlgControllerTest, TextsPassThroughTheCodePage) {
    writeLibrary();
    ASSERT_TRUE(platform::setCodePage("ISO-8859-1"));
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    EXPECT_EQ(controller.itemNames()[0], "Docs $");
    // The typed "é€" as the code page holds it: é stays, € becomes "$".
    const auto outcome = controller.search(0, "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(targets().back(),
              "/search?cmd=search&index=docs&returnXml=Yes&request=%c3%a9%24"
              "&searchFlags=0x48904");
    EXPECT_EQ(outcome.resultText, "<?xml version=\"1.0\"?><results>cr\xC3\xA8me $</results>");
    EXPECT_EQ(readFile(controller.resultsPath()), kReply);
}

TEST_F(CSearchDlgControllerTest, OpenInBrowser) {
    writeLibrary();
    CSearchDlgController controller(programFolder_);
    ASSERT_EQ(controller.open(), 0);
    std::string error;
    EXPECT_EQ(controller.openInBrowser(error), -1);
    EXPECT_EQ(error, "No such file or directory");

    const std::string record = (folder_ / "opened").string();
    const std::string opener =
        folder_.write("opener", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + record + ".tmp'\nmv '" +
                                    record + ".tmp' '" + record + "'\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    setenv("TOLVENIX_SHELL_OPEN", opener.c_str(), 1);
    controller.search(0, "x");
    EXPECT_EQ(controller.openInBrowser(error), 0) << error;
    unsetenv("TOLVENIX_SHELL_OPEN");
    EXPECT_EQ(waitForFile(record), controller.resultsPath() + "|");
}

TEST(CSearchDlgControllerTolvenixTest, StartsTheDesktopProgramWithTheResultsFile) {
    testsupport::TempFolder folder;
    // A folder name with a blank and a quote must reach the program as one argument.
    const std::string programFolder = (folder / "it's here").string() + "/";
    std::filesystem::create_directory(programFolder);
    const std::string record = programFolder + "started";
    const std::string program = programFolder + CSearchDlgController::kDesktopProgramName;
    std::ofstream(program) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \""
                           << record << ".tmp\"\nmv \"" << record << ".tmp\" \"" << record
                           << "\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    CSearchDlgController controller(programFolder);
    controller.open();
    EXPECT_EQ(controller.openInTolvenix(), 0);
    EXPECT_EQ(waitForFile(record),
              (folder / "it's here").string() + "\n[/o]\n[" + controller.resultsPath() + "]\n");

    std::filesystem::remove(program);
    EXPECT_EQ(controller.openInTolvenix(), -1);
}

TEST(CSearchDlgControllerFolderTest, ProgramFolderOf) {
    EXPECT_EQ(CSearchDlgController::programFolderOf("/opt/tolvenix/halvane"), "/opt/tolvenix/");
    EXPECT_EQ(CSearchDlgController::programFolderOf("C:\\Apps\\halvane.exe"), "C:\\Apps\\");
    EXPECT_EQ(CSearchDlgController::programFolderOf("/halvane"), "/");
}

}  // namespace
