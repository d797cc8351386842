// velmora's dialogs under a real display: the main dialog (closed by Escape as by its title-bar
// button, also while a job runs), the index dialog building a real index from the sample SQLite
// database (status texts, stop buttons, closing while busy, saved settings) and leaving a good
// index as it was when no finished new one takes its place (a cancelled connection dialog, a
// database that cannot be opened, is damaged, holds no row or breaks off, a stop), saying which
// tables a finished run left out, and the search dialog listing found rows. The settings hive, the
// data folder and the databases lie in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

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
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "samplekit/demosettings.h"
#include "samplekit/jobstatustext.h"
#include "testsupport/tempfolder.h"
#include "testsupport/windowtests.h"
#include "velmora/app/cconnectiondialog.h"
#include "velmora/app/cindexdialog.h"
#include "velmora/app/cmaindialog.h"
#include "velmora/app/csearchdialog.h"
#include "velmora/app/tests/makesqlitefile.h"
#include "velmora/app/velmoraprogram.h"
#include "velmora/connectionchoice.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

namespace fs = std::filesystem;
using samplekit::DemoSettings;
using samplekit::kDemoApplication;
using samplekit::kSettingsSection;
using velmora::ConnectionChoice;
using velmoratest::MakeSqliteFile;

constexpr int kTimeoutMs = 30000;
constexpr int kSampleRows = 44;
// Finds every document of an index.
constexpr const char* kEveryRow = "not xyzzyqq";

class VelmoraWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "registry");
        fs::create_directories(folder_ / "temp");
        fs::create_directories(folder_ / "data");
        ::setenv("TOLVENIX_REGISTRY_DIR", (folder_ / "registry").c_str(), 1);
        ::setenv("TMPDIR", (folder_ / "temp").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        ASSERT_TRUE(fs::exists(VELMORA_SAMPLE_DATABASE))
            << "the build makes the sample database " << VELMORA_SAMPLE_DATABASE;
        fs::copy_file(VELMORA_SAMPLE_DATABASE, folder_ / "sample.db");
        choice_.sqliteFile = (folder_ / "sample.db").string();
    }
    void TearDown() override {
        program_.reset();
        QApplication::processEvents();
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_DATA_HOME");
    }

    std::string DefaultIndex() const { return (folder_ / "data" / "index").string(); }

    CMainDialog* StartProgram() {
        samplekit::SampleFolders folders;
        folders.program = folder_.string();
        folders.data = (folder_ / "data").string();
        folders.debugLog = (folder_ / "temp" / "debuglog.txt").string();
        folders.defaultIndex = DefaultIndex();
        ConnectionPrompt prompt = [this](const std::string& nameToOpen) {
            ++prompts_;
            EXPECT_EQ(nameToOpen, "");
            if (duringPrompt_)
                duringPrompt_();
            return cancelPrompt_ ? std::nullopt : std::optional<ConnectionChoice>(choice_);
        };
        if (connectionDialog_)
            prompt = VelmoraProgram::DialogPrompt(choice_.sqliteFile);
        program_ = std::make_unique<VelmoraProgram>(folders, prompt);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(program_->MainDialog(), kTimeoutMs));
        return program_->MainDialog();
    }

    template <typename T>
    static T* Child(QWidget* window, const char* name) {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    CIndexDialog* OpenIndexDialog() {
        CMainDialog* main = program_ ? program_->MainDialog() : StartProgram();
        QTest::mouseClick(Child<QPushButton>(main, "IndexButton"), Qt::LeftButton);
        CIndexDialog* dialog = main->IndexDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, kTimeoutMs));
        }
        return dialog;
    }

    // Clicks Index; the job runs to its end inside the click.
    static void RunIndex(CIndexDialog* dialog, const std::string& indexPath) {
        Child<QLineEdit>(dialog, "IndexPath")->setText(QString::fromStdString(indexPath));
        QTest::mouseClick(Child<QPushButton>(dialog, "IndexButton"), Qt::LeftButton);
    }

    // The names a search of `index` finds.
    std::vector<std::string> Search(const std::string& index, const std::string& request) {
        auto job = program_->Engine().NewSearchJob();
        job->SetIndexesToSearch("\"" + index + "\"");
        job->SetRequest(request);
        job->Execute();
        std::vector<std::string> names;
        const auto results = job->Results();
        for (int i = 0; results && i < results->Count(); ++i) {
            results->GetNthDoc(i);
            names.push_back(results->DocName());
        }
        return names;
    }

    static std::string Saved(const char* key) {
        return DemoSettings::GetSetting(kDemoApplication, kSettingsSection, key, "<none>");
    }

    // Builds the index of the sample's rows at `index` through the index dialog.
    void BuildGoodIndex(CIndexDialog* dialog, const std::string& index) {
        RunIndex(dialog, index);
        ASSERT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    }

    testsupport::TempFolder folder_{"velmora-windows"};
    ConnectionChoice choice_;
    // The program's own connection dialog instead of the test's prompt.
    bool connectionDialog_ = false;
    bool cancelPrompt_ = false;
    std::function<void()> duringPrompt_;
    int prompts_ = 0;
    std::unique_ptr<VelmoraProgram> program_;
};

