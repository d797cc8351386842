// velmora's dialogs under a real display: the main dialog (closed by Escape as by its title-bar
// button, also while a job runs), the index dialog building a real index from the sample SQLite
// database (status texts, stop buttons, closing while busy, saved settings, a cancelled
// connection dialog leaving the index as it was), and the search dialog listing found rows.
// The settings hive, the data folder and the databases lie in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/server.h"
#include "samplekit/demosettings.h"
#include "samplekit/jobstatustext.h"
#include "testsupport/windowtests.h"
#include "velmora/app/cconnectiondialog.h"
#include "velmora/app/cindexdialog.h"
#include "velmora/app/cmaindialog.h"
#include "velmora/app/csearchdialog.h"
#include "velmora/app/tests/velmorawindowstest.h"
#include "velmora/app/velmoraprogram.h"
#include "velmora/connectionchoice.h"

namespace {

namespace fs = std::filesystem;
using samplekit::DemoSettings;
using samplekit::kDemoApplication;
using samplekit::kSettingsSection;
using velmora::ConnectionChoice;
using velmoratest::AnswerConnectionDialog;
using velmoratest::kEveryRow;
using velmoratest::kSampleRows;
using velmoratest::kTimeoutMs;
using velmoratest::VelmoraWindowsTest;

// The expected version is worked out from the numbers of the very engine the dialog was given, so
// this test needs no change when the engine's version does.
TEST_F(VelmoraWindowsTest, MainDialogShowsTheEngineVersionAndItsButtons) {
    CMainDialog* main = StartProgram();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("ADO Demo"));
    EXPECT_EQ(Child<QPushButton>(main, "IndexButton")->text(), QStringLiteral("Index a database"));
    EXPECT_EQ(Child<QPushButton>(main, "SearchButton")->text(), QStringLiteral("Search"));
    auto* version = Child<QLineEdit>(main, "EngineVersion");
    EXPECT_TRUE(version->isReadOnly());
    // The engine belongs to program_, which is null until StartProgram has run.
    tvxengine::Server& engine = program_->Engine();
    EXPECT_EQ(version->text().toStdString(),
              samplekit::EngineVersionDigits(engine.MajorVersion(), engine.MinorVersion(),
                                             engine.Build()));
    EXPECT_TRUE(engine.Initialized());
    // The engine's debug log is on from the start.
    EXPECT_TRUE(fs::exists(folder_ / "temp" / "debuglog.txt"));
    // The labels are found by their text among all descendants of the dialog, so the check does
    // not depend on their object names or their place in the layout.
    std::vector<QString> labels;
    for (QLabel* label : main->findChildren<QLabel*>())
        labels.push_back(label->text());
    EXPECT_NE(std::find(labels.begin(), labels.end(), QStringLiteral("Tolvenix Engine")),
              labels.end());
    EXPECT_NE(
        std::find(labels.begin(), labels.end(), QStringLiteral("ADO Indexing and Searching Demo")),
        labels.end());
}

TEST_F(VelmoraWindowsTest, IndexDialogStartsIdleWithTheDefaultPathAndHelp) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Index ADO Data Source"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "IndexPath")->text().toStdString(), DefaultIndex());
    EXPECT_EQ(Child<QLabel>(dialog, "HelpText")->text(),
              QStringLiteral("ADO Database Indexing Demo\n\n- Enter a location for the index to "
                             "be built.\n- When you click Index, you will be prompted for the "
                             "database to index."));
    EXPECT_TRUE(Child<QPushButton>(dialog, "IndexButton")->isDefault());
    EXPECT_TRUE(Child<QPushButton>(dialog, "CloseButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "StopButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "StopImmediatelyButton")->isEnabled());
    // Opening the dialog asks for no database; the prompt belongs to the click on Index, which
    // this test never makes.
    EXPECT_EQ(prompts_, 0);
}

