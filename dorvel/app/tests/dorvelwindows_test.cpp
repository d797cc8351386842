// dorvel's windows under a real display: the main window, a fresh start's index location, a
// folder indexed through the index window with its log, an empty and a missing folder, a close
// while the job runs, the stop buttons, an index left as it was when no finished new one takes
// its place, and a found file shown as RTF with its hits bold and dark red. The documents, the
// index, the settings hive and the user's data folder lie in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dorvel/app/dorvelprogram.h"
#include "dorvel/app/indexform.h"
#include "dorvel/app/mainform.h"
#include "dorvel/app/searchform.h"
#include "dorvel/dorveljobs.h"
#include "dorvel/folderdatasource.h"
#include "engine/searchresults.h"
#include "engine/server.h"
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

// An upper limit of 30 seconds; the waits return as soon as the window is exposed.
constexpr int kTimeoutMs = 30000;

std::string Setting(const char* key) {
    return DemoSettings::GetSetting(samplekit::kDemoApplication, samplekit::kSettingsSection, key,
                                    "<none>");
}

// Points the settings, the temporary files and the user's data at a folder of the test's own. The
// environment has to be set before StartProgram, because the program works out its folders when it
// is constructed.
class DorvelWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "registry");
        fs::create_directories(folder_ / "temp");
        fs::create_directories(folder_ / "data");
        ::setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        ::setenv("TMPDIR", (folder_ / "temp").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    }
    // The program goes while the environment still points at the test's folder, so nothing it does
    // on its way out reaches the user's real settings. Deletions still queued by closed windows
    // are then carried out by hand, as no event loop runs here.
    void TearDown() override {
        program_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_DATA_HOME");
    }

    // The program owns the returned window, which is valid until TearDown.
    MainForm* StartProgram() {
        program_ = std::make_unique<DorvelProgram>(samplekit::SampleFolders::ForProgram("dorvel"));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&program_->Main(), kTimeoutMs));
        return &program_->Main();
    }

    // Clicks a button of the main window and returns its child window of type Form, or null if
    // there is none. The lookup by type works because both windows are created with the main
    // window as their parent.
    template <typename Form>
    static Form* OpenForm(MainForm* main, const char* button) {
        // An open index window has an "IndexButton" too. findChild prefers the most direct child,
        // so the main window's own button is the one found.
        QTest::mouseClick(main->findChild<QPushButton*>(button), Qt::LeftButton);
        Form* form = main->findChild<Form*>();
        if (form != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form, kTimeoutMs));
        }
        return form;
    }

    // The click is delivered synchronously: on the index window's "IndexButton" this returns only
    // after the whole run. A failed ASSERT leaves just this helper, and the test goes on.
    static void Click(QWidget* form, const char* button) {
        auto* widget = form->findChild<QPushButton*>(button);
        ASSERT_NE(widget, nullptr) << button;
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // Looks for a line edit first and then for a label, so it reads both the fields and "Status".
    // An unknown name fails the test and gives an empty text.
    static QString Text(QWidget* form, const char* name) {
        if (auto* edit = form->findChild<QLineEdit*>(name))
            return edit->text();
        if (auto* label = form->findChild<QLabel*>(name))
            return label->text();
        ADD_FAILURE() << "no text control " << name;
        return {};
    }

    static void SetText(QWidget* form, const char* name, const std::string& text) {
        auto* edit = form->findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(QString::fromStdString(text));
    }

    // Saves a picture of `window` as `name` in the build folder's "screenshots".
    static bool SaveScreenshot(QWidget* window, const char* name) {
        const fs::path shots = fs::path(TOLVENIX_BINARY_DIR) / "screenshots";
        fs::create_directories(shots);
        // grab() renders the widget itself, so windows lying on top of it do not appear in the
        // picture.
        return window->grab().save(QString::fromStdString((shots / name).string()));
    }

    // The program puts its own "tolvenix/dorvel" below the XDG_DATA_HOME given in SetUp.
    std::string DataFolder() const { return (folder_ / "data" / "tolvenix" / "dorvel").string(); }
    std::string LogPath() const { return DataFolder() + "/dorvel.log"; }

    // A newline at the end adds no extra entry: "a\nb\n" gives two lines.
    std::vector<std::string> LogLines() const {
        std::istringstream text(testsupport::readFile(LogPath()));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    // Indexes `docs` into `index` through the index window, which stays open.
    IndexForm* IndexThroughWindow(MainForm* main, const fs::path& docs, const fs::path& index) {
        IndexForm* form = OpenForm<IndexForm>(main, "IndexButton");
        if (form == nullptr)
            return nullptr;
        SetText(form, "FolderToIndex", docs.string());
        SetText(form, "IndexPath", index.string());
        Click(form, "IndexButton");
        // The run is over by now, so the caller can read the final "Status" straight away.
        return form;
    }

    testsupport::TempFolder folder_{"dorvel-windows"};
    std::unique_ptr<DorvelProgram> program_;
};

TEST_F(DorvelWindowsTest, AFreshStartShowsTheWindowsWithTheIndexInTheDataFolder) {
    MainForm* main = StartProgram();
    EXPECT_EQ(main->windowTitle(), "Data Source Demo");
    const tvxengine::Server& engine = program_->Engine();
    EXPECT_EQ(Text(main, "EngineVersion").toStdString(),
              std::to_string(engine.MajorVersion()) + "." + std::to_string(engine.MinorVersion()) +
                  " (" + std::to_string(engine.Build()) + ")");
    std::vector<QString> labels;
    // The title and subtitle have no object names, so they are found by their text.
    for (const QLabel* label : main->findChildren<QLabel*>())
        labels.push_back(label->text());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Tolvenix Engine"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Data source indexing demo"), labels.end());

    IndexForm* form = OpenForm<IndexForm>(main, "IndexButton");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Data Source Indexing Sample");
    // Nothing has been saved yet, so the field falls back to the default index.
    EXPECT_EQ(Text(form, "IndexPath").toStdString(), DataFolder() + "/index");
    EXPECT_EQ(Text(form, "FolderToIndex"), "");
    EXPECT_TRUE(form->findChild<QPushButton*>("IndexButton")->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton*>("StopButton")->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton*>("StopImmediatelyButton")->isEnabled());
    EXPECT_EQ(form->findChild<QPushButton*>("StopButton")->text(), "Stop Indexing");
    EXPECT_EQ(form->findChild<QPushButton*>("StopImmediatelyButton")->text(), "Stop Immediately");

    SearchForm* search = OpenForm<SearchForm>(main, "SearchButton");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->windowTitle(), "SearchForm");
    // The index window shows its default path but writes it to the settings only on a close, so
    // the search window finds nothing to start with.
    EXPECT_EQ(Text(search, "IndexPath"), "");

    EXPECT_TRUE(SaveScreenshot(main, "dorvel-main.png"));
    EXPECT_TRUE(SaveScreenshot(form, "dorvel-index.png"));
}

