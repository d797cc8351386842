// DRegistryKey: reads one registry key of the hives (see platform/registry.h).
//
// A key is opened by a path whose first name is a root, "HKEY_LOCAL_MACHINE",
// "HKEY_CURRENT_USER" or "HKEY_CLASSES_ROOT" (any case), followed by "\" and the subkey:
//   open("HKEY_LOCAL_MACHINE\Software\Microsoft\Internet Explorer")
//   open("hkey_classes_root\AcroExch.Document\shell\open\command")
// or by a root and the subkey alone: open(DRegistryKey::kCurrentUser, "Software\Adobe").
// Operations return 0 or -1 and keep the errno value behind a failure in systemError():
// ENOENT for a missing key or value, EINVAL for a path without a known root or a value of
// another type, EACCES, EBADMSG for a damaged hive file. Nothing is shown to the user.
#pragma once

#include <cstdint>

#include "common/dstring.h"
#include "common/dstringlist.h"
#include "platform/registry.h"

namespace common {

class DRegistryKey {
public:
    // The roots that may be named apart from the subkey.
    enum Root { kCurrentUser, kLocalMachine };

    DRegistryKey() = default;

    // Opens the key named by a full path for reading. Returns 0 or -1.
    int open(const char* path);

    // Opens `subkey` under `root` for reading. Returns 0 or -1.
    int open(Root root, const char* subkey);

    void close();
    bool isOpen() const { return key_.isOpen(); }

    // Reads a value as text ("" is the default value): a string value converted from the
    // system code page to UTF-8, up to its first NUL; a 32-bit number value in decimal
    // ("42", "4294967295"). Any other type counts as missing. Returns 0 or -1 (`text` then
    // empty).
    int readText(const char* name, DString& text);

    // Reads a 32-bit number value; only a number value of exactly 4 bytes counts. Returns 0 or
    // -1 (`number` then unchanged).
    int readNumber(const char* name, uint32_t& number);

    // Replaces `names` by the names of the key's subkeys. Returns 0 or -1.
    int subkeyNames(DStringList& names);

    // The errno value behind the last failure; 0 after success.
    int systemError() const { return systemError_; }

private:
    int openKey(platform::RegistryRoot root, const char* subkey);
    int fail(int error);

    platform::RegistryKey key_;
    int systemError_ = 0;
};

}  // namespace common
