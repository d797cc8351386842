// quillon's windows under a real display: start-up with and without saved settings, the search
// dialog with its live word list, a search handed over to the results window, sorting, and a
// found document shown with its hits marked and stepped through. A real index of a few files
// is built in a temporary folder, where the registry hive and the temporary folder lie too.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/searchjob.h"
#include "engine/server.h"
#include "quillon/app/caboutbox.h"
#include "quillon/app/cdocumentwindow.h"
#include "quillon/app/cfileinfowindow.h"
#include "quillon/app/cindexdialog.h"
#include "quillon/app/cmainwindow.h"
#include "quillon/app/cmergedialog.h"
#include "quillon/app/creportdialog.h"
#include "quillon/app/cresultswindow.h"
#include "quillon/app/csearchdialog.h"
#include "quillon/app/quillonprogram.h"
#include "quillon/mainplacement.h"
#include "quillon/tests/testindex.h"
#include "samplekit/demosettings.h"
#include "testsupport/tempfolder.h"
#include "testsupport/windowtests.h"

// Qt texts in gtest messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

namespace fs = std::filesystem;
using samplekit::DemoSettings;

// Generous: the first page of a process also starts the web engine.
constexpr int kTimeoutMs = 30000;

// Shares one index of three documents among the tests, as they just search it, and gives each test
// its own settings, temporary and data folders. A test starts the program itself, after saving any
// settings it wants found at start-up.
class QuillonWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        documents_ = new testsupport::TempFolder("quillon-documents");
        // The word counts here are what the tests expect: "fox" stands three times in alpha.txt
        // and once in beta.txt, so a search gives 2 files with 4 hits; "dog" stands once in each
        // of those two, and "cats" once in gamma.txt.
        ASSERT_EQ(quillontest::BuildIndex(*documents_,
                                          {{"alpha.txt", "fox one. fox two. fox three. and a dog"},
                                           {"beta.txt", "a lazy fox and a sleeping dog"},
                                           {"gamma.txt", "cats only, nothing else here"}}),
                  "");
    }
    // The shared folder is freed once, after the last test of the suite, and the pointer is
    // cleared.
    static void TearDownTestSuite() {
        delete documents_;
        documents_ = nullptr;
    }
    static std::string IndexPath() { return (*documents_ / "index").string(); }

    // Runs before StartProgram, so the program finds these folders from its first moment and
    // leaves the user's own settings alone.
    void SetUp() override {
        fs::create_directories(folder_ / "registry");
        fs::create_directories(folder_ / "temp");
        fs::create_directories(folder_ / "data");
        ::setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        ::setenv("TMPDIR", (folder_ / "temp").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    }
    void TearDown() override {
        // The program has to stop while the variables still name this test's folders, because
        // closing its windows writes settings.
        StopProgram();
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_DATA_HOME");
    }

    // Starts the program with no switch on its command line. The window returned belongs to
    // program_ and is gone after StopProgram.
    CMainWindow* StartProgram() {
        const char* argv[] = {"quillon"};
        program_ = std::make_unique<QuillonProgram>(1, argv);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(program_->MainWindow(), kTimeoutMs));
        return program_->MainWindow();
    }
    void StopProgram() {
        // A test may stop the program itself; the call from TearDown then finds nothing to do.
        if (!program_)
            return;
        // Closing the window first makes the program save its placement and fields as it does for
        // a user; destroying it alone would send no close event.
        program_->MainWindow()->close();
        program_.reset();
        // Handles events that the closing windows left in the queue.
        QApplication::processEvents();
    }

    // Makes `window` the active one, so that focus moves (and leaves) as a user's typing does.
    static void Activate(QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, kTimeoutMs));
    }

    // Clicks a check box on its indicator (a wide box takes no click far right of its text).
    static void Click(QCheckBox* box) {
        // The indicator is at the left end, so half the height serves for both coordinates: a box
        // 20 pixels high is clicked at (10, 10).
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    }

    // Saves a picture of `window` as `name` in the build folder's "screenshots".
    static bool SaveScreenshot(QWidget* window, const char* name) {
        const fs::path folder = fs::path(TOLVENIX_BINARY_DIR) / "screenshots";
        fs::create_directories(folder);
        // A fixed size makes pictures from different runs comparable. The window keeps that size
        // afterwards, so checks of its size belong before this call.
        window->resize(1024, 720);
        QTest::qWait(500);  // lets the layout settle and the web engine paint
        return window->grab().save(QString::fromStdString((folder / name).string()));
    }

    // A twip is 1/1440 inch, so 6500 twips at 96 dpi come to about 433 pixels. The program's own
    // conversion is used, so the rounding agrees too.
    static int Pixels(double twips, double dpi) { return quillon::TwipsToPixels(twips, dpi); }

    // Replaces the text of a box key by key. Taking the focus makes the box left behind lose it,
    // which is how the search dialog learns that its index list is finished; selecting everything
    // first lets the first key overwrite the old text. An empty text would type nothing and leave
    // the old one.
    static void Type(QPlainTextEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    // Types `request` into a fresh search dialog on the test index and runs it to the results.
    CResultsWindow* SearchFor(const QString& request) {
        CSearchDialog* dialog = program_->MainWindow()->OpenSearchDialog();
        Activate(dialog);
        auto* indexes = dialog->findChild<QPlainTextEdit*>(QStringLiteral("IndexesToSearch"));
        // The index comes before the request, since moving on to the request box is what opens the
        // index for the word list.
        Type(indexes, QString::fromStdString(IndexPath()));
        Type(dialog->findChild<QPlainTextEdit*>(QStringLiteral("SearchRequest")), request);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("SearchButton")),
                          Qt::LeftButton);
        // The results window appears from a timer, not from the click, so the event loop has to
        // run meanwhile. After a timeout the result may be null, which is why callers check it;
        // the status text is printed to explain the failure.
        EXPECT_TRUE(QTest::qWaitFor([&] { return program_->MainWindow()->Results() != nullptr; },
                                    kTimeoutMs))
            << program_->MainWindow()->StatusText().toStdString();
        return program_->MainWindow()->Results();
    }

    // Reads the rows from top to bottom as they are listed, so comparing the result with a fixed
    // list checks the sort order as well as the texts.
    static std::vector<std::string> Column(QTreeWidget* list, int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.push_back(list->topLevelItem(i)->text(column).toStdString());
        return texts;
    }

    // The page runs the script in another process and answers through a callback, so this waits in
    // the event loop until the answer is there and makes the call look like a plain function.
    static QVariant RunScript(QWebEngineView* view, const QString& script) {
        QVariant result;
        // A flag of its own is needed because a script may answer with an empty value, which looks
        // the same as no answer yet.
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kTimeoutMs)) << script.toStdString();
        return result;
    }

    // A pointer, because the folder is made when the suite starts and not while the program is
    // being loaded.
    static testsupport::TempFolder* documents_;
    testsupport::TempFolder folder_{"quillon-windows"};
    // Declared after folder_, so it would be destroyed first even if TearDown had not already
    // cleared it.
    std::unique_ptr<QuillonProgram> program_;
};

