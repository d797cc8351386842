/*
 * Reduces a command line to one action: the argc/argv form drops the program name and passes views
 * of the other words on, and the vector form scans them to the end, replacing its answer at each
 * known switch.
 */
#include "halvane/chalvanecommandline.h"

#include <algorithm>

#include "platform/asciitext.h"

namespace {

bool sameSwitch(std::string_view a, std::string_view b) {
    return platform::ascii::equalsIgnoringCase(a, b);
}

}  // namespace

CHalvaneCommandLine::Action CHalvaneCommandLine::parse(int argc, const char* const* argv) {
    std::vector<std::string_view> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return parse(arguments);
}

CHalvaneCommandLine::Action CHalvaneCommandLine::parse(
    const std::vector<std::string_view>& arguments) {
    Action action = kShowDialog;
    for (std::string_view argument : arguments) {
        // The length test comes first, so an empty word is never indexed.
        if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-'))
            continue;
        const std::string_view name = argument.substr(1);
        if (sameSwitch(name, "RegServer") || sameSwitch(name, "Register"))
            action = kRegister;
        else if (sameSwitch(name, "UnregServer") || sameSwitch(name, "Unregister"))
            action = kUnregister;
        else if (sameSwitch(name, "Embedding") || sameSwitch(name, "Automation"))
            action = kEmbedding;
    }
    return action;
}