TEST_F(VelmoraWindowsTest, IndexDialogReadsTheSavedIndexPath) {
    // The setting must be stored before OpenIndexDialog, which both starts the program and opens
    // the dialog that shows the path.
    DemoSettings::SaveSetting(kDemoApplication, kSettingsSection, "IndexPath", "/srv/rows");
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Child<QLineEdit>(dialog, "IndexPath")->text(), QStringLiteral("/srv/rows"));
}

// Calls the dialog's callbacks by hand, with no job running, so each status text can be checked on
// its own.
TEST_F(VelmoraWindowsTest, CallbacksWriteTheStatusAndAnswerTheStopButtons) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    auto* status = Child<QLabel>(dialog, "Status");
    dialog->ReceiveStep(2);
    EXPECT_EQ(status->text(), QStringLiteral("Creating index"));
    dialog->ReceiveFileInfo("jams#fruit=quince", 0);
    EXPECT_EQ(status->text(), QStringLiteral("Indexing jams#fruit=quince..."));
    // The second argument decides the ending: 0 leaves the text at "...", 100 adds " Done".
    dialog->ReceiveFileInfo("jams#fruit=quince", 100);
    EXPECT_EQ(status->text(), QStringLiteral("Indexing jams#fruit=quince... Done"));
    dialog->ReceiveStep(4);  // no text of its own: the status stays
    EXPECT_EQ(status->text(), QStringLiteral("Indexing jams#fruit=quince... Done"));
    dialog->ReceiveStep(8);
    EXPECT_EQ(status->text(), QStringLiteral("Done"));
    // Zero lets a job go on; no stop button has been clicked here.
    EXPECT_EQ(dialog->CheckForAbort(), 0);
}

TEST_F(VelmoraWindowsTest, IndexingBuildsTheIndexOfEveryRowAndSavesTheSettingsOnClose) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string index = (folder_ / "rows-index").string();
    Child<QLineEdit>(dialog, "StoredFields")->setText(QStringLiteral("*"));
    RunIndex(dialog, index);
    EXPECT_EQ(prompts_, 1);
    EXPECT_FALSE(dialog->Busy());
    EXPECT_EQ(Child<QLabel>(dialog, "Status")->text(), QStringLiteral("Done"));
    EXPECT_TRUE(Child<QPushButton>(dialog, "CloseButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "StopButton")->isEnabled());
    // One document per row is expected, so the search that matches every document must give
    // exactly 44 names.
    EXPECT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    // The word does not occur in the row's name, so this hit shows that more of the row than its
    // name was indexed.
    EXPECT_EQ(Search(index, "praline"), std::vector<std::string>{"cakes#name=hazelnut torte"});

    // A QPointer turns null when its object is destroyed. Waiting for that proves the dialog was
    // deleted, not merely hidden, and the raw pointer must not be used afterwards.
    QPointer<CIndexDialog> watched(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, kTimeoutMs));
    EXPECT_EQ(Saved("IndexPath"), index);
    // Closing stores the one path under two keys; the search dialog later offers it as the index
    // to search.
    EXPECT_EQ(Saved("IndexesToSearch"), index);
}