testsupport::TempFolder* QuillonWindowsTest::documents_ = nullptr;

// No setting has been saved in this test's registry folder, so what shows here are the built-in
// defaults.
TEST_F(QuillonWindowsTest, FirstStartUsesTheDefaultPlacementAndEmptySearchFields) {
    CMainWindow* window = StartProgram();
    EXPECT_EQ(window->objectName(), QStringLiteral("frmMain"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("quillon"));
    const double dpiX = window->logicalDpiX();
    const double dpiY = window->logicalDpiY();
    // The expected size is worked out with the window's own resolution, so the test holds on
    // screens with another dpi.
    EXPECT_EQ(window->size(), QSize(Pixels(6500, dpiX), Pixels(6500, dpiY)));

    CSearchDialog* dialog = window->OpenSearchDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Search"));
    EXPECT_EQ(dialog->Fields().request, "");
    EXPECT_EQ(dialog->Fields().indexesToSearch, "");
    // The dialog fills the word list while it is being built, so the message for an index that
    // cannot be opened is there before anything is typed.
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(QStringLiteral("WordList"))->toPlainText(),
              QStringLiteral("Unable to access index"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("MaxFilesToRetrieve"))->text(),
              QStringLiteral("200"));
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("DelayDocInfoCB"))->isChecked());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("StopButton"))->isEnabled());
}

TEST_F(QuillonWindowsTest, SavedSettingsPlaceTheWindowAndFillTheSearchDialog) {
    // The settings have to be saved before the program starts, because the main window takes its
    // placement from them when it is made.
    samplekit::DemoSettings::SaveSetting("quillon", "Settings", "MainLeft", "1500");
    samplekit::DemoSettings::SaveSetting("quillon", "Settings", "MainTop", "750");
    samplekit::DemoSettings::SaveSetting("quillon", "Settings", "MainWidth", "9000");
    samplekit::DemoSettings::SaveSetting("quillon", "Settings", "MainHeight", "7500");
    // The search fields are kept under a different application name from the window's placement.
    samplekit::DemoSettings::SaveSetting("TolvenixEngineDemo6", "Settings", "IndexesToSearch",
                                         IndexPath());
    samplekit::DemoSettings::SaveSetting("TolvenixEngineDemo6", "Settings", "Request", "fox");
    CMainWindow* window = StartProgram();
    const double dpiX = window->logicalDpiX();
    const double dpiY = window->logicalDpiY();
    EXPECT_EQ(window->size(), QSize(Pixels(9000, dpiX), Pixels(7500, dpiY)));

    CSearchDialog* dialog = window->OpenSearchDialog();
    EXPECT_EQ(dialog->Fields().request, "fox");
    EXPECT_EQ(dialog->Fields().indexesToSearch, IndexPath());
    const QString list =
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("WordList"))->toPlainText();
    // The number counts documents, not hits: "fox" occurs four times, but in two documents. It is
    // padded to eight characters and followed by two spaces.
    EXPECT_TRUE(list.contains(QStringLiteral("       2  fox\n"))) << list.toStdString();
}

