// Index names of a web search server: each names a folder under one root folder; and what a
// server may read of the folders it answers for.
#pragma once

#include <string>

namespace tvxsearch {

// The index folder that `name` stands for under `root`: the name is a relative path inside
// the root ("manuals", "support/fr"); backslashes count as separators, so a name written with
// Windows separators works too. Refused (false with `why`): an empty name, an absolute path or
// drive letter, a "." or ".." part, a NUL byte, and any name whose folder, once symbolic links
// are followed, lies outside the root. The folder need not exist.
bool resolveIndexName(const std::string& root, const std::string& name, std::string& folder,
                      std::string& why);

// True when `folder` holds an index of the engine: its database, or the whole previous copy
// that a compress cut short leaves beside it ("<folder>.compact-old"), which the engine reads
// then.
bool holdsIndex(const std::string& folder);

// A text that changes whenever the index in `folder` (or the previous copy holdsIndex reads)
// changes: the folder, its modification time and the contents of Xapian's version file (which
// every commit rewrites with the new revision), or for an older index format the names, sizes
// and times of its files (at most 64). Cheap enough for every request: a few calls to the
// file system and a read of a file of a few hundred bytes. Empty when there is no index there.
std::string indexStamp(const std::string& folder);

// True when the found document `name` may be read to be shown: it is a regular file, and
// following symbolic links (the file's own included) leads nowhere outside `folder` (a
// collection's documents folder) or, with `folder` empty, outside the document's own folder.
// So a document swapped for a link to another file after it was indexed is refused.
bool readableDocument(const std::string& name, const std::string& folder);

}  // namespace tvxsearch
