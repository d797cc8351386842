// Reading a whole file into a DString and writing one to a file, through DFile.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/dstring.h"

namespace common {

// Empties `text`, then reads the file `name` (opened with DFile::kRead) into it: the whole
// file, or at most `limit` bytes when the limit is not negative. Returns 0, or -1 when the
// file cannot be opened (`text` stays empty) or a read fails (`text` holds what was read).
int readWholeFile(DString& text, std::string_view name, int64_t limit = -1);

// Writes `text` to the file `name`: at its end when `append` is set (opened with 0x07, which
// keeps the content), else in place of its content (0x27). Returns 0, or -1 when the file
// cannot be opened or not all of the text was written.
int writeWholeFile(std::string_view text, std::string_view name, bool append);

// As writeWholeFile, with the name given in the system code page.
int writeWholeFileCodePageName(std::string_view text, std::string_view codePageName, bool append);

}  // namespace common
