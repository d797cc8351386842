// The switches, their quirks and the usage text.
#include "scriva/commandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how CommandLine reads argument lists, with one table row for each list and the six
// answers expected of it. The test builds a new CommandLine for each row, so nothing carries over
// between rows. The answers are compared on usage rows too: "run.txt" followed by "/x" asks for
// the usage text and still reports run.txt as the script.
struct SwitchCase {
    std::vector<std::string> arguments;
    bool usage;
    std::string script;
    std::string home;
    std::string privateDir;
    bool log;
    bool defaults;
};

TEST(CommandLineTest, SwitchesTable) {
    // A switch that takes a value takes the next argument whatever it looks like: "/h" "/p"
    // "x.txt" gives the home folder "/p" and leaves x.txt as the script. With nothing after it, as
    // in "/s" or "/p" alone, the value stays empty and no usage text is asked for.
    const SwitchCase cases[] = {
        {{}, false, "", "", "", false, false},
        {{"/s", "run.txt"}, false, "run.txt", "", "", false, false},
        {{"/S", "run.txt"}, false, "run.txt", "", "", false, false},
        {{"run.txt"}, false, "run.txt", "", "", false, false},
        {{"a.txt", "b.txt"}, false, "a.txt", "", "", false, false},
        // "/s" sets the name even after a plain argument; a later plain one is ignored.
        {{"a.txt", "/s", "b.txt", "c.txt"}, false, "b.txt", "", "", false, false},
        {{"/s"}, false, "", "", "", false, false},
        {{"/h", "/p", "x.txt"}, false, "x.txt", "/p", "", false, false},
        {{"/H", "/srv/home", "/P", "/srv/priv", "/L", "/T", "x"},
         false,
         "x",
         "/srv/home",
         "/srv/priv",
         true,
         true},
        {{"/l", "/t", "/s", "/x"}, false, "/x", "", "", true, true},
        {{"/p"}, false, "", "", "", false, false},
        {{"/x"}, true, "", "", "", false, false},
        {{"run.txt", "/x"}, true, "run.txt", "", "", false, false},
        {{"/"}, true, "", "", "", false, false},
        {{"/?", "run.txt"}, true, "", "", "", false, false},
        // Absolute file names begin with "/" too: only "/" and one character is a switch.
        {{"/tmp/run.txt"}, false, "/tmp/run.txt", "", "", false, false},
        {{"/home/a.txt", "/srv/b.txt", "/t"}, false, "/home/a.txt", "", "", false, true},
        {{"/h", "/srv/home", "/p", "/srv/priv", "/srv/run.txt"},
         false,
         "/srv/run.txt",
         "/srv/home",
         "/srv/priv",
         false,
         false},
        {{"/sx"}, false, "/sx", "", "", false, false},
        {{"//"}, true, "", "", "", false, false},
    };
    for (const SwitchCase& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments) {
            line += "[" + argument + "]";
        }
        // The brackets keep argument borders visible in a failure message: "/s" and "run.txt" show
        // as [/s][run.txt].
        SCOPED_TRACE(line);
        const CommandLine commandLine(c.arguments);
        EXPECT_EQ(commandLine.UnknownSwitch(), c.usage);
        EXPECT_EQ(commandLine.ScriptName(), c.script);
        EXPECT_EQ(commandLine.HomeDir(), c.home);
        EXPECT_EQ(commandLine.PrivateDir(), c.privateDir);
        EXPECT_EQ(commandLine.DebugLog(), c.log);
        EXPECT_EQ(commandLine.UseDefaultSettings(), c.defaults);
    }
}

}  // namespace
