// One run of tvxreg: reads the verb, the key and the switches, carries them out on the registry
// hives (platform/registry.h) and writes what the conventional registry tool writes:
//
//   tvxreg query HKCU\Software\T        =>  (blank line)
//                                            HKEY_CURRENT_USER\Software\T
//                                                Name    REG_SZ    value
//                                                Count    REG_DWORD    0x2a
//                                            (blank line)
//                                            HKEY_CURRENT_USER\Software\T\Sub
//   tvxreg add HKCU\Software\T /v Count /t REG_DWORD /d 42   =>  The operation completed
//                                                                 successfully.
//
// Errors go to the error stream as "ERROR: ..." lines and give exit code 1.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace tvxreg {

// Carries out one command line. Questions are asked only when `interactive` is true.
class RegCommand {
public:
    RegCommand(std::istream& in, std::ostream& out, std::ostream& err, bool interactive);

    // Runs the arguments after the program name; returns the exit code (0 or 1).
    int run(const std::vector<std::string>& arguments);

    // The usage text of --help.
    static const char* usage();

private:
    struct Switches;

    int query(const Switches& switches);
    int add(const Switches& switches);
    int remove(const Switches& switches);
    void printKey(platform::RegistryKey& key, const std::string& keyText);
    int queryRecursive(platform::RegistryKey& key, const std::string& keyText,
                       const Switches& switches, int& matches);
    bool confirm(const std::string& question);
    int syntaxError(const std::string& detail = "");
    int registryError(const platform::RegistryKey& key, platform::RegistryStatus status);
    int success();

    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    bool interactive_;
};

}  // namespace tvxreg
