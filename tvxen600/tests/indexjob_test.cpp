// Index jobs on real Xapian databases built from small folders.
#include "engine/indexjob.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <xapian.h>

#include "engine/indexdatasource.h"
#include "engine/options.h"
#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::Found;
using enginetest::RecordingHandler;
using enginetest::search;
using enginetest::TempFolder;
using tvxengine::IndexJob;
using tvxengine::Server;

// Every test gets its own folder and server, so saved options and indexes do not carry over from
// one test to the next.
class IndexJobTest : public ::testing::Test {
protected:
    // Three files are meant to be indexed. The word "apple" is also in tool.exe, so a search that
    // finds only a.txt shows that the exclude filter worked. The page splits "boat" with a tag and
    // hides a word in a script, and both show up in the searches.
    void SetUp() override {
        docs = folder.Path("docs");
        index = folder.Path("index");
        folder.Write("docs/a.txt", "alpha apple orchard");
        folder.Write("docs/b.html",
                     "<html><head><title>Bravo &amp; Co</title><meta name=\"author\" "
                     "content=\"Jos&eacute; Lima\"></head><body><p>banana <b>bo</b>at "
                     "<script>hidden</script>caf&eacute;</p></body></html>");
        folder.Write("docs/sub/c.xml",
                     "<?xml version=\"1.0\"?><doc><author>Carla</author><body>cherry "
                     "&lt;pie&gt;</body><secret>zebra</secret></doc>");
        folder.Write("docs/tool.exe", "apple inside an excluded file");
    }

    // Runs an index job over `docs` with the given actions.
    std::unique_ptr<IndexJob> Run(bool create, bool add, RecordingHandler* handler = nullptr) {
        // The result of Execute is dropped here, so callers judge the run by the returned job. The
        // handler is passed as a plain pointer and has to live until Execute returns. With create
        // false and add true the job updates the index that is already there.
        auto job = server.NewIndexJob();
        job->SetIndexPath(index);
        job->SetActionCreate(create);
        job->SetActionAdd(add);
        job->SetToAddDir(docs);
        job->SetToAddExcludeFilters("*.exe *.dll");
        job->SetStoredFields("author");
        job->SetStatusHandler(handler);
        job->Execute();
        return job;
    }

    // What a job reported: the documents in the index and its errors, one per line.
    struct JobOutcome {
        // Stays -1 when no job reported, which no test can mistake for a run that indexed 0
        // documents.
        long long indexed = -1;
        std::string errors;
    };

    // Runs Run(true, true) as a user whom permission bits hold. Root reads every file and
    // folder, so a root test run indexes in a child process as the user "nobody" and hands
    // back what the job said; the test folder is opened to that user.
    JobOutcome RunUnprivileged() {
        JobOutcome outcome;
        if (geteuid() != 0) {
            auto job = Run(true, true);
            outcome.indexed = job->DocsIndexed();
            outcome.errors = job->Errors().Text();
            return outcome;
        }
        // The child creates both the index and report.txt directly in this folder, so it needs
        // write access to it. The change is not recursive, so a file or folder that a test has
        // locked below stays locked.
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);
        const std::string report = folder.Path("report.txt");
        const pid_t child = fork();
        if (child == -1) {
            ADD_FAILURE() << "cannot start a child process";
            return outcome;
        }
        if (child == 0) {
            // The group has to change first: once setuid has given up root, the process may no
            // longer change its group.
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(2);
            }
            auto job = Run(true, true);
            // The temporary stream closes at the end of this statement, which writes the report
            // out. That has to happen before _exit, which runs no destructors.
            std::ofstream(report) << job->DocsIndexed() << "\n" << job->Errors().Text();
            // Leaves without returning into the test runner and without destroying the child's
            // copy of the fixture, whose folder the parent is still using.
            _exit(0);
        }
        int status = 0;
        // Waiting for the child to end also guarantees that the report is complete before it is
        // read.
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child could not index as the user nobody (status " << status << ")";
        std::ifstream in(report);
        in >> outcome.indexed;
        // Skips the newline after the number, so that "3\nUnable to read ..." gives 3 and an error
        // text that starts at "Unable".
        in.ignore();
        outcome.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return outcome;
    }

    // Declared before the server, so it is destroyed after it.
    TempFolder folder;
    Server server;
    std::string docs;
    std::string index;
};