TEST_F(VelmoraWindowsTest, StopImmediatelyLeavesNoIndexedRows) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    // The click lands in the first wait for window messages, once the job runs.
    duringPrompt_ = [&] {
        // The prompt runs inside the click on Index, before the job. A zero timer started there
        // cannot fire until events are next processed, which is after the prompt has returned and
        // the job is under way. Passing the dialog as context drops the timer if the dialog goes
        // first.
        QTimer::singleShot(0, dialog, [dialog] {
            auto* stop = dialog->findChild<QPushButton*>(QStringLiteral("StopImmediatelyButton"));
            EXPECT_TRUE(stop->isEnabled());
            EXPECT_FALSE(
                dialog->findChild<QPushButton*>(QStringLiteral("CloseButton"))->isEnabled());
            QTest::mouseClick(stop, Qt::LeftButton);
        });
    };
    const std::string index = (folder_ / "stopped-index").string();
    RunIndex(dialog, index);
    EXPECT_FALSE(dialog->Busy());
    // No index stood at this path before, so a job stopped at once leaves nothing to find. Search
    // also gives an empty list when there are no results at all, so this does not tell an empty
    // index from an absent one.
    EXPECT_TRUE(Search(index, kEveryRow).empty());
    EXPECT_TRUE(Child<QPushButton>(dialog, "CloseButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "StopImmediatelyButton")->isEnabled());
}

TEST_F(VelmoraWindowsTest, StopKeepsWhatWasIndexedAndEndsEarly) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    // Must be set before RunIndex, which returns only when the job has ended.
    duringPrompt_ = [&] {
        QTimer::singleShot(0, dialog, [dialog] {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("StopButton")),
                              Qt::LeftButton);
        });
    };
    const std::string index = (folder_ / "stopped-index").string();
    RunIndex(dialog, index);
    EXPECT_FALSE(dialog->Busy());
    // How many rows get in before the stop depends on timing, so the test asks only for fewer than
    // all: 0 to 43 pass, 44 fails.
    EXPECT_LT(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    // Unlike a cancelled prompt, which creates nothing, a stopped job leaves its index folder
    // behind.
    EXPECT_TRUE(fs::is_directory(index));
}

TEST_F(VelmoraWindowsTest, ClosingWhileIndexingIsRefusedAndClosesWhenTheJobEnds) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    QPointer<CIndexDialog> watched(dialog);
    // The timer's lambda writes these two through references. It fires inside RunIndex, while both
    // are still in scope.
    bool visibleAfterClose = false;
    bool busyAfterClose = false;
    duringPrompt_ = [&] {
        QTimer::singleShot(0, dialog, [&, dialog] {
            dialog->close();
            // Visibility and busy state are recorded right after close() returns, because by the
            // end of RunIndex the job is over and the refusal could no longer be seen.
            visibleAfterClose = dialog->isVisible();
            busyAfterClose = dialog->Busy();
        });
    };
    const std::string index = (folder_ / "closed-index").string();
    // From here on only the QPointer is used, since the pending close may delete the dialog as
    // soon as the job ends.
    RunIndex(dialog, index);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(busyAfterClose);
    // The close stopped the job at once, then closed the dialog.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, kTimeoutMs));
    EXPECT_TRUE(Search(index, kEveryRow).empty());
    // The path is saved even though the job was cut short by the close.
    EXPECT_EQ(Saved("IndexPath"), index);
}

TEST_F(VelmoraWindowsTest, CancellingTheConnectionDialogLeavesTheIndexAsItWas) {
    // StartProgram reads this flag once, when it picks the prompt, so it must be set before
    // OpenIndexDialog starts the program.
    connectionDialog_ = true;
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string index = (folder_ / "rows-index").string();
    // Each call answers a single dialog and has to come before the click that opens it, because
    // that click does not return while the modal dialog is up.
    AnswerConnectionDialog(QDialogButtonBox::Ok);
    // Checks that all 44 rows are there, which gives the comparison after the cancelled run a
    // known starting point.
    BuildGoodIndex(dialog, index);

    AnswerConnectionDialog(QDialogButtonBox::Cancel);
    RunIndex(dialog, index);
    EXPECT_EQ(Child<QLabel>(dialog, "Status")->text(),
              QStringLiteral("No database was chosen; the index is unchanged."));
    // Still 44: the cancel comes before anything is written to the existing index.
    EXPECT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    EXPECT_FALSE(dialog->Busy());
    EXPECT_TRUE(Child<QPushButton>(dialog, "IndexButton")->isEnabled());

    // Where there was no index, a cancelled run makes none.
    const std::string fresh = (folder_ / "fresh-index").string();
    AnswerConnectionDialog(QDialogButtonBox::Cancel);
    RunIndex(dialog, fresh);
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(VelmoraWindowsTest, EscapeClosesTheMainDialogAsItsTitleBarButtonDoes) {
    CMainDialog* main = StartProgram();
    QTest::mouseClick(Child<QPushButton>(main, "SearchButton"), Qt::LeftButton);
    // Held by QPointer because closing the main dialog may either hide or delete this one; the
    // check below accepts both.
    QPointer<CSearchDialog> search = main->SearchDialog();
    ASSERT_FALSE(search.isNull());
    QTest::keyClick(main, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, kTimeoutMs));
    EXPECT_TRUE(search.isNull() || !search->isVisible()) << "its dialogs close with it";

    // The title-bar button: the window system asks the window to close.
    main->show();
    // The main dialog belongs to program_, so closing only hid it and it can be shown again. Its
    // native window must be up before a close event can be sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, kTimeoutMs));
    ASSERT_NE(main->windowHandle(), nullptr);
    // Posting hands the event over to Qt, which deletes it after delivery, so it has to be made
    // with new. It is delivered while the wait below processes events.
    QApplication::postEvent(main->windowHandle(), new QCloseEvent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, kTimeoutMs));
}

