// Names and files in the user's temporary folder (platform/tempfolder.h: $TMPDIR, else a
// private /tmp/tolvenix-<uid> that must be a folder of the user's own with no access for
// others). When there is no such folder there is no name either: the functions give an empty
// path and the callers do without the file, so nothing lands in the root folder or in a folder
// another user prepared.
//
// $TMPDIR may name a folder others write too (/tmp itself), so a file of a fixed name there is
// never taken as found: writeTemporaryFile and the diagnostic log (DDebugLog) open only a
// regular file of the user's own with one name, never follow a symbolic link, and make a new
// file with mode 0600 (platform/ownfile.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/dstring.h"
#include "platform/ownfile.h"

namespace common {

// The temporary folder, then, unless `name` begins with "/" or "\", a separator when the
// folder does not end with one (the last separator it uses, else "/"), then the name; an
// empty name means "TempFile.tmp": "Tolvenix_ErrorPage.html" => "/tmp/tolvenix-1000/
// Tolvenix_ErrorPage.html". Empty when there is no temporary folder.
std::string temporaryPath(std::string_view name);

// temporaryPath of "<baseName>_%4x%x.TMP" made from the low 16 bits of the current time in
// seconds and the processor clock count (clock()): "Tolvenix_ErrorPage_ 1a23f0.TMP". Empty
// when there is no temporary folder.
std::string uniqueTemporaryPath(std::string_view baseName);
// The same with given time and clock values.
std::string uniqueTemporaryPath(std::string_view baseName, uint32_t seconds, uint32_t clockCount);

// Sets `folder` to the temporary folder, joined with `name` when that is not blank, and returns
// 0. When there is no temporary folder, empties `folder` and returns the errno value that says
// why: ENOTDIR for a $TMPDIR that is not a folder, ENOENT for one that is missing, EPERM for a
// /tmp/tolvenix-<uid> of another user or open to others.
int temporaryFolder(DString& folder, std::string_view name);

// Why there is no temporary folder, for temporaryFolder's errno value: "there is no private
// temporary folder ($TMPDIR, else /tmp/tolvenix-<uid> of this user alone): Not a directory".
std::string noTemporaryFolderText(int error);

// Why a name opened as a file of the user's own was refused: kSymbolicLink => "it is a
// symbolic link", kOtherOwner => "the file belongs to another user", kFailed => the system's
// message for `error`.
std::string ownFileProblemText(platform::OwnFileStatus status, int error);

// Writes `data` as the whole file `name` in the temporary folder and sets `path` to its full
// name (empty when there is no temporary folder). With `exclusive` the name must be new
// (O_EXCL: EEXIST when anything lies there); otherwise the name may already hold a regular
// file of the user's own with one name, which is emptied first, and nothing else: a symbolic
// link is not followed (ELOOP), and another user's file (EPERM), a hard link (EMLINK), a FIFO
// or a folder are left as they are. A new file gets mode 0600. Returns 0 or the errno value.
int writeTemporaryFile(std::string_view name, std::string_view data, bool exclusive,
                       std::string& path);

}  // namespace common