TEST_F(IndexJobTest, CreatesAnIndexOfTextHtmlAndXmlWithFilters) {
    RecordingHandler handler;
    auto job = Run(true, true, &handler);
    EXPECT_EQ(job->Errors().Count(), 0) << job->Errors().Text();
    // The three are a.txt, b.html and c.xml; tool.exe is left out by the filter.
    EXPECT_EQ(job->DocsIndexed(), 3);
    EXPECT_GT(job->WordsInIndex(), 8);
    EXPECT_EQ(job->PercentDone(), 100);
    EXPECT_EQ(job->StatusCode(), tvxengine::kStepDone);
    EXPECT_EQ(handler.steps.front(), tvxengine::kStepOpening);
    EXPECT_EQ(handler.steps.back(), tvxengine::kStepDone);

    EXPECT_EQ(search(server, index, "apple").names, std::set<std::string>{"a.txt"});
    EXPECT_EQ(search(server, index, "boat").names, std::set<std::string>{"b.html"});
    EXPECT_EQ(search(server, index, "café").names, std::set<std::string>{"b.html"});
    EXPECT_TRUE(search(server, index, "hidden").names.empty()) << "script text is not indexed";
    EXPECT_EQ(search(server, index, "pie").names, std::set<std::string>{"c.xml"});
    // The author of the page comes from a meta tag and is written with a character reference, so
    // this needs both the field and the decoding to work. The search for "carla" below covers an
    // XML element as the field.
    EXPECT_EQ(search(server, index, "author contains josé").names, std::set<std::string>{"b.html"});
    EXPECT_EQ(search(server, index, "title contains bravo").names, std::set<std::string>{"b.html"});

    Found found = search(server, index, "carla");
    // Stops the test when nothing was found, because GetNthDoc(0) below needs a first result.
    ASSERT_EQ(found.results->Count(), 1);
    found.results->GetNthDoc(0);
    EXPECT_EQ(found.results->DocDetailItem("author"), "Carla");
    EXPECT_EQ(found.results->DocDetailItem("_type"), "XML");
    EXPECT_EQ(found.results->DocDetailItem("_location"), folder.Path("docs/sub"));
    EXPECT_EQ(found.results->DocDetailItem("_indexPath"), index);
    found = search(server, index, "banana");
    found.results->GetNthDoc(0);
    EXPECT_EQ(found.results->DocDetailItem("_title"), "Bravo & Co");
}

TEST_F(IndexJobTest, XmlIgnoreTagsAndBinaryFilesOptions) {
    // The length is given because the text holds zero bytes: 2 + 6 + 2 + 1 + 6 = 17.
    folder.Write("docs/data.bin", std::string("\x01\x02quokka\0\0\x7Fwombat", 17));
    auto options = server.NewOptions();
    options->SetXmlIgnoreTags("secret other");
    options->SetBinaryFiles(tvxengine::kBinaryDoNotIndex);
    options->Save();
    Run(true, true);
    EXPECT_TRUE(search(server, index, "zebra").names.empty());
    EXPECT_EQ(search(server, index, "cherry").names, std::set<std::string>{"c.xml"});
    EXPECT_TRUE(search(server, index, "quokka").names.empty());

    options->SetBinaryFiles(tvxengine::kBinaryFilterText);
    options->Save();
    // Creates the index anew on purpose: an add alone skips unchanged files, so data.bin would not
    // be looked at again under the new option.
    Run(true, true);
    // The two words stand on either side of the zero bytes, so finding both shows that filtering
    // does not end at the first zero.
    Found found = search(server, index, "quokka and wombat");
    ASSERT_EQ(found.names, std::set<std::string>{"data.bin"});
    found.results->GetNthDoc(0);
    EXPECT_EQ(found.results->DocDetailItem("_type"), "Binary");
}

