// The folder data source when files or folders cannot be read, seen by a user whom permission
// bits hold: nothing is skipped without a word. A folder that cannot be listed, or whose
// entries cannot be looked at, gives no list and says why; a file that cannot be read, or a
// folder gone once listed, ends the documents on an error that the index job also names.
//
// Root reads every file and folder, so a root test run makes each case in a child process as
// the user "nobody" (65534), the test folder opened to that user, and compares what it said.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "dorvel/folderdatasource.h"
#include "engine/indexjob.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"

namespace {

namespace fs = std::filesystem;
using dorvel::FolderDataSource;

// What `run` returns, run as a user whom permission bits hold: this one, or "nobody" in a
// child process when this one is root.
std::string AsUnprivilegedUser(const std::function<std::string()>& run) {
    if (geteuid() != 0)
        return run();
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe to a child process";
    const pid_t child = fork();
    if (child == -1)
        return "no child process";
    if (child == 0) {
        close(channel[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const std::string said = run();
        const ssize_t written = write(channel[1], said.data(), said.size());
        _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child could not run as the user nobody (status " + std::to_string(status) + ")";
    return said;
}

struct UnreadableCase {
    const char* name;
    // Makes the case in the folder "docs", which holds a.txt, b.txt and c.txt.
    void (*prepare)(const fs::path& docs);
    // Done once the files are listed, when not null.
    void (*afterListing)(const fs::path& docs);
    // What the source and the index job say; "D" stands for the folder "docs".
    const char* said;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.name;
}

// "D" in `text` replaced by `docs`.
std::string WithFolder(std::string text, const std::string& docs) {
    for (std::size_t at = text.find('D'); at != std::string::npos; at = text.find('D', at)) {
        text.replace(at, 1, docs);
        at += docs.size();
    }
    return text;
}

constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

class UnreadableFolderTest : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFolderTest, WhatCannotBeReadIsSaidNeverSkipped) {
    const UnreadableCase& c = GetParam();
    testsupport::TempFolder folder("dorvel-unreadable");
    const fs::path docs = folder / "docs";
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        folder.write(std::string("docs/") + name, std::string("words of ") + name);
    fs::permissions(folder.path(), fs::perms::all);
    fs::permissions(docs, fs::perms::all);
    c.prepare(docs);
    const std::string said = AsUnprivilegedUser([&]() -> std::string {
        FolderDataSource source((folder / "data" / "dorvel.log").string());
        if (const std::error_code error = source.GetFiles(docs.string()))
            return dorvel::FolderFailureText(docs.string(), error, source.EntryNotRead());
        if (c.afterListing != nullptr)
            c.afterListing(docs);
        source.Rewind();
        tvxengine::Server engine;
        auto job = engine.NewIndexJob();
        job->SetDataSourceToIndex(&source);
        job->SetIndexPath((folder / "index").string());
        job->SetActionCreate(true);
        job->SetActionAdd(true);
        job->Execute();
        return "given " + std::to_string(source.DocumentsGiven()) + ": " + source.ReadError() +
               " | job: " + job->Errors().Join(" + ");
    });
    EXPECT_EQ(said, WithFolder(c.said, docs.string()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableFolderTest,
    ::testing::Values(
        UnreadableCase{
            "AFileThatCannotBeRead",
            [](const fs::path& docs) { fs::permissions(docs / "b.txt", fs::perms::none); }, nullptr,
            "given 1: Cannot read \"D/b.txt\": Permission denied | job: Cannot read "
            "\"D/b.txt\": Permission denied"},
        UnreadableCase{"AFolderThatCannotBeListed",
                       [](const fs::path& docs) { fs::permissions(docs, fs::perms::none); },
                       nullptr, "Cannot index \"D\": Permission denied"},
        UnreadableCase{"AFolderThatMayBeListedButNotSearched",
                       [](const fs::path& docs) { fs::permissions(docs, kReadOnly); }, nullptr,
                       "given 0: Cannot read \"D/a.txt\": Permission denied | job: Cannot read "
                       "\"D/a.txt\": Permission denied"},
        // A link is looked at through what it leads to, which such a folder does not allow.
        UnreadableCase{"ALinkInAFolderThatMayNotBeSearched",
                       [](const fs::path& docs) {
                           for (const char* name : {"a.txt", "b.txt", "c.txt"})
                               fs::rename(docs / name, docs.parent_path() / name);
                           fs::create_symlink(docs.parent_path() / "a.txt", docs / "link.txt");
                           fs::permissions(docs, kReadOnly);
                       },
                       nullptr,
                       "Cannot index \"D\": \"D/link.txt\" cannot be looked at: Permission denied"},
        UnreadableCase{"AFolderGoneOnceListed", [](const fs::path&) {},
                       [](const fs::path& docs) { fs::remove_all(docs); },
                       "given 0: Cannot read \"D/a.txt\": No such file or directory | job: Cannot "
                       "read \"D/a.txt\": No such file or directory"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
