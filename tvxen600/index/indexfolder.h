// The folder of an index on disk, and the way back to a whole index after a compress that was
// cut short (a kill, a power cut) at any instant.
//
// A compress writes the compacted copy beside the index ("<index>.compact-tmp"), moves the
// index aside ("<index>.compact-old"), moves the copy into its place and removes the old one.
// Only between the two moves is the index folder missing, and then the old copy is whole; at
// every other instant the index folder is whole and whatever lies beside it is remains.
#pragma once

#include <string>

#include <xapian.h>

namespace tvxengine::detail {

// True when `folder` holds a Xapian database.
bool holdsIndex(const std::string& folder);

// `index` without the separators that may end it: "/data/index/" => "/data/index".
std::string indexFolderName(const std::string& index);

// The lock file of the index write lock inside `folder` (indexlock.h):
//   "/data/index/" => "/data/index/tvxen600.lock"
std::string indexLockFile(const std::string& folder);

// Where a compress of `index` keeps the compacted copy, and the index while it is moved aside:
// beside the index folder, whatever separators end its name.
//   "/data/index/" => "/data/index.compact-tmp", "/data/index.compact-old"
std::string compactedCopyFolder(const std::string& index);
std::string previousCopyFolder(const std::string& index);

// The folder to read the index `index` from: `index` itself, or its previous copy when a
// compress was cut between its two moves. Changes nothing on disk, so that a user who may only
// read the index finds it too.
std::string readableIndexFolder(const std::string& index);

// True when `index` names an index served by Xapian's remote server: "tcp://HOST:PORT".
bool isRemoteIndex(const std::string& index);

// Opens the index `index` for reading: a folder (through readableIndexFolder), or
// "tcp://HOST:PORT" through Xapian's remote protocol (xapian-tcpsrv), waiting at most 10 s to
// connect and 60 s for an answer. Throws Xapian::Error as Xapian::Database does; a malformed
// remote address is a Xapian::InvalidArgumentError.
Xapian::Database openIndexForReading(const std::string& index);

// Puts the index `index` in order before a job changes it; the caller holds the index's write
// lock. When the folder is missing (or empty but for its lock file) and a previous copy is
// whole, the copy moves back; remains of a compress beside a whole index are removed. False with
// `error` when a whole previous copy waits but the folder holds something else, so that nothing
// is built over the lost index.
bool recoverIndexFolder(const std::string& index, std::string& error);

}  // namespace tvxengine::detail