TEST_F(QuillonWindowsTest, ClosingWhileMinimizedKeepsTheSavedPlacement) {
    // Just the width is saved, which leaves MainLeft unset for the last check.
    samplekit::DemoSettings::SaveSetting("quillon", "Settings", "MainWidth", "9000");
    CMainWindow* window = StartProgram();
    // Makes the real width differ from the saved 9000, so that a placement written on closing
    // would be noticed.
    window->resize(Pixels(7000, window->logicalDpiX()), window->height());
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, kTimeoutMs));
    StopProgram();
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("quillon", "Settings", "MainWidth", ""), "9000");
    // The default "none" comes back if the value was not written, so this shows that closing did
    // not add a placement either.
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("quillon", "Settings", "MainLeft", "none"),
              "none");
}

TEST_F(QuillonWindowsTest, ClosingWritesThePlacementAndTheSearchFields) {
    CMainWindow* window = StartProgram();
    window->resize(Pixels(8000, window->logicalDpiX()), Pixels(6000, window->logicalDpiY()));
    // The dialog is left open, so its fields are saved by the closing of the main window and not
    // by a close of its own.
    CSearchDialog* dialog = window->OpenSearchDialog();
    Type(dialog->findChild<QPlainTextEdit*>(QStringLiteral("SearchRequest")),
         QStringLiteral("dog"));
    StopProgram();
    const quillon::MainPlacement saved = quillon::MainPlacement::Read();
    // Sizes are saved in twips but a window has whole pixels. One pixel at 96 dpi is 1440 / 96 =
    // 15 twips, which is the difference allowed.
    EXPECT_NEAR(saved.width, 8000, 15);
    EXPECT_NEAR(saved.height, 6000, 15);
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings", "Request", ""),
              "dog");

    // The next start reads them back.
    window = StartProgram();
    // A newly started program has nothing left in memory, so the request can just have come from
    // the saved settings.
    EXPECT_EQ(window->OpenSearchDialog()->Fields().request, "dog");
}

TEST_F(QuillonWindowsTest, WordListFollowsTheTypedWordAndTheOptions) {
    CMainWindow* window = StartProgram();
    CSearchDialog* dialog = window->OpenSearchDialog();
    // Without an active window the index box would not lose the focus when the request box takes
    // it, and the index would not be opened.
    Activate(dialog);
    auto* indexes = dialog->findChild<QPlainTextEdit*>(QStringLiteral("IndexesToSearch"));
    auto* request = dialog->findChild<QPlainTextEdit*>(QStringLiteral("SearchRequest"));
    auto* wordList = dialog->findChild<QPlainTextEdit*>(QStringLiteral("WordList"));
    Type(indexes, QString::fromStdString(IndexPath()));
    Type(request, QStringLiteral("sleeping"));  // leaving the index box opens the index
    EXPECT_TRUE(wordList->toPlainText().contains(QStringLiteral("       1  sleeping\n")))
        << wordList->toPlainText().toStdString();
    Type(request, QStringLiteral("cats"));
    EXPECT_TRUE(wordList->toPlainText().contains(QStringLiteral("       1  cats\n")))
        << wordList->toPlainText().toStdString();
    // The list was replaced for the new word, not added to.
    EXPECT_FALSE(wordList->toPlainText().contains(QStringLiteral("sleeping")));

    // "Show matches": the words starting with the request.
    Type(request, QStringLiteral("fo"));
    // A real click is needed: the dialog listens to clicked, which setChecked does not emit.
    Click(dialog->findChild<QCheckBox*>(QStringLiteral("ShowMatches")));
    // The whole text is compared, because "fox" is the one word in the three documents that starts
    // with "fo".
    EXPECT_EQ(wordList->toPlainText(), QStringLiteral("       2  fox\n"));

    // Regular expression clears the options it cannot be combined with.
    auto* stemming = dialog->findChild<QCheckBox*>(QStringLiteral("StemmingCB"));
    // Ticked from code, which leaves the list as it is; the click on the next box then has
    // something to clear.
    stemming->setChecked(true);
    Click(dialog->findChild<QCheckBox*>(QStringLiteral("RegularExpressionCB")));
    EXPECT_FALSE(stemming->isChecked());
}

