// SampleAdoDataSource on real databases: the sample SQLite file made by the build and the same
// tables loaded into a real PostgreSQL server started for this program. Every user table's rows
// become documents (views, system tables and the empty table give none), nulls and tabs come
// out as they should, the connection never writes, table names cannot change the query, a
// table the user may not read is left out and counted, a database that breaks off ends the
// documents on an error, and the documents go into a real index and are found.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/indexjob.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "testsupport/postgresserver.h"
#include "testsupport/tempfolder.h"
#include "velmora/app/sampleadodatasource.h"
#include "velmora/app/tests/makesqlitefile.h"
#include "velmora/app/tests/sourcetests.h"

namespace {

namespace fs = std::filesystem;
using velmora::ConnectionChoice;
using velmoratest::AllDocuments;
using velmoratest::Choose;
using velmoratest::Document;
using velmoratest::DocumentNames;
using velmoratest::MakeSqliteFile;
using velmoratest::PostgresSample;
using velmoratest::SqliteFile;
using velmoratest::TableOf;

// The user tables of the sample and their rows, whichever database holds it.
const std::map<std::string, int> kSampleRowCounts = {
    {"allergens", 1}, {"bakers", 3},          {"batches", 2},     {"breads", 3},  {"cakes", 2},
    {"customers", 2}, {"deliveries", 1},      {"empty_shelf", 0}, {"events", 1},  {"flours", 3},
    {"jams", 2},      {"order \"lines\"", 3}, {"orders", 2},      {"ovens", 2},   {"pastries", 2},
    {"prices", 2},    {"recipes", 1},         {"reviews", 1},     {"seeds", 2},   {"shifts", 2},
    {"spices", 2},    {"stock_counts", 1},    {"suppliers", 2},   {"tastings", 2}};

// The parameter of SampleDatabaseTest: every TEST_P below runs once for each value, so what it
// expects must hold for both databases, or branch on GetParam() as ListsTheUserTablesOnly does.
enum class Backend { kSqlite, kPostgres };

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Backend. Without it a failure would show the parameter as a bare number or as bytes.
void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::kSqlite ? "SQLite" : "PostgreSQL");
}

// Opens the sample on the database the parameter names. GoogleTest builds a new fixture for each
// test, so each has its own source and, for SQLite, its own file; the PostgreSQL server is shared
// through PostgresSample::Instance(), so a change made there would be seen by the tests that
// follow.
class SampleDatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    // A fatal failure here makes GoogleTest skip the test's body, so the bodies use source_
    // without checking that it is set or open.
    void SetUp() override {
        if (GetParam() == Backend::kSqlite) {
            ASSERT_TRUE(fs::exists(VELMORA_SAMPLE_DATABASE))
                << "the build makes the sample database " << VELMORA_SAMPLE_DATABASE;
            sqliteCopy_ = folder_ / "sample.db";
            // The source opens this copy, so no test touches the file the build made.
            fs::copy_file(VELMORA_SAMPLE_DATABASE, sqliteCopy_);
            choice_ = SqliteFile(sqliteCopy_);
        } else {
            ASSERT_EQ(PostgresSample::Instance().Error(), "")
                << "a real PostgreSQL server is needed for these tests";
            choice_ = PostgresSample::Instance().Choice();
        }
        source_ = std::make_unique<SampleAdoDataSource>(Choose(choice_));
        // The 0 alone does not show that a database was opened: BrowseOpen also returns 0 for a
        // cancelled prompt and for a missing file, as tests below show. IsOpen() tells these
        // apart.
        ASSERT_EQ(source_->BrowseOpen(""), 0);
        ASSERT_TRUE(source_->IsOpen()) << source_->OpenError();
    }

    // Members are destroyed in reverse order, so source_ goes before the folder that holds its
    // database file. Keep folder_ declared first.
    testsupport::TempFolder folder_{"velmora-source"};
    fs::path sqliteCopy_;
    ConnectionChoice choice_;
    std::unique_ptr<SampleAdoDataSource> source_;
};