TEST_F(VelmoraWindowsTest, MainDialogShowsTheEngineVersionAndItsButtons) {
    CMainDialog* main = StartProgram();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("ADO Demo"));
    EXPECT_EQ(Child<QPushButton>(main, "IndexButton")->text(), QStringLiteral("Index a database"));
    EXPECT_EQ(Child<QPushButton>(main, "SearchButton")->text(), QStringLiteral("Search"));
    auto* version = Child<QLineEdit>(main, "EngineVersion");
    EXPECT_TRUE(version->isReadOnly());
    tvxengine::Server& engine = program_->Engine();
    EXPECT_EQ(version->text().toStdString(),
              samplekit::EngineVersionDigits(engine.MajorVersion(), engine.MinorVersion(),
                                             engine.Build()));
    EXPECT_TRUE(engine.Initialized());
    // The engine's debug log is on from the start.
    EXPECT_TRUE(fs::exists(folder_ / "temp" / "debuglog.txt"));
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
    EXPECT_EQ(prompts_, 0);
}

TEST_F(VelmoraWindowsTest, IndexDialogReadsTheSavedIndexPath) {
    DemoSettings::SaveSetting(kDemoApplication, kSettingsSection, "IndexPath", "/srv/rows");
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Child<QLineEdit>(dialog, "IndexPath")->text(), QStringLiteral("/srv/rows"));
}

TEST_F(VelmoraWindowsTest, CallbacksWriteTheStatusAndAnswerTheStopButtons) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    auto* status = Child<QLabel>(dialog, "Status");
    dialog->ReceiveStep(2);
    EXPECT_EQ(status->text(), QStringLiteral("Creating index"));
    dialog->ReceiveFileInfo("jams#fruit=quince", 0);
    EXPECT_EQ(status->text(), QStringLiteral("Indexing jams#fruit=quince..."));
    dialog->ReceiveFileInfo("jams#fruit=quince", 100);
    EXPECT_EQ(status->text(), QStringLiteral("Indexing jams#fruit=quince... Done"));
    dialog->ReceiveStep(4);  // no text of its own: the status stays
    EXPECT_EQ(status->text(), QStringLiteral("Indexing jams#fruit=quince... Done"));
    dialog->ReceiveStep(8);
    EXPECT_EQ(status->text(), QStringLiteral("Done"));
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
    EXPECT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    EXPECT_EQ(Search(index, "praline"), std::vector<std::string>{"cakes#name=hazelnut torte"});

    QPointer<CIndexDialog> watched(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, kTimeoutMs));
    EXPECT_EQ(Saved("IndexPath"), index);
    EXPECT_EQ(Saved("IndexesToSearch"), index);
}

TEST_F(VelmoraWindowsTest, StopImmediatelyLeavesNoIndexedRows) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    // The click lands in the first wait for window messages, once the job runs.
    duringPrompt_ = [&] {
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
    EXPECT_TRUE(Search(index, kEveryRow).empty());
    EXPECT_TRUE(Child<QPushButton>(dialog, "CloseButton")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dialog, "StopImmediatelyButton")->isEnabled());
}

TEST_F(VelmoraWindowsTest, StopKeepsWhatWasIndexedAndEndsEarly) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    duringPrompt_ = [&] {
        QTimer::singleShot(0, dialog, [dialog] {
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("StopButton")),
                              Qt::LeftButton);
        });
    };
    const std::string index = (folder_ / "stopped-index").string();
    RunIndex(dialog, index);
    EXPECT_FALSE(dialog->Busy());
    EXPECT_LT(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    EXPECT_TRUE(fs::is_directory(index));
}

