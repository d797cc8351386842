// The search dialog as a real window on the X display. Without a display the tests fail.
#include "halvane/app/csearchdlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>

#include "halvane/app/dialogfont.h"
#include "platform/codepage.h"
#include "testsupport/localhttpserver.h"
#include "testsupport/tempfolder.h"
#include "testsupport/windowtests.h"

namespace {

// The CR LF and the two-byte letter make this reply differ on disk and on screen: the saved file
// must keep these exact bytes, while the text box shows a bare LF and one decoded character.
const std::string kReply = "<?xml version=\"1.0\"?>\r\n<results count=\"1\">\xC3\xA9</results>";

using testsupport::readFile;

// Calls `action` with the first modal window other than `except` that opens within five
// seconds (a message box or the About box run by exec()), from the event loop.
void whenModalOpens(std::function<void(QWidget*)> action, QWidget* except = nullptr) {
    // The timer lives on the heap because this function returns before the window opens. Call it
    // before the step that opens the window: that step blocks in the window's own event loop, and
    // the timer fires from there.
    auto* timer = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Everything is captured by value, since the parameters and locals here are gone when the
    // first tick comes.
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        // The search dialog under test can itself be the active modal widget, so a test that has
        // one open passes it as `except`; otherwise the first tick would hand the dialog to
        // `action`.
        const bool found = modal != nullptr && modal != except && modal->isVisible();
        if (found || std::chrono::steady_clock::now() > deadline) {
            // Stopping first makes `action` run at most once, even if it processes events itself.
            // deleteLater is needed because the timer is still emitting its signal here.
            timer->stop();
            timer->deleteLater();
            if (found)
                action(modal);
        }
    });
    timer->start(20);
}

// Types `text` into `widget` one character at a time, as key presses carrying the character.
void typeText(QWidget* widget, const QString& text) {
    // The loop goes by UTF-16 units, so a character beyond U+FFFF would arrive as two separate
    // halves. The key code stays unknown because the edit control takes the character from the
    // event's text.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The desktop program that Open in Tolvenix starts, found along PATH: a script that writes its
// arguments, one per line in brackets, to `record` once it has them all.
void writeFakePlexor(const std::filesystem::path& folder, const std::string& record) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "plexor";
    // The script fills a ".tmp" file and renames it, so a waiter that sees `record` finds it
    // complete. The mv command has a full path because the fixture's PATH holds just the test's
    // own folder. The unnamed stream closes at the end of this statement, before the file is made
    // executable.
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" << record
                           << ".tmp\"\n/bin/mv \"" << record << ".tmp\" \"" << record << "\"\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// Waits up to five seconds for a file that a started program writes.
std::string waitForFile(const std::string& path) {
    // 500 rounds of 10 ms make the five seconds. qWait keeps Qt's events running meanwhile, which
    // a plain sleep would not.
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
        QTest::qWait(10);
    return readFile(path);
}

// Gives each test its own folders, a local search server and a library file with two indexes.
// Tests open the dialog with openDialog, drive its controls by object name, and then compare the
// window, the files and the last request the server saw.
class CSearchDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The user's own folders and programs stay out of the tests: an empty configuration
        // folder, and a PATH with no desktop program on it.
        setenv("XDG_CONFIG_HOME", (user_ / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (user_ / "cache").c_str(), 1);
        // The value is copied into a string because the pointer from getenv need not survive the
        // setenv that follows. TearDown puts it back; an unset PATH comes back as an empty one.
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (user_ / "bin").c_str(), 1);
        // Keeps a proxy configured in the environment from catching the requests to the loopback
        // server.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        platform::setCodePage("UTF-8");
        server_.server().Get("/search",
                             [this](const httplib::Request& request, httplib::Response& response) {
                                 // The handler and the test body can run on different threads, so
                                 // both sides reach target_ under this lock.
                                 std::lock_guard<std::mutex> lock(mutex_);
                                 target_ = request.target;
                                 response.set_content(kReply, "text/xml");
                             });
        ASSERT_TRUE(server_.start());
        // Written after the server has started, because the file embeds the server's address. Row
        // 0 has no search form; row 1 has one, plus a non-ASCII name and a path with a space, so a
        // search on row 1 also tests the encoding of the request.
        folder_.write("TolvenixWeb.ilb",
                      "<TolvenixIndexLibrary><Name>Web</Name>"
                      "<Item><IndexName>Manuals</IndexName><ServerUrl>" +
                          server_.url("/search") +
                          "</ServerUrl><ServerPath>manuals</ServerPath></Item>"
                          "<Item><IndexName>Caf\xC3\xA9 notes</IndexName><ServerUrl>" +
                          server_.url("/search") +
                          "</ServerUrl><ServerPath>cafe notes</ServerPath>"
                          "<SearchForm>f</SearchForm></Item>"
                          "</TolvenixIndexLibrary>");
    }

    std::string target() {
        // The copy is made while the lock is held; a returned reference would be read after its
        // release.
        std::lock_guard<std::mutex> lock(mutex_);
        return target_;
    }

    template <typename Widget>
    static Widget* child(QWidget& dialog, const char* name) {
        // Matches both the object name and the widget type, so a control of another type counts as
        // absent. EXPECT is used because ASSERT needs a function returning void.
        auto* widget = dialog.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A dialog of the program folder, opened and shown.
    std::unique_ptr<CSearchDlg> openDialog() {
        // Joining an empty name to the folder leaves a separator at the end of the path.
        auto dialog = std::make_unique<CSearchDlg>((folder_ / "").string());
        // The dialog is set up by hand and shown without a blocking loop, so the test body can go
        // on to send it clicks and keys.
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
    }

    testsupport::TempFolder user_{"halvane-user"};
    std::string savedPath_;
    testsupport::TempFolder folder_;
    LocalHttpServer server_;
    std::mutex mutex_;
    // Path and query of the last request; empty until one arrives, which lets a test prove that no
    // search was sent.
    std::string target_;
};

