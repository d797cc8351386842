/*
 * Turns the arguments into one engine run: it checks the switches, settles the folders, checks the
 * lengths and then drives a BatchRunner from set-up to shutdown. Usage and length messages go to
 * out_; a debug log that cannot be written is reported on err_ and the run goes on without it. Run
 * returns 0 on every path, refused arguments included.
 */
#include "scriva/scrivaprogram.h"

#include <ostream>

#include "common/textencoding.h"
#include "platform/asciitext.h"
#include "scriva/batchrunner.h"
#include "scriva/commandline.h"
#include "scriva/debuglogplace.h"

using namespace common;

namespace {

bool isBlankText(const std::string& text) {
    return platform::ascii::isAll(text, platform::ascii::isFormSpace);
}

}  // namespace

ScrivaProgram::ScrivaProgram(TolvenixApp& app, EngineApi& engine, std::istream& in,
                             std::ostream& out, std::ostream& err)
    : app_(app), engine_(engine), in_(in), out_(out), err_(err) {}

// A text of exactly `limit` bytes passes. Bytes are counted, not characters, so "é" in UTF-8 takes
// two.
bool ScrivaProgram::FitsLimit(const char* what, const std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return true;
    }
    out_ << "The " << what << " is too long (" << text.size() << " bytes, at most " << limit
         << "): " << text << '\n';
    return false;
}

int ScrivaProgram::Run(const std::vector<std::string>& arguments) {
    const CommandLine commandLine(arguments);
    if (commandLine.UnknownSwitch() || isBlankText(commandLine.ScriptName())) {
        out_ << CommandLine::kUsageText << std::flush;
        return 0;
    }

    // The folders the engine gets, as UTF-8; a folder given on the command line stays as typed.
    std::string homeDir = commandLine.HomeDir();
    if (isBlankText(homeDir)) {
        homeDir = systemCodePageToUtf8(app_.ProgramFolder());
    }
    std::string privateDir = commandLine.PrivateDir();
    if (isBlankText(privateDir)) {
        // Any answer but 1 leaves the folder empty, which passes the length check.
        privateDir = app_.HavePrivateDir() == 1 ? systemCodePageToUtf8(app_.PrivateDir()) : "";
    }
    // The engine's records cannot hold longer names; a shortened one would name another file.
    if (!FitsLimit("script name", commandLine.ScriptName(), kMaxScriptNameLength) ||
        !FitsLimit("home directory", homeDir, kMaxFolderLength) ||
        !FitsLimit("private directory", privateDir, kMaxFolderLength)) {
        // The checks stop at the first text that is too long, so just one message appears, and no
        // runner has been made yet.
        out_.flush();
        return 0;
    }

    BatchRunner runner(engine_, in_, out_);
    runner.SetHomeDir(homeDir);
    runner.SetPrivateDir(privateDir);
    runner.SetUseDefaultSettings(commandLine.UseDefaultSettings());
    if (commandLine.DebugLog()) {
        std::string why;
        // This uses the home folder settled above, so without /h the program folder is tried
        // first.
        const std::string log = debugLogPath(homeDir, why);
        if (log.empty()) {
            err_ << "scriva: no debug log is written: " << why << std::endl;
        } else {
            runner.StartDebugLog(log);
        }
    }
    runner.SetUpEngine(app_);
    runner.RunScript(commandLine.ScriptName());
    runner.ShutDown();
    out_.flush();
    return 0;
}
