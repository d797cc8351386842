/*
 * Opens, reads, writes and closes one file through its descriptor while tracking position and size
 * itself. open() and openOwn() record the flags and access bits, get a descriptor and hand it to
 * takeOpened(), which fills in the size and times and empties the file if asked. After that
 * read64() and write64() work from position_ and size_, and canRead() and canWrite() gate them
 * through mode_. System failures land in lastError_, and some also go as a line to one writer
 * shared by the whole process.
 */
#include "common/dfile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/paths.h"
#include "common/textencoding.h"
#include "platform/fileio.h"
#include "platform/scopedfd.h"
#include "platform/tempfolder.h"

namespace common {

namespace {

std::atomic<DFile::ErrorLineWriter> errorLineWriter{nullptr};

// Set while this thread hands a report to the writer, whose own file may fail in turn.
thread_local bool reportingError = false;

// Names directly inside the user's temporary folder are opened without following a symbolic
// link, so that a link planted under a fixed name there cannot redirect the file.
bool liesInTemporaryFolder(std::string_view name) {
    // The comparison is on text and takes in direct children only: with folder "/tmp",
    // "/tmp/a.txt" matches, while "/tmp/x/a.txt" (folder part "/tmp/x") and a bare "a.txt" do not.
    std::string folder;
    if (platform::userTempFolder(folder) != 0)
        return false;
    const size_t separator = name.find_last_of("/\\");
    return separator != std::string_view::npos && name.substr(0, separator) == folder;
}

}  // namespace

void DFile::setErrorLineWriter(ErrorLineWriter writer) {
    errorLineWriter.store(writer);
}

DFile::DFile() = default;

DFile::~DFile() {
    DFile::close();
}

void DFile::reportError(const char* label, int64_t value) {
    const ErrorLineWriter writer = errorLineWriter.load();
    if (!writer || reportingError)
        return;
    reportingError = true;
    try {
        DString line;
        line.append("File I/O error on file \"");
        line.append(name_.view());
        line.append("\" ");
        line.append(label);
        if (value != 0)
            line.appendInt64(value);
        line.append(" error: ");
        line.appendInt32(lastError_);
        line.append(" {");
        line.append(systemCodePageToUtf8(platform::systemErrorText(lastError_)));
        line.append("} file size = ");
        line.appendInt64(size_);
        line.append(" pos = ");
        line.appendInt64(position_);
        writer(line.view());
    } catch (...) {
        // A report that cannot be built is dropped; file operations never throw.
    }
    // Reached after a caught exception too; otherwise one failed report would silence this thread
    // for good.
    reportingError = false;
}

// The caller must already have closed or handed over the descriptor, or it leaks. Unlike close(),
// this also clears the name, size, times and delete-on-close flag.
void DFile::reset() {
    handle_ = -1;
    ownsHandle_ = false;
    deleteOnClose_ = false;
    flags_ = 0;
    accessMode_ = 0;
    sharingMode_ = 0;
    lastError_ = 0;
    position_ = 0;
    mode_ = 0;
    creationTime_ = DateTimeRecord{};
    lastWriteTime_ = DateTimeRecord{};
    lastAccessSeconds_ = 0;
    lastAccessNanoseconds_ = 0;
    size_ = 0;
    name_.clear();
}

int DFile::open(std::string_view name, uint32_t flags) {
    if (isOpen())
        close();
    name_.assign(name);
    flags_ = flags;
    lastError_ = 0;
    size_ = 0;
    position_ = 0;
    // A system call reads a name only up to its first NUL, so "a\0b" would reach the file "a";
    // such names are refused before anything is opened.
    if (name.find('\0') != std::string_view::npos) {
        lastError_ = EINVAL;
        return -1;
    }

    const bool reading = (flags & kRead) != 0;
    const bool writing = (flags & kWrite) != 0;
    // kShareReadOrWrite yields write sharing only to a reader, and a reader takes no lock, so for
    // a writer kShareWrite alone decides: 0x406 locks exclusively, 0x446 shared.
    const bool othersMayWrite =
        (flags & kShareWrite) != 0 || ((flags & kShareReadOrWrite) != 0 && !writing);
    platform::FileOpenMode mode;
    mode.read = reading;
    mode.write = writing;
    mode.create = writing && (flags & kCreate) != 0;
    mode.noFollow = liesInTemporaryFolder(name);
    mode.lock = !writing         ? platform::FileLock::none
                : othersMayWrite ? platform::FileLock::shared
                                 : platform::FileLock::exclusive;
    accessMode_ =
        (reading ? static_cast<int>(kModeRead) : 0) | (writing ? static_cast<int>(kModeWrite) : 0);
    sharingMode_ = static_cast<int>(mode.lock);

    int error = 0;
    const int fd = platform::openFile(std::string(name), mode, error);
    if (fd < 0) {
        lastError_ = error;
        return -1;
    }
    takeOpened(fd);
    return 0;
}

platform::OwnFileStatus DFile::openOwn(std::string_view name, uint32_t flags) {
    if (isOpen())
        close();
    name_.assign(name);
    flags_ = flags | kWrite | kCreate;
    lastError_ = 0;
    size_ = 0;
    position_ = 0;
    if (name.find('\0') != std::string_view::npos) {
        lastError_ = EINVAL;
        return platform::OwnFileStatus::kFailed;
    }
    platform::ScopedFd fd;
    int error = 0;
    const platform::OwnFileStatus status =
        platform::openOwnFileForAppend(std::string(name), fd, error);
    if (status != platform::OwnFileStatus::kOpened) {
        lastError_ = error;
        return status;
    }
    const bool othersMayWrite = (flags & kShareWrite) != 0;
    const platform::FileLock lock =
        othersMayWrite ? platform::FileLock::shared : platform::FileLock::exclusive;
    // The lock comes before takeOpened(), which is where kTruncate acts, so a file held by another
    // opener is refused with its contents intact.
    if (int lockError = platform::lockOpenFile(fd.get(), lock)) {
        lastError_ = lockError;
        return platform::OwnFileStatus::kFailed;
    }
    // kRead may remain in flags_, but only the write bit is granted, so reads on such a file
    // return -1.
    accessMode_ = static_cast<int>(kModeWrite);
    sharingMode_ = static_cast<int>(lock);
    takeOpened(fd.release());
    return platform::OwnFileStatus::kOpened;
}

void DFile::takeOpened(int fd) {
    handle_ = fd;
    ownsHandle_ = true;
    // Set first because canWrite(), which the truncation below and setLength() depend on, reads
    // mode_.
    mode_ = static_cast<uint32_t>(accessMode_);

    platform::FileStatus status;
    if (int statusError = platform::fileStatus(fd, status)) {
        lastError_ = statusError;
        reportError("getHandleInfo", 0);
    } else {
        size_ = status.size;
        creationTime_ = DateTimeRecord::fromUnixTime(status.creationSeconds);
        lastWriteTime_ = DateTimeRecord::fromUnixTime(status.lastWriteSeconds);
        lastAccessSeconds_ = status.lastAccessSeconds;
        lastAccessNanoseconds_ = status.lastAccessNanoseconds;
    }
    position_ = 0;
    if (canWrite() && (flags_ & kTruncate) != 0)
        setLength(0);
}

int DFile::close() {
    if (handle_ < 0) {
        mode_ = 0;
        return 0;
    }
    int result = 0;
    const bool wasWritable = canWrite();
    // Through the descriptor, before it goes: needs the file's owner, not write permission.
    if (flags_ & kRestoreAccessTime)
        platform::setFileAccessTime(handle_, lastAccessSeconds_, lastAccessNanoseconds_);
    if (ownsHandle_) {
        if (int error = platform::closeFile(handle_)) {
            lastError_ = error;
            reportError("closeHandle", 0);
            result = -1;
        }
    }
    // Dropped even when closing failed, so a later close() or the destructor does not close a
    // number that may by then belong to another file.
    handle_ = -1;
    ownsHandle_ = false;
    if (deleteOnClose_ && wasWritable && name_.find("~~TolvenixTemp") >= 0)
        platform::removeFile(name_.toStdString());
    mode_ = 0;
    return result;
}

int64_t DFile::read(void* buffer, int64_t count) {
    return read64(buffer, count);
}

int64_t DFile::write(const void* buffer, int64_t count) {
    return write64(buffer, count);
}

int64_t DFile::read64(void* buffer, int64_t count) {
    // A zero-byte read tells whether data is left: 0 before the end, -1 at or past it or when not
    // readable.
    if (count <= 0)
        return count == 0 && canRead() && position_ < size_ ? 0 : -1;
    if (!canRead() || position_ >= size_) {
        std::memset(buffer, 0, static_cast<size_t>(count));
        return -1;
    }
    // With size_ 10, position_ 8 and count 5, wanted is 2; once two bytes are read, the other
    // three are zeroed, position_ becomes 10 and 2 is returned. The next read gives -1.
    const int64_t wanted = count < size_ - position_ ? count : size_ - position_;
    uint64_t done = 0;
    if (int error =
            platform::readFileAt(handle_, buffer, static_cast<uint64_t>(wanted), position_, done)) {
        lastError_ = error;
        reportError("os_read", count);
        done = 0;
    }
    std::memset(static_cast<char*>(buffer) + done, 0, static_cast<size_t>(count) - done);
    position_ += static_cast<int64_t>(done);
    return static_cast<int64_t>(done);
}

int64_t DFile::write64(const void* buffer, int64_t count) {
    if (!canWrite() || count < 0)
        return -1;
    uint64_t done = 0;
    if (int error =
            platform::writeFileAt(handle_, buffer, static_cast<uint64_t>(count), position_, done)) {
        lastError_ = error;
        reportError("os_write", count);
        done = 0;
    }
    position_ += static_cast<int64_t>(done);
    // size_ only grows here: writing 5 bytes at position 8 of a 10-byte file gives 13, while
    // writing them at position 0 leaves 10.
    if (position_ > size_)
        size_ = position_;
    return static_cast<int64_t>(done);
}

int DFile::seek(int64_t position) {
    if (!isOpen()) {
        lastError_ = EBADF;
        return -1;
    }
    if (int error = platform::seekFile(handle_, position)) {
        lastError_ = error;
        return -1;
    }
    // Not held to size_: past the end the next read64() returns -1, and a write64() that succeeds
    // there raises size_.
    position_ = position;
    return 0;
}

int DFile::setLength(int64_t length) {
    if (!canWrite())
        return -1;
    int error = platform::seekFile(handle_, length);
    if (error == 0)
        error = platform::setFileLength(handle_, length);
    if (error != 0) {
        lastError_ = error;
        reportError("setLength", length);
        return -1;
    }
    // position_ and size_ change only after both calls succeed, so a failure leaves the old values
    // in force.
    position_ = length;
    size_ = length;
    return 0;
}

}  // namespace common
