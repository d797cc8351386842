/*
 * Exercises DFile against the real file system: how open flags combine, how reads, writes and
 * seeks move position and size, how writers lock each other out, and what close, reset and
 * failures leave behind. Each test gets a new folder under /tmp from the fixture, and TearDown
 * deletes it. The helpers create and inspect files through the standard library, so results are
 * checked independently of DFile. The error line writer is static state of DFile: a test that
 * installs one clears the shared vector first and leaves it to TearDown to unset the writer.
 */
#include "common/dfile.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fileio.h"

using namespace common;

namespace {

class DFileTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dfile_test_XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // The writer is static, so without this it would stay installed for the tests that follow.
        DFile::setErrorLineWriter(nullptr);
        std::filesystem::remove_all(folder_);
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    void writeFile(const std::string& name, const std::string& content) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the caller opens it.
        std::ofstream(path(name), std::ios::binary) << content;
    }
    std::string readFile(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        // A missing file also gives an empty string here, so tests that care about the difference
        // call exists().
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) { return std::filesystem::exists(path(name)); }

    std::string folder_;
};

// As the cases show, 0x01 gives reading, 0x02 writing, 0x04 creates a missing file and 0x20
// empties an existing one. So 0x27 is all four together, while 0x21 leaves "hello" intact because
// the write bit is missing.
TEST_F(DFileTest, OpenFlags) {
    struct Case {
        uint32_t flags;
        bool existing;
        int result;
        int error;
        const char* content;  // afterwards; nullptr when the file must not exist
        bool canRead;
        bool canWrite;
    } cases[] = {
        {0x01, false, -1, ENOENT, nullptr, false, false},
        {0x01, true, 0, 0, "hello", true, false},
        {0x02, false, -1, ENOENT, nullptr, false, false},
        {0x02, true, 0, 0, "hello", false, true},
        {0x07, false, 0, 0, "", true, true},
        {0x07, true, 0, 0, "hello", true, true},
        {0x27, false, 0, 0, "", true, true},
        {0x27, true, 0, 0, "", true, true},
        // Truncate alone needs an existing file.
        {0x22, false, -1, ENOENT, nullptr, false, false},
        {0x22, true, 0, 0, "", false, true},
        // Create and truncate act only together with write.
        {0x05, false, -1, ENOENT, nullptr, false, false},
        {0x21, true, 0, 0, "hello", true, false},
        {0x406, false, 0, 0, "", false, true},
        {0x426, true, 0, 0, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.flags << (c.existing ? " existing" : " missing"));
        // Clears what the previous case left; removing a missing file is not an error.
        std::filesystem::remove(path("f.txt"));
        if (c.existing)
            writeFile("f.txt", "hello");
        DFile file;
        EXPECT_EQ(file.open(path("f.txt"), c.flags), c.result);
        EXPECT_EQ(file.lastError(), c.error);
        EXPECT_EQ(file.isOpen(), c.result == 0);
        EXPECT_EQ(file.canRead(), c.canRead);
        EXPECT_EQ(file.canWrite(), c.canWrite);
        EXPECT_EQ(file.position(), 0);
        // The name is kept even when the open failed.
        EXPECT_EQ(file.name(), path("f.txt"));
        if (c.content) {
            EXPECT_EQ(file.size(), static_cast<int64_t>(std::strlen(c.content)));
        }
        // Closing comes before the content check, so that check sees what finally stays on disk.
        file.close();
        EXPECT_FALSE(file.canRead());
        if (c.content)
            EXPECT_EQ(readFile("f.txt"), c.content);
        else
            EXPECT_FALSE(exists("f.txt"));
    }

    DFile directory;
    // A plain read-only open() of a directory succeeds on Linux, so EISDIR calls for a check
    // beyond that call.
    EXPECT_EQ(directory.open(folder_, DFile::kRead), -1);
    EXPECT_EQ(directory.lastError(), EISDIR);
    DFile withNul;
    // The explicit length 3 keeps the NUL inside the view. Cut off at the NUL, the name would
    // silently become "a".
    EXPECT_EQ(withNul.open(std::string_view("a\0b", 3), DFile::kRead), -1);
    EXPECT_EQ(withNul.lastError(), EINVAL);
}

