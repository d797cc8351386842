// DemoSettings: the per-user settings store the sample programs share.
//
// A value is a text addressed by application, section and key. It lies in the
// HKEY_CURRENT_USER hive under "Software\VB and VBA Program Settings\<application>\<section>"
// as a string value in the system code page, so that tvxreg can show and edit it:
//   SaveSetting("quillon", "Settings", "MainLeft", "1000")
//     => HKEY_CURRENT_USER\Software\VB and VBA Program Settings\quillon\Settings, MainLeft="1000"
// A missing key, value or hive gives the caller's default; a value that is a number reads as
// its decimal text.
#pragma once

#include <string>

namespace samplekit {

// The application name all sample programs share their settings under.
inline constexpr const char* kDemoApplication = "TolvenixEngineDemo6";
inline constexpr const char* kSettingsSection = "Settings";

class DemoSettings {
public:
    // The key of `section` of `application` below HKEY_CURRENT_USER.
    static std::string SectionKey(const std::string& application, const std::string& section);

    // The text of `key`, or `defaultValue` when it cannot be read.
    static std::string GetSetting(const std::string& application, const std::string& section,
                                  const std::string& key, const std::string& defaultValue);

    // Writes `value` (UTF-8), creating the keys on the way. False when the hive refuses.
    static bool SaveSetting(const std::string& application, const std::string& section,
                            const std::string& key, const std::string& value);
};

}  // namespace samplekit