TEST_F(DorvelWindowsTest, IndexesAFolderLogsEveryDocumentAndSavesTheFieldsOnClose) {
    folder_.write("docs/a.txt", "alpha words here");
    folder_.write("docs/b.txt", "beta words");
    folder_.write("docs/c.txt", "gamma");
    MainForm* main = StartProgram();
    // A QPointer, so that the test can see the window being deleted after its close.
    QPointer<IndexForm> form = IndexThroughWindow(main, folder_ / "docs", folder_ / "index");
    ASSERT_NE(form, nullptr);

    EXPECT_EQ(Text(form, "Status"), "Done");
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->findChild<QPushButton*>("IndexButton")->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton*>("StopButton")->isEnabled());
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind((folder_ / "docs" / "a.txt").string() + " Id: ", 0), 0u) << lines[0];
    // "alpha words here" has three words.
    EXPECT_NE(lines[0].find(" Words:  3 "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[2].rfind((folder_ / "docs" / "c.txt").string() + " Id: ", 0), 0u) << lines[2];

    form->close();
    // Without a running event loop the deletion queued by the close has to be delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(Setting("IndexPath"), (folder_ / "index").string());
    EXPECT_EQ(Setting("IndexesToSearch"), (folder_ / "index").string());
    EXPECT_EQ(Setting("ToAddDir"), (folder_ / "docs").string());

    // The next index window starts with what was saved.
    IndexForm* again = OpenForm<IndexForm>(main, "IndexButton");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Text(again, "IndexPath").toStdString(), (folder_ / "index").string());
    EXPECT_EQ(Text(again, "FolderToIndex").toStdString(), (folder_ / "docs").string());
}

