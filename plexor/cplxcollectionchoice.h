// CPlxCollectionChoice: which collection the browser shows, and where its data folder is.
//
// A copy of the program placed in a collection's data folder shows that collection: its own
// folder holds "plexor.ini" or a default document (index.html, ...). An installed program's
// folder (/usr/bin) holds neither, so it shows a collection the user chose, the first of:
//   1. the path given on the command line: a data folder, a file in one, or a file:// URL of
//      either (file:///media/cd/harbour/data/lights/keepers.html);
//   2. the collection opened last (the first entry of the recent-file list);
//   3. the installed sample collection (LocalBrowserEnvironment::InstalledSampleFolder).
// When none of them is a collection, nothing is shown and `problem` says why, in words for the
// user. A path on the command line that names no collection is not replaced by another one:
// the user asked for that one, and is told it is not a collection.
//
// Paths are bytes in the system code page, as the file system takes them. A chosen data folder
// is absolute, with "." and ".." and symbolic links resolved, except the program's own folder,
// which is taken as the system gives it. The root folder "/" is never a collection: serving it
// would serve the whole file system.
#pragma once

#include <string>
#include <string_view>

class CPlxCollectionChoice {
public:
    enum class Source {
        ProgramFolder,    // the program lies in the collection's data folder
        CommandLine,      // the path on the command line
        LastOpened,       // the first entry of the recent-file list
        InstalledSample,  // the sample collection installed beside the program
        Opened,           // opened while the program runs (File > Open Collection...)
        None,             // no collection: nothing is served
    };

    // Where a collection may come from; an empty text is a place that is not given.
    struct Places {
        std::string programFolder;
        std::string commandLinePath;
        std::string lastOpened;
        std::string installedSample;
    };

    // The longest path or URL taken from the command line or the profile.
    static constexpr size_t kMaxPathLength = 4096;
    // The collection's settings file in its data folder.
    static constexpr const char* kSettingsFileName = "plexor.ini";
    // The documents the local server shows for a folder, separated by ";"; not configurable.
    static constexpr const char* kDefaultDocuments =
        "default.htm;default.html;index.htm;index.html";

    Source source = Source::None;
    std::string dataFolder;  // empty for Source::None
    std::string problem;     // for Source::None: why nothing is shown

    // Chooses from `places` in the order above.
    static CPlxCollectionChoice Choose(const Places& places);

    // True for a folder, other than "/", that holds "plexor.ini" or a default document.
    static bool IsCollectionFolder(const std::string& folder);

    // The data folder that `path` (a folder, a file, or a file:// URL of either; relative paths
    // count from the current folder) belongs to: the nearest folder from the path's own folder
    // upwards that holds "plexor.ini", else the path's own folder when it holds a default
    // document. Empty, with `problem` saying why, when it names no collection:
    //   "/media/cd/harbour/data"                          => "/media/cd/harbour/data"
    //   "file:///media/cd/harbour/data/lights/lenses.html" => "/media/cd/harbour/data"
    //   "file://server/share/data", "http://localhost/", "/usr/bin", "/" => "" (a problem)
    static std::string CollectionFolderOf(std::string_view path, std::string& problem);

    // The local path of a file:// URL, percent escapes decoded; false for another URL, a host
    // other than "localhost", or a path that is not plain (".." or "." segments, empty
    // segments, escaped separators or NUL bytes):
    //   "file:///a/My%20Pages/x.html#top", "file://localhost/a/My%20Pages/x.html"
    //       => "/a/My Pages/x.html"
    static bool LocalPathOfFileUrl(std::string_view url, std::string& path);
};
