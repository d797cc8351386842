// The folder data source on real files: what it lists, the documents and fields it hands out,
// its log, and a real index built through it with its custom fields stored and searchable.
#include "dorvel/folderdatasource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dorvel/dorveljobs.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"

namespace {

namespace fs = std::filesystem;
using dorvel::FolderDataSource;

// A log that ends in a newline gives no extra empty line, so the number of lines is the number of
// documents logged.
std::vector<std::string> LogLines(const testsupport::TempFolder& folder) {
    std::istringstream text(folder.read("data/dorvel.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// Documents, log and index lie in sibling folders, so neither the log nor the index can turn up in
// the listing of docs. Each test gets a fixture object, and so a temporary folder, of its own.
class FolderDataSourceTest : public ::testing::Test {
protected:
    std::string Docs() const { return (folder_ / "docs").string(); }
    std::string LogPath() const { return (folder_ / "data" / "dorvel.log").string(); }
    std::string IndexPath() const { return (folder_ / "index").string(); }

    testsupport::TempFolder folder_{"dorvel-source"};
};

// The capital in A.txt shows that bytes are compared: "A" (65) sorts before "b" (98).
TEST_F(FolderDataSourceTest, ListsTheRegularFilesDirectlyInsideSortedByName) {
    folder_.write("docs/b.txt", "b");
    folder_.write("docs/A.txt", "a");
    folder_.write("docs/c.txt", "c");
    folder_.write("docs/sub/inner.txt", "not listed");
    // One link points to a folder and is left out like the folder itself; the other points to a
    // file and is listed under the link's own name.
    fs::create_directory_symlink(folder_ / "docs" / "sub", folder_ / "docs" / "link-to-sub");
    fs::create_symlink(folder_ / "docs" / "c.txt", folder_ / "docs" / "link-to-c");

    FolderDataSource source(LogPath());
    // An error_code is true when it holds an error, so ASSERT_FALSE here means that the listing
    // succeeded.
    ASSERT_FALSE(source.GetFiles(Docs()));
    EXPECT_EQ(source.Files(), (std::vector<std::string>{Docs() + "/A.txt", Docs() + "/b.txt",
                                                        Docs() + "/c.txt", Docs() + "/link-to-c"}));
    EXPECT_EQ(source.FilesLeftOut(), 0u);

    // A folder name given with its final "/" gives the same names.
    ASSERT_FALSE(source.GetFiles(Docs() + "/"));
    EXPECT_EQ(source.Files().front(), Docs() + "/A.txt");
}

struct BoundCase {
    size_t maxFiles;
    std::vector<std::string> listed;
    size_t leftOut;
};

// googletest finds this function through the namespace of BoundCase and uses it to show the
// parameter in its messages.
void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << "at most " << c.maxFiles;
}

class FolderDataSourceBoundTest : public FolderDataSourceTest,
                                  public ::testing::WithParamInterface<BoundCase> {};

// The files are created out of order, so neither the order of creation nor that of the file system
// can pass for the sorted one.
TEST_P(FolderDataSourceBoundTest, KeepsTheFirstNamesUpToTheBoundAndCountsTheRest) {
    for (const char* name : {"e", "c", "a", "d", "b"})
        folder_.write(std::string("docs/") + name, name);
    FolderDataSource source(LogPath(), GetParam().maxFiles);
    ASSERT_FALSE(source.GetFiles(Docs()));
    std::vector<std::string> expected;
    for (const std::string& name : GetParam().listed)
        expected.push_back(Docs() + "/" + name);
    EXPECT_EQ(source.Files(), expected);
    EXPECT_EQ(source.FilesLeftOut(), GetParam().leftOut);
}

// The five files are tried with a bound just below their number, one equal to it, and the bound of
// 1: 5 - 4 = 1, 5 - 5 = 0 and 5 - 1 = 4 files are left out.
INSTANTIATE_TEST_SUITE_P(Bounds, FolderDataSourceBoundTest,
                         ::testing::Values(BoundCase{4, {"a", "b", "c", "d"}, 1},
                                           BoundCase{5, {"a", "b", "c", "d", "e"}, 0},
                                           BoundCase{1, {"a"}, 4}),
                         [](const ::testing::TestParamInfo<BoundCase>& param) {
                             // Gives names such as AtMost4; googletest needs them unique within
                             // the suite and without blanks or punctuation.
                             return "AtMost" + std::to_string(param.param.maxFiles);
                         });

TEST(FolderDataSourceTexts, TheDefaultBoundIsTheOneTheLeftOutTextNames) {
    EXPECT_EQ(FolderDataSource::kMaxFiles, 100000u);
    EXPECT_EQ(dorvel::FilesLeftOutText(FolderDataSource::kMaxFiles, 1234),
              "Done. The first 100,000 files by name were indexed; 1,234 more were left out.");
}

TEST_F(FolderDataSourceTest, AFolderThatCannotBeListedFailsWithItsReason) {
    folder_.write("docs/a.txt", "a");
    const std::string notAFolder = Docs() + "/a.txt";
    const std::string missing = (folder_ / "missing").string();
    FolderDataSource source(LogPath());

    // A listing that succeeds comes first, so that the count of 0 below shows that the failed one
    // dropped the earlier files.
    ASSERT_FALSE(source.GetFiles(Docs()));
    const std::error_code error = source.GetFiles(missing);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(source.FileCount(), 0u);
    EXPECT_EQ(dorvel::FolderFailureText(missing, error),
              "Cannot index \"" + missing + "\": No such file or directory");

    // A regular file and an empty name are refused with an error code too, not with an exception.
    EXPECT_EQ(source.GetFiles(notAFolder), std::errc::not_a_directory);
    EXPECT_EQ(source.GetFiles(""), std::errc::no_such_file_or_directory);
}

TEST_F(FolderDataSourceTest, HandsOutEachFileWithItsDatesAndTheThreeFields) {
    const fs::path file = folder_.write("docs/report.txt", "quarterly numbers");
    // Taken after the file was written, hence the five seconds taken off: they allow for the time
    // in between and for file times coarser than the clock.
    const auto before = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - 5;
    const std::time_t past = 1000000000;  // 2001-09-09 01:46:40 UTC
    // The file clock may count from another epoch than the system clock, so the time is converted
    // with from_sys. A date long past cannot be confused with the time the file was made.
    fs::last_write_time(
        file, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(past)));

    FolderDataSource source(LogPath());
    ASSERT_FALSE(source.GetFiles(Docs()));
    ASSERT_EQ(source.Rewind(), 0);
    ASSERT_EQ(source.GetNextDoc(), 0);
    const std::string name = Docs() + "/report.txt";
    EXPECT_EQ(source.DocName(), name);
    EXPECT_TRUE(source.DocIsFile());
    EXPECT_EQ(source.DocDisplayName(), "");
    EXPECT_EQ(source.DocText(), "");
    EXPECT_EQ(source.DocFields(),
              "CustomField1\tCustom field for file " + name +
                  "\tCustomField2\tAnother field for file " + name +
                  "\t*CustomField3\tThe field name is not searchable for this field in file " +
                  name);
    EXPECT_EQ(source.DocModifiedDate(), past);
    // The creation time where the file system keeps one (the file was made just now), else
    // the last write.
    EXPECT_TRUE(source.DocCreatedDate() == past || source.DocCreatedDate() >= before)
        << source.DocCreatedDate();

    // This call finds no further file, but it is the one that logs report.txt.
    EXPECT_EQ(source.GetNextDoc(), -1);
    EXPECT_TRUE(source.Ended());
    EXPECT_FALSE(source.Failed()) << source.ReadError();
    EXPECT_EQ(source.DocumentsGiven(), 1);
    // One more call after the end gives -1 again and must not write a second line for the same
    // document.
    EXPECT_EQ(source.GetNextDoc(), -1);
    EXPECT_EQ(LogLines(folder_).size(), 1u);
}

TEST_F(FolderDataSourceTest, AFileGoneBeforeItsTurnEndsTheDocumentsOnAnError) {
    folder_.write("docs/a.txt", "a");
    folder_.write("docs/b.txt", "b");
    folder_.write("docs/c.txt", "c");
    FolderDataSource source(LogPath());
    ASSERT_FALSE(source.GetFiles(Docs()));
    // Removed after the listing, so the path is still in the list when its turn comes.
    fs::remove(folder_ / "docs" / "b.txt");
    ASSERT_EQ(source.Rewind(), 0);
    EXPECT_EQ(source.GetNextDoc(), 0);
    EXPECT_FALSE(source.Ended());
    // The run stops at b.txt although c.txt could still be read; no file is passed over.
    EXPECT_EQ(source.GetNextDoc(), -1);
    EXPECT_TRUE(source.Ended());
    EXPECT_TRUE(source.Failed());
    EXPECT_EQ(source.ReadError(),
              "Cannot read \"" + Docs() + "/b.txt\": No such file or directory");
    EXPECT_EQ(source.DocumentsGiven(), 1);
    EXPECT_EQ(source.GetNextDoc(), -1);
    // The line for a.txt was written by the call that failed on b.txt, and b.txt has none because
    // it was never handed out. No engine took the documents here, so the id, word count and type
    // are still 0.
    EXPECT_EQ(LogLines(folder_),
              std::vector<std::string>{dorvel::LogLine(Docs() + "/a.txt", 0, 0, 0)});
}

class FolderDataSourceLogTest : public FolderDataSourceTest,
                                public ::testing::WithParamInterface<int> {};

// Each file holds three words, which is the word count expected in each line. The names doc0 to
// doc2 sort in the order they are made; from eleven files on, doc10 would come before doc2 and the
// comparison by position would no longer hold.
TEST_P(FolderDataSourceLogTest, AnIndexRunLogsEveryDocumentWithTheEngineValues) {
    const int files = GetParam();
    std::vector<std::string> names;
    for (int i = 0; i < files; ++i) {
        const std::string name = "doc" + std::to_string(i) + ".txt";
        folder_.write("docs/" + name, "one two three");
        names.push_back(Docs() + "/" + name);
    }
    // With 0 files nothing above has made the folder, and GetFiles would fail on a missing one.
    fs::create_directories(folder_ / "docs");
    // A log of an earlier run is emptied.
    folder_.write("data/dorvel.log", "earlier run\n");

    tvxengine::Server engine;
    FolderDataSource source(LogPath());
    ASSERT_FALSE(source.GetFiles(Docs()));
    // RunIndexJob does not rewind the source, so this has to come before it; it also empties the
    // log. In the case of 0 files the log must end up without the earlier line.
    ASSERT_EQ(source.Rewind(), 0);
    ASSERT_TRUE(dorvel::RunIndexJob(engine, source, IndexPath(), nullptr));

    const std::vector<std::string> lines = LogLines(folder_);
    ASSERT_EQ(lines.size(), static_cast<size_t>(files));
    std::vector<std::string> ids;
    for (int i = 0; i < files; ++i) {
        std::smatch match;
        // The ids and types are the engine's choice, so they are only required to be positive
        // numbers. The two blanks after each label are the label's own and the one SignPadded puts
        // before a positive number.
        ASSERT_TRUE(std::regex_match(
            lines[i], match, std::regex("(.*) Id:  ([1-9][0-9]*) Words:  3 Type:  ([1-9][0-9]*)")))
            << lines[i];
        EXPECT_EQ(match[1], names[i]);
        ids.push_back(match[2]);
    }
    // Sorting brings equal ids together, and unique returns the end only when it found no repeated
    // one.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "each document its own id";
}

// No document, one that only the final call can log, and several that are logged in between.
INSTANTIATE_TEST_SUITE_P(Folders, FolderDataSourceLogTest, ::testing::Values(0, 1, 3),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::to_string(param.param) + "Files";
                         });

struct FieldSearchCase {
    const char* request;
    int found;
};

void PrintTo(const FieldSearchCase& c, std::ostream* out) {
    *out << c.request;
}

// Shares one index among tests that only search it. googletest counts the TEST_P cases and the
// TEST_F tests as two suites, so the setup runs for each of them and builds a folder of its own.
class FolderIndexTest : public ::testing::TestWithParam<FieldSearchCase> {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::TempFolder("dorvel-index");
        folder_->write("docs/alpha.txt", "the quick brown fox jumps");
        folder_->write("docs/beta.txt", "a lazy dog sleeps");
        // The engine and the source last only for the setup; the tests reach the finished index by
        // its path, through a Server of their own.
        tvxengine::Server engine;
        FolderDataSource source((*folder_ / "data" / "dorvel.log").string());
        ASSERT_FALSE(source.GetFiles((*folder_ / "docs").string()));
        ASSERT_EQ(source.Rewind(), 0);
        ASSERT_TRUE(dorvel::RunIndexJob(engine, source, IndexPath(), nullptr));
    }
    static void TearDownTestSuite() {
        delete folder_;
        // Leaves no dangling pointer behind before the other suite of this fixture sets up its
        // folder.
        folder_ = nullptr;
    }
    static std::string IndexPath() { return (*folder_ / "index").string(); }
    static std::string Docs() { return (*folder_ / "docs").string(); }

