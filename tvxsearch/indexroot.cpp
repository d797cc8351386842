#include "tvxsearch/indexroot.h"

#include <filesystem>

namespace tvxsearch {

namespace fs = std::filesystem;

namespace {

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
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    const bool drive = relative.size() >= 2 && relative[1] == ':';
    if (relative.empty() || relative.front() == '/' || drive ||
        relative.find('\0') != std::string::npos) {
        why = "The index name is not a name under the index root: " + name;
        return false;
    }
    fs::path path;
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
    const fs::path base = fs::weakly_canonical(fs::absolute(root, ec), ec);
    const fs::path full = fs::weakly_canonical(base / path, ec);
    if (ec || !within(full, base)) {
        why = "The index name leads outside the index root: " + name;
        return false;
    }
    folder = full.string();
    return true;
}

bool holdsIndex(const std::string& folder) {
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    std::error_code ec;
    for (const fs::path& place : {fs::path(name), fs::path(name + ".compact-old")}) {
        if (fs::is_regular_file(place / "iamglass", ec) ||
            fs::is_regular_file(place / "iamchert", ec)) {
            return true;
        }
    }
    return false;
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
    const fs::path boundary = fs::canonical(
        folder.empty() ? fs::absolute(document, ec).parent_path() : fs::path(folder), ec);
    return !ec && within(real, boundary);
}

}  // namespace tvxsearch
