/*
 * Writes and removes the two registry keys that link halvane's program name with its application
 * identifier. Both operations clear the error text, stop at the first failure and take the message
 * from the key object whose call failed.
 */
#include "halvane/chalvaneregistration.h"

#include "platform/registry.h"

namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryValue;

const std::string kAppIdKey = "AppID";

int fail(const RegistryKey& key, std::string& errorText) {
    errorText = key.errorMessage();
    return -1;
}

}  // namespace

int CHalvaneRegistration::registerServer(std::string& errorText) {
    errorText.clear();
    RegistryKey key;
    // The value is written only after create succeeds; the empty name addresses the key's default
    // value.
    if (key.create(RegistryRoot::kClassesRoot, kAppIdKey + "\\" + kAppId) != RegistryStatus::kOk ||
        key.writeValue("", RegistryValue::fromString(kAppName)) != RegistryStatus::kOk)
        return fail(key, errorText);
    RegistryKey programKey;
    if (programKey.create(RegistryRoot::kClassesRoot, kAppIdKey + "\\" + kProgramKey) !=
            RegistryStatus::kOk ||
        programKey.writeValue("AppID", RegistryValue::fromString(kAppId)) != RegistryStatus::kOk)
        return fail(programKey, errorText);
    return 0;
}

int CHalvaneRegistration::unregisterServer(std::string& errorText) {
    errorText.clear();
    RegistryKey key;
    const RegistryStatus opened = key.open(RegistryRoot::kClassesRoot, kAppIdKey);
    if (opened == RegistryStatus::kNotFound)
        return 0;
    if (opened != RegistryStatus::kOk)
        return fail(key, errorText);
    // A subkey already gone is passed over, so an entry that was only half written can still be
    // removed.
    for (const char* subkey : {kAppId, kProgramKey}) {
        const RegistryStatus status = key.deleteKey(subkey);
        if (status != RegistryStatus::kOk && status != RegistryStatus::kNotFound)
            return fail(key, errorText);
    }
    return 0;
}
