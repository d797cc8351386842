/*
 * Keeps settings as string values in the current user's registry hive. Reading and writing both
 * build their path with SectionKey, so a saved value is found again under the same names. No key
 * stays open between calls.
 */
#include "samplekit/demosettings.h"

#include "common/dregistrykey.h"
#include "common/dstring.h"
#include "common/textencoding.h"
#include "platform/registry.h"

namespace samplekit {

std::string DemoSettings::SectionKey(const std::string& application, const std::string& section) {
    return "Software\\VB and VBA Program Settings\\" + application + "\\" + section;
}

std::string DemoSettings::GetSetting(const std::string& application, const std::string& section,
                                     const std::string& key, const std::string& defaultValue) {
    common::DRegistryKey registryKey;
    if (registryKey.open(common::DRegistryKey::kCurrentUser,
                         SectionKey(application, section).c_str()) != 0)
        return defaultValue;
    common::DString text;
    // A number value arrives here as its decimal text already, so the type needs no branch.
    if (registryKey.readText(key.c_str(), text) != 0)
        return defaultValue;
    return std::string(text.c_str());
}

bool DemoSettings::SaveSetting(const std::string& application, const std::string& section,
                               const std::string& key, const std::string& value) {
    platform::RegistryKey registryKey;
    // The key must exist before a value can be written into it; a refusal at either step gives
    // false.
    if (registryKey.create(platform::RegistryRoot::kCurrentUser,
                           SectionKey(application, section)) != platform::RegistryStatus::kOk)
        return false;
    const platform::RegistryValue stored =
        platform::RegistryValue::fromString(common::utf8ToSystemCodePage(value));
    return registryKey.writeValue(key, stored) == platform::RegistryStatus::kOk;
}

}  // namespace samplekit