// With no earlier index at the path, an empty folder is a normal run that ends with "Done". Over
// an existing index the same folder leaves that index unchanged, as
// AnIndexIsKeptWhenTheFolderGivesNothingOrBreaksOff checks.
TEST_F(DorvelWindowsTest, AnEmptyFolderMakesAnEmptyIndexAndAnEmptyLog) {
    fs::create_directories(folder_ / "empty");
    MainForm* main = StartProgram();
    IndexForm* form = IndexThroughWindow(main, folder_ / "empty", folder_ / "index");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Text(form, "Status"), "Done");
    ASSERT_TRUE(fs::exists(LogPath()));
    // The log is created even though no document is written to it.
    EXPECT_EQ(fs::file_size(LogPath()), 0u);
}

TEST_F(DorvelWindowsTest, ARunThatEndsWithErrorsSaysSoInsteadOfDone) {
    folder_.write("docs/fox.txt", "the quick brown fox");
    // Starts like a PDF but has no PDF content, so the engine reports an error for it while the
    // job goes on.
    folder_.write("docs/not-a.pdf", "%PDF-1.4\nthis is no PDF at all\n");
    MainForm* main = StartProgram();
    IndexForm* form = IndexThroughWindow(main, folder_ / "docs", folder_ / "index");
    ASSERT_NE(form, nullptr);
    const std::string status = Text(form, "Status").toStdString();
    EXPECT_EQ(status.rfind("Done, with an error: ", 0), 0u) << status;
    EXPECT_NE(status.find((folder_ / "docs" / "not-a.pdf").string()), std::string::npos) << status;
    tvxengine::Server engine;
    // An engine of its own reads the index from disk: the good document is searchable in spite of
    // the other's error.
    EXPECT_EQ(dorvel::RunSearch(engine, (folder_ / "index").string(), "fox")->Count(), 1);
}

// Listing the folder fails before the job starts, so neither an index nor a log appears, and the
// buttons are back in their idle state.
TEST_F(DorvelWindowsTest, AMissingFolderStartsNoRunAndSaysWhy) {
    const fs::path missing = folder_ / "no-such-folder";
    MainForm* main = StartProgram();
    IndexForm* form = IndexThroughWindow(main, missing, folder_ / "index");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Text(form, "Status").toStdString(),
              "Cannot index \"" + missing.string() + "\": No such file or directory");
    EXPECT_FALSE(fs::exists(folder_ / "index"));
    EXPECT_FALSE(fs::exists(LogPath()));
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->findChild<QPushButton*>("IndexButton")->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton*>("StopImmediatelyButton")->isEnabled());
}

// The first run makes an index holding "fox"; the second, over the same path, would replace it
// with five "dog" files and is interrupted by a close.
TEST_F(DorvelWindowsTest, ClosingWhileIndexingStopsAtOnceAndClosesWhenTheJobReturns) {
    folder_.write("first/fox.txt", "the quick brown fox");
    for (int i = 0; i < 5; ++i)
        folder_.write("second/dog" + std::to_string(i) + ".txt", "a lazy dog sleeps");
    MainForm* main = StartProgram();
    QPointer<IndexForm> form = IndexThroughWindow(main, folder_ / "first", folder_ / "index");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(Text(form, "Status"), "Done");

    // The close arrives with the first events the job lets the window handle.
    bool refusedWhileBusy = false;
    // A zero timer waits until events are processed, which here first happens inside a callback of
    // the job. Capturing locals by reference works because the click below does not return before
    // the job ends.
    QTimer::singleShot(0, form, [&] {
        refusedWhileBusy = form->Busy();
        form->close();
        // A window still visible after close() has refused it. Combined with Busy(), this shows
        // that the refusal came during the run.
        refusedWhileBusy = refusedWhileBusy && form->isVisible();
    });
    SetText(form, "FolderToIndex", (folder_ / "second").string());
    Click(form, "IndexButton");
    // The window closes itself at the end of its click handler; this carries out the deletion that
    // the close queued.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(refusedWhileBusy);
    EXPECT_TRUE(form.isNull()) << "the window closes itself once the job has returned";
    // Stopped at once: the index is as it was before the run.
    tvxengine::Server engine;
    EXPECT_EQ(dorvel::RunSearch(engine, (folder_ / "index").string(), "fox")->Count(), 1);
    EXPECT_EQ(dorvel::RunSearch(engine, (folder_ / "index").string(), "dog")->Count(), 0);
    // The refused close and the final one both save the fields, so the folder of the stopped run
    // is remembered.
    EXPECT_EQ(Setting("ToAddDir"), (folder_ / "second").string());
}