TEST_F(DFileTest, ReadsZeroFill) {
    writeFile("data.bin", std::string(140, 'r'));
    DFile file;
    ASSERT_EQ(file.open(path("data.bin"), DFile::kRead), 0);
    ASSERT_EQ(file.seek(100), 0);
    // The 'x' filling makes bytes that a read left untouched differ from bytes it set to zero.
    std::vector<char> buffer(100, 'x');
    // 100 bytes with 40 left: 40 read, the last 60 zero.
    EXPECT_EQ(file.read64(buffer.data(), 100), 40);
    EXPECT_EQ(std::string(buffer.data(), 40), std::string(40, 'r'));
    EXPECT_EQ(std::string(buffer.data() + 40, 60), std::string(60, '\0'));
    EXPECT_EQ(file.position(), 140);
    // At the end: -1 and a zeroed buffer.
    std::fill(buffer.begin(), buffer.end(), 'x');
    EXPECT_EQ(file.read(buffer.data(), 100), -1);
    EXPECT_EQ(std::string(buffer.data(), 100), std::string(100, '\0'));
    // Seeking beyond the end succeeds; it is the read from there that returns -1.
    ASSERT_EQ(file.seek(500), 0);
    EXPECT_EQ(file.read64(buffer.data(), 10), -1);
    ASSERT_EQ(file.seek(0), 0);
    // Asking for zero bytes is a success with result 0, distinct from the -1 at the end of the
    // file.
    EXPECT_EQ(file.read64(buffer.data(), 0), 0);
    EXPECT_EQ(file.seek(-1), -1);
    EXPECT_EQ(file.lastError(), EINVAL);
    EXPECT_EQ(file.position(), 0);
    file.close();

    // A file not open for reading reads nothing but zeros.
    DFile writeOnly;
    ASSERT_EQ(writeOnly.open(path("data.bin"), DFile::kWrite), 0);
    std::fill(buffer.begin(), buffer.end(), 'x');
    // The file holds 140 bytes and the position is 0, so the -1 comes from the access mode and not
    // from reaching the end.
    EXPECT_EQ(writeOnly.read64(buffer.data(), 100), -1);
    EXPECT_EQ(std::string(buffer.data(), 100), std::string(100, '\0'));
}

// The content goes from "0123456789" to "0123ab6789", then "0123ab67WXYZ" with 12 bytes. Cutting
// at 5 leaves "0123a", and the last write appends at that position, giving "0123a!".
TEST_F(DFileTest, WritesAndLength) {
    DFile file;
    ASSERT_EQ(file.open(path("w.txt"), 0x27), 0);
    EXPECT_EQ(file.write64("0123456789", 10), 10);
    EXPECT_EQ(file.size(), 10);
    // Writing in the middle leaves the size alone; writing past the end grows it.
    ASSERT_EQ(file.seek(4), 0);
    EXPECT_EQ(file.write("ab", 2), 2);
    EXPECT_EQ(file.size(), 10);
    EXPECT_EQ(file.position(), 6);
    ASSERT_EQ(file.seek(8), 0);
    EXPECT_EQ(file.write64("WXYZ", 4), 4);
    EXPECT_EQ(file.size(), 12);
    // setLength moves to the length and ends the file there.
    EXPECT_EQ(file.setLength(5), 0);
    EXPECT_EQ(file.size(), 5);
    EXPECT_EQ(file.position(), 5);
    EXPECT_EQ(file.write64("!", 1), 1);
    file.close();
    EXPECT_EQ(readFile("w.txt"), "0123a!");

    DFile reader;
    ASSERT_EQ(reader.open(path("w.txt"), DFile::kRead), 0);
    EXPECT_EQ(reader.write64("x", 1), -1);
    EXPECT_EQ(reader.setLength(0), -1);
    EXPECT_EQ(reader.size(), 6);
}

TEST_F(DFileTest, SixtyFourBitPositions) {
    // The operand must be 64 bits wide before the shift, since 5 << 30 is 5368709120 and overflows
    // a 32-bit int.
    const int64_t fiveGigabytes = int64_t{5} << 30;
    DFile file;
    ASSERT_EQ(file.open(path("big.bin"), 0x27), 0);
    ASSERT_EQ(file.setLength(fiveGigabytes), 0);  // sparse
    // The three bytes "xyz" end exactly at the old length, so only the "!" after them grows the
    // file, by one.
    ASSERT_EQ(file.seek(fiveGigabytes - 3), 0);
    EXPECT_EQ(file.write64("xyz", 3), 3);
    EXPECT_EQ(file.write64("!", 1), 1);
    EXPECT_EQ(file.size(), fiveGigabytes + 1);
    file.close();

    DFile reader;
    ASSERT_EQ(reader.open(path("big.bin"), DFile::kRead), 0);
    EXPECT_EQ(reader.size(), fiveGigabytes + 1);
    ASSERT_EQ(reader.seek(fiveGigabytes - 4), 0);
    char buffer[8];
    // Five bytes remain from here: one zero from the sparse part, then "xyz!". The other three of
    // the eight are zero fill.
    EXPECT_EQ(reader.read64(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 8), std::string("\0xyz!\0\0\0", 8));
}