TEST_F(QuillonWindowsTest, SearchWithoutHitsKeepsTheDialogOpen) {
    CMainWindow* window = StartProgram();
    CSearchDialog* dialog = window->OpenSearchDialog();
    // A QPointer becomes null when its object is deleted, so the check below can tell a closed
    // dialog without touching freed memory.
    QPointer<CSearchDialog> alive(dialog);
    Type(dialog->findChild<QPlainTextEdit*>(QStringLiteral("IndexesToSearch")),
         QString::fromStdString(IndexPath()));
    // None of the three documents contains this word.
    Type(dialog->findChild<QPlainTextEdit*>(QStringLiteral("SearchRequest")),
         QStringLiteral("zebra"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("SearchButton")),
                      Qt::LeftButton);
    // Other status texts are reported while the search runs, so the wait is for the beginning of
    // the final one.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->StatusText().startsWith(QStringLiteral("Search complete.")); },
        kTimeoutMs));
    EXPECT_EQ(window->StatusText(), QStringLiteral("Search complete.   0 files with  0 hits"));
    EXPECT_TRUE(alive && alive->isVisible());
    EXPECT_EQ(window->Results(), nullptr);
    // Search was disabled during the run and has to be usable again for another request.
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("SearchButton"))->isEnabled());
}

TEST_F(QuillonWindowsTest, SearchReachesTheResultsWindowWithRowsSortedBothWays) {
    CMainWindow* window = StartProgram();
    // The spaces around the word are deliberate: the window title below shows the request without
    // them, while the label above the list keeps them.
    CResultsWindow* results = SearchFor(QStringLiteral(" fox "));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(window->SearchDialog(), nullptr);  // a successful search closes the dialog
    // Three hits in alpha.txt and one in beta.txt.
    EXPECT_EQ(window->StatusText(), QStringLiteral("Search complete.   2 files with  4 hits"));
    // The results window lies inside an MDI subwindow, and that is the one carrying the title.
    EXPECT_EQ(results->parentWidget()->windowTitle(), QStringLiteral("Search Results: fox"));
    EXPECT_EQ(results->findChild<QLabel*>(QStringLiteral("lblTitle0"))->text(),
              QStringLiteral("\" fox \" --  4 hits in  2 files"));
    QTreeWidget* list = results->List();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Hits"));

    // Clicks the middle of a column's header. The position is relative to the header's viewport,
    // so a list scrolled sideways is allowed for.
    auto clickHeader = [&](int column) {
        QHeaderView* header = list->header();
        const QPoint centre(
            header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
    };
    clickHeader(1);  // hits: most first
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"alpha.txt", "beta.txt"}));
    // The counts are padded to six characters.
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"     3", "     1"}));
    clickHeader(1);  // again: the other way
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"beta.txt", "alpha.txt"}));
    clickHeader(0);  // name: ascending first
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"alpha.txt", "beta.txt"}));
    clickHeader(0);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"beta.txt", "alpha.txt"}));
    // After a new sort the current row is the first one again, not the row that was current
    // before.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));

    // A new search replaces the results window.
    QPointer<CResultsWindow> first(results);
    CResultsWindow* second = SearchFor(QStringLiteral("dog"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, kTimeoutMs));
    EXPECT_NE(second, nullptr);
    // The old window's subwindow has gone along with it, and no empty frame is left behind.
    EXPECT_EQ(window->MdiArea()->subWindowList().size(), 1);
}

