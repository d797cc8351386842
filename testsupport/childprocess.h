// Running part of a test in a child process of its own, for what must not reach the test
// process: a /tmp of its own, a changed environment, files looked for at fixed places.
// Header-only, so that only the tests that include it build it.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace testsupport {

struct ChildOutcome {
    bool ran = false;    // the child ended with exit status 0
    std::string report;  // what the body returned
    std::string errors;  // what the child wrote to its standard error
};

namespace childprocess_detail {

inline bool writeProcFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return done;
}

inline void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace childprocess_detail

// Runs `body` in a forked child and returns the text it returns, with the child's standard
// error. A body that throws, or a child that a signal ends, leaves `ran` false.
inline ChildOutcome runInChild(const std::function<std::string()>& body) {
    ChildOutcome outcome;
    int report[2], errors[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return outcome;
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        return outcome;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::close(errors[0]);
        ::dup2(errors[1], 2);
        int status = 1;
        try {
            childprocess_detail::writeAll(report[1], body());
            status = 0;
        } catch (...) {
        }
        ::_exit(status);
    }
    ::close(report[1]);
    ::close(errors[1]);
    // Both pipes at once, so that a child with much to say on one is never left waiting.
    struct pollfd fds[2] = {{report[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
    std::string* texts[2] = {&outcome.report, &outcome.errors};
    int open = child > 0 ? 2 : 0;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    ::close(report[0]);
    ::close(errors[0]);
    int status = 0;
    outcome.ran = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                  WEXITSTATUS(status) == 0;
    return outcome;
}

// Gives the calling process a /tmp of its own: an empty tmpfs (mode 1777) over /tmp in a mount
// namespace of its own, so that /tmp/tolvenix-<uid> can be made as a case needs without
// touching the real one. A user who is not root gets the namespace inside a user namespace of
// their own, keeping their user and group numbers. Meant for a child of runInChild, which keeps
// the namespace for good. False, with errno set, when the system refuses.
inline bool mountOwnTmp() {
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        const std::string uid = std::to_string(::getuid());
        const std::string gid = std::to_string(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !childprocess_detail::writeProcFile("/proc/self/setgroups", "deny") ||
            !childprocess_detail::writeProcFile("/proc/self/uid_map", uid + " " + uid + " 1") ||
            !childprocess_detail::writeProcFile("/proc/self/gid_map", gid + " " + gid + " 1"))
            return false;
    }
    return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") == 0;
}

}  // namespace testsupport
