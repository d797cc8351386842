// The values of a row as SampleAdoDataSource reads them from real databases: every kind of
// value of SQLite and PostgreSQL comes out in the documents' text as it always has, a value
// longer than the bound is cut at the same place whichever way its table is read, and a value
// of 50 MB is read without holding anything near its size.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "testsupport/tempfolder.h"
#include "velmora/app/sampleadodatasource.h"
#include "velmora/app/tests/makesqlitefile.h"
#include "velmora/app/tests/sourcetests.h"
#include "velmora/rowdocument.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using velmora::ConnectionChoice;
using velmoratest::AllDocuments;
using velmoratest::Choose;
using velmoratest::Document;
using velmoratest::MakeSqliteFile;
using velmoratest::PostgresSample;
using velmoratest::SqliteFile;

// The texts of the documents of `choice`, in the order the source gives them, but for those
// of the tables `leftOut`.
std::vector<std::string> Texts(const ConnectionChoice& choice,
                               const std::set<std::string>& leftOut = {}) {
    SampleAdoDataSource source(Choose(choice));
    source.BrowseOpen("");
    EXPECT_TRUE(source.IsOpen()) << source.OpenError();
    std::vector<std::string> texts;
    for (const Document& document : AllDocuments(source)) {
        if (leftOut.count(velmoratest::TableOf(document.name)) == 0)
            texts.push_back(document.text);
    }
    EXPECT_FALSE(source.Failed()) << source.ReadError();
    return texts;
}

// Every storage class in every kind of column, and the tables SQLite reads its own way: one
// without a rowid, one whose columns take every name of the rowid, generated columns and a
// full-text table (with the tables SQLite keeps for it).
constexpr const char* kSqliteKinds =
    "CREATE TABLE kinds (label TEXT, i INTEGER, r REAL, b BLOB, t TEXT, anything);"
    "INSERT INTO kinds VALUES ('plain', 42, 3.25, x'68656c6c6f', 'tab\there', NULL);"
    "INSERT INTO kinds VALUES ('wide', -9007199254740993, 1e300, x'00ff41',"
    " 'ünïcödé ✓ 𝄞', 2.5e-7);"
    "INSERT INTO kinds VALUES ('swapped', 'text in an integer column', 'text in a real column',"
    " 'text in a blob column', 17, x'cafe');"
    "INSERT INTO kinds VALUES ('empty', '', 0.1, x'', '', '');"
    "INSERT INTO kinds VALUES ('odd', 0, -0.0, CAST('blob as text' AS BLOB),"
    " CAST(x'41ff42c3' AS TEXT), CAST(x'410042' AS TEXT));"
    "CREATE TABLE keyed (word TEXT PRIMARY KEY, note) WITHOUT ROWID;"
    "INSERT INTO keyed VALUES ('key', 'in a table without rowid'), ('bytes', x'6869');"
    "CREATE TABLE shadows (rowid TEXT, _rowid_ TEXT, oid TEXT, note);"
    "INSERT INTO shadows VALUES ('r', 'u', 'o', 'every rowid name is a column');"
    "CREATE TABLE derived (a TEXT, b TEXT AS (upper(a)) STORED, c AS (a || '!') VIRTUAL);"
    "INSERT INTO derived (a) VALUES ('made'), (NULL);"
    "CREATE VIRTUAL TABLE notes USING fts5(body);"
    "INSERT INTO notes VALUES ('full text row');";

TEST(BoundedValuesTest, SqliteValuesOfEveryKindReadAsBefore) {
    testsupport::TempFolder folder("velmora-values");
    const fs::path file = folder / "kinds.db";
    ASSERT_EQ(MakeSqliteFile(file, kSqliteKinds), "");
    // Integers and reals as numbers, blobs as UTF-8 with U+FFFD for what is not, text with
    // U+FFFD for bytes that are no UTF-8 and its NULs kept.
    const std::vector<std::string> expected = {
        "label = plain\r\ni = 42\r\nr = 3.25\r\nb = hello\r\nt = tab\there\r\nanything = \r\n",
        "label = wide\r\ni = -9007199254740993\r\nr = 1e+300\r\nb = \0\xEF\xBF\xBD"
        "A\r\nt = \xC3\xBCn\xC3\xAF"
        "c\xC3\xB6"
        "d\xC3\xA9 \xE2\x9C\x93 \xF0\x9D\x84\x9E\r\nanything = 2.5e-07\r\n"s,
        "label = swapped\r\ni = text in an integer column\r\nr = text in a real column\r\nb = "
        "text in a blob column\r\nt = 17\r\nanything = \xEF\xBF\xBD\xEF\xBF\xBD\r\n",
        "label = empty\r\ni = \r\nr = 0.1\r\nb = \r\nt = \r\nanything = \r\n",
        "label = odd\r\ni = 0\r\nr = 0\r\nb = blob as text\r\nt = A\xEF\xBF\xBD"
        "B\xEF\xBF\xBD\r\nanything = A\0B\r\n"s,
        "word = bytes\r\nnote = hi\r\n", "word = key\r\nnote = in a table without rowid\r\n",
        "rowid = r\r\n_rowid_ = u\r\noid = o\r\nnote = every rowid name is a column\r\n",
        "a = made\r\nb = MADE\r\nc = made!\r\n", "a = \r\nb = \r\nc = \r\n",
        "body = full text row\r\n",
        // The full-text table's content table; its other tables hold SQLite's own encoding.
        "id = 1\r\nc0 = full text row\r\n", "k = version\r\nv = 4\r\n"};
    EXPECT_EQ(Texts(SqliteFile(file), {"notes_data", "notes_idx", "notes_docsize"}), expected);
}

