// Names in the user's temporary folder (platform/tempfolder.h: $TMPDIR, else a private
// /tmp/tolvenix-<uid>). When that folder is unavailable the root "/" stands in for it, where
// files cannot be created without privileges, so a caller's write fails instead of landing in
// a folder others control.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/dstring.h"

namespace common {

// The temporary folder, then, unless `name` begins with "/" or "\", a separator when the
// folder does not end with one (the last separator it uses, else "/"), then the name; an
// empty name means "TempFile.tmp": "Tolvenix_ErrorPage.html" => "/tmp/tolvenix-1000/
// Tolvenix_ErrorPage.html".
std::string temporaryPath(std::string_view name);

// temporaryPath of "<baseName>_%4x%x.TMP" made from the low 16 bits of the current time in
// seconds and the processor clock count (clock()): "Tolvenix_ErrorPage_ 1a23f0.TMP".
std::string uniqueTemporaryPath(std::string_view baseName);
// The same with given time and clock values.
std::string uniqueTemporaryPath(std::string_view baseName, uint32_t seconds, uint32_t clockCount);

// Sets `folder` to the temporary folder ("/" when it is unavailable or blank), joined with
// `name` when that is not blank.
void temporaryFolder(DString& folder, std::string_view name);

}  // namespace common
