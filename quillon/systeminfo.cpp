/*
 * Finds the system information tool through two registry entries, tried in order, and opens it. A
 * key, value or file that cannot be read counts as absent, so the caller only sees an empty path
 * or false.
 */
#include "quillon/systeminfo.h"

#include <filesystem>
#include <system_error>

#include "common/dregistrykey.h"
#include "common/dstring.h"
#include "common/shelllaunch.h"

namespace quillon {

namespace {

// The text value `name` of the machine-wide key `subkey`; false when it cannot be read.
bool GetKeyValue(const char* subkey, const char* name, std::string& value) {
    // Cleared first, so that a failed read does not leave an earlier text in value.
    value.clear();
    common::DRegistryKey key;
    if (key.open(common::DRegistryKey::kLocalMachine, subkey) != 0)
        return false;
    common::DString text;
    if (key.readText(name, text) != 0)
        return false;
    value = text.c_str();
    return true;
}

}  // namespace

std::string SystemInfoProgram() {
    std::string program;
    // This path is returned as registered; only the second way looks for the file on disk.
    if (GetKeyValue("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", program) &&
        !program.empty())
        return program;
    std::string folder;
    if (GetKeyValue("SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", folder) &&
        !folder.empty()) {
        const std::string candidate = folder + "/MSINFO32.EXE";
        std::error_code error;
        // With the error code argument, a folder that cannot be reached gives false instead of an
        // exception.
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return {};
}

bool StartSystemInfo() {
    const std::string program = SystemInfoProgram();
    if (program.empty())
        return false;
    return common::ShellLaunch2(program.c_str(), 1) == 0;
}

}  // namespace quillon
