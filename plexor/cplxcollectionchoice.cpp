/*
 * Decides which collection's data folder to show by trying places in a fixed order and testing
 * each one against the file system. Choose hands a command-line path to CollectionFolderOf, which
 * turns a file URL into a local path, resolves it and climbs to the nearest settings file;
 * remembered and installed folders go through collectionAt instead. Failures travel as an empty
 * string, with a sentence for the user in `problem` where a function has that parameter. Nothing
 * is kept between calls, so each call sees the disk as it is then.
 */
#include "plexor/cplxcollectionchoice.h"

#include <filesystem>
#include <system_error>

#include "common/paths.h"
#include "platform/asciitext.h"
#include "plxprot/requestpath.h"

namespace fs = std::filesystem;

namespace {

using Source = CPlxCollectionChoice::Source;

// How many folders above a named path are looked at for "plexor.ini".
constexpr int kMaxFoldersUp = 32;

constexpr const char* kWhatACollectionIs =
    "A collection's data folder holds plexor.ini or its home page (index.html).";

// The error_code overload keeps a missing or unreadable path from throwing; such a path simply
// answers false.
bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The absolute path with ".", ".." and symbolic links resolved; empty when it does not exist.
fs::path resolvedPath(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return {};
    fs::path resolved = fs::canonical(absolute, error);
    return error ? fs::path() : resolved;
}

// An empty path counts as the root, so a folder that could not be resolved is refused by
// IsCollectionFolder as well.
bool isFileSystemRoot(const fs::path& folder) {
    return folder.empty() || folder == folder.root_path();
}

// True when `folder` holds a document the server shows for it.
bool holdsDefaultDocument(const fs::path& folder) {
    std::string_view names = CPlxCollectionChoice::kDefaultDocuments;
    while (!names.empty()) {
        const size_t semicolon = names.find(';');
        // On the last name `semicolon` is npos and substr yields the whole rest, so that name is
        // tested too. In the first pass the semicolon is at 11: "default.htm" is tested, then 12
        // characters are dropped.
        if (isRegularFile(folder / std::string(names.substr(0, semicolon))))
            return true;
        if (semicolon == std::string_view::npos)
            break;
        names.remove_prefix(semicolon + 1);
    }
    return false;
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The resolved data folder of a remembered or installed collection; empty when `folder` is
// not one (any more).
std::string collectionAt(const std::string& folder) {
    // Only absolute paths are taken, since a relative one would depend on whatever the current
    // folder happens to be.
    if (folder.empty() || folder.size() > CPlxCollectionChoice::kMaxPathLength ||
        folder.front() != '/')
        return {};
    const fs::path resolved = resolvedPath(folder);
    if (resolved.empty() || !CPlxCollectionChoice::IsCollectionFolder(resolved.string()))
        return {};
    return resolved.string();
}

CPlxCollectionChoice chosen(Source source, std::string dataFolder) {
    CPlxCollectionChoice choice;
    choice.source = source;
    choice.dataFolder = std::move(dataFolder);
    return choice;
}

}  // namespace

CPlxCollectionChoice CPlxCollectionChoice::Choose(const Places& places) {
    // This test comes before the command line, so a program lying in a collection ignores a path
    // argument.
    if (IsCollectionFolder(places.programFolder))
        return chosen(Source::ProgramFolder, places.programFolder);

    if (!places.commandLinePath.empty()) {
        std::string problem;
        std::string folder = CollectionFolderOf(places.commandLinePath, problem);
        if (folder.empty()) {
            CPlxCollectionChoice none;
            none.problem = problem;
            return none;
        }
        return chosen(Source::CommandLine, std::move(folder));
    }
    // A remembered folder that was deleted or lost its documents comes back empty, and the sample
    // is tried next.
    if (std::string folder = collectionAt(places.lastOpened); !folder.empty())
        return chosen(Source::LastOpened, std::move(folder));
    if (std::string folder = collectionAt(places.installedSample); !folder.empty())
        return chosen(Source::InstalledSample, std::move(folder));

    CPlxCollectionChoice none;
    none.problem = "There is no collection to show: the program's folder " +
                   inQuotes(places.programFolder) + " holds none";
    if (!places.lastOpened.empty())
        none.problem +=
            ", the collection opened last, " + inQuotes(places.lastOpened) + ", is gone";
    none.problem += ", and the sample collection is not installed";
    if (!places.installedSample.empty())
        none.problem += " in " + inQuotes(places.installedSample);
    none.problem += ".\n\nChoose a collection's data folder with File > Open Collection...";
    return none;
}

bool CPlxCollectionChoice::IsCollectionFolder(const std::string& folder) {
    if (folder.empty() || folder.size() > kMaxPathLength)
        return false;
    const fs::path path(folder);
    // The root test uses the resolved path, so "/usr/.." or a symbolic link to "/" is refused just
    // like "/" itself.
    if (!isFolder(path) || isFileSystemRoot(resolvedPath(path)))
        return false;
    return isRegularFile(path / kSettingsFileName) || holdsDefaultDocument(path);
}

std::string CPlxCollectionChoice::CollectionFolderOf(std::string_view path, std::string& problem) {
    if (path.empty()) {
        problem = "No collection was named.";
        return {};
    }
    if (path.size() > kMaxPathLength) {
        problem = "The collection's name is longer than " + std::to_string(kMaxPathLength) +
                  " characters.";
        return {};
    }
    std::string local;
    if (common::hasUrlScheme(path)) {
        if (!LocalPathOfFileUrl(path, local)) {
            problem = inQuotes(path) + " is not a folder or a file of this computer.";
            return {};
        }
    } else {
        local.assign(path);
    }
    // File system calls end a path at its first NUL, so without this check a shorter path than the
    // one named would be tested.
    if (local.find('\0') != std::string::npos) {
        problem = "The collection's name holds a NUL character.";
        return {};
    }
    const fs::path target = resolvedPath(local);
    if (target.empty()) {
        problem = inQuotes(local) + " does not exist.";
        return {};
    }

    const fs::path start = isFolder(target) ? target : target.parent_path();
    fs::path folder = start;
    // Looks at the start folder and at most 32 above it, stopping before the root. For
    // /media/cd/harbour/data/lights/lenses.html the start is the "lights" folder; with plexor.ini
    // in "data", the second pass returns /media/cd/harbour/data.
    for (int up = 0; up <= kMaxFoldersUp && !isFileSystemRoot(folder); ++up) {
        if (isRegularFile(folder / kSettingsFileName))
            return folder.string();
        folder = folder.parent_path();
    }
    // Default documents count only in the start folder, never on the way up, so an index.html in
    // some parent does not claim the path.
    if (IsCollectionFolder(start.string()))
        return start.string();
    problem = inQuotes(local) + " is not part of a collection. " + kWhatACollectionIs;
    return {};
}

bool CPlxCollectionChoice::LocalPathOfFileUrl(std::string_view url, std::string& path) {
    constexpr std::string_view kScheme = "file://";
    if (!platform::ascii::startsWithIgnoringCase(url, kScheme))
        return false;
    std::string_view rest = url.substr(kScheme.size());
    // The fragment goes before the slash is searched, so a "/" behind "#" cannot pass for the
    // start of the path.
    rest = rest.substr(0, rest.find('#'));
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !platform::ascii::equalsIgnoringCase(host, "localhost"))
        return false;
    const plxprot::RequestPath parsed = plxprot::RequestPath::parse(rest.substr(slash));
    if (parsed.verdict() != plxprot::RequestPath::Verdict::Ok)
        return false;
    // An accepted path without segments is the root; CollectionFolderOf then refuses it as no
    // collection. `path` is written only on success.
    path = parsed.segments().empty() ? std::string("/") : parsed.joinedFrom(0);
    return true;
}
