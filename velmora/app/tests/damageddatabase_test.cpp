// SampleAdoDataSource on SQLite files that are damaged, and on tables it may not read: a damaged
// file never reads as a shorter database. A file cut in half, that is no database at all, or
// one of whose pages is overwritten (also so that it reads without an error) opens nothing and
// says it is damaged; damage met while the rows are read ends the documents on "The database
// file is damaged: ..." with the table and the rows read; a table this SQLite cannot read is
// left out and counted, the others read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"
#include "velmora/app/sampleadodatasource.h"
#include "velmora/app/tests/makesqlitefile.h"
#include "velmora/app/tests/sourcetests.h"

namespace {

namespace fs = std::filesystem;
using velmoratest::AllDocuments;
using velmoratest::Choose;
using velmoratest::Document;
using velmoratest::DocumentNames;
using velmoratest::MakeSqliteFile;
using velmoratest::SqliteFile;
using velmoratest::TableOf;

constexpr std::size_t kPageSize = 4096;
constexpr int kRows = 20003;

// Three tables, "rows" of 20,003 rows between two of one row each, in pages of 4 KB: page 1
// holds the catalogue, page 2 "first", page 3 the root of "rows".
std::string MakeRowsDatabase(const fs::path& file) {
    return MakeSqliteFile(
        file, "PRAGMA page_size = " + std::to_string(kPageSize) +
                  ";"
                  "CREATE TABLE first (word TEXT); INSERT INTO first VALUES ('one');"
                  "CREATE TABLE rows (n INTEGER, word TEXT);"
                  "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < " +
                  std::to_string(kRows) +
                  ") INSERT INTO rows SELECT n, 'word ' || n || ' of the rows' FROM c;"
                  "CREATE TABLE last (word TEXT); INSERT INTO last VALUES ('two');");
}

// Writes `bytes` over the file from `offset` on.
void Overwrite(const fs::path& file, std::size_t offset, const std::string& bytes) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(static_cast<std::streamoff>(offset));
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(stream.good()) << "cannot damage " << file;
}

// Copies page `from` over page `to` (pages counted from 1).
void CopyPage(const fs::path& file, std::size_t from, std::size_t to) {
    const std::string content = testsupport::readFile(file);
    ASSERT_GE(content.size(), std::max(from, to) * kPageSize);
    Overwrite(file, (to - 1) * kPageSize, content.substr((from - 1) * kPageSize, kPageSize));
}

// The number of pages of the file.
std::size_t Pages(const fs::path& file) {
    return static_cast<std::size_t>(fs::file_size(file)) / kPageSize;
}

struct DamageCase {
    const char* name;
    void (*damage)(const fs::path& file);
    const char* problem;  // what OpenError says after "The database file is damaged: "
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedDatabaseTest : public ::testing::TestWithParam<DamageCase> {};

// Damage that SQLite meets as it reads, and damage that reads without an error but gives the
// wrong rows (a page of rows in the place of another, a page that lost most of its rows), are
// both found before a row is read.
TEST_P(DamagedDatabaseTest, ADamagedFileOpensNothingAndSaysItIsDamaged) {
    const DamageCase& c = GetParam();
    testsupport::TempFolder folder("velmora-damaged");
    const fs::path file = folder / "rows.db";
    ASSERT_EQ(MakeRowsDatabase(file), "");
    c.damage(file);
    SampleAdoDataSource source(Choose(SqliteFile(file)));
    source.BrowseOpen("");
    EXPECT_FALSE(source.IsOpen());
    const std::string damaged = "The database file is damaged: ";
    EXPECT_EQ(source.OpenError().rfind(damaged, 0), 0u) << source.OpenError();
    EXPECT_NE(source.OpenError().find(c.problem, damaged.size()), std::string::npos)
        << source.OpenError();
    EXPECT_EQ(source.GetNextDoc(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDatabaseTest,
    ::testing::Values(
        DamageCase{"CutInHalf",
                   [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); },
                   "database disk image is malformed"},
        DamageCase{"NoDatabaseAtAll",
                   [](const fs::path& file) { Overwrite(file, 0, std::string(100, 'x')); },
                   "file is not a database"},
        DamageCase{"FirstPageOfATableOverwritten",
                   [](const fs::path& file) {
                       Overwrite(file, 2 * kPageSize, std::string(kPageSize, '\x55'));
                   },
                   "Page 3: btreeInitPage() returns error code 11"},
        DamageCase{"PageInTheMiddleOfATableOverwritten",
                   [](const fs::path& file) {
                       Overwrite(file, Pages(file) / 2 * kPageSize, std::string(kPageSize, '\0'));
                   },
                   "btreeInitPage() returns error code 11"},
        DamageCase{"PageOfRowsInThePlaceOfAnother",
                   [](const fs::path& file) { CopyPage(file, 10, Pages(file) / 2 + 1); },
                   "On tree page 3 cell "},
        DamageCase{"PageThatLostMostOfItsRows",
                   [](const fs::path& file) {
                       // The count of cells in the page's header.
                       Overwrite(file, Pages(file) / 2 * kPageSize + 3, std::string("\0\1", 2));
                   },
                   "Fragmentation of "}),
    [](const ::testing::TestParamInfo<DamageCase>& param) {
        return std::string(param.param.name);
    });

// The file is damaged after it was opened and checked: the rows read up to the damaged page are
// given, then the documents end on the damage, with the table and the rows read.
class DamagedWhileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MakeRowsDatabase(file_), "");
        source_.BrowseOpen("");
        ASSERT_TRUE(source_.IsOpen()) << source_.OpenError();
        Overwrite(file_, Pages(file_) / 2 * kPageSize, std::string(kPageSize, '\0'));
        // A new count of changes in the file's header, so that SQLite reads its pages anew.
        Overwrite(file_, 24, std::string("\x7f\0\0\1", 4));
    }

    testsupport::TempFolder folder_{"velmora-damaged"};
    const fs::path file_ = folder_ / "rows.db";
    SampleAdoDataSource source_{Choose(SqliteFile(file_))};
};