TEST_F(CSearchDlgTest, ControlsCaptionsAndPositions) {
    // The program must be on PATH before the dialog opens for Open in Tolvenix to be offered.
    writeFakePlexor(user_ / "bin", (user_ / "started").string());
    auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), "Halvane");
    EXPECT_FALSE(dialog->windowIcon().isNull());
    // Expected sizes come from the dialog's own font, so the test holds with any font. With a base
    // of 6 x 13, 320 x 269 units give 480 x 437 pixels.
    const CDialogUnits units = dialogUnits(dialog->font());
    EXPECT_EQ(dialog->size(), QSize(units.toPixelsX(320), units.toPixelsY(269)));
    // Positions and sizes are in dialog units. A null text marks a control without a button
    // caption to compare.
    struct Case {
        const char* name;
        const char* text;
        int x, y, width, height;
    } cases[] = {
        {"IDC_1005", nullptr, 7, 18, 189, 62},
        {"IDC_1004", "Search", 263, 7, 50, 16},
        {"IDC_1001", nullptr, 7, 97, 188, 14},
        {"IDC_1002", nullptr, 7, 124, 306, 117},
        {"IDC_1006", "Open in browser", 127, 248, 90, 14},
        {"IDC_1007", "Open in Tolvenix", 223, 248, 90, 14},
    };
    for (const Case& c : cases) {
        QWidget* widget = child<QWidget>(*dialog, c.name);
        ASSERT_NE(widget, nullptr);
        // Position and size are scaled separately, each with its own rounding. With a base width
        // of 6, x 7 gives 11 and width 189 gives 284, a right edge of 295, whereas scaling 196 at
        // once would give 294.
        EXPECT_EQ(widget->geometry(), QRect(units.toPixelsX(c.x), units.toPixelsY(c.y),
                                            units.toPixelsX(c.width), units.toPixelsY(c.height)))
            << c.name;
        if (c.text != nullptr) {
            EXPECT_EQ(qobject_cast<QPushButton*>(widget)->text(), c.text);
        }
    }
    QStringList labels;
    // The three captions share one object name, so they are fetched as a list, and the comparison
    // also fixes their order.
    for (QLabel* label : dialog->findChildren<QLabel*>("IDC_STATIC"))
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{"Index to search", "Search request", "Result"}));
    EXPECT_TRUE(child<QPushButton>(*dialog, "IDC_1004")->isDefault());
    auto* list = child<QListWidget>(*dialog, "IDC_1005");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("Caf\xC3\xA9 notes"));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(child<QPlainTextEdit>(*dialog, "IDC_1002")->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST_F(CSearchDlgTest, SearchShowsAndSavesTheReply) {
    auto dialog = openDialog();
    auto* list = child<QListWidget>(*dialog, "IDC_1005");
    QListWidgetItem* item = list->item(1);
    // A list paints its items on the viewport, and visualItemRect answers in viewport coordinates,
    // so the click has to go there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    ASSERT_TRUE(item->isSelected());
    auto* request = child<QLineEdit>(*dialog, "IDC_1001");
    request->setFocus();
    // The three letters take two, two and three bytes in UTF-8 and do not all fit one Western
    // single-byte code page, so a lossy conversion would show.
    typeText(request, QString::fromUtf8("cr\xC3\xA8me \xD0\xB6 \xE2\x82\xAC"));
    EXPECT_EQ(request->text(), QString::fromUtf8("cr\xC3\xA8me \xD0\xB6 \xE2\x82\xAC"));
    // Enter presses the default button, Search.
    QTest::keyClick(request, Qt::Key_Return);

    // The checks follow the key press without a wait, so the search must be finished when the key
    // event returns. Spaces become %20 and the other bytes lower-case hex, for example the euro
    // sign %e2%82%ac.
    EXPECT_EQ(target(),
              "/search?cmd=search&SearchForm=f&index=cafe%20notes&returnXml=Yes"
              "&request=cr%c3%a8me%20%d0%b6%20%e2%82%ac&searchFlags=0x48904");
    EXPECT_EQ(
        child<QPlainTextEdit>(*dialog, "IDC_1002")->toPlainText(),
        QString::fromUtf8("<?xml version=\"1.0\"?>\n<results count=\"1\">\xC3\xA9</results>"));
    EXPECT_EQ(readFile((folder_ / "HalvaneResults.xml").string()), kReply);

    // A failed search shows the reader's error and leaves the file alone.
    server_.stop();
    QTest::mouseClick(child<QPushButton>(*dialog, "IDC_1004"), Qt::LeftButton);
    // The selection and request text are unchanged, so the lost server is the sole difference. The
    // last line ends in a space because the page address that would follow is empty when no reply
    // came.
    EXPECT_EQ(child<QPlainTextEdit>(*dialog, "IDC_1002")->toPlainText(),
              "Server returned: -1005\n-1005: Unable to connect to ");
    EXPECT_EQ(readFile((folder_ / "HalvaneResults.xml").string()), kReply);
}

TEST_F(CSearchDlgTest, SearchWithoutASelectionAsksForOne) {
    auto dialog = openDialog();
    QString text;
    QString caption;
    // Set up before the click, since the click does not return until the message box is closed.
    whenModalOpens(
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A failed ASSERT leaves just this lambda, not the test.
            ASSERT_NE(box, nullptr);
            text = box->text();
            caption = box->windowTitle();
            box->accept();
        },
        dialog.get());
    QTest::mouseClick(child<QPushButton>(*dialog, "IDC_1004"), Qt::LeftButton);
    EXPECT_EQ(text, CSearchDlgController::kNoSelectionText);
    EXPECT_EQ(caption, "halvane");
    // An empty target shows that the missing selection was noticed before any request went out.
    EXPECT_EQ(target(), "");
    EXPECT_TRUE(child<QPlainTextEdit>(*dialog, "IDC_1002")->toPlainText().isEmpty());
}