TEST_F(IndexJobTest, AddSkipsUnchangedFilesAndRemoveDeletedDropsGoneOnes) {
    Run(true, true);
    RecordingHandler again;
    Run(false, true, &again);
    // ReceiveFileInfo is how the handler learns of files, so an empty list means that the job did
    // not take up any file again.
    EXPECT_TRUE(again.files.empty()) << "unchanged files are skipped";

    // The new text is 19 bytes long, exactly like the old one, so the size alone cannot reveal the
    // change.
    folder.Write("docs/a.txt", "alpha apricot grove");
    folder.Age("docs/a.txt", 10);
    RecordingHandler changed;
    Run(false, true, &changed);
    EXPECT_EQ(changed.files, std::vector<std::string>{"a.txt"});
    EXPECT_TRUE(search(server, index, "apple").names.empty());
    EXPECT_EQ(search(server, index, "apricot").names, std::set<std::string>{"a.txt"});

    std::filesystem::remove(folder.Path("docs/sub/c.xml"));
    auto remove = server.NewIndexJob();
    remove->SetIndexPath(index);
    remove->SetActionRemoveDeleted(true);
    remove->Execute();
    // DocsIndexed counts what the index holds after the job, not what the job handled: this job
    // adds nothing and reports the 2 documents that are left.
    EXPECT_EQ(remove->DocsIndexed(), 2);
    EXPECT_TRUE(search(server, index, "cherry").names.empty());

    folder.Write("docs/sub/c.xml", "<doc><body>cherry again</body></doc>");
    auto readd = Run(false, true);
    EXPECT_EQ(readd->DocsIndexed(), 3);
    EXPECT_EQ(search(server, index, "cherry again").names, std::set<std::string>{"c.xml"});
}

TEST_F(IndexJobTest, StopKeepingWorkCommitsTheDocumentsDone) {
    RecordingHandler handler;
    handler.abortAfter = 1;
    // Level -1 stops the job but keeps its work, while -2, used in the next tests, stops it and
    // discards the work.
    handler.abortLevel = -1;
    auto job = Run(true, true, &handler);
    EXPECT_EQ(handler.files.size(), 1u);
    // Opens the database with Xapian directly, so the count is what was committed to disk and not
    // what the job says of itself.
    EXPECT_EQ(Xapian::Database(index).get_doccount(), 1u);
}

TEST_F(IndexJobTest, StopImmediatelyLeavesTheIndexAsBefore) {
    folder.Write("docs/d.txt", "delta");
    Run(true, true);
    // Xapian raises the revision with each commit, so an equal number afterwards shows that the
    // old database is still in place. Equal document counts alone would not prove that.
    const Xapian::rev revision = Xapian::Database(index).get_revision();
    folder.Write("docs/e.txt", "echo");
    folder.Write("docs/f.txt", "foxtrot");
    RecordingHandler handler;
    handler.abortAfter = 1;
    handler.abortLevel = -2;
    auto job = Run(true, true, &handler);  // even the "create" is undone
    EXPECT_EQ(handler.files.size(), 1u);
    Xapian::Database after(index);
    EXPECT_EQ(after.get_revision(), revision);
    // The four are a.txt, b.html, c.xml and d.txt. Neither e.txt nor f.txt may show up, although
    // the job had already reported one file when it stopped.
    EXPECT_EQ(after.get_doccount(), 4u);
    EXPECT_EQ(search(server, index, "delta").names, std::set<std::string>{"d.txt"});
    EXPECT_TRUE(search(server, index, "echo or foxtrot").names.empty());
}

TEST_F(IndexJobTest, StopImmediatelyOnANewIndexLeavesNoIndex) {
    RecordingHandler handler;
    handler.abortAfter = 1;
    handler.abortLevel = -2;
    Run(true, true, &handler);
    // Checks for the folder itself, since an empty index left behind would be a result too.
    EXPECT_FALSE(std::filesystem::exists(index));
}

