/*
 * Opens, writes, closes and sleeps through direct system calls, so that a signal handler can
 * produce a report.
 */
#include "platform/signalsafeio.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

int openCrashReportFile(const char* path) {
    // O_NONBLOCK makes a FIFO without a reader fail here instead of waiting for one.
    int fd = ::open(
        path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_SYNC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    // The checks look at the open descriptor, not the name, so swapping the name afterwards cannot
    // change their result.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAllSignalSafe(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as an error too, since retrying it could loop forever.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void closeSignalSafe(int fd) {
    if (fd >= 0)
        ::close(fd);
}

void pauseSignalSafe(int milliseconds) {
    // 1500 becomes 1 s and 500000000 ns. A signal can end the sleep early, and the rest is not
    // made up.
    struct timespec delay = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    ::nanosleep(&delay, nullptr);
}

}  // namespace platform