TEST_F(VelmoraWindowsTest, ClosingWhileIndexingIsRefusedAndClosesWhenTheJobEnds) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    QPointer<CIndexDialog> watched(dialog);
    bool visibleAfterClose = false;
    bool busyAfterClose = false;
    duringPrompt_ = [&] {
        QTimer::singleShot(0, dialog, [&, dialog] {
            dialog->close();
            visibleAfterClose = dialog->isVisible();
            busyAfterClose = dialog->Busy();
        });
    };
    const std::string index = (folder_ / "closed-index").string();
    RunIndex(dialog, index);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(busyAfterClose);
    // The close stopped the job at once, then closed the dialog.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, kTimeoutMs));
    EXPECT_TRUE(Search(index, kEveryRow).empty());
    EXPECT_EQ(Saved("IndexPath"), index);
}

// Answers the connection dialog that the next modal loop shows with `button`.
void AnswerConnectionDialog(QDialogButtonBox::StandardButton button) {
    QTimer::singleShot(0, [button] {
        auto* dialog = qobject_cast<CConnectionDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no connection dialog is shown";
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("Buttons"));
        QTest::mouseClick(buttons->button(button), Qt::LeftButton);
    });
}

TEST_F(VelmoraWindowsTest, CancellingTheConnectionDialogLeavesTheIndexAsItWas) {
    connectionDialog_ = true;
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string index = (folder_ / "rows-index").string();
    AnswerConnectionDialog(QDialogButtonBox::Ok);
    BuildGoodIndex(dialog, index);

    AnswerConnectionDialog(QDialogButtonBox::Cancel);
    RunIndex(dialog, index);
    EXPECT_EQ(Child<QLabel>(dialog, "Status")->text(),
              QStringLiteral("No database was chosen; the index is unchanged."));
    EXPECT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    EXPECT_FALSE(dialog->Busy());
    EXPECT_TRUE(Child<QPushButton>(dialog, "IndexButton")->isEnabled());

    // Where there was no index, a cancelled run makes none.
    const std::string fresh = (folder_ / "fresh-index").string();
    AnswerConnectionDialog(QDialogButtonBox::Cancel);
    RunIndex(dialog, fresh);
    EXPECT_FALSE(fs::exists(fresh));
}

// A table of 5,000 rows in pages of 4 KB.
constexpr const char* kManyRows =
    "PRAGMA page_size = 4096; CREATE TABLE rows (n INTEGER, word TEXT);"
    "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 5000)"
    " INSERT INTO rows SELECT n, 'word ' || n FROM c;";

// Writes zeros over the page in the middle of the file.
void OverwriteAMiddlePage(const fs::path& file) {
    const std::size_t page = 4096;
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(fs::file_size(file) / page / 2 * page));
    stream.write(std::string(page, '\0').data(), static_cast<std::streamsize>(page));
    ASSERT_TRUE(stream.good()) << "cannot damage " << file;
}

// A run that cannot finish a new index over a good one, and what the status then says.
struct KeptIndexCase {
    const char* name;
    const char* database;  // SQL of the SQLite file chosen; null: the file does not exist
    bool stop;             // Stop Indexing is pressed once the job runs
    const char* status;    // the status holds this...
    const char* ending;    // ...and ends with this
    // Damages the file made from `database`, when not null.
    void (*damage)(const fs::path& file) = nullptr;
};

void PrintTo(const KeptIndexCase& c, std::ostream* out) {
    *out << c.name;
}

class KeptIndexTest : public VelmoraWindowsTest,
                      public ::testing::WithParamInterface<KeptIndexCase> {};

TEST_P(KeptIndexTest, AGoodIndexIsReplacedOnlyByAFinishedNewOne) {
    const KeptIndexCase& c = GetParam();
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string index = (folder_ / "rows-index").string();
    BuildGoodIndex(dialog, index);

    const fs::path chosen = folder_ / "chosen.db";
    if (c.database != nullptr) {
        ASSERT_EQ(MakeSqliteFile(chosen, c.database), "");
    }
    if (c.damage != nullptr)
        c.damage(chosen);
    choice_.sqliteFile = chosen.string();
    if (c.stop) {
        duringPrompt_ = [dialog] {
            QTimer::singleShot(0, dialog, [dialog] {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("StopButton")),
                                  Qt::LeftButton);
            });
        };
    }
    RunIndex(dialog, index);
    const QString status = Child<QLabel>(dialog, "Status")->text();
    EXPECT_TRUE(status.contains(QString::fromLatin1(c.status))) << status.toStdString();
    EXPECT_TRUE(status.endsWith(QString::fromLatin1(c.ending))) << status.toStdString();
    EXPECT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    EXPECT_EQ(Search(index, "praline"), std::vector<std::string>{"cakes#name=hazelnut torte"});
    EXPECT_FALSE(dialog->Busy());
}

