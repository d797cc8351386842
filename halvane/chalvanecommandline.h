// CHalvaneCommandLine: what halvane's command line asks for, read as the application
// framework's standard parser reads it. A switch begins with "/" or "-" and is compared
// without regard to case; other words are ignored:
//   "/RegServer", "/Register"      => kRegister
//   "-UnregServer", "/Unregister"  => kUnregister
//   "/Embedding", "/Automation"    => kEmbedding (started by the automation system: no dialog)
//   nothing of these               => kShowDialog
// The last of these switches wins.
#pragma once

#include <string_view>
#include <vector>

class CHalvaneCommandLine {
public:
    enum Action { kShowDialog, kRegister, kUnregister, kEmbedding };

    // Reads argv[1] ... argv[argc - 1].
    static Action parse(int argc, const char* const* argv);
    static Action parse(const std::vector<std::string_view>& arguments);
};
