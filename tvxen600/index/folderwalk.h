// Walking the folder an index job adds, with every folder that cannot be listed reported.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace tvxengine::detail {

// What the walk tells its caller. `enter` decides whether a folder found below the root is
// walked (the index's own folder is not); `file` gets every entry that is not a folder;
// `unreadable` gets each folder that cannot be listed, or whose listing breaks off, with the
// system's error, and the walk goes on with the folders after it.
struct FolderWalkCalls {
    std::function<bool(const std::filesystem::path& folder)> enter;
    std::function<void(const std::filesystem::directory_entry& entry)> file;
    std::function<void(const std::filesystem::path& folder, const std::error_code& error)>
        unreadable;
};

// Walks `root` and the folders below it, depth first, each folder's entries in the order the
// file system lists them. A symbolic link to a folder is neither followed nor handed on, so a
// loop of links cannot hold the walk; a link to a file is handed on as a file.
//   root/a.txt, root/sub/b.txt, root/locked (mode 000) => file(a.txt), file(b.txt),
//   unreadable(root/locked, "Permission denied")
void walkFolder(const std::filesystem::path& root, const FolderWalkCalls& calls);

}  // namespace tvxengine::detail