TEST_F(DamagedWhileReadTest, DamageMetWhileReadingEndsTheDocumentsOnAnError) {
    SampleAdoDataSource& source = source_;
    const std::vector<Document> documents = AllDocuments(source, kRows + 2);
    EXPECT_TRUE(source.Ended());
    ASSERT_TRUE(source.Failed()) << "a damaged table read as " << documents.size() << " documents";
    ASSERT_GT(documents.size(), 1000u);
    ASSERT_LT(documents.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(source.ReadError(),
              "The database file is damaged: database disk image is malformed (table rows, " +
                  std::to_string(documents.size() / 1000) + "," +
                  std::to_string(documents.size() % 1000 + 1000).substr(1) + " rows read)");
    EXPECT_EQ(documents.front().name, "first#word=one");
    EXPECT_EQ(TableOf(documents.back().name), "rows");
    EXPECT_EQ(source.GetNextDoc(), -1) << "a failed source stays ended";
}

TEST_F(DamagedWhileReadTest, AnIndexJobNamesTheDamageInItsErrors) {
    tvxengine::Server engine;
    engine.SetHomeDir(folder_.string());
    engine.SetPrivateDir((folder_ / "private").string());
    ASSERT_EQ(engine.Initialize(), 0);
    auto job = engine.NewIndexJob();
    job->SetDataSourceToIndex(&source_);
    job->SetIndexPath((folder_ / "index").string());
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    EXPECT_FALSE(job->Execute());
    ASSERT_TRUE(source_.Failed());
    ASSERT_EQ(job->Errors().Count(), 1);
    EXPECT_EQ(job->Errors().Item(0), source_.ReadError());
    EXPECT_EQ(source_.ReadError().rfind("The database file is damaged: ", 0), 0u)
        << source_.ReadError();
}

TEST(TablesLeftOutTest, ATableThisSqliteCannotReadIsLeftOutAndCounted) {
    testsupport::TempFolder folder("velmora-damaged");
    const fs::path file = folder / "modules.db";
    // The sqlite3 program knows the module "zipfile"; the library Qt's driver opens does not.
    ASSERT_EQ(MakeSqliteFile(file,
                             "CREATE TABLE a (word TEXT); INSERT INTO a VALUES ('one');"
                             "CREATE VIRTUAL TABLE z USING zipfile('none.zip');"
                             "CREATE TABLE b (word TEXT); INSERT INTO b VALUES ('two');"),
              "");
    SampleAdoDataSource source(Choose(SqliteFile(file)));
    source.BrowseOpen("");
    ASSERT_TRUE(source.IsOpen()) << source.OpenError();
    const std::vector<std::string> names = DocumentNames(source);
    EXPECT_EQ(names, (std::vector<std::string>{"a#word=one", "b#word=two"}));
    EXPECT_FALSE(source.Failed()) << source.ReadError();
    EXPECT_EQ(source.TablesLeftOut(), 1);
    EXPECT_EQ(source.FirstTableLeftOut(), "z");
    EXPECT_EQ(source.FirstLeftOutReason(), "no such module: zipfile");
    // Rewind counts again.
    AllDocuments(source);
    EXPECT_EQ(source.TablesLeftOut(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