TEST_F(QuillonWindowsTest, FoundDocumentShowsItsHitsMarkedAndStepsThroughThem) {
    CMainWindow* window = StartProgram();
    CResultsWindow* results = SearchFor(QStringLiteral("fox"));
    ASSERT_NE(results, nullptr);
    // Holds the address of the last page that loaded successfully. The waits below compare its
    // file name, so a page still on its way or one that failed does not count.
    QUrl loadedUrl;
    QObject::connect(results, &CResultsWindow::documentLoaded, results, [&](bool ok) {
        if (ok)
            loadedUrl = results->Browser()->url();
    });
    // Hits sorted most first, then the first row double-clicked: the three-hit document.
    QTreeWidget* list = results->List();
    QHeaderView* header = list->header();
    // The first click on the Hits column puts the highest count on top, which brings the three-hit
    // document to row 0.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                             header->height() / 2));
    QTreeWidgetItem* first = list->topLevelItem(0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->text(0), QStringLiteral("alpha.txt"));
    Activate(window);
    // visualItemRect gives viewport coordinates, so the clicks have to go to the list's viewport
    // and not to the list.
    const QPoint row = list->visualItemRect(first).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    // The first document shown was converted to ~CVT1.HTM; this one is the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadedUrl.fileName() == QStringLiteral("~CVT2.HTM"); },
                                kTimeoutMs))
        << loadedUrl.toString().toStdString();
    // The count comes from the controller for the document now shown, not for the whole search,
    // whose total is 4.
    EXPECT_EQ(results->Controller()->Hits().HitTotal(), 3);
    const std::string originalFile = (*documents_ / "docs" / "alpha.txt").string();
    // The title names the original document, although the browser shows a converted copy.
    EXPECT_EQ(results->findChild<QLabel*>(QStringLiteral("lblTitle1"))->text().toStdString(),
              originalFile);
    QWebEngineView* view = results->Browser();

    // Three marked hits, each with its anchor before and after the word and the arrows to its
    // neighbours; the top anchor and the last one.
    EXPECT_EQ(RunScript(view, QStringLiteral("document.getElementsByName('hit1').length")).toInt(),
              2);
    EXPECT_EQ(RunScript(view, QStringLiteral("document.getElementsByName('hit3').length")).toInt(),
              2);
    EXPECT_GE(RunScript(view, QStringLiteral("document.getElementsByName('hit0').length")).toInt(),
              1);
    EXPECT_EQ(
        RunScript(view, QStringLiteral("document.getElementsByName('hit_last').length")).toInt(),
        1);
    // Seven links in all: two arrows for each of the three hits, and one more besides.
    EXPECT_EQ(
        RunScript(view, QStringLiteral("document.querySelectorAll('a[href*=gotoHit]').length"))
            .toInt(),
        1 + 2 * 3);

    auto hash = [&] { return RunScript(view, QStringLiteral("window.location.hash")).toString(); };
    // A step changes the address a little later than the call returns, so the page is asked again
    // until the expected part appears or the time is up.
    auto expectHash = [&](const QString& expected) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return hash() == expected; }, kTimeoutMs))
            << "hash " << hash().toStdString() << ", expected " << expected.toStdString();
    };
    results->GoToNextHit();
    expectHash(QStringLiteral("#hit1"));
    // Clicking the title above the browser goes on to the next hit.
    QTest::mouseClick(results->findChild<QLabel*>(QStringLiteral("lblTitle1")), Qt::LeftButton);
    expectHash(QStringLiteral("#hit2"));
    // The third of three hits is reached as #hit_last and not as #hit3.
    results->GoToNextHit();
    expectHash(QStringLiteral("#hit_last"));
    auto* browserTitle = results->findChild<QLabel*>(QStringLiteral("lblTitle1"));
    // Checks that the browser, the title above it and the current row of the list agree on the
    // document. Each showing makes a newly numbered copy, which is why alpha.txt is ~CVT2.HTM at
    // first and ~CVT4.HTM when it comes back.
    auto expectDocument = [&](const char* convertedName, const char* name) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return loadedUrl.fileName() == QString::fromLatin1(convertedName); }, kTimeoutMs))
            << loadedUrl.toString().toStdString();
        EXPECT_EQ(browserTitle->text().toStdString(), (*documents_ / "docs" / name).string());
        EXPECT_EQ(results->List()->currentItem()->text(0).toStdString(), name);
    };
    // On from the last hit to the next listed document's first (and only) hit, and back from
    // its top to the last hit of the document before.
    results->GoToNextHit();
    expectDocument("~CVT3.HTM", "beta.txt");
    // beta.txt has a single hit, so its first hit is its last one too and goes by that name.
    expectHash(QStringLiteral("#hit_last"));
    // Going back from the first hit stops at the top of the document; one more step back is needed
    // to reach the document before it.
    results->GoToPrevHit();
    expectHash(QStringLiteral("#hit0"));
    results->GoToPrevHit();
    expectDocument("~CVT4.HTM", "alpha.txt");
    expectHash(QStringLiteral("#hit_last"));
    // With three hits, the one before the last is the second.
    results->GoToPrevHit();
    expectHash(QStringLiteral("#hit2"));

    // A picture of the main window with the results and the document, for a person to look at.
    EXPECT_TRUE(SaveScreenshot(window, "quillon-results.png"));

    // The converted files lie in a private folder of the temporary folder and go with the
    // window.
    const std::string converted = results->Controller()->ConvertedFolder();
    // Searching backwards from position 0 can match just at the start, so a result of 0 means that
    // the path begins with this folder.
    EXPECT_EQ(converted.rfind((folder_ / "temp").string() + "/", 0), 0u) << converted;
    EXPECT_TRUE(fs::exists(loadedUrl.toLocalFile().toStdString()));
    // The results window is destroyed by this, so results must not be used after it.
    window->MdiArea()->closeAllSubWindows();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(converted); }, kTimeoutMs));
}

