// halvane: searches the indexes of a web search server listed in "TolvenixWeb.ilb".
#include <iostream>

#include "common/helpandversion.h"
#include "halvane/app/halvanemain.h"

namespace {

// Nothing ties this text to the code: a change to the switches in CHalvaneCommandLine, or to the
// folders searched, has to be repeated here by hand.
constexpr const char* kUsage =
    "Usage: halvane [/RegServer | /UnregServer | /Embedding]\n"
    "Opens the search dialog: lists the indexes of the index library TolvenixWeb.ilb (beside\n"
    "the program, else in $XDG_CONFIG_HOME/tolvenix/halvane, else the installed sample), sends\n"
    "the search request typed in to the web search server of the chosen index over HTTP,\n"
    "shows its XML reply, saves it as HalvaneResults.xml (beside the program when that folder\n"
    "may be written and is no installation's, else in $XDG_CACHE_HOME/tolvenix/halvane) and\n"
    "opens it in the user's browser or in plexor.\n"
    "  /RegServer, /Register      writes the program's automation entry, then ends\n"
    "  /UnregServer, /Unregister  removes that entry, then ends\n"
    "  /Embedding, /Automation    ends at once, without the dialog\n"
    "Switches begin with \"/\" or \"-\" and are compared without regard to case; other\n"
    "arguments are ignored.\n"
    "  halvane --help | --version\n";

}  // namespace

// Answers help and version requests on standard output before anything else, so they need no
// display and never reach the switch handling in halvaneMain. Its result becomes the exit code: 0,
// 1 for a refused registration or a lacking display, -1 without an index library.
int main(int argc, char** argv) {
    if (common::answerHelpOrVersion(argc, argv, "halvane", kUsage, std::cout))
        return 0;
    return halvaneMain(argc, argv);
}
