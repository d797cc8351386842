// CPlxProfile: the browser's per-user settings in the registry.
//
// Values lie under HKEY_CURRENT_USER\Software\<registry key name>\<application title>\<section>,
// for plexor HKEY_CURRENT_USER\Software\Tolvenix Corp.\plexor\Options and so on. Numbers are
// 32-bit number values and texts are text values, as the framework's application profile
// stores them; a value of another type reads as missing.
#pragma once

#include <string>

class CPlxProfile {
public:
    explicit CPlxProfile(std::string registryKeyName = "Tolvenix Corp.",
                         std::string applicationTitle = "plexor");

    // The number value `entry` of `section`, or `defaultValue` when it is missing or no number.
    int GetInt(const std::string& section, const std::string& entry, int defaultValue) const;
    // Writes `value` as a 32-bit number value, creating the keys; false when the hive refuses.
    bool WriteInt(const std::string& section, const std::string& entry, int value);
    // The text value `entry` of `section`, or `defaultValue` when it is missing or no text.
    std::string GetString(const std::string& section, const std::string& entry,
                          const std::string& defaultValue) const;
    bool WriteString(const std::string& section, const std::string& entry,
                     const std::string& value);
    // Removes the value `entry` of `section`; true when it is gone (or never was there).
    bool DeleteValue(const std::string& section, const std::string& entry);

    // The key of `section` below HKEY_CURRENT_USER:
    //   "Options" => "Software\Tolvenix Corp.\plexor\Options"
    std::string SectionKey(const std::string& section) const;

private:
    std::string registryKeyName_;
    std::string applicationTitle_;
};
