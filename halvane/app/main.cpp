// halvane: searches the indexes of a web search server listed in "TolvenixWeb.ilb".
#include <iostream>

#include "common/helpandversion.h"
#include "halvane/app/halvanemain.h"

namespace {

constexpr const char* kUsage =
    "Usage: halvane [/RegServer | /UnregServer | /Embedding]\n"
    "Opens the search dialog: lists the indexes of the index library TolvenixWeb.ilb beside\n"
    "the program, sends the search request typed in to the web search server of the chosen\n"
    "index over HTTP, shows its XML reply, saves it and opens it in the user's browser.\n"
    "  /RegServer, /Register      writes the program's automation entry, then ends\n"
    "  /UnregServer, /Unregister  removes that entry, then ends\n"
    "  /Embedding, /Automation    ends at once, without the dialog\n"
    "Switches begin with \"/\" or \"-\" and are compared without regard to case; other\n"
    "arguments are ignored.\n"
    "  halvane --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
    if (common::answerHelpOrVersion(argc, argv, "halvane", kUsage, std::cout))
        return 0;
    return halvaneMain(argc, argv);
}
