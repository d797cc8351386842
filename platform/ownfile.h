// Opening a file for appending in a folder where others may have put something under its name
// first (a shared temporary folder, a folder other users can write): the name is used only
// when it is, or becomes, a regular file of the user's own with no other name.
//
// A symbolic link under the name is never followed (O_NOFOLLOW), so a planted link cannot send
// the lines into another file; a FIFO cannot stall the open (O_NONBLOCK); a file another user
// made beforehand, or a hard link to some file, is refused instead of being added to. A new
// file gets mode 0600.
#pragma once

#include <string>

#include "platform/scopedfd.h"

namespace platform {

enum class OwnFileStatus {
    kOpened,
    kSymbolicLink,  // the name is a symbolic link
    kNotRegular,    // a folder, FIFO, device or socket
    kOtherOwner,    // a file of another user
    kOtherNames,    // the file has more than one name
    kFailed,        // the open failed otherwise; `error` holds the errno value
};

// Opens (or creates) `path` for appending; on kOpened `file` holds the descriptor, every write
// to which goes to the file's end. `error` is the errno value behind the status (ELOOP, EPERM,
// EMLINK, ... ), 0 on kOpened.
OwnFileStatus openOwnFileForAppend(const std::string& path, ScopedFd& file, int& error);

}  // namespace platform