// The second table's second row cannot be read: its generated column, added after the rows,
// fails on bad JSON.
constexpr const char* kBreaksOff =
    "CREATE TABLE fine (word TEXT); INSERT INTO fine VALUES ('first'), ('second');"
    "CREATE TABLE broken (word TEXT, doc TEXT);"
    "INSERT INTO broken VALUES ('one', '{\"a\": 1}'), ('two', 'not json');"
    "ALTER TABLE broken ADD COLUMN part TEXT AS (json_extract(doc, '$.a')) VIRTUAL;";

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptIndexTest,
    ::testing::Values(
        KeptIndexCase{"DatabaseThatCannotBeOpened", nullptr, false,
                      "chosen.db cannot be opened: ", "; the index is unchanged."},
        KeptIndexCase{"DatabaseWithoutRows", "CREATE TABLE shelf (word TEXT);", false,
                      "The database holds no rows to index; the index is unchanged.", "unchanged."},
        KeptIndexCase{"DatabaseThatBreaksOff", kBreaksOff, false,
                      "The table broken cannot be read to its end: ", "; the index is unchanged."},
        KeptIndexCase{"StopIndexing", "CREATE TABLE t (word TEXT); INSERT INTO t VALUES ('a');",
                      true, "Indexing halted, index not updated", "updated"},
        KeptIndexCase{"DamagedDatabase", kManyRows, false, "The database file is damaged: ",
                      "; the index is unchanged.", OverwriteAMiddlePage}),
    [](const ::testing::TestParamInfo<KeptIndexCase>& param) {
        return std::string(param.param.name);
    });

// The file is damaged once the run has begun, after its check: the run ends on the damage,
// with the rows read, and the index stays as it was.
TEST_F(VelmoraWindowsTest, DamageMetWhileIndexingLeavesTheIndexAsItWas) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string index = (folder_ / "rows-index").string();
    BuildGoodIndex(dialog, index);
    const fs::path chosen = folder_ / "rows.db";
    ASSERT_EQ(MakeSqliteFile(chosen, kManyRows), "");
    choice_.sqliteFile = chosen.string();
    // The first wait for window messages comes once the job runs, before its first row.
    duringPrompt_ = [&] {
        QTimer::singleShot(0, dialog, [&] {
            OverwriteAMiddlePage(chosen);
            // A new count of changes in the file's header, so that SQLite reads its pages anew.
            std::fstream header(chosen, std::ios::in | std::ios::out | std::ios::binary);
            header.seekp(24);
            header.write("\x7f\0\0\1", 4);
        });
    };
    RunIndex(dialog, index);
    const std::string status = Child<QLabel>(dialog, "Status")->text().toStdString();
    EXPECT_EQ(status.rfind("The database file is damaged: database disk image is malformed (table "
                           "rows, ",
                           0),
              0u)
        << status;
    const std::string ending = " rows read); the index is unchanged.";
    EXPECT_EQ(status.substr(status.size() - std::min(status.size(), ending.size())), ending)
        << status;
    EXPECT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
    EXPECT_FALSE(dialog->Busy());
}

TEST_F(VelmoraWindowsTest, AFinishedRunSaysWhichTablesItLeftOut) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    const fs::path chosen = folder_ / "modules.db";
    // The sqlite3 program knows the module "zipfile"; the library Qt's driver opens does not.
    ASSERT_EQ(MakeSqliteFile(chosen,
                             "CREATE TABLE a (word TEXT); INSERT INTO a VALUES ('one');"
                             "CREATE VIRTUAL TABLE z USING zipfile('none.zip');"),
              "");
    choice_.sqliteFile = chosen.string();
    const std::string index = (folder_ / "modules-index").string();
    RunIndex(dialog, index);
    EXPECT_EQ(Child<QLabel>(dialog, "Status")->text(),
              QStringLiteral("Done, without the table z, which cannot be read: no such module: "
                             "zipfile"));
    EXPECT_EQ(Search(index, kEveryRow), std::vector<std::string>{"a#word=one"});
}