TEST_F(IndexJobTest, ThreadedJobReportsDoneAndAbortCanBeRepeated) {
    auto job = server.NewIndexJob();
    job->SetIndexPath(index);
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetToAddDir(docs);
    job->ExecuteInThread();
    while (!job->IsThreadDone(100)) {
    }
    EXPECT_TRUE(job->IsThreadDone(0));
    // Both calls come after the thread has finished and must neither hang nor undo the index,
    // which the count below confirms.
    job->AbortThread();
    job->AbortThreadImmediate();
    // Four and not three, because this job sets no exclude filter and tool.exe is indexed too.
    EXPECT_EQ(job->DocsIndexed(), 4);
    EXPECT_FALSE(job->Execute()) << "a job runs once";
}

TEST_F(IndexJobTest, CompressAndVerifyKeepTheIndexSearchable) {
    Run(true, true);
    auto job = server.NewIndexJob();
    job->SetIndexPath(index);
    job->SetActionCompress(true);
    job->SetActionVerify(true);
    // One job carries out both actions, so the verification covers the index that the compression
    // produced.
    EXPECT_TRUE(job->Execute()) << job->Errors().Text();
    EXPECT_EQ(search(server, index, "banana").names, std::set<std::string>{"b.html"});

    auto missing = server.NewIndexJob();
    missing->SetIndexPath(folder.Path("nothing"));
    missing->SetActionVerify(true);
    EXPECT_FALSE(missing->Execute());
    // The message must say that there is no index, so that a wrong path is not reported as a
    // damaged one.
    EXPECT_NE(missing->Errors().Item(0).find("No index"), std::string::npos);
}

TEST_F(IndexJobTest, MergeAddsTheDocumentsOfEverySource) {
    Run(true, true);
    // The second index lives in another folder and stores relative paths, while the first does
    // not. The merged index lies somewhere else again, so the merge has to carry over names of
    // both kinds.
    TempFolder other;
    other.Write("docs/m.txt", "mango");
    auto second = server.NewIndexJob();
    second->SetIndexPath(other.Path("index"));
    second->SetActionCreate(true);
    second->SetActionAdd(true);
    second->SetToAddDir(other.Path("docs"));
    second->SetCreateRelativePaths(true);
    second->Execute();

    auto merge = server.NewIndexJob();
    merge->SetIndexPath(folder.Path("merged"));
    merge->SetActionCreate(true);
    merge->SetActionMerge(true);
    // Each path is quoted and blanks separate them, so a path that contains a blank stays in one
    // piece.
    merge->SetIndexesToMerge(" \"" + index + "\" \"" + other.Path("index") + "\"");
    EXPECT_TRUE(merge->Execute()) << merge->Errors().Text();
    EXPECT_EQ(merge->DocsIndexed(), 4);
    Found found = search(server, folder.Path("merged"), "mango or apple");
    EXPECT_EQ(found.names, (std::set<std::string>{"a.txt", "m.txt"}));
    for (int i = 0; i < found.results->Count(); ++i) {
        found.results->GetNthDoc(i);
        // A relative name carried over without regard to the index it came from would point below
        // the wrong folder, so the name must lead to a real file.
        EXPECT_TRUE(std::filesystem::exists(found.results->DocName())) << found.results->DocName();
    }
}

TEST_F(IndexJobTest, RelativePathsResolveAgainstTheIndexFolder) {
    auto job = server.NewIndexJob();
    job->SetIndexPath(index);
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetToAddDir(docs);
    job->SetToAddExcludeFilters("*.exe");
    job->SetCreateRelativePaths(true);
    job->Execute();
    const std::string moved = folder.Path("moved");
    std::filesystem::create_directories(moved);
    // Index and documents move together and keep their position relative to each other. The old
    // absolute path no longer exists, so only a name resolved from the index's present folder can
    // give the path expected below.
    std::filesystem::rename(index, moved + "/index");
    std::filesystem::rename(docs, moved + "/docs");
    Found found = search(server, moved + "/index", "apple");
    ASSERT_EQ(found.results->Count(), 1);
    found.results->GetNthDoc(0);
    EXPECT_EQ(found.results->DocName(), moved + "/docs/a.txt");
}

