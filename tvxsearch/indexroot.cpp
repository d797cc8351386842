/*
 * Turns the index names in requests into folders under one root, tells whether a folder holds an
 * index and whether that index has changed, and decides whether a found document may be read. The
 * two checks on where a path leads resolve symbolic links first and then compare with within.
 * holdsIndex and indexStamp look at the same places in the same order, the folder and then its
 * ".compact-old" neighbour, and must stay in step.
 */
#include "tvxsearch/indexroot.h"

#include <filesystem>
#include <fstream>

namespace tvxsearch {

namespace fs = std::filesystem;

namespace {

// The most of the version file, and the most files of an older index, that a stamp holds.
constexpr std::streamsize kMaxVersionBytes = 64 * 1024;
constexpr int kMaxStampedFiles = 64;

// The raw tick count of the file clock: good for telling two times apart, not for display.
std::string timeText(fs::file_time_type time) {
    return std::to_string(time.time_since_epoch().count());
}

// Compares part by part, so "/srv/index2" is not within "/srv/index", as a plain text prefix test
// would have it. A folder is within itself. Both paths must be resolved beforehand, since ".." and
// links are not followed here.
bool within(const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) {
            break;  // the trailing empty part of "root/"
        }
        if (i == inner.end() || *i != *o) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool resolveIndexName(const std::string& root, const std::string& name, std::string& folder,
                      std::string& why) {
    folder.clear();
    if (root.empty()) {
        why = "No index root folder is set";
        return false;
    }
    std::string relative = name;
    // Done before the checks below, so that a ".." between backslashes is seen as a part of its
    // own on systems where a backslash is an ordinary character.
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    const bool drive = relative.size() >= 2 && relative[1] == ':';
    // System calls end a path at a NUL, so the folder opened would not be the one checked.
    if (relative.empty() || relative.front() == '/' || drive ||
        relative.find('\0') != std::string::npos) {
        why = "The index name is not a name under the index root: " + name;
        return false;
    }
    fs::path path;
    // "a//b/" is rebuilt as "a/b". A ".." is refused even where the result would stay inside the
    // root, as in "a/../b".
    for (const auto& part : fs::path(relative)) {
        if (part == "." || part == "..") {
            why = "The index name is not a name under the index root: " + name;
            return false;
        }
        if (!part.empty()) {
            path /= part;
        }
    }
    std::error_code ec;
    // weakly_canonical follows links in the part of the path that exists and tidies the rest, so a
    // folder not made yet still resolves.
    const fs::path base = fs::weakly_canonical(fs::absolute(root, ec), ec);
    const fs::path full = fs::weakly_canonical(base / path, ec);
    // Catches what the name alone cannot show: a link under the root that points elsewhere.
    if (ec || !within(full, base)) {
        why = "The index name leads outside the index root: " + name;
        return false;
    }
    folder = full.string();
    return true;
}

bool holdsIndex(const std::string& folder) {
    std::string name = folder;
    // With the slash left on, "idx/" would give "idx/.compact-old", a place inside the folder and
    // not beside it.
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    std::error_code ec;
    for (const fs::path& place : {fs::path(name), fs::path(name + ".compact-old")}) {
        // The version files of Xapian's glass and chert databases; either one marks an index.
        if (fs::is_regular_file(place / "iamglass", ec) ||
            fs::is_regular_file(place / "iamchert", ec)) {
            return true;
        }
    }
    return false;
}

std::string indexStamp(const std::string& folder) {
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    for (const fs::path& place : {fs::path(name), fs::path(name + ".compact-old")}) {
        std::error_code ec;
        const fs::file_time_type folderTime = fs::last_write_time(place, ec);
        if (ec) {
            continue;
        }
        // The path is part of the stamp, so a change from the folder to its previous copy changes
        // the stamp too.
        std::string stamp = place.string() + '\n' + timeText(folderTime) + '\n';
        std::ifstream version(place / "iamglass", std::ios::binary);
        if (version) {
            std::string text(static_cast<size_t>(kMaxVersionBytes), '\0');
            version.read(text.data(), kMaxVersionBytes);
            text.resize(static_cast<size_t>(version.gcount()));
            // An empty version file counts as no index.
            return text.empty() ? std::string() : stamp + text;
        }
        if (!fs::is_regular_file(place / "iamchert", ec)) {
            continue;
        }
        int files = 0;
        for (fs::directory_iterator it(place, ec), end;
             !ec && it != end && files < kMaxStampedFiles; it.increment(ec), ++files) {
            std::error_code fileError;
            const auto size = it->file_size(fileError);
            const auto time = it->last_write_time(fileError);
            stamp += it->path().filename().string() + ' ' + std::to_string(size) + ' ' +
                     timeText(time) + '\n';
        }
        // A walk that broke off gives no stamp, since a partial list could hide a change.
        return ec ? std::string() : stamp;
    }
    return std::string();
}

bool readableDocument(const std::string& name, const std::string& folder) {
    std::error_code ec;
    const fs::path document(name);
    if (name.empty() || !fs::is_regular_file(document, ec)) {
        return false;
    }
    const fs::path real = fs::canonical(document, ec);
    if (ec) {
        return false;
    }
    // With no folder set, the boundary is the folder the name itself lies in: "/docs/a.html" that
    // links to "/etc/x" resolves to "/etc/x", outside "/docs", and is refused.
    const fs::path boundary = fs::canonical(
        folder.empty() ? fs::absolute(document, ec).parent_path() : fs::path(folder), ec);
    return !ec && within(real, boundary);
}

}  // namespace tvxsearch