TEST_F(CSearchDlgTest, MissingLibraryEndsTheProgramWithMinusOne) {
    std::filesystem::remove((folder_ / "TolvenixWeb.ilb").string());
    QString text;
    QString caption;
    // No window needs excluding here, as no dialog is open before runModal.
    whenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        caption = box->windowTitle();
        box->accept();
    });
    EXPECT_EQ(CSearchDlg::runModal((folder_ / "").string()), -1);
    // The folders looked in after the program's own are named.
    EXPECT_TRUE(text.startsWith(CSearchDlgController::kMissingLibraryText)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString((user_ / "config/tolvenix/halvane").string())))
        << text.toStdString();
    EXPECT_EQ(caption, "halvane");
}

TEST_F(CSearchDlgTest, OpenInTolvenixStartsPlexorWithTheResults) {
    const std::string record = (user_ / "started").string();
    writeFakePlexor(user_ / "bin", record);
    auto dialog = openDialog();
    auto* button = child<QPushButton>(*dialog, "IDC_1007");
    ASSERT_TRUE(button->isVisible());
    auto* list = child<QListWidget>(*dialog, "IDC_1005");
    list->setCurrentRow(0);
    QTest::mouseClick(child<QPushButton>(*dialog, "IDC_1004"), Qt::LeftButton);
    // An ASSERT, because the rest of the test needs the saved results.
    ASSERT_EQ(readFile((folder_ / "HalvaneResults.xml").string()), kReply);

    QTest::mouseClick(button, Qt::LeftButton);
    const std::string collection =
        (folder_ / CSearchDlgController::kResultsCollectionName).string();
    // The script brackets each argument, so the switch and the whole collection path must arrive
    // as two separate arguments.
    EXPECT_EQ(waitForFile(record), "[/o]\n[" + collection + "]\n");
    EXPECT_TRUE(std::filesystem::exists(collection + "/index.html"));
}

