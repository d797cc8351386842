/*
 * Reads values and subkey names of one registry key through platform::RegistryKey, turning its
 * status codes into 0 or -1. Both open overloads close the current key and then meet in openKey;
 * the read methods work on the key opened last. They share systemError_: success sets it to 0 and
 * failure goes through fail, so it describes the latest open or read.
 */
#include "common/dregistrykey.h"

#include <cerrno>

#include <string>
#include <string_view>

#include "common/textencoding.h"
#include "platform/asciitext.h"

namespace common {

namespace {}  // namespace

int DRegistryKey::fail(int error) {
    systemError_ = error;
    return -1;
}

void DRegistryKey::close() {
    key_.close();
}

int DRegistryKey::openKey(platform::RegistryRoot root, const char* subkey) {
    platform::RegistryStatus status = key_.open(root, subkey ? subkey : "");
    if (status != platform::RegistryStatus::kOk)
        return fail(key_.systemError());
    systemError_ = 0;
    return 0;
}

int DRegistryKey::open(const char* path) {
    static const struct {
        const char* name;
        platform::RegistryRoot root;
    } kRoots[] = {
        {"HKEY_LOCAL_MACHINE", platform::RegistryRoot::kLocalMachine},
        {"HKEY_CURRENT_USER", platform::RegistryRoot::kCurrentUser},
        {"HKEY_CLASSES_ROOT", platform::RegistryRoot::kClassesRoot},
    };
    close();
    std::string_view text = path ? path : "";
    for (const auto& entry : kRoots) {
        std::string_view name = entry.name;
        // The backslash right after the root name is required, so "HKEY_CURRENT_USERS\x" and a
        // bare "HKEY_CURRENT_USER" match nothing and end in EINVAL. In
        // "HKEY_CURRENT_USER\Software" the name takes 17 bytes and the subkey starts at offset 18.
        if (platform::ascii::startsWithIgnoringCase(text, name) && text.size() > name.size() &&
            text[name.size()] == '\\') {
            return openKey(entry.root, path + name.size() + 1);
        }
    }
    return fail(EINVAL);
}

int DRegistryKey::open(Root root, const char* subkey) {
    close();
    return openKey(root == kCurrentUser ? platform::RegistryRoot::kCurrentUser
                                        : platform::RegistryRoot::kLocalMachine,
                   subkey);
}

int DRegistryKey::readText(const char* name, DString& text) {
    // Cleared before the read, so a failure leaves no earlier value behind.
    text.clear();
    platform::RegistryValue value;
    platform::RegistryStatus status = key_.readValue(name ? name : "", value);
    if (status != platform::RegistryStatus::kOk)
        return fail(key_.systemError());
    if (value.type == platform::RegistryValueType::kString) {
        // Going through c_str() drops everything from the first NUL on, including a terminator
        // stored with the data.
        text.assign(systemCodePageToUtf8(std::string_view(value.data.c_str())));
    } else if (value.isDword()) {
        text.appendUInt32(value.dword());
    } else {
        return fail(EINVAL);
    }
    systemError_ = 0;
    return 0;
}

int DRegistryKey::readNumber(const char* name, uint32_t& number) {
    platform::RegistryValue value;
    platform::RegistryStatus status = key_.readValue(name ? name : "", value);
    if (status != platform::RegistryStatus::kOk)
        return fail(key_.systemError());
    if (!value.isDword())
        return fail(EINVAL);
    // Written only after both checks, so a default preset by the caller survives a failure.
    number = value.dword();
    systemError_ = 0;
    return 0;
}

int DRegistryKey::subkeyNames(DStringList& names) {
    names.clear();
    std::vector<std::string> found;
    platform::RegistryStatus status = key_.subkeyNames(found);
    if (status != platform::RegistryStatus::kOk)
        return fail(key_.systemError());
    for (const std::string& name : found)
        names.append(name);
    systemError_ = 0;
    return 0;
}

}  // namespace common
