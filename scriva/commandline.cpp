/*
 * Reads the arguments once, from left to right, into the script name, the folders and the flags.
 * Switches are a slash and one letter in either case; other arguments can name the script. Reading
 * ends at the first unknown switch.
 */
#include "scriva/commandline.h"

const char* const CommandLine::kUsageText =
    "Tolvenix Script Utility.\n"
    "\n"
    "The Tolvenix Script Utility can be used to execute batch scripts\n"
    "created for use with Tolvenix.\n"
    "/s scriptName    Execute batch script named scriptName\n"
    "/h homeDir       Set home dir\n"
    "/p privateDir    Set private dir\n"
    "/l               Enable debug logging\n"
    "/t               Do not use Tolvenix Desktop option settings in the registry.\n";

const char* const CommandLine::kLogPlaceText =
    "The debug log is tolvenix.log in the home dir (default: the program's folder) when you\n"
    "may write that folder and others may not, and it is no installation's program folder;\n"
    "else it is $XDG_DATA_HOME/tolvenix/scriva/tolvenix.log (~/.local/share/tolvenix/scriva).\n"
    "A log that cannot be written is said on standard error, and the script still runs.\n";

CommandLine::CommandLine(const std::vector<std::string>& arguments) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A switch is "/" and one character; "/tmp/run.txt" is an absolute file name.
        if (argument.empty() || argument[0] != '/' || argument.size() > 2) {
            // The first plain argument wins and later ones are passed over, but "/s" overwrites:
            // "a.txt /s b.txt" runs b.txt.
            if (scriptName_.empty()) {
                scriptName_ = argument;
            }
            continue;
        }
        // The value of "/s", "/h" and "/p": the next argument, whatever it is.
        const auto takeValue = [&]() {
            // Moving the loop's own index keeps the value from being read again as a switch. So
            // "/h /l" sets the home dir to "/l" and does not turn on logging; a switch at the end
            // gets an empty value.
            return i + 1 < arguments.size() ? arguments[++i] : std::string();
        };
        // A lone "/" has no letter and becomes NUL, which lands in the default branch.
        switch (argument.size() == 2 ? argument[1] : '\0') {
            case 's':
            case 'S':
                scriptName_ = takeValue();
                break;
            case 'h':
            case 'H':
                homeDir_ = takeValue();
                break;
            case 'p':
            case 'P':
                privateDir_ = takeValue();
                break;
            case 'l':
            case 'L':
                debugLog_ = true;
                break;
            case 't':
            case 'T':
                useDefaultSettings_ = true;
                break;
            default:
                unknownSwitch_ = true;
                // What was read before stays set, and what follows is not looked at: in "/l /x /t"
                // only "/l" takes effect.
                return;
        }
    }
}