TEST_F(VelmoraWindowsTest, EscapeWhileIndexingStopsTheJobAtOnceThenCloses) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string index = (folder_ / "rows-index").string();
    // A complete index comes first, so that the final check can tell whether the interrupted
    // second run damaged it.
    BuildGoodIndex(dialog, index);

    CMainDialog* main = program_->MainDialog();
    QPointer<CIndexDialog> watched(dialog);
    bool mainStayedWhileBusy = false;
    duringPrompt_ = [&] {
        QTimer::singleShot(0, main, [&] {
            // The key goes to the main dialog, not to the index dialog that runs the job, so the
            // close has to reach the job through its child.
            QTest::keyClick(main, Qt::Key_Escape);
            // The QPointer is tested before Busy() is called, so a dialog already deleted gives
            // false instead of a call on a dead object.
            mainStayedWhileBusy = main->isVisible() && watched && watched->Busy();
        });
    };
    RunIndex(dialog, index);
    EXPECT_TRUE(mainStayedWhileBusy) << "the close waits for the job";
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, kTimeoutMs));
    // Stopping at once throws away the unfinished run and keeps the earlier index: 44 rows, where
    // the same stop without an earlier index leaves 0.
    EXPECT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
}

TEST_F(VelmoraWindowsTest, SearchListsFoundRowsAndAppendsEachSearch) {
    CIndexDialog* indexDialog = OpenIndexDialog();
    ASSERT_NE(indexDialog, nullptr);
    const std::string index = (folder_ / "rows-index").string();
    RunIndex(indexDialog, index);
    // Closing saves the index path, which the search dialog then shows, so this must come before
    // the click on Search.
    indexDialog->close();

    CMainDialog* main = program_->MainDialog();
    QTest::mouseClick(Child<QPushButton>(main, "SearchButton"), Qt::LeftButton);
    CSearchDialog* search = main->SearchDialog();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->windowTitle(), QStringLiteral("Search"));
    EXPECT_EQ(Child<QLineEdit>(search, "IndexPath")->text().toStdString(), index);
    auto* request = Child<QLineEdit>(search, "Request");
    auto* found = Child<QListWidget>(search, "FoundList");
    auto* button = Child<QPushButton>(search, "SearchButton");

    request->setText(QStringLiteral("Millbrook"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Fatal, because the next line reads item 0, which is null in an empty list.
    ASSERT_EQ(found->count(), 1);
    EXPECT_EQ(found->item(0)->text(), QStringLiteral("suppliers#name=Millbrook Mill"));

    request->setText(QStringLiteral("cardamom"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Found rows are added to the list, not put in place of the old ones: 1 from the first search
    // and 2 from this one make 3.
    ASSERT_EQ(found->count(), 3);
    EXPECT_EQ(found->item(0)->text(), QStringLiteral("suppliers#name=Millbrook Mill"));
    QStringList later = {found->item(1)->text(), found->item(2)->text()};
    // The test fixes no order between the two new hits, so it sorts them before comparing; the
    // earlier hit must still be at 0.
    later.sort();
    EXPECT_EQ(later, (QStringList{QStringLiteral("pastries#name=cardamom knot"),
                                  QStringLiteral("spices#name=cardamom")}));
}

TEST_F(VelmoraWindowsTest, ConnectionDialogOffersTheSampleFileAndAServer) {
    // Built directly, without the program or its engine; program_ stays null in this test.
    CConnectionDialog dialog("/data/sample.db");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kTimeoutMs));
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "SqliteChoice")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(&dialog, "SqliteFile")->text(), QStringLiteral("/data/sample.db"));
    EXPECT_FALSE(Child<QLineEdit>(&dialog, "Host")->isEnabled());
    EXPECT_EQ(dialog.Choice().kind, ConnectionChoice::Kind::kSqlite);
    EXPECT_EQ(dialog.Choice().sqliteFile, "/data/sample.db");

    // The server must be chosen before anything is typed, since Host was disabled until now. The
    // choice swaps the two groups, so the file field goes disabled in turn.
    QTest::mouseClick(Child<QRadioButton>(&dialog, "PostgresChoice"), Qt::LeftButton);
    EXPECT_FALSE(Child<QLineEdit>(&dialog, "SqliteFile")->isEnabled());
    auto* password = Child<QLineEdit>(&dialog, "Password");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Key clicks add to whatever a field already holds, so the exact comparisons below also
    // require these fields to start empty. The port is set as a value, which replaces the one
    // shown.
    QTest::keyClicks(Child<QLineEdit>(&dialog, "Host"), QStringLiteral("/run/postgresql"));
    Child<QSpinBox>(&dialog, "Port")->setValue(5433);
    QTest::keyClicks(Child<QLineEdit>(&dialog, "Database"), QStringLiteral("bakery"));
    QTest::keyClicks(Child<QLineEdit>(&dialog, "User"), QStringLiteral("reader"));
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    const ConnectionChoice choice = dialog.Choice();
    EXPECT_EQ(choice.kind, ConnectionChoice::Kind::kPostgres);
    EXPECT_EQ(choice.host, "/run/postgresql");
    EXPECT_EQ(choice.port, 5433);
    EXPECT_EQ(choice.database, "bakery");
    EXPECT_EQ(choice.user, "reader");
    EXPECT_EQ(choice.password, "s3cret");
}