TEST_F(VelmoraWindowsTest, EscapeClosesTheMainDialogAsItsTitleBarButtonDoes) {
    CMainDialog* main = StartProgram();
    QTest::mouseClick(Child<QPushButton>(main, "SearchButton"), Qt::LeftButton);
    QPointer<CSearchDialog> search = main->SearchDialog();
    ASSERT_FALSE(search.isNull());
    QTest::keyClick(main, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, kTimeoutMs));
    EXPECT_TRUE(search.isNull() || !search->isVisible()) << "its dialogs close with it";

    // The title-bar button: the window system asks the window to close.
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, kTimeoutMs));
    ASSERT_NE(main->windowHandle(), nullptr);
    QApplication::postEvent(main->windowHandle(), new QCloseEvent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, kTimeoutMs));
}

TEST_F(VelmoraWindowsTest, EscapeWhileIndexingStopsTheJobAtOnceThenCloses) {
    CIndexDialog* dialog = OpenIndexDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string index = (folder_ / "rows-index").string();
    BuildGoodIndex(dialog, index);

    CMainDialog* main = program_->MainDialog();
    QPointer<CIndexDialog> watched(dialog);
    bool mainStayedWhileBusy = false;
    duringPrompt_ = [&] {
        QTimer::singleShot(0, main, [&] {
            QTest::keyClick(main, Qt::Key_Escape);
            mainStayedWhileBusy = main->isVisible() && watched && watched->Busy();
        });
    };
    RunIndex(dialog, index);
    EXPECT_TRUE(mainStayedWhileBusy) << "the close waits for the job";
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, kTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, kTimeoutMs));
    EXPECT_EQ(Search(index, kEveryRow).size(), static_cast<std::size_t>(kSampleRows));
}

TEST_F(VelmoraWindowsTest, SearchListsFoundRowsAndAppendsEachSearch) {
    CIndexDialog* indexDialog = OpenIndexDialog();
    ASSERT_NE(indexDialog, nullptr);
    const std::string index = (folder_ / "rows-index").string();
    RunIndex(indexDialog, index);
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
    ASSERT_EQ(found->count(), 1);
    EXPECT_EQ(found->item(0)->text(), QStringLiteral("suppliers#name=Millbrook Mill"));

    request->setText(QStringLiteral("cardamom"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(found->count(), 3);
    EXPECT_EQ(found->item(0)->text(), QStringLiteral("suppliers#name=Millbrook Mill"));
    QStringList later = {found->item(1)->text(), found->item(2)->text()};
    later.sort();
    EXPECT_EQ(later, (QStringList{QStringLiteral("pastries#name=cardamom knot"),
                                  QStringLiteral("spices#name=cardamom")}));
}

TEST_F(VelmoraWindowsTest, ConnectionDialogOffersTheSampleFileAndAServer) {
    CConnectionDialog dialog("/data/sample.db");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kTimeoutMs));
    EXPECT_TRUE(Child<QRadioButton>(&dialog, "SqliteChoice")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(&dialog, "SqliteFile")->text(), QStringLiteral("/data/sample.db"));
    EXPECT_FALSE(Child<QLineEdit>(&dialog, "Host")->isEnabled());
    EXPECT_EQ(dialog.Choice().kind, ConnectionChoice::Kind::kSqlite);
    EXPECT_EQ(dialog.Choice().sqliteFile, "/data/sample.db");

    QTest::mouseClick(Child<QRadioButton>(&dialog, "PostgresChoice"), Qt::LeftButton);
    EXPECT_FALSE(Child<QLineEdit>(&dialog, "SqliteFile")->isEnabled());
    auto* password = Child<QLineEdit>(&dialog, "Password");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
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
    const ConnectionPrompt prompt = VelmoraProgram::DialogPrompt(VELMORA_SAMPLE_DATABASE);
    AnswerConnectionDialog(QDialogButtonBox::Ok);
    const std::optional<ConnectionChoice> chosen = prompt("");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->kind, ConnectionChoice::Kind::kSqlite);
    EXPECT_EQ(chosen->sqliteFile, VELMORA_SAMPLE_DATABASE);

    AnswerConnectionDialog(QDialogButtonBox::Cancel);
    EXPECT_FALSE(prompt("").has_value());
}

}  // namespace

int main(int argc, char** argv) {
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
