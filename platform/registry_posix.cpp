/*
 * Serves registry keys from a parsed hive in memory and sends changes to the hive file. Opening
 * reads the file into a RegistryHive that the key holds through a shared pointer; reads, and
 * subkeys opened from the key, use that snapshot without touching the file. The changing methods
 * pass a lambda to changeHive, which locks, reads the hive afresh, applies the lambda, replaces
 * the file and makes the new hive the key's snapshot. Outcomes pass through succeed and fail,
 * which set the error state a caller can query afterwards. A key must be opened or created before
 * it can be read or changed; until then those calls return kInvalidArgument.
 */
#include "platform/registry.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/asciitext.h"
#include "platform/privatemodule.h"
#include "platform/scopedfd.h"
#include "platform/xdgfolders.h"

// The configuration folder of an installation (GNU install directories' SYSCONFDIR), relative
// to its prefix or absolute, given when the build is configured.
#ifndef TOLVENIX_INSTALL_SYSCONFDIR
#define TOLVENIX_INSTALL_SYSCONFDIR "etc"
#endif

namespace platform {

namespace {

// The machine hives of a program that belongs to no installation.
constexpr const char* kSystemMachineHiveFolder = "/etc/tolvenix";

// An unset variable and an empty one both give the empty text, so callers need a single test.
std::string environmentText(const char* name) {
    const char* value = ::getenv(name);
    return value ? std::string(value) : std::string();
}

// Works on the text alone: "/etc/tolvenix/user.reg" gives "/etc/tolvenix", "/x" gives "/" and a
// bare name gives ".". Both "/" and "." give themselves, which is what ends the recursion in
// makeFolders.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates `folder` and its missing parents. Returns 0 or an errno value.
int makeFolders(const std::string& folder, mode_t mode) {
    struct stat st;
    // A path that exists but is not a folder is reported here as ENOTDIR; otherwise the EEXIST
    // accepted below would pass it off as success.
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    std::string parent = folderOf(folder);
    // Parents come first, since mkdir makes one level only. For "/a/b/c" with just "/a" present,
    // the calls go down to "/a", then make "/a/b" and "/a/b/c".
    if (parent != folder) {
        if (int error = makeFolders(parent, mode))
            return error;
    }
    // Another process may create the folder between the stat and this call, so EEXIST counts as
    // success.
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// Separates kAccessDenied from kIoError. A read-only file system (EROFS) counts as denied access,
// like missing permissions.
bool isAccessError(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Outcome of readHive, which has no key to record a failure in; the calling method hands the three
// fields to fail().
struct HiveRead {
    RegistryStatus status = RegistryStatus::kOk;
    int error = 0;
    std::string message;
};

// Reads and parses a hive file; a missing file is an empty hive.
HiveRead readHive(const std::string& path, RegistryHive& hive) {
    HiveRead result;
    std::string text;
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // ENOENT passes both branches: the error stays 0 and the text empty, so a missing file goes on
    // to the parser as empty text.
    if (fd.get() < 0 && errno != ENOENT) {
        result.error = errno;
    } else if (fd.get() >= 0) {
        result.error = readAll(fd.get(), text);
    }
    if (result.error != 0) {
        result.status =
            isAccessError(result.error) ? RegistryStatus::kAccessDenied : RegistryStatus::kIoError;
        result.message = path + ": cannot read the registry hive: " + ::strerror(result.error);
        return result;
    }
    std::string problem;
    // The parser's text is joined straight after the path and a comma, so it has to read as the
    // place and nature of the damage.
    if (!hive.parse(text, problem)) {
        result.status = RegistryStatus::kCorruptHive;
        result.error = EBADMSG;
        result.message = path + ", " + problem + "; the registry hive is damaged and was not read";
    }
    return result;
}

}  // namespace

const char* registryRootName(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::kCurrentUser:
            return "HKEY_CURRENT_USER";
        case RegistryRoot::kLocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case RegistryRoot::kClassesRoot:
            return "HKEY_CLASSES_ROOT";
    }
    return "";
}

// `root` is set only on a match; "hklm" gives kLocalMachine, while an unknown name leaves the
// caller's value as it was.
bool parseRegistryRootName(std::string_view text, RegistryRoot& root) {
    static const struct {
        const char* full;
        const char* shortName;
        RegistryRoot root;
    } kRoots[] = {
        {"HKEY_CURRENT_USER", "HKCU", RegistryRoot::kCurrentUser},
        {"HKEY_LOCAL_MACHINE", "HKLM", RegistryRoot::kLocalMachine},
        {"HKEY_CLASSES_ROOT", "HKCR", RegistryRoot::kClassesRoot},
    };
    for (const auto& entry : kRoots) {
        std::string_view full(entry.full), shortName(entry.shortName);
        if (ascii::equalsIgnoringCase(text, full) || ascii::equalsIgnoringCase(text, shortName)) {
            root = entry.root;
            return true;
        }
    }
    return false;
}

std::string registryHivePath(RegistryRoot root) {
    const char* file = root == RegistryRoot::kCurrentUser    ? "user.reg"
                       : root == RegistryRoot::kLocalMachine ? "system.reg"
                                                             : "classes.reg";
    // The override is looked at before the root, so it moves the user hive as well as the machine
    // hives.
    std::string folder = environmentText("TOLVENIX_REGISTRY_DIR");
    if (!folder.empty())
        return folder + "/" + file;
    if (root != RegistryRoot::kCurrentUser) {
        const std::string prefix = installationPrefix();
        return (prefix.empty() ? std::string(kSystemMachineHiveFolder)
                               : machineHiveFolderOf(prefix)) +
               "/" + file;
    }
    std::string config = xdgBaseFolder(XdgBaseFolder::kConfig);
    if (config.empty())
        config = "/.config";  // no home folder known: the root folder stands in
    return config + "/tolvenix/" + file;
}

std::string machineHiveFolderOf(const std::string& prefix) {
    const std::string configured = TOLVENIX_INSTALL_SYSCONFDIR;
    // An absolute folder must be caught before the prefix is looked at, because the returns below
    // put a "/" or the prefix in front of it.
    if (!configured.empty() && configured.front() == '/')
        return configured + "/tolvenix";
    std::string base = prefix;
    // Trailing slashes would defeat the comparisons below: "/usr/" becomes "/usr" and so gives
    // "/etc/tolvenix". The size test keeps "/" itself from becoming empty.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base == "/" || base == "/usr")
        return "/" + configured + "/tolvenix";
    // `base` starts with "/opt/", so appending it to "/etc" yields "/etc/opt/...". Prefixes below
    // "/opt/homebrew/" are exempt and fall through: "/opt/homebrew/x" gives
    // "/opt/homebrew/x/etc/tolvenix".
    if (base.starts_with("/opt/") && !base.starts_with("/opt/homebrew/"))
        return "/" + configured + base + "/tolvenix";
    return base + "/" + configured + "/tolvenix";
}

RegistryStatus RegistryKey::succeed() {
    systemError_ = 0;
    errorMessage_.clear();
    return RegistryStatus::kOk;
}

RegistryStatus RegistryKey::fail(RegistryStatus status, int error, std::string message) {
    systemError_ = error;
    errorMessage_ = std::move(message);
    return status;
}

// Leaves systemError_ and errorMessage_ alone, so openHive can close a key after a failed create
// and the caller still sees why it failed.
void RegistryKey::close() {
    hive_.reset();
    path_.clear();
    hivePath_.clear();
}

RegistryStatus RegistryKey::open(RegistryRoot root, std::string_view path) {
    return openHive(root, path, false);
}

RegistryStatus RegistryKey::create(RegistryRoot root, std::string_view path) {
    return openHive(root, path, true);
}

// Both ways start by closing the key, so a failure leaves it closed rather than on its former
// hive. Opening only reads; creating goes through changeHive and may write.
RegistryStatus RegistryKey::openHive(RegistryRoot root, std::string_view path, bool create) {
    close();
    std::string hivePath = registryHivePath(root);
    std::string keyName = std::string(registryRootName(root)) + "\\" + std::string(path);
    if (create) {
        // Names are checked before changeHive runs, so a refused path creates no folder, lock file
        // or hive.
        for (const std::string& name : RegistryHive::splitPath(path)) {
            if (!RegistryHive::isStorableName(name)) {
                return fail(RegistryStatus::kInvalidArgument, EINVAL,
                            keyName + ": a key name cannot hold a line break or NUL");
            }
        }
        // changeHive works from these members: the root picks the folder mode and the hive's root
        // name, and hivePath_ says what to lock and replace. They must be set before the call.
        hivePath_ = hivePath;
        root_ = root;
        path_ = std::string(path);
        RegistryStatus status = changeHive([&](RegistryHive& hive, bool& write) {
            // An existing key needs no rewrite, but changeHive still adopts the fresh hive, so the
            // key ends up open either way.
            write = !hive.hasKey(path);
            if (write)
                hive.createKey(path);
            return RegistryStatus::kOk;
        });
        if (status != RegistryStatus::kOk) {
            close();
            return status;
        }
        // hive_ was set by changeHive. The caller's spelling gives way to the stored one, which
        // may differ in case.
        path_ = hive_->storedPath(path);
        return succeed();
    }
    auto hive = std::make_shared<RegistryHive>(registryRootName(root));
    HiveRead read = readHive(hivePath, *hive);
    if (read.status != RegistryStatus::kOk) {
        return fail(read.status, read.error, read.message);
    }
    if (!hive->hasKey(path)) {
        return fail(RegistryStatus::kNotFound, ENOENT, keyName + ": no such key in " + hivePath);
    }
    // The members are filled only after the key is known to exist. hivePath_ is kept so that later
    // changes go to the file opened here, even if the environment has changed since.
    root_ = root;
    path_ = hive->storedPath(path);
    hivePath_ = hivePath;
    hive_ = std::move(hive);
    return succeed();
}

RegistryStatus RegistryKey::openSubkey(std::string_view subkeyPath, RegistryKey& subkey) {
    if (!hive_)
        return fail(RegistryStatus::kInvalidArgument, EINVAL, "the registry key is not open");
    std::string fullPath = path_ + "\\" + std::string(subkeyPath);
    if (!hive_->hasKey(fullPath)) {
        return fail(RegistryStatus::kNotFound, ENOENT,
                    std::string(registryRootName(root_)) + "\\" + fullPath + ": no such key in " +
                        hivePath_);
    }
    // The two keys share one hive object, which lives as long as either holds it. A later change
    // through one gives that key a new hive and leaves the other on this reading.
    subkey.root_ = root_;
    subkey.path_ = hive_->storedPath(fullPath);
    subkey.hivePath_ = hivePath_;
    subkey.hive_ = hive_;
    subkey.succeed();
    return succeed();
}

// Carries out a change as one locked read, modify and replace. `change` gets the fresh hive and a
// flag it may clear to skip the write. When it returns a failure it must already have called
// fail(), as the status is passed on as it is. On failure the key keeps its former snapshot.
template <typename Change>
RegistryStatus RegistryKey::changeHive(Change change) {
    // Folders made for the user's hive are closed to others, while those for the machine hives
    // stay readable, as other users' programs read them.
    mode_t folderMode = root_ == RegistryRoot::kCurrentUser ? 0700 : 0755;
    if (int error = makeFolders(folderOf(hivePath_), folderMode)) {
        return fail(
            isAccessError(error) ? RegistryStatus::kAccessDenied : RegistryStatus::kIoError, error,
            folderOf(hivePath_) + ": cannot create the registry folder: " + ::strerror(error));
    }
    std::string lockPath = hivePath_ + ".lock";
    // The lock has its own file because replacing the hive puts a new file under its name; a lock
    // on the old one would not hold back a program opening the new one. Closing the descriptor
    // drops the lock, so it must stay open until the replacement is done. O_NOFOLLOW makes a
    // symbolic link at this path an error.
    ScopedFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    int error = lock.get() < 0 ? errno : 0;
    // A signal can interrupt the wait for another holder, in which case the lock is asked for
    // again; another error ends the loop.
    while (error == 0 && ::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            error = errno;
    }
    if (error != 0) {
        return fail(isAccessError(error) ? RegistryStatus::kAccessDenied : RegistryStatus::kIoError,
                    error, lockPath + ": cannot lock the registry hive: " + ::strerror(error));
    }
    // Reading must follow the lock. Changing the key's own snapshot instead would write back old
    // contents and undo what other programs changed since.
    auto hive = std::make_shared<RegistryHive>(registryRootName(root_));
    HiveRead read = readHive(hivePath_, *hive);
    if (read.status != RegistryStatus::kOk) {
        return fail(read.status, read.error, read.message);
    }
    bool write = true;
    RegistryStatus status = change(*hive, write);
    if (status != RegistryStatus::kOk)
        return status;
    if (write) {
        // A hive that is a symbolic link (to a shared or versioned copy) stays one: the file it
        // points to is replaced, keeping its mode.
        ReplaceOptions options;
        options.keepMode = true;
        options.followLinks = true;
        if (int writeError = replaceFileAtomically(hivePath_, hive->format(), options)) {
            return fail(isAccessError(writeError) ? RegistryStatus::kAccessDenied
                                                  : RegistryStatus::kIoError,
                        writeError,
                        hivePath_ + ": cannot write the registry hive: " + ::strerror(writeError));
        }
    }
    // The pointer is swapped only after a successful write or a skipped one, so the snapshot never
    // shows a change that failed to reach the file.
    hive_ = std::move(hive);
    return succeed();
}

RegistryStatus RegistryKey::readValue(std::string_view name, RegistryValue& value) {
    if (!hive_)
        return fail(RegistryStatus::kInvalidArgument, EINVAL, "the registry key is not open");
    const RegistryValue* found = hive_->findValue(path_, name);
    if (!found) {
        return fail(RegistryStatus::kNotFound, ENOENT,
                    std::string(registryRootName(root_)) + "\\" + path_ + ": no value \"" +
                        std::string(name) + "\" in " + hivePath_);
    }
    // The caller gets a copy, which stays usable after the key is closed or takes on a new hive.
    value = *found;
    return succeed();
}

RegistryStatus RegistryKey::writeValue(std::string_view name, const RegistryValue& value) {
    if (!hive_)
        return fail(RegistryStatus::kInvalidArgument, EINVAL, "the registry key is not open");
    if (!RegistryHive::isStorableName(name)) {
        return fail(RegistryStatus::kInvalidArgument, EINVAL,
                    "a value name cannot hold a line break or NUL");
    }
    // The write flag is left at true, so the file is replaced even when the value is the same as
    // before.
    return changeHive([&](RegistryHive& hive, bool&) {
        // The fresh hive may lack the key although the snapshot has it, because another program
        // can delete it after open().
        if (!hive.setValue(path_, name, value)) {
            return fail(RegistryStatus::kNotFound, ENOENT,
                        std::string(registryRootName(root_)) + "\\" + path_ +
                            ": the key has been deleted from " + hivePath_);
        }
        return RegistryStatus::kOk;
    });
}

RegistryStatus RegistryKey::deleteValue(std::string_view name) {
    if (!hive_)
        return fail(RegistryStatus::kInvalidArgument, EINVAL, "the registry key is not open");
    return changeHive([&](RegistryHive& hive, bool&) {
        if (!hive.deleteValue(path_, name)) {
            return fail(RegistryStatus::kNotFound, ENOENT,
                        std::string(registryRootName(root_)) + "\\" + path_ + ": no value \"" +
                            std::string(name) + "\" in " + hivePath_);
        }
        return RegistryStatus::kOk;
    });
}

RegistryStatus RegistryKey::deleteKey(std::string_view subkeyPath) {
    if (!hive_)
        return fail(RegistryStatus::kInvalidArgument, EINVAL, "the registry key is not open");
    // A path without names would add nothing to this key's own path, so the deletion would not be
    // aimed at a subkey.
    if (RegistryHive::splitPath(subkeyPath).empty()) {
        return fail(RegistryStatus::kInvalidArgument, EINVAL, "no subkey named to delete");
    }
    std::string fullPath = path_ + "\\" + std::string(subkeyPath);
    return changeHive([&](RegistryHive& hive, bool&) {
        if (!hive.deleteKey(fullPath)) {
            return fail(RegistryStatus::kNotFound, ENOENT,
                        std::string(registryRootName(root_)) + "\\" + fullPath +
                            ": no such key in " + hivePath_);
        }
        return RegistryStatus::kOk;
    });
}

RegistryStatus RegistryKey::subkeyNames(std::vector<std::string>& names) {
    if (!hive_)
        return fail(RegistryStatus::kInvalidArgument, EINVAL, "the registry key is not open");
    // Comes from the snapshot, so subkeys that other programs add or delete do not show until the
    // key is reopened or changes the hive itself.
    names = hive_->subkeyNames(path_);
    return succeed();
}

RegistryStatus RegistryKey::values(std::vector<RegistryNamedValue>& values) {
    if (!hive_)
        return fail(RegistryStatus::kInvalidArgument, EINVAL, "the registry key is not open");
    values = hive_->values(path_);
    return succeed();
}

}  // namespace platform