TEST(BoundedValuesTest, PostgresValuesOfEveryKindReadAsBefore) {
    PostgresSample& sample = PostgresSample::Instance();
    ASSERT_EQ(sample.Error(), "") << "a real PostgreSQL server is needed for this test";
    ASSERT_EQ(sample.Server().CreateDatabase("kinds"), "");
    testsupport::TempFolder folder("velmora-values");
    const fs::path setup = folder.write(
        "kinds.sql",
        "CREATE TABLE kinds (label text, v varchar(40), c char(6), b bytea, j json, jb jsonb,"
        " x xml, n numeric, d double precision, i bigint, f boolean, day date, at timestamp,"
        " ip inet, list int[], u uuid, \"name with \"\"quotes\"\"\" text);\n"
        "INSERT INTO kinds VALUES ('plain', 'varying', 'ab', '\\x68656c6c6f', '{\"a\": [1, 2]}',"
        " '{\"b\": 1, \"a\": \"x\"}', '<r a=\"1\">text</r>', 1234567890.123456789, 2.5e-7,"
        " -9007199254740993, true, '2024-02-29', '2024-02-29 13:45:01.5', '192.168.1.5',"
        " '{1,2,3}', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 'quoted column');\n"
        "INSERT INTO kinds (label) VALUES ('nulls');\n"
        "INSERT INTO kinds VALUES ('unicode', 'ünï', '✓', '\\x00ff41', '\"ü\"', '\"ü\"',"
        " '<a>ü</a>', 0, 1e300, 0, false, '1999-12-31', '1999-12-31 23:59:59', '::1/128', '{}',"
        " '00000000-0000-0000-0000-000000000000', E'tab\\there');\n");
    ASSERT_EQ(sample.Server().RunSqlFile("kinds", setup.string()), "");
    // Numbers and times as Qt reads them, char(n) padded, the rest in the server's words.
    const std::vector<std::string> expected = {
        "label = plain\r\nv = varying\r\nc = ab    \r\nb = hello\r\nj = {\"a\": [1, 2]}\r\njb = "
        "{\"a\": \"x\", \"b\": 1}\r\nx = <r a=\"1\">text</r>\r\nn = 1234567890.1234567\r\nd = "
        "2.5e-07\r\ni = -9007199254740993\r\nf = true\r\nday = 2024-02-29\r\nat = "
        "2024-02-29T13:45:01.500\r\nip = 192.168.1.5\r\nlist = {1,2,3}\r\nu = "
        "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11\r\nname with \"quotes\" = quoted column\r\n",
        "label = nulls\r\nv = \r\nc = \r\nb = \r\nj = \r\njb = \r\nx = \r\nn = \r\nd = \r\ni = "
        "\r\nf = \r\nday = \r\nat = \r\nip = \r\nlist = \r\nu = \r\nname with \"quotes\" = \r\n",
        "label = unicode\r\nv = \xC3\xBCn\xC3\xAF\r\nc = \xE2\x9C\x93     \r\nb = "
        "\0\xEF\xBF\xBD"
        "A\r\nj = \"\xC3\xBC\"\r\njb = \"\xC3\xBC\"\r\nx = <a>\xC3\xBC</a>\r\nn = 0\r\nd = "
        "1e+300\r\ni = 0\r\nf = false\r\nday = 1999-12-31\r\nat = 1999-12-31T23:59:59.000\r\nip "
        "= ::1\r\nlist = {}\r\nu = 00000000-0000-0000-0000-000000000000\r\nname with "
        "\"quotes\" = tab\there\r\n"s};
    EXPECT_EQ(Texts(sample.Choice("kinds")), expected);
}