TEST_F(DFileTest, WritersLockEachOtherOut) {
    DFile log;
    ASSERT_EQ(log.open(path("app.log"), 0x426), 0);
    // A second log writer meets the lock, as with a file another program has in use.
    DFile secondLog;
    // Both objects live in one process, so the lock must belong to the open file and not to the
    // process.
    EXPECT_EQ(secondLog.open(path("app.log"), 0x406), -1);
    EXPECT_EQ(secondLog.lastError(), EBUSY);
    // Readers are never kept out.
    DFile reader;
    EXPECT_EQ(reader.open(path("app.log"), DFile::kRead), 0);
    {
        DFile writer;
        EXPECT_EQ(writer.open(path("app.log"), 0x07), -1);
    }
    log.close();
    // The object whose open failed can be used again for another try.
    EXPECT_EQ(secondLog.open(path("app.log"), 0x406), 0);
    secondLog.close();

    // Writers that let others write share the file, and keep out one that does not.
    DFile shared1;
    DFile shared2;
    ASSERT_EQ(shared1.open(path("shared.txt"), 0x47), 0);
    // 0x40 is the bit that lets others write; both sides carry it here, and the opener without it
    // is refused below.
    EXPECT_EQ(shared2.open(path("shared.txt"), 0x46), 0);
    DFile exclusive;
    EXPECT_EQ(exclusive.open(path("shared.txt"), 0x06), -1);
    EXPECT_EQ(exclusive.lastError(), EBUSY);
    shared1.close();
    shared2.close();
    EXPECT_EQ(exclusive.open(path("shared.txt"), 0x06), 0);

    // Destruction closes and so releases the lock.
    {
        DFile scoped;
        ASSERT_EQ(scoped.open(path("scoped.txt"), 0x07), 0);
    }
    DFile after;
    EXPECT_EQ(after.open(path("scoped.txt"), 0x07), 0);
}

TEST_F(DFileTest, ResetForgetsWithoutClosing) {
    DFile file;
    ASSERT_EQ(file.open(path("r.txt"), 0x07), 0);
    file.reset();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.name(), "");
    EXPECT_EQ(file.size(), 0);
    // The descriptor is still open, so its lock still holds.
    DFile other;
    // The object no longer knows the descriptor, so a refused second writer is the evidence that
    // it is still open.
    EXPECT_EQ(other.open(path("r.txt"), 0x07), -1);
    EXPECT_EQ(other.lastError(), EBUSY);
}

TEST_F(DFileTest, RestoresAccessTime) {
    writeFile("a.txt", "content");
    const struct timespec original[2] = {{1000000000, 0}, {1100000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("a.txt").c_str(), original, 0), 0);
    // UTIME_OMIT leaves the modification time as it is, so only the access time moves.
    const struct timespec touched[2] = {{1200000000, 0}, {0, UTIME_OMIT}};
    auto accessTime = [&] {
        struct stat st;
        stat(path("a.txt").c_str(), &st);
        return st.st_atim.tv_sec;
    };

    // The two flag values differ just in 0x100, which asks close() to put the access time back.
    for (uint32_t flags : {0x101u, 0x01u}) {
        ASSERT_EQ(utimensat(AT_FDCWD, path("a.txt").c_str(), original, 0), 0);
        DFile file;
        ASSERT_EQ(file.open(path("a.txt"), flags), 0);
        // 1100000000 seconds after the epoch, the modification time set above.
        EXPECT_EQ(file.lastWriteTime().utcText(), "2004-11-09 11:33:20Z");
        char buffer[7];
        EXPECT_EQ(file.read64(buffer, 7), 7);
        // As if reading had moved the access time on.
        ASSERT_EQ(utimensat(AT_FDCWD, path("a.txt").c_str(), touched, 0), 0);
        file.close();
        EXPECT_EQ(accessTime(), flags & 0x100 ? 1000000000 : 1200000000) << flags;
    }
}

// Removal takes three things at once: the special name form, a file open for writing, and the
// request itself. Each of the last three cases lacks one of them.
TEST_F(DFileTest, DeleteOnClose) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool deleteOnClose;
        bool removed;
    } cases[] = {
        {"x~~TolvenixTemp1.tmp", 0x07, true, true},
        {"x~~TolvenixTemp2.tmp", 0x01, true, false},  // not writable
        {"x~~TolvenixTemp3.tmp", 0x07, false, false},
        {"ordinary.tmp", 0x07, true, false},
    };
    for (const Case& c : cases) {
        writeFile(c.name, "data");
        DFile file;
        ASSERT_EQ(file.open(path(c.name), c.flags), 0);
        file.setDeleteOnClose(c.deleteOnClose);
        file.close();
        EXPECT_EQ(exists(c.name), !c.removed) << c.name;
    }
}

// Global because the writers below are plain functions and have no object to store into.
std::vector<std::string> reportedLines;

void collectLine(std::string_view line) {
    reportedLines.emplace_back(line);
}

