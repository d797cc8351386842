// CommandLine: scriva's switches.
//
//   /s scriptName   the batch script          /l   switch on the engine's debug log
//   /h homeDir      the home folder           /t   do not use the registry's option settings
//   /p privateDir   the private folder
//
// Switches come in any order, in either case, each as its own argument of "/" and one letter;
// a longer argument that begins with "/" is a file name ("/tmp/run.txt"), not a switch. "/s",
// "/h" and "/p" take the next argument whatever it looks like, or an empty text when there is
// none. An argument that is not a switch is the script name while that is still empty and is
// ignored otherwise. Any other character after "/" asks for the usage text.
//   {"/S", "run.txt"} and {"run.txt"} => script "run.txt"
//   {"a.txt", "b.txt"} => script "a.txt";  {"/h", "/p"} => home "/p";  {"/x"} => usage
//   {"/srv/run.txt", "/t"} => script "/srv/run.txt", registry settings not used
#pragma once

#include <string>
#include <vector>

class CommandLine {
public:
    // The nine lines printed for an unknown switch or a missing script name.
    static const char* const kUsageText;
    // Where the debug log goes, which --help prints after the usage text and an empty line.
    static const char* const kLogPlaceText;

    // Reads the arguments after the program name.
    explicit CommandLine(const std::vector<std::string>& arguments);

    // True when a switch letter was not one of the five.
    bool UnknownSwitch() const { return unknownSwitch_; }
    const std::string& ScriptName() const { return scriptName_; }
    const std::string& HomeDir() const { return homeDir_; }
    const std::string& PrivateDir() const { return privateDir_; }
    bool DebugLog() const { return debugLog_; }
    bool UseDefaultSettings() const { return useDefaultSettings_; }

private:
    bool unknownSwitch_ = false;
    std::string scriptName_;
    std::string homeDir_;
    std::string privateDir_;
    bool debugLog_ = false;
    bool useDefaultSettings_ = false;
};