// Checks the list of tables, then asks the same connection for the objects that must not be in it.
// Without the second half the test would also pass on a sample that had no view or sqlite_sequence
// at all.
TEST_P(SampleDatabaseTest, ListsTheUserTablesOnly) {
    std::vector<std::string> names;
    for (const velmora::TableName& table : source_->Tables())
        names.push_back(table.DisplayName());
    // The expected names come from a std::map and so are already in byte order; sorting these the
    // same way makes the order of Tables() irrelevant. For example, order "lines" comes before
    // orders, since a space sorts before "s".
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const auto& [table, rows] : kSampleRowCounts)
        expected.push_back(table);
    // Neither the view popular_breads nor SQLite's sqlite_sequence, though both are there.
    EXPECT_EQ(names, expected);
    // Runs on the source's own connection, so it shows that this very session can see the objects
    // Tables() leaves out.
    QSqlQuery others(source_->Connection());
    ASSERT_TRUE(others.exec(QString::fromLatin1(
        GetParam() == Backend::kSqlite
            ? "SELECT name FROM sqlite_master WHERE name IN ('sqlite_sequence', "
              "'popular_breads') ORDER BY name"
            : "SELECT table_name FROM information_schema.views WHERE table_name = "
              "'popular_breads'")))
        << others.lastError().text().toStdString();
    std::vector<std::string> present;
    while (others.next())
        present.push_back(others.value(0).toString().toStdString());
    // In the order of the query's ORDER BY: popular_breads before sqlite_sequence. PostgreSQL has
    // only the view, as sqlite_sequence is a table SQLite keeps for itself.
    const std::vector<std::string> expectedOthers =
        GetParam() == Backend::kSqlite
            ? std::vector<std::string>{"popular_breads", "sqlite_sequence"}
            : std::vector<std::string>{"popular_breads"};
    EXPECT_EQ(present, expectedOthers);
}

// Counts documents by the table part of their names, so a row that is lost, doubled or given under
// another table's name changes a count.
TEST_P(SampleDatabaseTest, EveryRowOfEveryTableIsOneDocument) {
    std::map<std::string, int> counts;
    for (const Document& document : AllDocuments(*source_))
        ++counts[TableOf(document.name)];
    std::map<std::string, int> expected = kSampleRowCounts;
    // A table without rows gives no document and so never gets an entry in counts. Left in, its
    // entry of 0 would make the maps differ; without it 23 tables remain.
    expected.erase("empty_shelf");
    EXPECT_EQ(counts, expected);
}

