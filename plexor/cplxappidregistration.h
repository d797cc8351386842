// The application-identifier entry of plexor in HKEY_CLASSES_ROOT, written by /Register and
// removed by /Unregister:
//   HKEY_CLASSES_ROOT\AppID\{4BCC23C5-E0E3-419A-A336-4F8D26C33F10}   (default) = "plexor"
//   HKEY_CLASSES_ROOT\AppID\plexor.EXE                                AppID     = that identifier
// The classes hive is /etc/tolvenix/classes.reg (TOLVENIX_REGISTRY_DIR for tests), which only
// an administrator may change; a refusal is reported, never hidden.
#pragma once

#include <string>

namespace cplxappid {

inline constexpr const char* kAppId = "{4BCC23C5-E0E3-419A-A336-4F8D26C33F10}";

// Writes the entry. False, with a sentence naming the hive in `error`, when it cannot.
bool Register(std::string& error);
// Removes the entry; an entry that is not there counts as removed.
bool Unregister(std::string& error);

}  // namespace cplxappid
