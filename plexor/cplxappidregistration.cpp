/*
 * Registers the program's application identifier in the registry's classes root and removes it
 * again. Register creates one key for the identifier and one for the executable name, both below
 * "AppID"; Unregister deletes the same two and leaves "AppID" itself. Both pass their registry
 * results through one helper that fills the error text, and stop at the first failure without
 * undoing earlier steps.
 */
#include "plexor/cplxappidregistration.h"

#include "platform/registry.h"

namespace cplxappid {

namespace {

constexpr const char* kAppIdKey = "AppID";
constexpr const char* kProgramKey = "AppID\\plexor.EXE";

std::string identifierKey() {
    return std::string(kAppIdKey) + "\\" + kAppId;
}

bool succeeded(platform::RegistryStatus status, const platform::RegistryKey& key,
               std::string& error) {
    if (status == platform::RegistryStatus::kOk)
        return true;
    // `key` must be the one the failed call was made on, since its message is preferred to the
    // general text.
    error =
        key.errorMessage().empty() ? "The classes hive could not be changed." : key.errorMessage();
    return false;
}

}  // namespace

bool Register(std::string& error) {
    platform::RegistryKey key;
    if (!succeeded(key.create(platform::RegistryRoot::kClassesRoot, identifierKey()), key, error))
        return false;
    // The empty name addresses the key's default value.
    if (!succeeded(key.writeValue("", platform::RegistryValue::fromString("plexor")), key, error))
        return false;
    platform::RegistryKey program;
    if (!succeeded(program.create(platform::RegistryRoot::kClassesRoot, kProgramKey), program,
                   error))
        return false;
    return succeeded(program.writeValue(kAppIdKey, platform::RegistryValue::fromString(kAppId)),
                     program, error);
}

bool Unregister(std::string& error) {
    platform::RegistryKey root;
    const platform::RegistryStatus opened =
        root.open(platform::RegistryRoot::kClassesRoot, kAppIdKey);
    // Without "AppID" there is nothing to remove, which counts as success.
    if (opened == platform::RegistryStatus::kNotFound)
        return true;
    if (!succeeded(opened, root, error))
        return false;
    for (const std::string& subkey : {std::string(kAppId), std::string("plexor.EXE")}) {
        const platform::RegistryStatus status = root.deleteKey(subkey);
        // A subkey already gone is passed over, so a half-finished removal can be repeated.
        if (status != platform::RegistryStatus::kNotFound && !succeeded(status, root, error))
            return false;
    }
    return true;
}

}  // namespace cplxappid
