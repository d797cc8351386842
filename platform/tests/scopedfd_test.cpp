/*
 * Checks that a ScopedFd closes its descriptor exactly once, that readAll and writeAll move whole
 * contents and return an errno value on failure, and that replaceFileAtomically swaps a file
 * without leaving a temporary. The descriptor tests work on pipes and ask the kernel whether a
 * number is still open. The replace tests each work in their own temporary folder and look at
 * content, mode, links and the number of entries left. Mode tests also change the process-wide
 * umask, which UmaskScope restores when the test ends.
 */
#include "platform/scopedfd.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "testsupport/tempfolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// F_GETFD only reads descriptor flags, so it fails for a closed number and changes nothing.
// Numbers are reused, so the answer is meaningful only while nothing else has been opened since
// the close.
bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

mode_t modeOf(const fs::path& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    return st.st_mode & 07777;
}

// The empty braces become the end iterator. Dot files are counted, so a hidden temporary would
// show up too.
size_t entriesIn(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// Sets the process's umask for one test and puts the old one back.
class UmaskScope {
public:
    // The umask call sets the new mask and returns the previous one, which is the value to
    // restore.
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }

private:
    mode_t old_;
};

static_assert(std::is_nothrow_move_constructible_v<ScopedFd>);
static_assert(std::is_nothrow_move_assignable_v<ScopedFd>);
// A copy would leave two owners closing the same number, and the second close could hit an
// unrelated file opened in between.
static_assert(!std::is_copy_constructible_v<ScopedFd>);

TEST(ScopedFdTest, ClosesOnceWhateverPathOwnershipTakes) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        ScopedFd first(ends[0]);
        ScopedFd moved(std::move(first));
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(moved.get(), ends[0]);
        ScopedFd assigned(ends[1]);
        assigned = std::move(moved);  // closes the write end it held
        EXPECT_FALSE(isOpen(ends[1]));
        EXPECT_TRUE(isOpen(ends[0]));
        EXPECT_EQ(assigned.get(), ends[0]);
    }
    EXPECT_FALSE(isOpen(ends[0]));

    ASSERT_EQ(::pipe(ends), 0);
    ScopedFd kept(ends[0]);
    // The temporary is destroyed at the end of this statement, so the descriptor stays open only
    // if release has taken it away from the object.
    int released = ScopedFd(ends[1]).release();
    EXPECT_TRUE(isOpen(released));
    kept.reset(released);
    EXPECT_FALSE(isOpen(ends[0]));
    EXPECT_EQ(kept.close(), 0);
    EXPECT_FALSE(isOpen(released));
    EXPECT_EQ(kept.close(), 0);  // nothing left to close
}

TEST(ScopedFdTest, DestructorKeepsTheErrnoOfTheFailureBeforeIt) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    {
        ScopedFd fd(ends[0]);
        // Set as the last step in the scope, so only the destructor runs between this and the
        // check. Code can then leave a scope after a failure and still report the right errno.
        errno = ENOSPC;
    }
    EXPECT_EQ(errno, ENOSPC);
}

TEST(ScopedFdTest, WriteAllAndReadAllCarryMoreThanAPipeHolds) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ScopedFd readEnd(ends[0]);
    std::string data;
    // Numbered lines make a lost, repeated or swapped chunk visible in the comparison.
    for (int i = 0; data.size() < 1000000; ++i)
        data += std::to_string(i) + '\n';
    // Starts at a value that is not success, so a writer that never stored its result fails the
    // check.
    int writeError = -1;
    // The writer needs its own thread: it blocks once the pipe is full and goes on only as the
    // main thread reads.
    std::thread writer([&] {
        // Closing the write end when the thread finishes is what gives readAll its end of file;
        // otherwise it would wait forever.
        ScopedFd writeEnd(ends[1]);
        writeError = writeAll(writeEnd.get(), data);
    });
    std::string out = "before:";
    EXPECT_EQ(readAll(readEnd.get(), out), 0);
    // The join must come before writeError is read, since the other thread writes it.
    writer.join();
    EXPECT_EQ(writeError, 0);
    EXPECT_EQ(out, "before:" + data);  // appended, not replaced
}

TEST(ScopedFdTest, ReadAllStartsAtTheFilePositionAndReportsErrors) {
    testsupport::TempFolder folder;
    fs::path path = folder.write("f.txt", "header|body of the file");
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    // "header|" is 7 bytes long, so reading starts at the "b" of "body".
    ASSERT_EQ(::lseek(fd.get(), 7, SEEK_SET), 7);
    std::string out;
    EXPECT_EQ(readAll(fd.get(), out), 0);
    EXPECT_EQ(out, "body of the file");

    // A folder can be opened for reading, but read on it fails with EISDIR, which gives a read
    // error on a valid descriptor.
    ScopedFd folderFd(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    out = "kept";
    EXPECT_EQ(readAll(folderFd.get(), out), EISDIR);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(writeAll(-1, "x"), EBADF);
}

// One replace: the umask in force, the file replaced (mode, or none), the option, the result.
struct ModeCase {
    const char* name;
    mode_t umask;
    int existingMode;  // -1: no file yet
    bool keepMode;
    mode_t expected;
};

// Lets the test framework print a case by name in its messages instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const ModeCase& c) {
    return out << c.name;
}

class ReplaceModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ReplaceModeTest, NewFileGetsTheExpectedMode) {
    const ModeCase& c = GetParam();
    testsupport::TempFolder folder;
    fs::path path = folder / "file";
    if (c.existingMode >= 0) {
        folder.write("file", "old");
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.existingMode)), 0);
    }
    // Set only after the old file is in place, so the mask governs the replacement and not the
    // preparation.
    UmaskScope mask(c.umask);
    ReplaceOptions options;
    options.keepMode = c.keepMode;
    ASSERT_EQ(replaceFileAtomically(path.string(), "new", options), 0);
    EXPECT_EQ(testsupport::readFile(path), "new");
    EXPECT_EQ(modeOf(path), c.expected);
    EXPECT_EQ(entriesIn(folder.path()), 1u) << "a temporary file was left behind";
}

// Without a kept mode the result is 0666 with the umask bits removed: 022 gives 0644, 027 gives
// 0640. In "KeptModeWiderThanUmask" the old 0664 must survive umask 077, so passing the mode to
// open is not enough, as that would yield 0600.
INSTANTIATE_TEST_SUITE_P(
    Modes, ReplaceModeTest,
    ::testing::Values(ModeCase{"NewFileUmask022", 022, -1, false, 0644},
                      ModeCase{"NewFileUmask077", 077, -1, false, 0600},
                      ModeCase{"NewFileUmask002", 002, -1, false, 0664},
                      ModeCase{"ReplacedFileGetsUmaskMode", 022, 0600, false, 0644},
                      ModeCase{"KeptModeOfPrivateFile", 022, 0600, true, 0600},
                      ModeCase{"KeptModeWiderThanUmask", 077, 0664, true, 0664},
                      ModeCase{"KeepModeWithoutFileUsesUmask", 027, -1, true, 0640}),
    [](const ::testing::TestParamInfo<ModeCase>& testCase) {
        return std::string(testCase.param.name);
    });

TEST(ReplaceFileTest, FailureLeavesTheOldFileAndNoTemporary) {
    testsupport::TempFolder folder;
    EXPECT_EQ(replaceFileAtomically((folder / "no/such/folder/f").string(), "x"), ENOENT);
    // A folder cannot be renamed over by a file.
    fs::create_directory(folder / "sub");
    EXPECT_EQ(replaceFileAtomically((folder / "sub").string(), "x"), EISDIR);
    EXPECT_TRUE(fs::is_directory(folder / "sub"));
    // The one entry is "sub" itself, so the failed rename has cleaned up its temporary.
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(ReplaceFileTest, ALinkIsReplacedOrWrittenThroughAsAsked) {
    testsupport::TempFolder folder;
    fs::create_directories(folder / "real");
    fs::create_directories(folder / "links");
    fs::path target = folder.write("real/hive", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::path link = folder / "links/hive";
    // A relative link target is resolved from the folder holding the link, here "links", not from
    // the working directory.
    fs::create_symlink("../real/hive", link);

    ReplaceOptions through;
    through.followLinks = true;
    through.keepMode = true;
    ASSERT_EQ(replaceFileAtomically(link.string(), "through", through), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testsupport::readFile(target), "through");
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(entriesIn(folder / "real"), 1u);
    EXPECT_EQ(entriesIn(folder / "links"), 1u);

    // With default options the link itself is replaced by a regular file, and its former target
    // keeps the earlier content.
    ASSERT_EQ(replaceFileAtomically(link.string(), "replaced"), 0);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(testsupport::readFile(link), "replaced");
    EXPECT_EQ(testsupport::readFile(target), "through");
}

TEST(ReplaceFileTest, LinkChainsDanglingLinksAndLoops) {
    testsupport::TempFolder folder;
    fs::create_directories(folder / "a/b");
    // The chain mixes both kinds of target: "first" is relative to folder "a" and leads to
    // a/b/second, which holds an absolute path to a/b/target.
    fs::create_symlink("b/second", folder / "a/first");
    fs::create_symlink((folder / "a/b/target").string(), folder / "a/b/second");
    ReplaceOptions through;
    through.followLinks = true;
    // The chain ends at a missing file, which is created.
    ASSERT_EQ(replaceFileAtomically((folder / "a/first").string(), "made", through), 0);
    EXPECT_EQ(testsupport::readFile(folder / "a/b/target"), "made");
    EXPECT_TRUE(fs::is_symlink(folder / "a/first"));
    EXPECT_TRUE(fs::is_symlink(folder / "a/b/second"));

    std::string resolved;
    EXPECT_EQ(resolveFinalLinks((folder / "a/first").string(), resolved), 0);
    EXPECT_EQ(resolved, (folder / "a/b/target").string());
    // A path that is not a link comes back unchanged.
    EXPECT_EQ(resolveFinalLinks((folder / "a/b/target").string(), resolved), 0);
    EXPECT_EQ(resolved, (folder / "a/b/target").string());

    fs::create_symlink("loop2", folder / "loop1");
    fs::create_symlink("loop1", folder / "loop2");
    EXPECT_EQ(replaceFileAtomically((folder / "loop1").string(), "x", through), ELOOP);
    EXPECT_TRUE(fs::is_symlink(folder / "loop1"));
}

}  // namespace
}  // namespace platform