TEST_F(IndexJobTest, TextInEveryEncodingIsFound) {
    std::string utf16 = "\xFF\xFE";
    const char16_t text[] = u"gr\u00FC\u00DFe aus utf";
    // Going through a u16string drops the terminating zero of the array, which would otherwise be
    // written as one more character. Each unit is written low byte first to match the FF FE mark,
    // so ü (00FC) becomes FC 00.
    for (char16_t unit : std::u16string(text)) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    folder.Write("docs/u16.txt", utf16);
    // The literal is split because the e would otherwise be read as a further digit of the \xDF
    // escape. The next file is split for the same reason.
    folder.Write("docs/cp.txt",
                 "gr\xFC\xDF"
                 "e aus latin");  // Windows-1252
    folder.Write("docs/u8.txt",
                 "\xEF\xBB\xBFGR\xC3\x9C\xC3\x9F"
                 "E aus bom");
    Run(true, true);
    EXPECT_EQ(search(server, index, "grüße").names,
              (std::set<std::string>{"u16.txt", "cp.txt", "u8.txt"}));
}

TEST_F(IndexJobTest, UnreadableFilesAreNamedInErrors) {
    const std::string locked = folder.Write("docs/locked.txt", "secret");
    // Locked only after it has been written. The run then has to be unprivileged, since root would
    // read the file in spite of its permissions.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const JobOutcome outcome = RunUnprivileged();
    EXPECT_NE(outcome.errors.find("Unable to read " + locked), std::string::npos) << outcome.errors;
    // Errors come one to a line, so the number of newlines is the number of errors.
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
        << "one error only: " << outcome.errors;
    EXPECT_EQ(outcome.indexed, 3);
}

// A folder that cannot be listed, the one to index or one below it, is named in the job's
// errors and in the engine's debug log with the system's reason; the files that can be read
// are indexed.
struct UnreadableFolderCase {
    const char* name;
    const char* folder;  // below the test folder, made unreadable
    long long indexed;   // of docs/a.txt, docs/b.html, docs/sub/c.xml, docs/sub/deeper/d.txt
};