TEST_F(VelmoraWindowsTest, TheProgramsPromptGivesTheSampleFileOrNothingWhenCancelled) {
    // DialogPrompt is static and keeps its own copy of the path, so neither a program nor an
    // engine is needed.
    const ConnectionPrompt prompt = VelmoraProgram::DialogPrompt(VELMORA_SAMPLE_DATABASE);
    AnswerConnectionDialog(QDialogButtonBox::Ok);
    // An empty name makes the prompt fall back to the sample file. The call returns only after the
    // dialog has been answered, so the answer is armed on the line before.
    const std::optional<ConnectionChoice> chosen = prompt("");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->kind, ConnectionChoice::Kind::kSqlite);
    EXPECT_EQ(chosen->sqliteFile, VELMORA_SAMPLE_DATABASE);

    AnswerConnectionDialog(QDialogButtonBox::Cancel);
    // A cancelled dialog gives no choice at all rather than an empty one, which is how the index
    // dialog can tell it from a chosen database.
    EXPECT_FALSE(prompt("").has_value());
}

}  // namespace

int main(int argc, char** argv) {
    // Listing the tests is checked first and skips the display check, so a build can list them on
    // a machine without a display. Otherwise the display is checked before QApplication is made,
    // because its constructor ends the process when it cannot open one.
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    // Must exist before any widget and outlive them all. It takes Qt's own options out of argv
    // first, then GoogleTest takes its own.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
