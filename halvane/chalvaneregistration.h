// CHalvaneRegistration: the application-identifier entry of halvane in HKEY_CLASSES_ROOT,
// written by "/RegServer" and removed by "/UnregServer":
//
//   HKEY_CLASSES_ROOT\AppID\{02F1DD0B-FBB8-44BA-ABE0-B04D78679B93}   (default) = "halvane"
//   HKEY_CLASSES_ROOT\AppID\halvane.EXE                              AppID = "{02F1DD0B-...}"
//
// The key "AppID" itself is shared with other programs and stays. The hive is the HKCR hive of
// platform/registry.h (read-only for users unless TOLVENIX_REGISTRY_DIR names another folder).
#pragma once

#include <string>

class CHalvaneRegistration {
public:
    static constexpr const char* kAppId = "{02F1DD0B-FBB8-44BA-ABE0-B04D78679B93}";
    static constexpr const char* kAppName = "halvane";
    static constexpr const char* kProgramKey = "halvane.EXE";

    // Writes the entry. Returns 0, or -1 with a sentence naming the hive in `errorText`.
    static int registerServer(std::string& errorText);

    // Removes the entry; a missing one is not an error. Returns 0, or -1 with `errorText`.
    static int unregisterServer(std::string& errorText);
};
