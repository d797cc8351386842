#include "tvxen600/index/indexfolder.h"

#include <cstdlib>
#include <filesystem>

namespace tvxengine::detail {

namespace fs = std::filesystem;

namespace {

// `index` without the separators that may end it, so that a suffix names a sibling.
std::string folderName(const std::string& index) {
    std::string name = index;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    return name;
}

}  // namespace

bool holdsIndex(const std::string& folder) {
    std::error_code ec;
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
    if (colon != std::string::npos && colon > 0 && colon + 1 < address.size()) {
        const std::string digits = address.substr(colon + 1, address.find('/', colon) - colon - 1);
        char* end = nullptr;
        port = std::strtoul(digits.c_str(), &end, 10);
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
        // An empty folder is what a failed open may have left; rename replaces it.
        if (fs::exists(index, ec) && !fs::is_empty(index, ec)) {
            error = "The index " + index + " was being compressed; its previous copy is in " +
                    previous + " but " + index + " holds other files";
            return false;
        }
        fs::rename(previous, folderName(index), ec);
        if (ec) {
            error =
                "Unable to restore the index " + index + " from " + previous + ": " + ec.message();
            return false;
        }
    }
    if (holdsIndex(index)) {
        // Remains of a compress; failing to remove them harms nothing.
        fs::remove_all(copy, ec);
        fs::remove_all(previous, ec);
    }
    return true;
}

}  // namespace tvxengine::detail
