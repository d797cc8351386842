// tvxreg: reads and changes the registry hives from the command line (see `tvxreg --help`).
#include <iostream>
#include <string>
#include <vector>

#include "common/helpandversion.h"
#include "platform/terminal.h"
#include "tvxreg/regcommand.h"

int main(int argc, char** argv) {
    if (common::answerHelpOrVersion(argc, argv, "tvxreg", tvxreg::RegCommand::usage(), std::cout))
        return 0;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    tvxreg::RegCommand command(std::cin, std::cout, std::cerr, platform::isInteractive());
    int exitCode = command.run(arguments);
    std::cout.flush();
    return exitCode;
}