TEST_P(SampleDatabaseTest, RowsGiveNamesTextsAndFields) {
    const std::vector<Document> documents = AllDocuments(*source_);
    // Gives one table's documents in sorted order, because a SELECT without ORDER BY promises no
    // order of rows. Where names repeat, as for the two rows with order_id=1, the text and fields
    // are what tell the documents apart.
    auto ofTable = [&](const std::string& table) {
        std::vector<Document> found;
        for (const Document& document : documents) {
            if (TableOf(document.name) == table)
                found.push_back(document);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    // Tabs kept in the text, spaces in the fields; a null becomes " " in the fields.
    EXPECT_EQ(
        ofTable("breads"),
        (std::vector<Document>{
            {"breads#name=baguette", "name = baguette\r\nflour = wheat\r\nnotes = crisp crust\r\n",
             "name\tbaguette\tflour\twheat\tnotes\tcrisp crust\t"},
            {"breads#name=rye loaf",
             "name = rye loaf\r\nflour = rye\r\nnotes = dense\tdark\tkeeps a week\r\n",
             "name\trye loaf\tflour\trye\tnotes\tdense dark keeps a week\t"},
            {"breads#name=spelt bun", "name = spelt bun\r\nflour = spelt\r\nnotes = \r\n",
             "name\tspelt bun\tflour\tspelt\tnotes\t \t"}}));
    // A null first column ends the name in "=".
    EXPECT_EQ(
        ofTable("tastings"),
        (std::vector<Document>{
            {"tastings#taster=", "taster = \r\nverdict = anonymous praise for the marzipan\r\n",
             "taster\t \tverdict\tanonymous praise for the marzipan\t"},
            {"tastings#taster=Ines Faro", "taster = Ines Faro\r\nverdict = \r\n",
             "taster\tInes Faro\tverdict\t \t"}}));
    // The name that needs quoting, and a first column whose values repeat: each row counts.
    EXPECT_EQ(
        ofTable("order \"lines\""),
        (std::vector<Document>{
            {"order \"lines\"#order_id=1", "order_id = 1\r\nitem = baguette\r\nquantity = 12\r\n",
             "order_id\t1\titem\tbaguette\tquantity\t12\t"},
            {"order \"lines\"#order_id=1",
             "order_id = 1\r\nitem = cinnamon swirl\r\nquantity = 30\r\n",
             "order_id\t1\titem\tcinnamon swirl\tquantity\t30\t"},
            {"order \"lines\"#order_id=2", "order_id = 2\r\nitem = rye loaf\r\nquantity = 4\r\n",
             "order_id\t2\titem\trye loaf\tquantity\t4\t"}}));
}

// Reads to the end twice. Between the two, one more GetNextDoc must still give -1, and reaching
// the end must count as Ended() but not as Failed().
TEST_P(SampleDatabaseTest, RewindStartsAgainFromTheFirstTable) {
    const std::vector<Document> first = AllDocuments(*source_);
    EXPECT_EQ(source_->GetNextDoc(), -1);
    EXPECT_TRUE(source_->Ended());
    EXPECT_FALSE(source_->Failed()) << source_->ReadError();
    // 44 is the sum of kSampleRowCounts, and the index test below expects it too. A row added to
    // the sample changes the map and both of these numbers.
    EXPECT_EQ(source_->DocumentsGiven(), 44);
    // Compared without sorting, unlike in ofTable, so the second pass must give the same documents
    // in the same order, not just the same set.
    EXPECT_EQ(AllDocuments(*source_), first);
    EXPECT_EQ(source_->DocumentsGiven(), 44) << "Rewind counts again from the first";
}

// The switches are set on a source that is already open and hold for the pass that follows. Each
// pass sets one switch only and checks that the other part is still filled, so the two cannot be
// mixed up unnoticed.
TEST_P(SampleDatabaseTest, SkipSwitchesLeaveTextOrFieldsEmpty) {
    source_->fSkipDocText = true;
    for (const Document& document : AllDocuments(*source_)) {
        EXPECT_EQ(document.text, "") << document.name;
        EXPECT_NE(document.fields, "") << document.name;
    }
    // Must be cleared before the second pass, or the text would still be empty and the check for a
    // filled text would fail.
    source_->fSkipDocText = false;
    source_->fSkipDocFields = true;
    for (const Document& document : AllDocuments(*source_)) {
        EXPECT_NE(document.text, "") << document.name;
        EXPECT_EQ(document.fields, "") << document.name;
    }
}

// Tries one change to an existing table and one new table, both on the source's own connection.
// Reading everything afterwards shows that jams still has its 2 rows and that the refused
// statements did not stop the connection from reading.
TEST_P(SampleDatabaseTest, TheConnectionRefusesToWrite) {
    QSqlQuery insert(source_->Connection());
    EXPECT_FALSE(insert.exec(QStringLiteral("INSERT INTO jams VALUES ('plum', 3)")));
    QSqlQuery create(source_->Connection());
    EXPECT_FALSE(create.exec(QStringLiteral("CREATE TABLE intruder (x TEXT)")));
    int jams = 0;
    for (const Document& document : AllDocuments(*source_))
        jams += TableOf(document.name) == "jams" ? 1 : 0;
    EXPECT_EQ(jams, 2);
}

// Takes the rows the whole way: the source feeds an index job, and searches of that index must
// give back the documents' names.
TEST_P(SampleDatabaseTest, IndexedRowsAreFoundByAWordOfAnyColumn) {
    tvxengine::Server engine;
    engine.SetHomeDir(folder_.string());
    engine.SetPrivateDir((folder_ / "private").string());
    // Both folders are set before Initialize, which gives 0 on success; they lie in the test's own
    // folder, so runs share no engine files.
    ASSERT_EQ(engine.Initialize(), 0);
    const std::string index = (folder_ / "index").string();
    auto job = engine.NewIndexJob();
    // The job gets a plain pointer, so the source must live as long as the job uses it. source_
    // belongs to the fixture and outlives this local job.
    job->SetDataSourceToIndex(source_.get());
    job->SetIndexPath(index);
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetCreateRelativePaths(true);
    ASSERT_TRUE(job->Execute()) << job->Errors().Text();
    EXPECT_EQ(job->DocsIndexed(), 44);

    // Runs one request and gives the names found, sorted, so that the order of the results does
    // not matter. A search without results gives an empty list, which fails the comparisons below.
    auto search = [&](const std::string& request) {
        auto searchJob = engine.NewSearchJob();
        searchJob->SetIndexesToSearch("\"" + index + "\"");
        searchJob->SetRequest(request);
        // More than the 44 documents of the index, so the limit cannot hide a match.
        searchJob->SetMaxFilesToRetrieve(100);
        EXPECT_TRUE(searchJob->Execute()) << searchJob->Errors().Text();
        std::vector<std::string> names;
        const auto results = searchJob->Results();
        for (int i = 0; results && i < results->Count(); ++i) {
            // Selects the document that DocName() then speaks of; the two calls must stay in this
            // order.
            results->GetNthDoc(i);
            names.push_back(results->DocName());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // A word of the first column, of a later column, and of a row whose first column is null.
    EXPECT_EQ(search("Millbrook"), std::vector<std::string>{"suppliers#name=Millbrook Mill"});
    // One word in two tables: the search covers the documents of all tables in one index, and each
    // name says which table its match came from.
    EXPECT_EQ(search("Kelvedon"),
              (std::vector<std::string>{"deliveries#van=blue van", "suppliers#name=Orchard Farm"}));
    // This row's first column is null, so its name ends in "=" with nothing after it. It must
    // still be indexed and found by a word of its second column.
    EXPECT_EQ(search("marzipan"), std::vector<std::string>{"tastings#taster="});
    EXPECT_EQ(search("cardamom"),
              (std::vector<std::string>{"pastries#name=cardamom knot", "spices#name=cardamom"}));
    // Words of the tab-separated value.
    EXPECT_EQ(search("overnight"), std::vector<std::string>{"recipes#title=rye loaf"});
}

// The last argument names the cases, giving tests such as
// Backends/SampleDatabaseTest.TheConnectionRefusesToWrite/SQLite. GoogleTest takes only letters,
// digits and underscores here, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Backends, SampleDatabaseTest,
                         ::testing::Values(Backend::kSqlite, Backend::kPostgres),
                         [](const ::testing::TestParamInfo<Backend>& caseInfo) {
                             return std::string(caseInfo.param == Backend::kSqlite ? "SQLite"
                                                                                   : "PostgreSQL");
                         });

// A cancelled prompt is no error: OpenError() stays empty, which sets it apart from a file that
// could not be opened. The source then acts as one without documents.
TEST(DataSourceTest, ACancelledPromptOpensNothingAndBuildsAnEmptyIndex) {
    testsupport::TempFolder folder("velmora-source");
    // std::nullopt stands for a prompt closed without a choice; the Choose helper used elsewhere
    // supplies a choice instead.
    SampleAdoDataSource source([](const std::string&) { return std::nullopt; });
    EXPECT_EQ(source.BrowseOpen(""), 0);
    EXPECT_FALSE(source.IsOpen());
    EXPECT_EQ(source.OpenError(), "");
    EXPECT_EQ(source.GetNextDoc(), -1);

    tvxengine::Server engine;
    engine.SetHomeDir(folder.string());
    engine.SetPrivateDir((folder / "private").string());
    ASSERT_EQ(engine.Initialize(), 0);
    auto job = engine.NewIndexJob();
    job->SetDataSourceToIndex(&source);
    job->SetIndexPath((folder / "index").string());
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    // The result of Execute is not looked at here; the test rests on zero documents and on the
    // index folder being there.
    job->Execute();
    EXPECT_EQ(job->DocsIndexed(), 0);
    EXPECT_TRUE(fs::is_directory(folder / "index"));
}

// A table that fails after some of its rows were given ends the whole source, unlike one whose
// query cannot start, which is left out and counted.
TEST(DataSourceTest, RowsThatCannotBeReadToTheEndEndTheDocumentsOnAnError) {
    testsupport::TempFolder folder("velmora-source");
    const fs::path file = folder / "broken.db";
    // The second row of "broken" fails as it is read: its generated column, added after the
    // rows, meets bad JSON.
    ASSERT_EQ(MakeSqliteFile(file,
                             "CREATE TABLE fine (word TEXT); INSERT INTO fine VALUES ('first');"
                             "CREATE TABLE broken (word TEXT, doc TEXT);"
                             "INSERT INTO broken VALUES ('one', '{\"a\": 1}'), ('two', 'x');"
                             "ALTER TABLE broken ADD COLUMN part TEXT"
                             " AS (json_extract(doc, '$.a')) VIRTUAL;"
                             "CREATE TABLE after (word TEXT); INSERT INTO after VALUES ('last');"),
              "");
    SampleAdoDataSource source(Choose(SqliteFile(file)));
    source.BrowseOpen("");
    ASSERT_TRUE(source.IsOpen()) << source.OpenError();
    const std::vector<std::string> names = DocumentNames(source);
    // The row before the bad one is still given. The missing "after#word=last" shows that the
    // source stopped and did not go on to the next table.
    EXPECT_EQ(names, (std::vector<std::string>{"fine#word=first", "broken#word=one"}));
    EXPECT_TRUE(source.Ended());
    EXPECT_TRUE(source.Failed());
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // driver's own words, which follow it, open.
    EXPECT_EQ(source.ReadError().rfind("The table broken cannot be read to its end: ", 0), 0u)
        << source.ReadError();
    EXPECT_EQ(source.GetNextDoc(), -1) << "a failed source stays ended";
}

// Breaks the connection between two tables: "first" has a single row, which is read before the
// session ends, so the next call has to start on "second".
TEST(DataSourceTest, ALostConnectionEndsTheDocumentsOnAnError) {
    PostgresSample& sample = PostgresSample::Instance();
    ASSERT_EQ(sample.Error(), "") << "a real PostgreSQL server is needed for this test";
    ASSERT_EQ(sample.Server().CreateDatabase("lost"), "");
    testsupport::TempFolder folder("velmora-source");
    const fs::path setup =
        folder.write("lost.sql",
                     "CREATE TABLE first (word TEXT); INSERT INTO first VALUES ('one');\n"
                     "CREATE TABLE second (word TEXT); INSERT INTO second VALUES ('two');\n");
    ASSERT_EQ(sample.Server().RunSqlFile("lost", setup.string()), "");
    SampleAdoDataSource source(Choose(sample.Choice("lost")));
    source.BrowseOpen("");
    ASSERT_TRUE(source.IsOpen()) << source.OpenError();
    ASSERT_EQ(source.Rewind(), 0);
    ASSERT_EQ(source.GetNextDoc(), 0);
    EXPECT_EQ(source.DocName(), "first#word=one");
    // The server ends the source's session, as when it goes away.
    std::string error;
    // Ends every session on this database but the one that runs the query, which pg_backend_pid()
    // excludes; otherwise the query would cut off its own answer.
    sample.Server().Query("lost",
                          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                          "WHERE datname = 'lost' AND pid <> pg_backend_pid()",
                          error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(source.GetNextDoc(), -1);
    EXPECT_TRUE(source.Failed());
    // The message says "cannot be read", not "cannot be read to its end", because the query of
    // "second" fails before its first row. The table is not counted as left out and passed over,
    // since here the connection itself is gone.
    EXPECT_EQ(source.ReadError().rfind("The table second cannot be read: ", 0), 0u)
        << source.ReadError();
    EXPECT_EQ(source.DocumentsGiven(), 1);
}

// SQLite by default creates a file that is not there when it opens it, so a mistyped path could
// pass for an empty database. The failure shows in IsOpen() and OpenError(), not in BrowseOpen's
// 0.
TEST(DataSourceTest, AMissingSqliteFileIsNotCreated) {
    testsupport::TempFolder folder("velmora-source");
    SampleAdoDataSource source(Choose(SqliteFile(folder / "absent.db")));
    EXPECT_EQ(source.BrowseOpen(""), 0);
    EXPECT_FALSE(source.IsOpen());
    EXPECT_NE(source.OpenError().find("absent.db"), std::string::npos) << source.OpenError();
    EXPECT_EQ(source.GetNextDoc(), -1);
    EXPECT_FALSE(fs::exists(folder / "absent.db"));
}

// Compares the file's bytes, its time of change and the contents of its folder before and after a
// full index job.
TEST(DataSourceTest, IndexingLeavesTheDatabaseFileAsItWas) {
    testsupport::TempFolder folder("velmora-source");
    const fs::path copy = folder / "sample.db";
    ASSERT_TRUE(fs::exists(VELMORA_SAMPLE_DATABASE)) << VELMORA_SAMPLE_DATABASE;
    fs::copy_file(VELMORA_SAMPLE_DATABASE, copy);
    const std::string before = testsupport::readFile(copy);
    // Catches a write that put back the same bytes, which comparing the contents would miss.
    const auto modifiedBefore = fs::last_write_time(copy);
    ASSERT_FALSE(before.empty());
    {
        // The inner block destroys the job, the engine and the source before the file is compared,
        // so anything written or left behind as the connection closes is seen too.
        SampleAdoDataSource source(Choose(SqliteFile(copy)));
        source.BrowseOpen("");
        ASSERT_TRUE(source.IsOpen()) << source.OpenError();
        tvxengine::Server engine;
        engine.SetHomeDir(folder.string());
        engine.SetPrivateDir((folder / "private").string());
        engine.Initialize();
        auto job = engine.NewIndexJob();
        job->SetDataSourceToIndex(&source);
        job->SetIndexPath((folder / "index").string());
        job->SetActionCreate(true);
        job->SetActionAdd(true);
        ASSERT_TRUE(job->Execute()) << job->Errors().Text();
        EXPECT_GT(job->DocsIndexed(), 0);
    }
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the bytes of two
    // database files.
    EXPECT_TRUE(testsupport::readFile(copy) == before) << "the database file changed";
    EXPECT_EQ(fs::last_write_time(copy), modifiedBefore);
    // No journal or write-ahead log was left beside it either.
    std::vector<std::string> files;
    // Looks at the top level only, in an order the library leaves open, hence the sort. "index"
    // and "private" are the engine's folders; any other name beside the copy fails the test.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"index", "private", "sample.db"}));
}

// In SQL a quote inside a quoted name is written twice, so the last table here is really called
// x"; DROP TABLE bread; --. Put into a query without doubling, its quote would end the name after
// x and the rest would be read as SQL.
TEST(DataSourceTest, ATableNameCannotChangeTheQuery) {
    testsupport::TempFolder folder("velmora-source");
    const fs::path file = folder / "names.db";
    ASSERT_EQ(MakeSqliteFile(file,
                             "CREATE TABLE bread (id TEXT);"
                             "INSERT INTO bread VALUES ('plain');"
                             "CREATE TABLE \"\"\"bread\"\"\" (id TEXT);"
                             "INSERT INTO \"\"\"bread\"\"\" VALUES ('in quotes');"
                             "CREATE TABLE \"bread.crumbs\" (id TEXT);"
                             "INSERT INTO \"bread.crumbs\" VALUES ('with a dot');"
                             "CREATE TABLE \"x\"\"; DROP TABLE bread; --\" (id TEXT);"
                             "INSERT INTO \"x\"\"; DROP TABLE bread; --\" VALUES ('sly');"),
              "");
    SampleAdoDataSource source(Choose(SqliteFile(file)));
    source.BrowseOpen("");
    ASSERT_TRUE(source.IsOpen()) << source.OpenError();
    std::vector<std::string> names = DocumentNames(source);
    std::sort(names.begin(), names.end());
    // Each table holds a different value, so a query that reached the wrong table would show:
    // "bread" with its quotes must give 'in quotes' and not 'plain', and bread.crumbs must be read
    // as one name, not as table crumbs of a schema bread.
    EXPECT_EQ(names, (std::vector<std::string>{"\"bread\"#id=in quotes", "bread#id=plain",
                                               "bread.crumbs#id=with a dot",
                                               "x\"; DROP TABLE bread; --#id=sly"}));
}

// The counterpart of the lost connection: here the query of one table fails but the session goes
// on, so the source passes over that table and reads the next.
TEST(DataSourceTest, ATableThisUserMayNotReadIsLeftOutAndCounted) {
    PostgresSample& sample = PostgresSample::Instance();
    ASSERT_EQ(sample.Error(), "") << "a real PostgreSQL server is needed for this test";
    // A user who may add rows to "locked" but not read them: the table is listed, its query
    // fails.
    ASSERT_EQ(sample.Server().CreateDatabase("guarded"), "");
    testsupport::TempFolder folder("velmora-source");
    const fs::path setup =
        folder.write("guarded.sql",
                     "CREATE TABLE first (word TEXT); INSERT INTO first VALUES ('one');\n"
                     "CREATE TABLE locked (word TEXT); INSERT INTO locked VALUES ('hidden');\n"
                     "CREATE TABLE last (word TEXT); INSERT INTO last VALUES ('two');\n"
                     "CREATE ROLE reader LOGIN;\n"
                     "GRANT SELECT ON first, last TO reader; GRANT INSERT ON locked TO reader;\n");
    // A PostgreSQL role belongs to the whole server and not to one database, so no other setup run
    // on this shared server may create "reader" again.
    ASSERT_EQ(sample.Server().RunSqlFile("guarded", setup.string()), "");
    SampleAdoDataSource source(Choose(sample.Choice("guarded", "reader")));
    source.BrowseOpen("");
    ASSERT_TRUE(source.IsOpen()) << source.OpenError();
    // All three tables are listed, "locked" among them; it drops out only when its rows are asked
    // for.
    ASSERT_EQ(source.Tables().size(), 3u);
    const std::vector<std::string> names = DocumentNames(source);
    EXPECT_EQ(names, (std::vector<std::string>{"first#word=one", "last#word=two"}));
    EXPECT_FALSE(source.Failed()) << "the connection still answers: " << source.ReadError();
    EXPECT_EQ(source.TablesLeftOut(), 1);
    EXPECT_EQ(source.FirstTableLeftOut(), "locked");
    EXPECT_EQ(source.FirstLeftOutReason(), "permission denied for table locked");
}

}  // namespace

int main(int argc, char** argv) {
    // Qt loads its SQL drivers as plugins and needs the application object for that, so it is made
    // before any test runs and lives until they are done.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