// A table of as many columns as SQLite allows (2,000) leaves no room for the row's key: it is
// read with its values cut in the query.
TEST(BoundedValuesTest, ATableOfTheMostColumnsIsReadToo) {
    testsupport::TempFolder folder("velmora-values");
    const fs::path file = folder / "wide.db";
    std::string columns;
    std::string values;
    std::string text;
    for (int i = 1; i <= 2000; ++i) {
        const std::string n = std::to_string(i);
        columns += (i > 1 ? ", c" : "c") + n;
        values += (i > 1 ? ", 'v" : "'v") + n + "'";
        text += "c" + n + " = v" + n + "\r\n";
    }
    ASSERT_EQ(MakeSqliteFile(file, "CREATE TABLE wide (" + columns + ");" +
                                       "INSERT INTO wide VALUES (" + values + ");"),
              "");
    EXPECT_EQ(Texts(SqliteFile(file)), std::vector<std::string>{text});
}

// "x" and 600,000 "é": 1,200,001 bytes, which the bound of 1,048,576 bytes cuts after 524,287
// of the "é", since the next one would end past it.
constexpr const char* kSqliteLong = "'x' || replace(hex(zeroblob(600000)), '00', 'é')";

std::string LongValueCut(const std::string& before = "x") {
    std::string cut = before;
    while (cut.size() + 2 <= velmora::kMaxValueBytes)
        cut += "é";
    return cut;
}

TEST(BoundedValuesTest, ALongValueIsCutAtTheSamePlaceWhicheverWayItsTableIsRead) {
    testsupport::TempFolder folder("velmora-values");
    const fs::path file = folder / "long.db";
    const std::string value = kSqliteLong;
    ASSERT_EQ(MakeSqliteFile(file,
                             "CREATE TABLE plain (label TEXT, v);"
                             "INSERT INTO plain VALUES ('text', " +
                                 value +
                                 "),"
                                 " ('blob', CAST(" +
                                 value +
                                 " AS BLOB));"
                                 "CREATE TABLE keyed (label TEXT PRIMARY KEY, v) WITHOUT ROWID;"
                                 "INSERT INTO keyed SELECT * FROM plain;"
                                 "CREATE TABLE derived (label TEXT, a TEXT, v AS (a || ''));"
                                 "INSERT INTO derived (label, a) VALUES ('generated', " +
                                 value + ");"),
              "");
    const std::string cut = LongValueCut();
    EXPECT_EQ(Texts(SqliteFile(file)),
              (std::vector<std::string>{
                  "label = text\r\nv = " + cut + "\r\n", "label = blob\r\nv = " + cut + "\r\n",
                  "label = blob\r\nv = " + cut + "\r\n", "label = text\r\nv = " + cut + "\r\n",
                  "label = generated\r\na = " + cut + "\r\nv = " + cut + "\r\n"}));

    // SQLite keeps the texts of this file in UTF-16.
    const fs::path utf16 = folder / "utf16.db";
    ASSERT_EQ(MakeSqliteFile(utf16,
                             "PRAGMA encoding = 'UTF-16le';"
                             "CREATE TABLE plain (label TEXT, v);"
                             "INSERT INTO plain VALUES ('text', " +
                                 value +
                                 "), ('short', 'ünï ✓ 𝄞');"
                                 "CREATE TABLE keyed (label TEXT PRIMARY KEY, v) WITHOUT "
                                 "ROWID; INSERT INTO keyed SELECT * FROM plain;"),
              "");
    EXPECT_EQ(Texts(SqliteFile(utf16)),
              (std::vector<std::string>{
                  "label = text\r\nv = " + cut + "\r\n", "label = short\r\nv = ünï ✓ 𝄞\r\n",
                  "label = short\r\nv = ünï ✓ 𝄞\r\n", "label = text\r\nv = " + cut + "\r\n"}));

    PostgresSample& sample = PostgresSample::Instance();
    ASSERT_EQ(sample.Error(), "") << "a real PostgreSQL server is needed for this test";
    ASSERT_EQ(sample.Server().CreateDatabase("long"), "");
    const fs::path setup = folder.write(
        "long.sql",
        "CREATE TABLE long (label text, t text, v varchar, b bytea, j json, jb jsonb, x xml);\n"
        "INSERT INTO long SELECT 'long', s, s, convert_to(s, 'UTF8'), to_json(s), to_jsonb(s),"
        " xmlelement(name x, s) FROM (SELECT 'x' || repeat('é', 600000) AS s) AS l;\n");
    ASSERT_EQ(sample.Server().RunSqlFile("long", setup.string()), "");
    const std::string quoted = LongValueCut("\"x");
    EXPECT_EQ(Texts(sample.Choice("long")),
              std::vector<std::string>{"label = long\r\nt = " + cut + "\r\nv = " + cut +
                                       "\r\nb = " + cut + "\r\nj = " + quoted + "\r\njb = " +
                                       quoted + "\r\nx = " + LongValueCut("<x>x") + "\r\n"});
}

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"); -1 when it is not there.
long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

