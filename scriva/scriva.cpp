// scriva: runs one batch script through the search engine with the desktop search
// application's option settings.
#include <iostream>
#include <string>
#include <vector>

#include "common/ddebuglog.h"
#include "common/helpandversion.h"
#include "scriva/commandline.h"
#include "scriva/libraryengine.h"
#include "scriva/scrivaprogram.h"
#include "scriva/tolvenixapp.h"

using namespace common;

namespace {

// Made before main in this order: the log (never switched on), the engine, the application
// object, which asks the engine for its version.
// The batch-script runner's log: no byte-order mark, and no numbered name when it is held.
DDebugLog theLog("debug.log", nullptr, 0, nullptr, nullptr,
                 DDebugLog::Policy{.byteOrderMark = false, .numberedNameWhenHeld = false});
LibraryEngine theEngine;
TolvenixApp theApp(theEngine);

}  // namespace

int main(int argc, char* argv[]) {
    // A script named "--help" or "--version" alone is not run: the program answers instead.
    const std::string help =
        std::string(CommandLine::kUsageText) + "\n" + CommandLine::kLogPlaceText;
    if (answerHelpOrVersion(argc, argv, "scriva", help, std::cout))
        return 0;
    if (!theApp.StartFramework()) {
        std::cerr << "Fatal Error: MFC initialization failed" << std::endl;
        return 1;
    }
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return ScrivaProgram(theApp, theEngine, std::cin, std::cout, std::cerr).Run(arguments);
}