TEST_F(QuillonWindowsTest, IndexDialogBuildsAnIndexThatTheSearchDialogThenOpens) {
    CMainWindow* window = StartProgram();
    CIndexDialog* dialog = window->OpenIndexDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Index"));
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("CreateCB"))->isChecked());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("AddCB"))->isChecked());
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(QStringLiteral("ExcludeFilters"))->toPlainText(),
              QStringLiteral("*.exe *.dll"));

    // The folder does not exist yet; the run has to make it.
    const std::string index = (folder_ / "built").string();
    dialog->findChild<QLineEdit*>(QStringLiteral("IndexPath"))
        ->setText(QString::fromStdString(index));
    dialog->findChild<QLineEdit*>(QStringLiteral("DirToIndex"))
        ->setText(QString::fromStdString((*documents_ / "docs").string()));
    // Create is clear on a first start, as checked above, so one click ticks it.
    Click(dialog->findChild<QCheckBox*>(QStringLiteral("CreateCB")));
    Click(dialog->findChild<QCheckBox*>(QStringLiteral("VerifyCB")));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("IndexButton")),
                      Qt::LeftButton);
    auto* status = dialog->findChild<QLineEdit*>(QStringLiteral("Status"));
    // The run goes on while the event loop turns; the fields below hold their final values once
    // the dialog is no longer busy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->Busy(); }, kTimeoutMs));
    EXPECT_EQ(status->text(), QStringLiteral("Indexing Complete"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("DocsIndexed"))->text(),
              QStringLiteral("3"));
    // The exact number of words is left open; it just must not be zero.
    EXPECT_NE(dialog->findChild<QLineEdit*>(QStringLiteral("WordsInIndex"))->text(),
              QStringLiteral("0"));
    EXPECT_EQ(dialog->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 100);
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("CloseButton"))->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("StopButton"))->isEnabled());

    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CloseButton")),
                      Qt::LeftButton);
    // Closing the index dialog passes its index on, so the search dialog opens with it already
    // filled in.
    EXPECT_EQ(window->OpenSearchDialog()->Fields().indexesToSearch, index);
    EXPECT_EQ(window->OpenIndexDialog()->Fields().indexPath, index);
    EXPECT_TRUE(window->OpenIndexDialog()->Fields().create);
}

TEST_F(QuillonWindowsTest, IndexDialogRefusesToCloseWhileRunningAndStopsImmediately) {
    // So many documents keep the run going long enough for the attempts to close that follow; a
    // handful could be finished before them.
    for (int i = 0; i < 3000; ++i)
        folder_.write("many/doc" + std::to_string(i) + ".txt",
                      "many words in document " + std::to_string(i));
    CMainWindow* window = StartProgram();
    CIndexDialog* dialog = window->OpenIndexDialog();
    QPointer<CIndexDialog> alive(dialog);
    const std::string index = (folder_ / "many-index").string();
    dialog->findChild<QLineEdit*>(QStringLiteral("IndexPath"))
        ->setText(QString::fromStdString(index));
    dialog->findChild<QLineEdit*>(QStringLiteral("DirToIndex"))
        ->setText(QString::fromStdString((folder_ / "many").string()));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("IndexButton")),
                      Qt::LeftButton);
    // The rest of the test means something just while a run is active, so it ends here if none is.
    ASSERT_TRUE(dialog->Busy());
    // close() returns false when the dialog ignores the close event.
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(alive && alive->isVisible());
    // The fields were written all the same.
    EXPECT_EQ(
        samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings", "IndexPath", ""),
        index);
    // Nor does the main window close under it.
    EXPECT_FALSE(window->close());

    // An ordinary stop is asked for first and the immediate one after it, while the run is still
    // winding down.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("StopButton")),
                      Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("StopImmediatelyButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->Busy(); }, kTimeoutMs));
    // The immediate stop drops the work done so far and says so, instead of reporting a finished
    // index.
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Status"))->text(),
              QStringLiteral("Indexing halted, index not updated"));
    // The same call that was refused during the run is accepted now.
    EXPECT_TRUE(dialog->close());
}

TEST_F(QuillonWindowsTest, MergeDialogMergesThreeIndexesIntoTheTarget) {
    CMainWindow* window = StartProgram();
    CMergeDialog* dialog = window->OpenMergeDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Merge Indexes"));
    EXPECT_EQ(dialog->parentWidget(), window);
    // The same index three times: each document once in the target, from three sources.
    for (int i = 1; i <= 3; ++i)
        dialog->findChild<QLineEdit*>(QStringLiteral("MergePath%1").arg(i))
            ->setText(QString::fromStdString(IndexPath()));
    const std::string target = (folder_ / "merged").string();
    dialog->findChild<QLineEdit*>(QStringLiteral("TargetIndexPath"))
        ->setText(QString::fromStdString(target));
    // Clear target is ticked, so the target is made anew from the sources.
    Click(dialog->findChild<QCheckBox*>(QStringLiteral("ClearTargetCB")));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("StartButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->Busy(); }, kTimeoutMs));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Status"))->text(),
              QStringLiteral("Indexing Complete"));
    EXPECT_EQ(dialog->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 100);

    // Searches the merged index directly through the program's engine, without going through the
    // search dialog.
    auto job = program_->Engine().NewSearchJob();
    job->SetRequest("fox");
    job->SetIndexesToSearch(target);
    ASSERT_TRUE(job->Execute()) << job->Errors().Text();
    // "fox" is in two documents of the source. Copies kept from each of the three sources would
    // give 6.
    EXPECT_EQ(job->FileCount(), 2);
    EXPECT_TRUE(dialog->close());
    // The merge dialog saves its fields when it closes, so they are read after close() and not
    // before; a ticked box is saved as "1".
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings",
                                                  "TargetIndexPath", ""),
              target);
    EXPECT_EQ(samplekit::DemoSettings::GetSetting("TolvenixEngineDemo6", "Settings",
                                                  "MergeClearTarget", ""),
              "1");
}