void PrintTo(const UnreadableFolderCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes WithParamInterface rather than TestWithParam, because IndexJobTest already derives from
// testing::Test and a second copy of that base would be ambiguous.
class UnreadableFolderTest : public IndexJobTest,
                             public ::testing::WithParamInterface<UnreadableFolderCase> {};

TEST_P(UnreadableFolderTest, IsNamedInErrorsAndTheLog) {
    // Adds a file at a third level, so each case loses a different number of the four: locking
    // docs leaves 0, docs/sub leaves a.txt and b.html, and docs/sub/deeper leaves 3.
    folder.Write("docs/sub/deeper/d.txt", "delta");
    const std::string locked = folder.Path(GetParam().folder);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const std::string log = folder.Path("engine.log");
    // Set before the run, so a forked child inherits the setting and writes to the same log file.
    server.SetDebugLogging(log, 1);
    const JobOutcome outcome = RunUnprivileged();
    // Given back before the checks, because a folder without permissions cannot be listed, and so
    // cannot be emptied when the test folder is cleaned up.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    const std::string message = "Unable to read the folder " + locked + ": Permission denied";
    // Compares the whole text, so the folder must be named exactly once and nothing below it may
    // add an error of its own.
    EXPECT_EQ(outcome.errors, message + "\n");
    EXPECT_EQ(outcome.indexed, GetParam().indexed);
    EXPECT_NE(testsupport::readFile(log).find("IndexJob: " + message), std::string::npos)
        << testsupport::readFile(log);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableFolderTest,
                         ::testing::Values(UnreadableFolderCase{"TheFolderToIndex", "docs", 0},
                                           UnreadableFolderCase{"AFolderBelowIt", "docs/sub", 2},
                                           UnreadableFolderCase{"AFolderTwoLevelsDown",
                                                                "docs/sub/deeper", 3}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Files are read a few ahead of the one being stored: files that vanish after the job listed
// them are named in Errors, and the rest are indexed, whoever reads them.
class VanishingHandler : public tvxengine::JobStatusHandler {
public:
    explicit VanishingHandler(std::string folder) : folder_(std::move(folder)) {}
    void ReceiveFileInfo(const std::string& file, int percent) override {
        if (percent == 0 && !removed_) {
            removed_ = true;
            for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
                // Compares path texts, so the folder has to be given here spelled as it is given
                // to the job. Otherwise the reported file would not be recognized and would be
                // deleted as well.
                if (entry.path() != file) {
                    std::filesystem::remove(entry.path());
                }
            }
        }
    }

private:
    std::string folder_;
    bool removed_ = false;
};

TEST_F(IndexJobTest, FilesThatVanishWhileIndexingAreNamedInErrors) {
    for (int i = 0; i < 30; ++i) {
        folder.Write("many/f" + std::to_string(i) + ".txt", "word" + std::to_string(i));
    }
    VanishingHandler handler(folder.Path("many"));
    auto job = server.NewIndexJob();
    job->SetIndexPath(index);
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetToAddDir(folder.Path("many"));
    job->SetStatusHandler(&handler);
    EXPECT_FALSE(job->Execute());
    const tvxengine::StringList errors = job->Errors();
    // The exact number depends on how many files had been read ahead before the deletion, so only
    // a lower bound is certain.
    EXPECT_GE(errors.Count(), 1);
    for (int i = 0; i < errors.Count(); ++i) {
        EXPECT_NE(errors.Item(i).find("Unable to read " + folder.Path("many/f")),
                  std::string::npos);
        EXPECT_NE(errors.Item(i).find(": file not found"), std::string::npos);
    }
    // Every file is either indexed or named in an error, whatever the timing: with 4 read in time,
    // 26 errors make up the 30.
    EXPECT_EQ(job->DocsIndexed() + errors.Count(), 30);
}

// Feeds two texts and one file, the way a program indexes its own records.
class ListSource : public tvxengine::IndexDataSource {
public:
    explicit ListSource(std::vector<std::string> file) : files(std::move(file)) {}
    int Rewind() override {
        next = 0;
        return 0;
    }
    // Returns 0 with the next document's properties set, or -1 at the end. On entry the id and
    // word count still describe the document handed out by the call before, so they are recorded
    // first. The first call has no earlier document and skips this.
    int GetNextDoc() override {
        if (next > 0) {
            ids.push_back(DocId());
            wordCounts.push_back(DocWordCount());
        }
        if (next == 0) {
            SetDocName("orders#id=1");
            SetDocIsFile(false);
            SetDocText("id = 1\r\ncustomer = Walter Plinge\r\n");
            // Names and values alternate, separated by tabs. A star before a name makes the value
            // searchable without making the name a field, as the searches for "quiet" show.
            SetDocFields("customer\tWalter Plinge\t*note\tquiet\t");
        } else if (next == 1) {
            SetDocName("orders#id=2");
            // Does not set SetDocIsFile again: the false from the first record still holds, as
            // properties stay until they are replaced.
            SetDocText("id = 2\r\ncustomer = Agnes Nitt\r\n");
            SetDocFields("customer\tAgnes Nitt\t");
        } else if (next - 2 < static_cast<int>(files.size())) {
            SetDocName(files[static_cast<size_t>(next - 2)]);
            SetDocIsFile(true);
            // Clears the text and fields of the record before, which would otherwise stay set for
            // this file.
            SetDocText("");
            SetDocFields("");
        } else {
            return -1;
        }
        ++next;
        return 0;
    }
    std::vector<std::string> files;
    int next = 0;
    std::vector<long> ids;
    std::vector<long> wordCounts;
};

TEST_F(IndexJobTest, DataSourceDocumentsAreIndexedWithTheirFields) {
    ListSource source({folder.Path("docs/a.txt"), folder.Path("docs/missing.txt")});
    auto job = server.NewIndexJob();
    job->SetIndexPath(index);
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetDataSourceToIndex(&source);
    // A pattern: it covers "customer", which is why DocDetailItem can return that field below.
    job->SetStoredFields("cust*");
    job->Execute();
    EXPECT_EQ(job->DocsIndexed(), 3);
    ASSERT_EQ(job->Errors().Count(), 1);
    EXPECT_NE(job->Errors().Item(0).find("missing.txt"), std::string::npos);
    // Each id is recorded one call late. The first three entries belong to the two records and
    // a.txt, and the next call hands out the missing file.
    ASSERT_GE(source.ids.size(), 3u);  // the last one follows the unreadable file
    EXPECT_GT(source.ids[0], 0);
    EXPECT_NE(source.ids[1], source.ids[0]);
    EXPECT_EQ(source.wordCounts[0], 5);  // "id 1 customer walter plinge"

    Found found = search(server, index, "customer contains walter");
    ASSERT_EQ(found.results->Count(), 1);
    found.results->GetNthDoc(0);
    EXPECT_EQ(found.results->DocName(), "orders#id=1");
    EXPECT_EQ(found.results->DocDetailItem("customer"), "Walter Plinge");
    EXPECT_EQ(found.results->DocDetailItem("_type"), "Data");
    EXPECT_EQ(search(server, index, "quiet").names.size(), 1u) << "a *field's value is searchable";
    EXPECT_TRUE(search(server, index, "note contains quiet").names.empty());
    EXPECT_EQ(search(server, index, "orchard").names, std::set<std::string>{"a.txt"});
}

}  // namespace

namespace {

// Rows of a table: (name, text); every row is a document, even when names repeat or are empty.
class RowSource : public tvxengine::IndexDataSource {
public:
    explicit RowSource(std::vector<std::pair<std::string, std::string>> given)
        : rows(std::move(given)) {}
    // A source can serve several jobs only because of this reset. After one pass next equals the
    // number of rows, and GetNextDoc would report the end at once.
    int Rewind() override {
        next = 0;
        return 0;
    }
    int GetNextDoc() override {
        if (next >= static_cast<int>(rows.size())) {
            return -1;
        }
        SetDocName(rows[next].first);
        SetDocIsFile(false);
        SetDocText(rows[next].second);
        SetDocFields("");
        ++next;
        return 0;
    }
    std::vector<std::pair<std::string, std::string>> rows;
    int next = 0;
};

TEST_F(IndexJobTest, DataSourceRowsWithRepeatedOrEmptyNamesAllStay) {
    // Takes the source by reference, so the same object feeds both the first run and the repeated
    // one.
    const auto indexRows = [this](const std::string& path, RowSource& source, bool create) {
        auto job = server.NewIndexJob();
        job->SetIndexPath(path);
        job->SetActionCreate(create);
        job->SetActionAdd(true);
        job->SetDataSourceToIndex(&source);
        job->Execute();
        return job->DocsIndexed();
    };
    // Two rows share the name "7" and two have none. An index that told rows apart by name alone
    // would keep fewer than five.
    RowSource rows({{"7", "first kiwi"},
                    {"7", "second kiwi"},
                    {"", "third kiwi"},
                    {"", "fourth kiwi"},
                    {"8", "fifth kiwi"}});
    EXPECT_EQ(indexRows(index, rows, true), 5);
    EXPECT_EQ(search(server, index, "kiwi").results->Count(), 5);
    // Finds the later of the rows named "7" by its own word, so it has its own document with its
    // own text.
    EXPECT_EQ(search(server, index, "second").results->Count(), 1);

    // Indexed again, the rows replace the earlier ones instead of doubling them.
    EXPECT_EQ(indexRows(index, rows, false), 5);

    // A merge brings every row across.
    auto merge = server.NewIndexJob();
    const std::string target = folder.Path("merged");
    merge->SetIndexPath(target);
    merge->SetActionCreate(true);
    merge->SetActionMerge(true);
    merge->SetIndexesToMerge(index);
    merge->Execute();
    EXPECT_EQ(merge->DocsIndexed(), 5) << merge->Errors().Item(0);
    EXPECT_EQ(search(server, target, "kiwi").results->Count(), 5);
}

}  // namespace