TEST_F(CSearchDlgTest, OpenInTolvenixIsHiddenWithoutPlexor) {
    auto dialog = openDialog();
    // isVisible is true only when the parents are shown too; the second check proves that the
    // dialog is, and that this button alone is hidden.
    EXPECT_FALSE(child<QPushButton>(*dialog, "IDC_1007")->isVisible());
    EXPECT_TRUE(child<QPushButton>(*dialog, "IDC_1006")->isVisible());
}

TEST_F(CSearchDlgTest, AboutBoxFromTheSystemMenu) {
    auto dialog = openDialog();
    QAction* about = dialog->systemMenu()->findChild<QAction*>("IDM_ABOUTBOX");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "&About Halvane...");
    EXPECT_TRUE(dialog->systemMenu()->actions().first()->isSeparator());
    // 16 goes through the menu action and 31 straight to the handler. With 15 and 32 tried below,
    // both ends of the accepted range are fixed.
    for (int command : {16, 31}) {
        QString caption;
        QString text;
        QSize size;
        whenModalOpens(
            [&](QWidget* modal) {
                caption = modal->windowTitle();
                text = modal->findChild<QLabel*>("IDC_STATIC")->text();
                size = modal->size();
                QTest::mouseClick(modal->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
            },
            dialog.get());
        if (command == 16)
            about->trigger();
        else
            dialog->OnSysCommand(command);
        EXPECT_EQ(caption, "About Halvane");
        EXPECT_EQ(text, "Halvane Version 1.0");
        const CDialogUnits units = dialogUnits(dialog->font());
        EXPECT_EQ(size, QSize(units.toPixelsX(235), units.toPixelsY(55)));
    }
    // Other commands open nothing.
    dialog->OnSysCommand(15);
    // A box opened by either command would hold up the test in its own loop, as no helper is
    // waiting to close it.
    dialog->OnSysCommand(32);
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.get());
}

TEST_F(CSearchDlgTest, OpenInBrowserWithoutResultsReportsTheError) {
    auto dialog = openDialog();
    QString caption;
    QString text;
    // Starts as a value the check below would reject, so Critical has to come from the box itself.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModalOpens(
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        },
        dialog.get());
    // No search has run in this fresh folder, so there is no results file to open.
    QTest::mouseClick(child<QPushButton>(*dialog, "IDC_1006"), Qt::LeftButton);
    EXPECT_EQ(caption, "Tolvenix");
    EXPECT_EQ(text, "No such file or directory");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(CSearchDlgTest, EscapeClosesTheDialog) {
    auto dialog = openDialog();
    // Escape goes to the dialog itself; QDialog answers it by rejecting, which hides the window.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace

// Listing the tests needs no display; running them does, and fails without one.
int main(int argc, char** argv) {
    // Looked at before GoogleTest takes its flags out of the command line.
    const bool listing = testsupport::onlyListsTests(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The list flag is still in effect inside GoogleTest, so this prints the names and runs no
    // test body.
    if (listing)
        return RUN_ALL_TESTS();
    // Checked before QApplication is built, because its constructor ends the process when it
    // cannot reach a display.
    if (!testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    // Has to exist before the first widget and outlive the last, so it spans the whole run.
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
