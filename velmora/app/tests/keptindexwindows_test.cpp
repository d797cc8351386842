// velmora's index dialog under a real display leaving a good index as it was when no finished
// new one takes its place: a database that cannot be opened, is damaged (found by its check, or
// met while the rows are read), holds no row or breaks off, a stop; and a finished run saying
// which tables it left out. The settings hive, the data folder and the databases lie in a
// temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "testsupport/windowtests.h"
#include "velmora/app/cindexdialog.h"
#include "velmora/app/tests/makesqlitefile.h"
#include "velmora/app/tests/velmorawindowstest.h"

namespace {

namespace fs = std::filesystem;
using velmoratest::kEveryRow;
using velmoratest::kSampleRows;
using velmoratest::MakeSqliteFile;
using velmoratest::VelmoraWindowsTest;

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

}  // namespace

int main(int argc, char** argv) {
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
