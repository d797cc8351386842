/*
 * Works out the names that belong to an index folder (lock file, compacted copy, previous copy),
 * finds the folder that holds a whole index, and opens it or puts it back in place. The names all
 * go through folderName, so an index given with or without a final '/' leads to the same siblings.
 * Readers use readableIndexFolder, which only looks; recoverIndexFolder changes the disk and is
 * for a job that holds the write lock.
 */
#include "tvxen600/index/indexfolder.h"

#include <cstdlib>
#include <filesystem>

namespace tvxengine::detail {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockFileName = "tvxen600.lock";

// `index` without the separators that may end it, so that a suffix names a sibling.
std::string folderName(const std::string& index) {
    // "/data/index//" becomes "/data/index"; a lone "/" is kept, as it would otherwise turn into
    // an empty name.
    std::string name = index;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    return name;
}

// True when `folder` holds nothing but, at most, its lock file.
bool emptyButTheLock(const std::string& folder) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->path().filename() != kLockFileName) {
            return false;
        }
    }
    // A folder that cannot be read does not count as empty, so recoverIndexFolder leaves it alone.
    return !ec;
}

}  // namespace

std::string indexFolderName(const std::string& index) {
    return folderName(index);
}

std::string indexLockFile(const std::string& folder) {
    const std::string name = folderName(folder);
    if (name.empty()) {
        return kLockFileName;
    }
    // Only the root "/" still ends in a separator here, and it gets no second one.
    return name + (name.back() == '/' ? "" : "/") + kLockFileName;
}

bool holdsIndex(const std::string& folder) {
    std::error_code ec;
    // The marker files of Xapian's glass and chert formats; either one is enough.
    return fs::exists(fs::path(folder) / "iamglass", ec) ||
           fs::exists(fs::path(folder) / "iamchert", ec);
}

std::string compactedCopyFolder(const std::string& index) {
    return folderName(index) + ".compact-tmp";
}

std::string previousCopyFolder(const std::string& index) {
    return folderName(index) + ".compact-old";
}

bool isRemoteIndex(const std::string& index) {
    return index.rfind("tcp://", 0) == 0;
}

Xapian::Database openIndexForReading(const std::string& index) {
    if (!isRemoteIndex(index)) {
        return Xapian::Database(readableIndexFolder(index));
    }
    const std::string address = index.substr(6);
    const size_t colon = address.rfind(':');
    unsigned long port = 0;
    // The last colon divides host and port, and neither side may be empty.
    if (colon != std::string::npos && colon > 0 && colon + 1 < address.size()) {
        // Takes the digits up to a '/' if one follows: "host:8000/" gives "8000". Without a '/'
        // the length is larger than the rest of the text, and substr stops at its end.
        const std::string digits = address.substr(colon + 1, address.find('/', colon) - colon - 1);
        char* end = nullptr;
        port = std::strtoul(digits.c_str(), &end, 10);
        // Text after the digits, as in "80a", makes the whole port invalid; 0 leads to the error
        // below.
        if (digits.empty() || *end != '\0') {
            port = 0;
        }
    }
    if (port == 0 || port > 65535) {
        throw Xapian::InvalidArgumentError("not a remote index address (tcp://HOST:PORT): " +
                                           index);
    }
    return Xapian::Remote::open(address.substr(0, colon), static_cast<unsigned>(port), 60000,
                                10000);
}

std::string readableIndexFolder(const std::string& index) {
    // The index folder wins whenever it holds an index, even with a previous copy beside it, which
    // is then only remains.
    if (!holdsIndex(index)) {
        const std::string previous = previousCopyFolder(index);
        if (holdsIndex(previous)) {
            return previous;
        }
    }
    return index;
}

bool recoverIndexFolder(const std::string& index, std::string& error) {
    const std::string previous = previousCopyFolder(index);
    const std::string copy = compactedCopyFolder(index);
    std::error_code ec;
    if (!holdsIndex(index) && holdsIndex(previous)) {
        // An empty folder is what a failed open may have left, its lock file what a job that
        // looked for the index meanwhile made; rename replaces the folder once it is empty.
        if (fs::exists(index, ec) && !emptyButTheLock(index)) {
            error = "The index " + index + " was being compressed; its previous copy is in " +
                    previous + " but " + index + " holds other files";
            return false;
        }
        // Only the lock file can be in the folder at this point, and rename needs it empty.
        fs::remove(indexLockFile(index), ec);
        fs::rename(previous, folderName(index), ec);
        if (ec) {
            error =
                "Unable to restore the index " + index + " from " + previous + ": " + ec.message();
            return false;
        }
    }
    // Tested again after a possible restore: the copies are removed only once the index itself is
    // known to be in place.
    if (holdsIndex(index)) {
        // Remains of a compress; failing to remove them harms nothing.
        fs::remove_all(copy, ec);
        fs::remove_all(previous, ec);
    }
    // Also true when there is no index anywhere, so a job may go on to create one.
    return true;
}

}  // namespace tvxengine::detail
