// ScrivaProgram: scriva's main routine after the run-time set-up.
//
//   scriva /s nightly.txt /h /opt/tolvenix/home /l
//
// Reads the switches, settles the home and private folders, and runs the script through the
// engine in a fixed order: debug log (203), option settings (218, 212, 214), initialise (208),
// script (213), shut down (210). Everything goes to the output stream, except why no debug
// log is written, which goes to the error stream. The usage text, or a name too long for the
// engine's records, ends the run before any engine call.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "scriva/engineapi.h"
#include "scriva/tolvenixapp.h"

class ScrivaProgram {
public:
    // The longest folder the init record holds, and the longest script name, in bytes.
    static constexpr size_t kMaxFolderLength = 511;
    static constexpr size_t kMaxScriptNameLength = 255;

    ScrivaProgram(TolvenixApp& app, EngineApi& engine, std::istream& in, std::ostream& out,
                  std::ostream& err);

    // Runs the arguments after the program name; returns the exit code, 0.
    int Run(const std::vector<std::string>& arguments);

private:
    // False, after saying so, when `text` is longer than `limit` bytes.
    bool FitsLimit(const char* what, const std::string& text, size_t limit);

    TolvenixApp& app_;
    EngineApi& engine_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
};