TEST_F(QuillonWindowsTest, FileInfoShowsHitByteOffsetsMatchingTheFilesBytes) {
    CMainWindow* window = StartProgram();
    // No results window: File Info and Report! do nothing.
    window->findChild<QAction*>(QStringLiteral("mnuViewFileInfo"))->trigger();
    // trigger() runs the connected slots before it returns, so a window opened by mistake would
    // already be found by the checks below.
    window->findChild<QAction*>(QStringLiteral("mnuReport"))->trigger();
    EXPECT_EQ(window->FileInfoWindow(), nullptr);
    EXPECT_EQ(window->findChild<CReportDialog*>(), nullptr);
    CResultsWindow* results = SearchFor(QStringLiteral("fox"));
    ASSERT_NE(results, nullptr);
    window->ShowFileInfo();
    CFileInfoWindow* info = window->FileInfoWindow();
    ASSERT_NE(info, nullptr);
    const std::string name =
        info->findChild<QLineEdit*>(QStringLiteral("DocName"))->text().toStdString();
    EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_TRUE(info->findChild<QPlainTextEdit*>(QStringLiteral("DocFields"))
                    ->toPlainText()
                    .contains(QStringLiteral("Virtual path = ")));
    auto* textInfo = info->findChild<QPlainTextEdit*>(QStringLiteral("TextInfo"));
    QTest::mouseClick(info->findChild<QPushButton*>(QStringLiteral("GetHitByteOffsetsButton")),
                      Qt::LeftButton);
    // The file is read as raw bytes, because the offsets count bytes and not characters.
    const std::string bytes = testsupport::readFile(name);
    const QStringList lines = textInfo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without this check an empty answer would pass, since the loop below would have nothing to
    // compare.
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        // Each line holds an offset and a length with one space between them. In alpha.txt the
        // word starts at bytes 0, 9 and 18, which gives "0 3", "9 3" and "18 3".
        const QStringList parts = line.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        EXPECT_EQ(bytes.substr(parts[0].toULongLong(), parts[1].toULongLong()), "fox")
            << line.toStdString();
    }
    QTest::mouseClick(info->findChild<QPushButton*>(QStringLiteral("GetTextButton")),
                      Qt::LeftButton);
    // The same box now shows the document's text, with each hit set between double angle brackets.
    EXPECT_TRUE(textInfo->toPlainText().contains(QStringLiteral("<<fox>>")))
        << textInfo->toPlainText().toStdString();
}

