// TolvenixApp: scriva's application object. It knows where the desktop search application
// keeps its settings, the engine's version, the program's folder and the private folder, and
// hands the settings to the engine as an options record.
//
// Folders are held as file-system names in the system code page; the engine gets them as
// UTF-8. The private folder comes from the setting PrivateDir (with its "Group Policy"
// fallback), in which
//   "%%AppData%%"    is the user's local application data folder, $XDG_DATA_HOME or
//                    ~/.local/share (else the roaming one, $XDG_CONFIG_HOME or ~/.config),
//                    created when missing;
//   "%%ProgFolder%%" is the folder that holds the program's folder;
//   "%NAME%"         is the environment variable NAME, when set;
// and every "\" is a separator: "%%AppData%%\Search" => "/home/ann/.local/share/Search".
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/tvxversionrecord.h"
#include "scriva/engineapi.h"
#include "scriva/optionsettings.h"

class TolvenixApp {
public:
    // The key under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE that holds every setting.
    static constexpr const char* kRegistryKey = "software\\Tolvenix Corp.\\Tolvenix";
    // The prefix of the file that tests whether the private folder can be written.
    static constexpr const char* kTempFilePrefix = "TolvenixTemp";

    // Asks the engine for its version (221). `programFolder` replaces the folder of the
    // program file when not empty (tests place configuration files there).
    explicit TolvenixApp(EngineApi& engine, std::string programFolder = std::string());

    TolvenixApp(const TolvenixApp&) = delete;
    TolvenixApp& operator=(const TolvenixApp&) = delete;

    // Starts the program's run-time set-up: the locale of the environment for code page
    // conversions, and the program's own file. False when the program file cannot be found.
    bool StartFramework();

    const tvxVersionRecord& EngineVersion() const { return engineVersion_; }
    const OptionSettings& Settings() const { return settings_; }

    // The program file's folder, found on first use ("/opt/tolvenix/bin/scriva" =>
    // "/opt/tolvenix/bin"); empty when it cannot be found.
    const std::string& ProgramFolder();

    // 1 when a private folder is known and usable, else 0. The first call reads and expands
    // the setting, keeps the result and tests it: a missing folder is created (one level) and
    // a file "TolvenixTemp..." is created in it and removed again. Once a folder is kept,
    // later calls return 1 without testing it again.
    int HavePrivateDir();

    // The private folder kept by HavePrivateDir; empty until then.
    const std::string& PrivateDir() const { return privateDir_; }

    // Finds a configuration file: a relative name in the private folder (when HavePrivateDir
    // gives 1), then in the program folder; another name as it stands. Sets `path` to the
    // first candidate that exists as a file or folder and returns true; false when none does.
    bool LocateConfigFile(std::string_view name, std::string& path);

    // Builds the engine options record from the engine's current options (212), the located
    // configuration files and the registry settings, and hands it to the engine (214). A text
    // that does not fit its field leaves the field empty and is reported on `notices`.
    void HandOptionsToEngine(std::ostream& notices);

    // The user's local application data folder (created when missing), else the roaming one;
    // empty when neither can be found or made.
    static std::string AppDataFolder();

    // Whether `folder` can hold the engine's files, as HavePrivateDir tests it.
    static bool IsUsableFolder(const std::string& folder);

private:
    EngineApi& engine_;
    OptionSettings settings_;
    tvxVersionRecord engineVersion_{};
    std::string programFolder_;
    std::string privateDir_;
};