TEST_F(DorvelWindowsTest, ClosingTheMainWindowWhileIndexingStopsTheJobAndKeepsTheWindows) {
    for (int i = 0; i < 5; ++i)
        folder_.write("docs/dog" + std::to_string(i) + ".txt", "a lazy dog sleeps");
    MainForm* main = StartProgram();
    QPointer<IndexForm> form = OpenForm<IndexForm>(main, "IndexButton");
    ASSERT_NE(form, nullptr);
    SetText(form, "FolderToIndex", (folder_ / "docs").string());
    SetText(form, "IndexPath", (folder_ / "index").string());

    bool mainStayed = false;
    // Runs inside the job, like a user closing the main window in the middle of a run.
    QTimer::singleShot(0, main, [&] {
        main->close();
        mainStayed = main->isVisible();
    });
    Click(form, "IndexButton");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(mainStayed) << "the main window outlives the running job";
    EXPECT_TRUE(form.isNull()) << "the index window was asked to close and did at the job's end";
    // Only the index window closes at the end of the job; the main window does not repeat its
    // refused close.
    EXPECT_TRUE(main->isVisible());
}

// A stop button pressed while the job runs, over an index or where there was none.
struct StopCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    const char* button;
    bool overAnIndex;  // the run would replace the index of an earlier run
    const char* status;
};

// Shows a case by its name in failure messages instead of as raw bytes.
void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class DorvelStopTest : public DorvelWindowsTest, public ::testing::WithParamInterface<StopCase> {};