TEST_F(DFileTest, ErrorReportLine) {
    reportedLines.clear();
    // Writers that let others write, so that parallel tests can use /dev/full too.
    DFile full;
    // On Linux, writing to /dev/full fails with ENOSPC, which gives a full disk on demand.
    ASSERT_EQ(full.open("/dev/full", DFile::kWrite | DFile::kShareWrite), 0);
    EXPECT_EQ(full.write64("hello", 5), 0);  // nothing reported without a writer
    EXPECT_TRUE(reportedLines.empty());

    DFile::setErrorLineWriter(collectLine);
    // A failed write returns 0 bytes written, while a failed setLength returns -1.
    EXPECT_EQ(full.write64("hello", 5), 0);
    EXPECT_EQ(full.lastError(), ENOSPC);
    EXPECT_EQ(full.position(), 0);
    EXPECT_EQ(full.setLength(10), -1);
    // The message text is fetched from the system layer, so the expectation does not depend on its
    // wording.
    const std::string noSpace = platform::systemErrorText(ENOSPC);
    const std::string invalid = platform::systemErrorText(EINVAL);
    // Fatal on purpose, since the indexing below needs both lines.
    ASSERT_EQ(reportedLines.size(), 2u);
    // The byte count or length follows the operation name without a space: "os_write5" is a write
    // of 5 bytes.
    EXPECT_EQ(reportedLines[0], "File I/O error on file \"/dev/full\" os_write5 error: 28 {" +
                                    noSpace + "} file size = 0 pos = 0");
    EXPECT_EQ(reportedLines[1], "File I/O error on file \"/dev/full\" setLength10 error: 22 {" +
                                    invalid + "} file size = 0 pos = 0");
}

// A writer whose own file fails, as a log file on a full disk would.
void failingWriter(std::string_view line) {
    // Recorded before the nested failure, so a nested report that got through would raise the
    // count above 1.
    reportedLines.emplace_back(line);
    DFile logFile;
    ASSERT_EQ(logFile.open("/dev/full", DFile::kWrite | DFile::kShareWrite), 0);
    EXPECT_EQ(logFile.write64(line.data(), 1), 0);
}

TEST_F(DFileTest, ReportOfAReportIsDropped) {
    reportedLines.clear();
    DFile::setErrorLineWriter(failingWriter);
    DFile full;
    ASSERT_EQ(full.open("/dev/full", DFile::kWrite | DFile::kShareWrite), 0);
    EXPECT_EQ(full.write64("x", 1), 0);
    EXPECT_EQ(reportedLines.size(), 1u);
}

TEST_F(DFileTest, LongNames) {
    // Several components of 100 characters: a name far beyond 260 characters.
    std::string name = folder_;
    for (int i = 0; i < 3; ++i) {
        name += "/" + std::string(100, static_cast<char>('a' + i));
        ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    }
    // With a 22-character folder the path comes to 22 + 3 * 101 + 101 = 426 bytes, while each
    // component stays below the usual limit of 255. The accented letters take two bytes each in
    // UTF-8.
    name += "/\xc3\xa9t\xc3\xa9-" + std::string(90, 'z') + ".txt";
    ASSERT_GT(name.size(), 300u);
    DFile file;
    ASSERT_EQ(file.open(name, 0x27), 0);
    EXPECT_EQ(file.write64("long", 4), 4);
    file.close();
    EXPECT_TRUE(std::filesystem::exists(name));
}

TEST_F(DFileTest, NoSymbolicLinksInTheTemporaryFolder) {
    const char* saved = getenv("TMPDIR");
    // Copied because the setenv call below may invalidate the pointer from getenv. The pointer
    // itself then serves only to tell an unset variable from an empty one.
    const std::string savedValue = saved ? saved : "";
    ASSERT_EQ(mkdir(path("tmp").c_str(), 0700), 0);
    setenv("TMPDIR", path("tmp").c_str(), 1);
    writeFile("target.txt", "keep");
    ASSERT_EQ(symlink(path("target.txt").c_str(), path("tmp/Tolvenix_plexor.log").c_str()), 0);
    ASSERT_EQ(symlink(path("target.txt").c_str(), path("elsewhere.txt").c_str()), 0);

    DFile planted;
    // 0x426 includes truncation, so following the link would empty target.txt; the check that it
    // still reads "keep" would show that.
    EXPECT_EQ(planted.open(path("tmp/Tolvenix_plexor.log"), 0x426), -1);
    EXPECT_EQ(planted.lastError(), ELOOP);
    EXPECT_EQ(readFile("target.txt"), "keep");
    // Elsewhere a link is followed as usual.
    DFile linked;
    EXPECT_EQ(linked.open(path("elsewhere.txt"), DFile::kRead), 0);
    EXPECT_EQ(linked.size(), 4);

    // The environment is shared by the whole process, so later tests need the old value back, or
    // no variable if there was none.
    if (saved)
        setenv("TMPDIR", savedValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

}  // namespace