    static testsupport::TempFolder* folder_;
};

testsupport::TempFolder* FolderIndexTest::folder_ = nullptr;

TEST_P(FolderIndexTest, FindsTheCustomFieldsAsTheirNamesAllow) {
    tvxengine::Server engine;
    const auto results = dorvel::RunSearch(engine, IndexPath(), GetParam().request);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->Count(), GetParam().found);
}

// "fox" is only in the text of alpha.txt, while "custom" and "another" are in the field values of
// both files. "Another" belongs to the second field, so asking the first for it finds nothing.
// "alpha" is found in the first field because the value contains the file's path.
INSTANTIATE_TEST_SUITE_P(
    Requests, FolderIndexTest,
    ::testing::Values(FieldSearchCase{"fox", 1}, FieldSearchCase{"CustomField1 contains custom", 2},
                      FieldSearchCase{"CustomField2 contains another", 2},
                      FieldSearchCase{"CustomField1 contains another", 0},
                      FieldSearchCase{"CustomField1 contains alpha", 1},
                      // The third field's value is searchable, its name is not.
                      FieldSearchCase{"searchable", 2},
                      FieldSearchCase{"CustomField3 contains searchable", 0}),
    [](const ::testing::TestParamInfo<FieldSearchCase>& param) {
        // Turns the request into a valid test name: "CustomField1 contains alpha" becomes
        // CustomField1_contains_alpha. The cast is needed because isalnum is undefined for
        // negative values other than EOF.
        std::string name;
        for (const char* c = param.param.request; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The values can be read back because RunIndexJob asks for the CustomField* fields to be stored.
// The third is read without the "*" it was handed over with.
TEST_F(FolderIndexTest, KeepsTheThreeFieldValuesOfEachDocument) {
    tvxengine::Server engine;
    const auto results = dorvel::RunSearch(engine, IndexPath(), "fox");
    ASSERT_EQ(results->Count(), 1);
    ASSERT_TRUE(results->GetNthDoc(0));
    const std::string name = Docs() + "/alpha.txt";
    EXPECT_EQ(results->DocName(), name);
    EXPECT_EQ(results->DocDetailItem("CustomField1"), "Custom field for file " + name);
    EXPECT_EQ(results->DocDetailItem("CustomField2"), "Another field for file " + name);
    EXPECT_EQ(results->DocDetailItem("CustomField3"),
              "The field name is not searchable for this field in file " + name);
}

TEST_F(FolderIndexTest, AFoundFileBecomesRtfWithItsHitsMarkedUnderTheHeader) {
    tvxengine::Server engine;
    // alpha.txt matches both words, the second through its third field; beta.txt matches only
    // "searchable".
    const auto results = dorvel::RunSearch(engine, IndexPath(), "fox or searchable");
    ASSERT_EQ(results->Count(), 2);
    // The order of the results is not assumed: if item 0 is not alpha.txt, it must be item 1, as
    // there are just two.
    int alpha = results->GetNthDoc(0) && results->DocName() == Docs() + "/alpha.txt" ? 0 : 1;

    std::string rtf;
    ASSERT_TRUE(dorvel::FoundFileRtf(*results, alpha, rtf)) << rtf;
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix. The converter writes the opening "{\rtf1" itself and the header follows it directly.
    EXPECT_EQ(rtf.rfind(std::string("{\\rtf1") + dorvel::kRtfHeader, 0), 0u) << rtf;
    EXPECT_NE(rtf.find("brown {\\cf3 \\b fox}"), std::string::npos) << rtf;
    // The fields follow the text, the third without its "*", its value's hit marked.
    EXPECT_NE(rtf.find("{\\b CustomField1}: Custom field for file"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\b CustomField3}: The field name is not {\\cf3 \\b searchable}"),
              std::string::npos)
        << rtf;

    // The view's bound cuts a longer RTF.
    ASSERT_TRUE(dorvel::FoundFileRtf(*results, alpha, rtf, 40));
    // The header alone is longer than 40 bytes, so the cut falls inside it; the conversion still
    // succeeds and the RTF keeps its opening.
    EXPECT_LE(rtf.size(), 40u);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);

    // The two items are 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(dorvel::FoundFileRtf(*results, 2, rtf));
}

}  // namespace