// Starts the peak resident size (VmHWM) again from the present size.
bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

constexpr long kValueMegabytes = 50;

// The documents of `choice`, and how far this process's peak memory rose above what it held
// before the database was opened (checked, for SQLite) and read.
struct Reading {
    std::vector<Document> documents;
    long peakGrowthKilobytes = -1;
};

Reading ReadMeasured(const ConnectionChoice& choice) {
    Reading reading;
    {
        // The driver's libraries are loaded before the measure begins.
        SampleAdoDataSource first(Choose(choice));
        first.BrowseOpen("");
    }
    if (!ResetPeakMemory()) {
        ADD_FAILURE() << "/proc/self/clear_refs cannot be written: the peak cannot be measured";
        return reading;
    }
    const long before = StatusKilobytes("VmRSS");
    SampleAdoDataSource source(Choose(choice));
    source.BrowseOpen("");
    EXPECT_TRUE(source.IsOpen()) << source.OpenError();
    reading.documents = AllDocuments(source);
    const long peak = StatusKilobytes("VmHWM");
    EXPECT_FALSE(source.Failed()) << source.ReadError();
    if (before < 0 || peak < 0)
        ADD_FAILURE() << "/proc/self/status gave no VmRSS or VmHWM";
    else
        reading.peakGrowthKilobytes = peak - before;
    return reading;
}

TEST(BoundedValuesTest, AHugeValueIsReadWithoutHoldingItsSize) {
    testsupport::TempFolder folder("velmora-values");
    const fs::path file = folder / "huge.db";
    const std::string half = std::to_string(kValueMegabytes * 1024 * 1024 / 2);
    // Text of "ab" repeated, and a blob of zero bytes, each of 50 MB.
    ASSERT_EQ(MakeSqliteFile(file,
                             "CREATE TABLE huge (label TEXT, t TEXT, b BLOB);"
                             "INSERT INTO huge VALUES ('huge', replace(hex(zeroblob(" +
                                 half + ")), '00', 'ab'), zeroblob(" +
                                 std::to_string(kValueMegabytes * 1024 * 1024) + "));"),
              "");
    std::string letters;
    for (std::size_t i = 0; i < velmora::kMaxValueBytes / 2; ++i)
        letters += "ab";
    const std::string zeros(velmora::kMaxValueBytes, '\0');
    const Reading sqlite = ReadMeasured(SqliteFile(file));
    ASSERT_EQ(sqlite.documents.size(), 1u);
    EXPECT_TRUE(sqlite.documents[0].text ==
                "label = huge\r\nt = " + letters + "\r\nb = " + zeros + "\r\n")
        << "the values are cut to their first " << velmora::kMaxValueBytes << " bytes";
    RecordProperty("SqlitePeakGrowthKilobytes", std::to_string(sqlite.peakGrowthKilobytes));
    EXPECT_LT(sqlite.peakGrowthKilobytes, kValueMegabytes * 1024 / 2)
        << "peak memory reading two values of " << kValueMegabytes << " MB";

    PostgresSample& sample = PostgresSample::Instance();
    ASSERT_EQ(sample.Error(), "") << "a real PostgreSQL server is needed for this test";
    ASSERT_EQ(sample.Server().CreateDatabase("huge"), "");
    const fs::path setup =
        folder.write("huge.sql",
                     "CREATE TABLE huge (label text, t text, b bytea);\n"
                     "INSERT INTO huge VALUES ('huge', repeat('ab', " +
                         half + "), convert_to(repeat(chr(1), " +
                         std::to_string(kValueMegabytes * 1024 * 1024) + "), 'UTF8'));\n");
    ASSERT_EQ(sample.Server().RunSqlFile("huge", setup.string()), "");
    const Reading postgres = ReadMeasured(sample.Choice("huge"));
    ASSERT_EQ(postgres.documents.size(), 1u);
    EXPECT_TRUE(postgres.documents[0].text ==
                "label = huge\r\nt = " + letters +
                    "\r\nb = " + std::string(velmora::kMaxValueBytes, '\1') + "\r\n");
    RecordProperty("PostgresPeakGrowthKilobytes", std::to_string(postgres.peakGrowthKilobytes));
    EXPECT_LT(postgres.peakGrowthKilobytes, kValueMegabytes * 1024 / 2)
        << "peak memory reading two values of " << kValueMegabytes << " MB";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
