/*
 * Draws the secret from the kernel, writes it as hexadecimal text and compares presented values
 * with it. The second random source is tried only when the first fails, and it fills the buffer
 * from the start again.
 */
#include "plxprot/requestsecret.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace plxprot {

namespace {

constexpr size_t kSecretBytes = 32;

bool fillFromGetrandom(unsigned char* buffer, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        // May deliver fewer bytes than asked, hence the loop; a signal before any byte arrived is
        // retried.
        ssize_t got = getrandom(buffer + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    return true;
}

bool fillFromUrandom(unsigned char* buffer, size_t size) {
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    size_t filled = 0;
    while (filled < size) {
        ssize_t got = read(fd, buffer + filled, size - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of file also ends the loop, since retrying it would never finish; the size
        // comparison after close then reports the shortfall.
        if (got <= 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    close(fd);
    return filled == size;
}

}  // namespace

bool makeRequestSecret(std::string& secret) {
    secret.clear();
    unsigned char bytes[kSecretBytes];
    if (!fillFromGetrandom(bytes, sizeof bytes) && !fillFromUrandom(bytes, sizeof bytes)) {
        return false;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned char byte : bytes) {
        // High half first: the byte 0xa7 becomes "a7", so 32 bytes give 64 digits.
        secret.push_back(kDigits[byte >> 4]);
        secret.push_back(kDigits[byte & 0x0f]);
    }
    return true;
}

bool secretMatches(std::string_view presented, std::string_view expected) {
    // An empty expected secret matches nothing; otherwise an empty presented one would be
    // accepted.
    if (presented.size() != expected.size() || expected.empty()) {
        return false;
    }
    unsigned difference = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Differences are gathered without leaving the loop, so the number of rounds depends on
        // the length alone.
        difference |= static_cast<unsigned char>(presented[i] ^ expected[i]);
    }
    return difference == 0;
}

}  // namespace plxprot
