// DFile: a file stream with 64-bit sizes and positions and UTF-8 (byte) names.
//
// Open flags (combine with |):
//   kRead 0x01, kWrite 0x02, kCreate 0x04 (create when missing; only with kWrite),
//   kTruncate 0x20 (length 0 after opening; only with kWrite), kShareWrite 0x40,
//   kShareRead 0x80, kRestoreAccessTime 0x100 (put the last-access time back at close),
//   kShareReadOrWrite 0x400 (others may read, and write when this file does not).
// kCreate | kTruncate creates a new file or empties an existing one; kTruncate alone needs an
// existing file; kCreate alone opens or creates; neither opens an existing file only.
// Callers use kRead (0x01), 0x07, 0x27, 0x406 and 0x426.
//
// Sharing on Linux: others may always read. A file opened for writing takes an advisory lock
// (platform/fileio.h), exclusive unless kShareWrite lets others write, then shared; a file
// opened only for reading takes none. An open that meets a conflicting lock fails with EBUSY,
// as a sharing violation would, so a second writer of a log file finds it in use. Programs
// that open the file without a lock are not kept out.
//
// Reads never return stale bytes: a read at or past the end, or on a file not open for
// reading, zero-fills the buffer and returns -1, and a short read zero-fills the rest of the
// buffer. The size is the one read at open, raised by writes past the end.
//
// Every system failure becomes a return value and an error report line (see
// setErrorLineWriter); nothing throws. The last errno value stays in lastError().
#pragma once

#include <cstdint>
#include <string_view>

#include "common/datetimerecord.h"
#include "common/dstreambase.h"
#include "common/dstring.h"
#include "platform/ownfile.h"

namespace common {

class DFile : public DStreamBase {
public:
    enum OpenFlags : uint32_t {
        kRead = 0x01,
        kWrite = 0x02,
        kCreate = 0x04,
        kTruncate = 0x20,
        kShareWrite = 0x40,
        kShareRead = 0x80,
        kRestoreAccessTime = 0x100,
        kShareReadOrWrite = 0x400,
    };

    // Receives each error report line, such as
    //   File I/O error on file "/tmp/a.txt" os_write512 error: 28 {No space left on device}
    //   file size = 1024 pos = 1024
    // (one line). The program's diagnostic log installs a writer that writes the line while
    // it is on; without a writer nothing is reported. Lines raised while a line is being
    // written on the same thread (a log file failing to take its own report) are dropped.
    using ErrorLineWriter = void (*)(std::string_view line);
    static void setErrorLineWriter(ErrorLineWriter writer);

    DFile();
    // Closes the file.
    ~DFile() override;
    DFile(const DFile&) = delete;
    DFile& operator=(const DFile&) = delete;

    int64_t size() const override { return size_; }
    int64_t position() const override { return position_; }
    // read64 and write64 under the stream interface.
    int64_t read(void* buffer, int64_t count) override;
    int64_t write(const void* buffer, int64_t count) override;
    // Stores the position and moves the descriptor's offset; -1 when refused (negative, or
    // not open).
    int seek(int64_t position) override;
    // Only when writable: ends the file at `length` and moves there. -1 and an error report
    // ("setLength") on failure.
    int setLength(int64_t length) override;
    bool canWrite() const override { return (mode_ & kModeWrite) != 0; }
    bool canRead() const override { return (mode_ & kModeRead) != 0; }
    bool isFile() const override { return true; }

    // Forgets the descriptor and all state without closing it.
    virtual void reset();
    // Opens `name` with `flags` (closing any file open before). Reads the size and times,
    // sets the position to 0, and empties the file for kWrite | kTruncate. Returns 0, or -1
    // with the errno value in lastError().
    virtual int open(std::string_view name, uint32_t flags);
    // Opens `name` for writing as a file of the user's own (platform/ownfile.h), for a name in a
    // folder where others may have put something first: a symbolic link under it is never
    // followed, only a regular file of this user with no other name is opened, a new one gets
    // mode 0600, and every write goes to the file's end. kWrite and kCreate are implied;
    // kTruncate empties the file and kShareWrite takes the shared lock instead of the
    // exclusive one, as with open. Returns the status, with the errno value behind it in
    // lastError(): ELOOP, EPERM, EMLINK, ..., and EBUSY (kFailed) for a file another opener
    // holds.
    platform::OwnFileStatus openOwn(std::string_view name, uint32_t flags);
    // Closes an owned descriptor, restores the last-access time when asked, and removes the
    // file when delete-on-close is set, it was writable and its name contains
    // "~~TolvenixTemp". Returns 0, or -1 when closing failed (reported as "closeHandle").
    virtual int close();
    // Reads min(count, bytes left) at the position into `buffer`, zero-fills the rest of
    // `count`, advances, and returns the bytes read; -1 (buffer zeroed) at or past the end or
    // when not readable. A system failure is reported ("os_read") and counts as 0 bytes.
    virtual int64_t read64(void* buffer, int64_t count);
    // Writes at the position, advances, and raises the size when passing the end; -1 when not
    // writable. A system failure is reported ("os_write") and counts as 0 bytes.
    virtual int64_t write64(const void* buffer, int64_t count);

    bool isOpen() const { return handle_ >= 0; }
    const DString& name() const { return name_; }
    uint32_t flags() const { return flags_; }
    int lastError() const { return lastError_; }
    // Creation and last-write times (UTC) as read at open.
    const DateTimeRecord& creationTime() const { return creationTime_; }
    const DateTimeRecord& lastWriteTime() const { return lastWriteTime_; }
    void setDeleteOnClose(bool deleteOnClose) { deleteOnClose_ = deleteOnClose; }
    bool deleteOnClose() const { return deleteOnClose_; }

private:
    enum ModeBits : uint32_t { kModeRead = 1, kModeWrite = 2 };

    void reportError(const char* label, int64_t value);
    // Takes the descriptor just opened: reads the size and times, and empties the file for
    // kTruncate.
    void takeOpened(int fd);

    int handle_ = -1;
    bool ownsHandle_ = false;
    bool deleteOnClose_ = false;
    uint32_t flags_ = 0;
    int accessMode_ = 0;   // kModeRead | kModeWrite asked of the system
    int sharingMode_ = 0;  // the platform::FileLock taken
    int lastError_ = 0;
    int64_t position_ = 0;
    uint32_t mode_ = 0;
    DateTimeRecord creationTime_;
    DateTimeRecord lastWriteTime_;
    int64_t lastAccessSeconds_ = 0;
    int64_t lastAccessNanoseconds_ = 0;
    int64_t size_ = 0;
    DString name_;
};

}  // namespace common