// Presses one stop button during a run over five files, then checks the status, the buttons, the
// log and what is left on disk. With overAnIndex set, a first complete run leaves an index holding
// "fox" for the second to run over.
TEST_P(DorvelStopTest, AStopButtonEndsTheRunAndTheWindowStaysReady) {
    const StopCase& c = GetParam();
    folder_.write("first/fox.txt", "the quick brown fox");
    for (int i = 0; i < 5; ++i)
        folder_.write("second/dog" + std::to_string(i) + ".txt", "a lazy dog sleeps");
    MainForm* main = StartProgram();
    QPointer<IndexForm> form = OpenForm<IndexForm>(main, "IndexButton");
    ASSERT_NE(form, nullptr);
    SetText(form, "IndexPath", (folder_ / "index").string());
    if (c.overAnIndex) {
        SetText(form, "FolderToIndex", (folder_ / "first").string());
        Click(form, "IndexButton");
        ASSERT_EQ(Text(form, "Status"), "Done");
    }

    bool stopEnabled = false;
    QTimer::singleShot(0, form, [&] {
        auto* button = form->findChild<QPushButton*>(c.button);
        // Noted before the click, because a disabled button would ignore it and the run would
        // simply finish.
        stopEnabled = button->isEnabled();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    SetText(form, "FolderToIndex", (folder_ / "second").string());
    Click(form, "IndexButton");
    // Had the stop closed the window, its deletion would happen here, which gives the null check
    // below its meaning.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(stopEnabled);
    ASSERT_FALSE(form.isNull()) << "a stop does not close the window";
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->findChild<QPushButton*>("IndexButton")->isEnabled());
    EXPECT_FALSE(form->findChild<QPushButton*>(c.button)->isEnabled());
    EXPECT_EQ(Text(form, "Status").toStdString(), c.status);
    // The second folder holds five files, so a log of fewer than five lines means that not all of
    // them were handed out.
    EXPECT_LT(LogLines().size(), 5u) << "the run ended before the last document";
    tvxengine::Server engine;
    const std::string index = (folder_ / "index").string();
    if (c.overAnIndex) {
        // An index is replaced only by a finished new one, whichever stop it was.
        EXPECT_EQ(dorvel::RunSearch(engine, index, "fox")->Count(), 1);
        EXPECT_EQ(dorvel::RunSearch(engine, index, "dog")->Count(), 0);
    } else if (std::string(c.button) == "StopButton") {
        EXPECT_TRUE(fs::is_directory(index)) << "the new index keeps what was done";
        // How many documents were done when the stop arrived may vary, so only the upper bound of
        // four is checked.
        EXPECT_LT(dorvel::RunSearch(engine, index, "dog")->Count(), 5);
    } else {
        EXPECT_FALSE(fs::exists(index)) << "stopped at once, no index is left";
    }
}

// Pairs both buttons with an existing index and with none. Only "Stop Indexing" on a new index
// leaves a partial one; the other three leave the path as it was. The last argument builds the
// test names, such as
// "Buttons/DorvelStopTest.AStopButtonEndsTheRunAndTheWindowStaysReady/StopOfANewIndex".
INSTANTIATE_TEST_SUITE_P(
    Buttons, DorvelStopTest,
    ::testing::Values(StopCase{"StopOverAnIndex", "StopButton", true,
                               "Indexing halted, index not updated"},
                      StopCase{"StopImmediatelyOverAnIndex", "StopImmediatelyButton", true,
                               "Indexing halted, index not updated"},
                      StopCase{"StopOfANewIndex", "StopButton", false,
                               "Indexing halted, index partially updated"},
                      StopCase{"StopImmediatelyOfANewIndex", "StopImmediatelyButton", false,
                               "Indexing halted, index not updated"}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

// A run over a good index whose folder cannot give a finished new one, and what it says.
TEST_F(DorvelWindowsTest, AnIndexIsKeptWhenTheFolderGivesNothingOrBreaksOff) {
    folder_.write("first/fox.txt", "the quick brown fox");
    for (int i = 0; i < 3; ++i)
        folder_.write("second/dog" + std::to_string(i) + ".txt", "a lazy dog sleeps");
    fs::create_directories(folder_ / "empty");
    MainForm* main = StartProgram();
    IndexForm* form = IndexThroughWindow(main, folder_ / "first", folder_ / "index");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(Text(form, "Status"), "Done");
    tvxengine::Server engine;
    const std::string index = (folder_ / "index").string();
    // Run after each failed attempt: "fox" still found and "dog" not found means that the first
    // index is whole and nothing of the second folder got in.
    auto keptTheFox = [&] {
        EXPECT_EQ(dorvel::RunSearch(engine, index, "fox")->Count(), 1);
        EXPECT_EQ(dorvel::RunSearch(engine, index, "dog")->Count(), 0);
    };

    SetText(form, "FolderToIndex", (folder_ / "empty").string());
    Click(form, "IndexButton");
    EXPECT_EQ(
        Text(form, "Status").toStdString(),
        "There are no files in \"" + (folder_ / "empty").string() + "\"; the index is unchanged.");
    keptTheFox();

    // The last file goes once the files are listed, before its turn.
    const fs::path last = folder_ / "second" / "dog2.txt";
    // Fires during the job, when the folder has already been listed. dog2.txt comes last in name
    // order, so the job has yet to ask for it and then meets a file that is gone.
    QTimer::singleShot(0, form, [&] { fs::remove(last); });
    SetText(form, "FolderToIndex", (folder_ / "second").string());
    Click(form, "IndexButton");
    // The whole run is undone for one unreadable file, even though dog0.txt and dog1.txt could be
    // read.
    EXPECT_EQ(Text(form, "Status").toStdString(),
              "Cannot read \"" + last.string() +
                  "\": No such file or directory; the index is unchanged.");
    keptTheFox();
    EXPECT_FALSE(form->Busy());
}

// The char formats of the view's text: every fragment with its text.
std::vector<std::pair<QString, QTextCharFormat>> Fragments(const QTextEdit* view) {
    std::vector<std::pair<QString, QTextCharFormat>> fragments;
    // Blocks are paragraphs, and a fragment is a stretch of text with one format. A marked word
    // therefore comes out as a fragment of its own, separate from the plain text around it.
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fragments.emplace_back(it.fragment().text(), it.fragment().charFormat());
    }
    return fragments;
}

TEST_F(DorvelWindowsTest, AFoundFileShowsItsHitsBoldAndDarkRed) {
    // The accented letter checks that text outside ASCII survives the way through the index, RTF
    // and HTML.
    folder_.write("docs/alpha.txt", "the quick brown fox jumps over the caf\u00e9 fence");
    folder_.write("docs/beta.txt", "a lazy dog sleeps all day");
    MainForm* main = StartProgram();
    IndexForm* index = IndexThroughWindow(main, folder_ / "docs", folder_ / "index");
    ASSERT_NE(index, nullptr);
    // The close saves the index path, and the search window reads it when it is created, so this
    // has to come before OpenForm.
    index->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    SearchForm* form = OpenForm<SearchForm>(main, "SearchButton");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Text(form, "IndexPath").toStdString(), (folder_ / "index").string());
    SetText(form, "Request", "fox");
    Click(form, "SearchButton");
    auto* list = form->findChild<QListWidget*>("FoundList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    const std::string alpha = (folder_ / "docs" / "alpha.txt").string();
    EXPECT_EQ(list->item(0)->text().toStdString(), alpha);

    auto* view = form->findChild<QTextEdit*>("FileRtf");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->toPlainText().isEmpty()) << "nothing shown before a file is chosen";
    // The list paints its items on the viewport, and visualItemRect gives viewport coordinates, so
    // the click has to go there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    // Makes sure the click hit the item before the view's content is judged.
    ASSERT_EQ(list->currentRow(), 0);

    const QString text = view->toPlainText();
    EXPECT_TRUE(
        text.contains(QString::fromUtf8("the quick brown fox jumps over the caf\u00e9 fence")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains("CustomField1: Custom field for file " + QString::fromStdString(alpha)))
        << text.toStdString();
    int hits = 0;
    for (const auto& [fragment, format] : Fragments(view)) {
        const bool marked =
            format.fontWeight() >= QFont::Bold && format.foreground().color() == QColor(192, 0, 0);
        // The fragment has to be exactly "fox": a mark reaching into the neighbouring space or
        // word would give another text and fail in the else branch.
        if (fragment == "fox") {
            ++hits;
            EXPECT_TRUE(marked) << "weight " << format.fontWeight() << ", colour "
                                << format.foreground().color().name().toStdString();
        } else {
            EXPECT_FALSE(marked) << fragment.toStdString();
        }
    }
    // Without this count the loop would also pass if "fox" had not come out as a fragment at all.
    EXPECT_EQ(hits, 1);

    EXPECT_TRUE(SaveScreenshot(form, "dorvel-search.png"));
}

TEST_F(DorvelWindowsTest, EachSampleDocumentIsFoundAndShownWithItsFieldsAndHits) {
    const fs::path samples = fs::path(TOLVENIX_SOURCE_DIR) / "samples" / "documents";
    MainForm* main = StartProgram();
    IndexForm* index = IndexThroughWindow(main, samples, folder_ / "index");
    ASSERT_NE(index, nullptr);
    ASSERT_EQ(Text(index, "Status"), "Done");
    // Counts all entries of the folder, so the comparison with the log holds only while the
    // samples are plain files directly inside it.
    const size_t documents = static_cast<size_t>(
        std::distance(fs::directory_iterator(samples), fs::directory_iterator()));
    EXPECT_EQ(LogLines().size(), documents);
    index->close();

    SearchForm* form = OpenForm<SearchForm>(main, "SearchButton");
    ASSERT_NE(form, nullptr);
    auto* list = form->findChild<QListWidget*>("FoundList");
    auto* view = form->findChild<QTextEdit*>("FileRtf");
    // Returns with the list already filled, since the click runs the search synchronously.
    const auto search = [&](const char* request) {
        SetText(form, "Request", request);
        Click(form, "SearchButton");
    };

    search("CustomField3 contains searchable");
    // The field's text does contain "searchable", as the check on the shown files below confirms,
    // so a result of zero is down to the field's name.
    ASSERT_EQ(static_cast<size_t>(list->count()), 0u) << "the third field's name is not searchable";
    search("CustomField1 contains custom");
    ASSERT_EQ(static_cast<size_t>(list->count()), documents);
    for (int row = 0; row < list->count(); ++row) {
        // Changes the current row and so shows the file as a click would. Each search empties the
        // list, which resets the current row to -1, so choosing row 0 counts as a change too.
        list->setCurrentRow(row);
        EXPECT_TRUE(view->toPlainText().contains(
            "CustomField3: The field name is not searchable for this field in file " +
            list->item(row)->text()))
            << view->toPlainText().toStdString();
    }

    search("water");
    // An assertion, because the loop below would pass without checking anything on an empty list.
    ASSERT_GE(list->count(), 2);
    for (int row = 0; row < list->count(); ++row) {
        list->setCurrentRow(row);
        int marked = 0;
        for (const auto& [fragment, format] : Fragments(view)) {
            // Ignores case, because the view shows the word as the document spells it, for
            // instance "Water" for the request "water".
            if (fragment.compare("water", Qt::CaseInsensitive) == 0 &&
                format.fontWeight() >= QFont::Bold &&
                format.foreground().color() == QColor(192, 0, 0))
                ++marked;
        }
        // A document may hold the word several times, so one marked fragment is the least to
        // expect.
        EXPECT_GE(marked, 1) << list->item(row)->text().toStdString();
    }
}

}  // namespace

// Has its own main because widgets need a QApplication that lives through all the tests.
int main(int argc, char** argv) {
    // Merely listing the tests skips the display check, so they can be listed on a machine without
    // a display. A real run without one ends with an exit code of its own instead of failing
    // tests.
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    // Made before GoogleTest reads the arguments, so Qt takes its own options out of argc and argv
    // first.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
