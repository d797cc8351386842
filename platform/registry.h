// The registry: keys and typed values under three roots, each kept in one hive file of REGEDIT4
// text (see registryhive.h for the format).
//
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/tolvenix/user.reg   ($XDG_CONFIG_HOME: ~/.config)
//   HKEY_LOCAL_MACHINE  <machine hive folder>/system.reg     (read-only for users)
//   HKEY_CLASSES_ROOT   <machine hive folder>/classes.reg    (read-only for users)
//
// The machine hive folder belongs to the installation the process runs from
// (platform::installationPrefix, privatemodule.h): machineHiveFolderOf its prefix, so /etc/tolvenix
// for an installation in /usr and /usr/local/etc/tolvenix for one in /usr/local. A program
// outside any installation (a build tree) reads /etc/tolvenix, the machine's own.
//
// When TOLVENIX_REGISTRY_DIR is set and not empty, all three hives are user.reg, system.reg and
// classes.reg in that folder instead (used by tests). A missing hive file is an empty hive.
//
// Opening a key reads its hive once; reads and enumerations of that key see the hive as it was
// then, or as the key's own last change left it. Every change takes an exclusive flock(2) on
// "<hive>.lock" beside the hive, reads the hive afresh, applies the change and replaces the file
// atomically (temporary file, fsync, rename, fsync of the folder), keeping the file's mode; a
// hive that is a symbolic link stays one, and the file it points to is replaced in its own
// folder. So two programs changing one hive at once lose nothing, and a crash leaves the old
// file or the new one. A hive file that is not a whole REGEDIT4 text is refused with
// kCorruptHive and a message naming the file and line; it is neither read in part nor
// overwritten.
//
// Key paths use "\" between names; names compare without regard to ASCII case. Nothing throws.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registryhive.h"
#include "platform/registryvalue.h"

namespace platform {

enum class RegistryRoot { kCurrentUser, kLocalMachine, kClassesRoot };

enum class RegistryStatus {
    kOk,
    kNotFound,         // the key or value does not exist
    kAccessDenied,     // the hive or its folder may not be written by this user
    kCorruptHive,      // the hive file is not a whole REGEDIT4 text
    kInvalidArgument,  // a name the hive cannot hold, a key not open, or the root to delete
    kIoError,          // reading, locking or replacing the hive failed otherwise
};

// "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" or "HKEY_CLASSES_ROOT".
const char* registryRootName(RegistryRoot root);

// Reads a root name: the full names and HKCU, HKLM, HKCR, without regard to case.
bool parseRegistryRootName(std::string_view text, RegistryRoot& root);

// The hive file of a root, following TOLVENIX_REGISTRY_DIR and XDG_CONFIG_HOME as they are now.
std::string registryHivePath(RegistryRoot root);

// The machine hive folder of an installation in `prefix`: "tolvenix" in the installation's
// configuration folder, which is the configured one (GNU install directories' SYSCONFDIR,
// "etc" unless the build says otherwise) placed as those directories place it: below the
// prefix, except that / and /usr keep theirs in /etc and a prefix below /opt in /etc/opt.
//   "/usr" => "/etc/tolvenix"            "/usr/local" => "/usr/local/etc/tolvenix"
//   "/tmp/p" => "/tmp/p/etc/tolvenix"    "/opt/tolvenix" => "/etc/opt/tolvenix/tolvenix"
// A configuration folder configured absolute ("/etc") is taken whatever the prefix.
std::string machineHiveFolderOf(const std::string& prefix);

// An open registry key. Reads work on the hive as read by open() or by the last change made
// through this object; changes go to the file at once.
class RegistryKey {
public:
    RegistryKey() = default;

    // Opens an existing key ("" is the root). kNotFound when it does not exist.
    RegistryStatus open(RegistryRoot root, std::string_view path);

    // Opens a key, creating it and its missing parents in the hive file first.
    RegistryStatus create(RegistryRoot root, std::string_view path);

    // Opens a subkey of this open key on the same reading of the hive, without reading the file
    // again (for walking a whole tree). kNotFound when it does not exist.
    RegistryStatus openSubkey(std::string_view subkeyPath, RegistryKey& subkey);

    void close();
    bool isOpen() const { return hive_ != nullptr; }
    RegistryRoot root() const { return root_; }

    // The key's path below its root, with the case of the stored names.
    const std::string& path() const { return path_; }

    // Reads a value ("" is the default value). kNotFound when absent.
    RegistryStatus readValue(std::string_view name, RegistryValue& value);

    // Sets a value. kNotFound when the key has been deleted since it was opened.
    RegistryStatus writeValue(std::string_view name, const RegistryValue& value);

    // Removes a value. kNotFound when absent.
    RegistryStatus deleteValue(std::string_view name);

    // Removes a subkey (a path below this key) with all its subkeys and values.
    RegistryStatus deleteKey(std::string_view subkeyPath);

    // The names of the direct subkeys, in order of their lower-case names.
    RegistryStatus subkeyNames(std::vector<std::string>& names);

    // The values in the order they were first set.
    RegistryStatus values(std::vector<RegistryNamedValue>& values);

    // The errno value behind the last failure (ENOENT for kNotFound, EACCES, EBADMSG for a
    // refused hive, EINVAL, or the failing call's own); 0 after success.
    int systemError() const { return systemError_; }

    // A sentence describing the last failure, naming the hive file; empty after success.
    const std::string& errorMessage() const { return errorMessage_; }

private:
    RegistryStatus succeed();
    RegistryStatus fail(RegistryStatus status, int error, std::string message);
    RegistryStatus openHive(RegistryRoot root, std::string_view path, bool create);
    // Runs `change` on a fresh copy of the hive under the lock and writes the result; `change`
    // returns kOk to write, anything else to leave the file alone.
    template <typename Change>
    RegistryStatus changeHive(Change change);

    RegistryRoot root_ = RegistryRoot::kCurrentUser;
    std::string path_;
    std::string hivePath_;
    std::shared_ptr<const RegistryHive> hive_;
    int systemError_ = 0;
    std::string errorMessage_;
};

}  // namespace platform
