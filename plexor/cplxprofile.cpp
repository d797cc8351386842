/*
 * Reads and writes single registry values, opening the key anew in each call, so an object holds
 * only the two names that form the key path. Reads open an existing key and fall back to the
 * caller's default on failure, while writes create the key first. Registry statuses are folded
 * into a default or a bool, so callers do not learn why an access failed.
 */
#include "plexor/cplxprofile.h"

#include <utility>

#include "platform/registry.h"

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryValue;
using platform::RegistryValueType;

CPlxProfile::CPlxProfile(std::string registryKeyName, std::string applicationTitle)
    : registryKeyName_(std::move(registryKeyName)),
      applicationTitle_(std::move(applicationTitle)) {}

std::string CPlxProfile::SectionKey(const std::string& section) const {
    return "Software\\" + registryKeyName_ + "\\" + applicationTitle_ + "\\" + section;
}

int CPlxProfile::GetInt(const std::string& section, const std::string& entry,
                        int defaultValue) const {
    RegistryKey key;
    RegistryValue value;
    // The chain stops at the first failure, so `value` is looked at only after it was read, and
    // reading never creates a key.
    if (key.open(RegistryRoot::kCurrentUser, SectionKey(section)) != RegistryStatus::kOk ||
        key.readValue(entry, value) != RegistryStatus::kOk || !value.isDword())
        return defaultValue;
    // Undoes the cast in WriteInt: -1 is stored as 4294967295 and comes back as -1.
    return static_cast<int>(value.dword());
}

bool CPlxProfile::WriteInt(const std::string& section, const std::string& entry, int value) {
    RegistryKey key;
    return key.create(RegistryRoot::kCurrentUser, SectionKey(section)) == RegistryStatus::kOk &&
           key.writeValue(entry, RegistryValue::fromDword(static_cast<uint32_t>(value))) ==
               RegistryStatus::kOk;
}

std::string CPlxProfile::GetString(const std::string& section, const std::string& entry,
                                   const std::string& defaultValue) const {
    RegistryKey key;
    RegistryValue value;
    if (key.open(RegistryRoot::kCurrentUser, SectionKey(section)) != RegistryStatus::kOk ||
        key.readValue(entry, value) != RegistryStatus::kOk ||
        value.type != RegistryValueType::kString)
        return defaultValue;
    // A stored empty text is returned as it is; it does not count as missing.
    return value.data;
}

bool CPlxProfile::WriteString(const std::string& section, const std::string& entry,
                              const std::string& value) {
    RegistryKey key;
    return key.create(RegistryRoot::kCurrentUser, SectionKey(section)) == RegistryStatus::kOk &&
           key.writeValue(entry, RegistryValue::fromString(value)) == RegistryStatus::kOk;
}

bool CPlxProfile::DeleteValue(const std::string& section, const std::string& entry) {
    RegistryKey key;
    // Opens rather than creates, so deleting leaves no new key behind. kNotFound from either step
    // means the value is absent, which is the result wanted.
    RegistryStatus status = key.open(RegistryRoot::kCurrentUser, SectionKey(section));
    if (status == RegistryStatus::kOk)
        status = key.deleteValue(entry);
    return status == RegistryStatus::kOk || status == RegistryStatus::kNotFound;
}