TEST_F(QuillonWindowsTest, ReportInBothPreviewsAndMadeIntoTheDocumentWindow) {
    CMainWindow* window = StartProgram();
    CResultsWindow* results = SearchFor(QStringLiteral("fox"));
    ASSERT_NE(results, nullptr);
    window->MakeReport();
    auto* dialog = window->findChild<CReportDialog*>(QStringLiteral("frmMakeReport"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Search Report"));
    auto* preview = dialog->findChild<QPlainTextEdit*>(QStringLiteral("Preview"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("PreviewButton")),
                      Qt::LeftButton);
    // The HTML preview shows a hit in bold between single angle brackets, which have to be escaped
    // to appear as text in a page.
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("<B>&lt;fox&gt;</B>")))
        << preview->toPlainText().toStdString();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("PreviewAsTextButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("<<fox>>")))
        << preview->toPlainText().toStdString();
    // The text preview has replaced the HTML one, so no tag may be left in the box.
    EXPECT_FALSE(preview->toPlainText().contains(QStringLiteral("<B>")));

    // Making the report closes the dialog, which then deletes itself; dialog and preview must not
    // be used after that.
    QPointer<CReportDialog> alive(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("MakeReportButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, kTimeoutMs));
    CDocumentWindow* report = window->ReportWindow();
    // The title is not there as soon as the window is, so the wait lasts until it has the report's
    // name.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return report->windowTitle() == QStringLiteral("Search Report"); }, kTimeoutMs))
        << report->windowTitle().toStdString();
    const QString file = report->Browser()->url().toLocalFile();
    EXPECT_TRUE(file.startsWith(QString::fromStdString((folder_ / "temp").string()) + "/"))
        << file.toStdString();
    const QString html =
        RunScript(report->Browser(), QStringLiteral("document.body.innerHTML")).toString();
    // Either document name will do, so the test does not depend on which one the report lists.
    EXPECT_TRUE(html.contains(QStringLiteral("alpha.txt")) ||
                html.contains(QStringLiteral("beta.txt")))
        << html.toStdString();
    EXPECT_EQ(report->Hits().HitTotal(), 10);
    // The report goes when its window closes.
    report->parentWidget()->close();
    // The path was copied into file earlier, so it can still be checked after the window has
    // closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(file.toStdString()); }, kTimeoutMs));
}

TEST_F(QuillonWindowsTest, DocumentWindowStepsThroughHitsWithTheSameWrapRule) {
    CMainWindow* window = StartProgram();
    CResultsWindow* results = SearchFor(QStringLiteral("fox"));
    ASSERT_NE(results, nullptr);
    // Puts the document with most hits in row 0, so that Open(0) below gives alpha.txt with its 3
    // hits.
    results->Controller()->SortByColumn(quillon::kHitsColumn);
    const quillon::ShownDocument shown = results->Controller()->Open(0);
    ASSERT_EQ(shown.hitTotal, 3);
    CDocumentWindow* document = window->NewDocumentWindow(QStringLiteral("about:blank"));
    bool loaded = false;
    // The blank page the window starts with can report a load as well, so just a local file sets
    // the flag.
    QObject::connect(document, &CDocumentWindow::documentLoaded, document,
                     [&](bool ok) { loaded = ok && document->Browser()->url().isLocalFile(); });
    document->ShowFile(QStringLiteral("alpha.txt"), QString::fromStdString(shown.file),
                       shown.hitTotal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return document->windowTitle() == QStringLiteral("alpha.txt"); }, kTimeoutMs))
        << document->windowTitle().toStdString();
    auto hash = [&] {
        return RunScript(document->Browser(), QStringLiteral("window.location.hash")).toString();
    };
    // Uses the window's own toolbar actions, found by name, and waits for the address, which
    // changes after trigger() has returned.
    auto step = [&](const char* action, const QString& expected) {
        document->findChild<QAction*>(QString::fromLatin1(action))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return hash() == expected; }, kTimeoutMs))
            << action << ": " << hash().toStdString() << ", expected " << expected.toStdString();
    };
    step("tbPrevHit", QStringLiteral("#hit_last"));  // from the top to the last hit
    // From the last hit, Next goes round to the top of the same document. The results window
    // differs here: it moves on to the next document in the list.
    step("tbNextHit", QStringLiteral("#hit0"));
    step("tbNextHit", QStringLiteral("#hit1"));
    step("tbPrevHit", QStringLiteral("#hit0"));
    // The document's window fills the main window for the picture.
    document->parentWidget()->showMaximized();
    EXPECT_TRUE(SaveScreenshot(window, "quillon-document.png"));
    EXPECT_FALSE(document->findChild<QAction*>(QStringLiteral("tbSearch"))->isEnabled());
}

TEST_F(QuillonWindowsTest, AboutBoxShowsTheEnginesVersionAndFolders) {
    CMainWindow* window = StartProgram();
    QString version;
    QString home;
    // The trigger below does not return until the About box is closed, so the box has to be read
    // from inside its own event loop. The timer is set beforehand and fires once that loop runs.
    QTimer::singleShot(0, window, [&] {
        auto* box = window->findChild<CAboutBox*>(QStringLiteral("frmAbout"));
        // If the box is not found, both texts stay empty and the checks below fail.
        if (!box)
            return;
        version = box->findChild<QLabel*>(QStringLiteral("lblEngineVersion"))->text();
        home = box->findChild<QLineEdit*>(QStringLiteral("HomeDir"))->text();
        // Closes the box; without this the trigger below would wait for a user.
        box->accept();
    });
    window->findChild<QAction*>(QStringLiteral("mnuHelpAbout"))->trigger();
    EXPECT_TRUE(version.startsWith(QStringLiteral("Tolvenix Engine Version ")))
        << version.toStdString();
    // Compared with the engine of the running program, so no fixed folder is expected.
    EXPECT_EQ(home.toStdString(), program_->Engine().HomeDir());
    EXPECT_FALSE(home.isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
    // A machine without a display gets a separate exit code, so that its result can be told from a
    // failed test. Merely listing the tests skips the check.
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    QuillonProgram::PrepareWebEngine();
    // One application object serves all the tests; the program is started and stopped under it
    // many times.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
