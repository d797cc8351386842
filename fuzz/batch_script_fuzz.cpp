// Runs arbitrary bytes as a batch script against a real engine, inside a work folder of its
// own that is emptied after each script. A script that names a path outside the work folder
// (any "/" or "\", or "..") is not run, so the engine only ever reads and writes in there;
// every other command runs for real, index and search jobs included. Each error line names the
// script line it came from.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/server.h"
#include "fuzz/scratchfolder.h"
#include "tvxen600/api/batchscript.h"

using fuzz::check;

namespace {

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = fuzz::scratchFolder() / "work";
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    if (script.find_first_of("/\\") != std::string::npos || script.find("..") != std::string::npos)
        return 0;
    std::error_code ec;
    // Back afterwards: the fuzzer reads its corpus and writes its findings by relative paths.
    const std::filesystem::path startFolder = std::filesystem::current_path();
    std::filesystem::create_directories(workFolder());
    std::filesystem::current_path(workFolder());
    // One line of the work folder that the script may index.
    fuzz::writeScratchFile("work/lighthouse.txt", "The lighthouse keeper lit the lamp.\n");
    int reported = 0;
    {
        tvxengine::Server server;
        server.SetHomeDir(workFolder().string());
        server.SetPrivateDir(workFolder().string());
        tvxengine::detail::ScriptOutput output;
        output.error = [&](const std::string& line) {
            check(line.rfind("Line ", 0) == 0 || line.rfind("Unable to open", 0) == 0);
            ++reported;
        };
        output.message = [](const std::string&) {};
        output.status = [](int, const std::string&) {};
        tvxengine::detail::BatchScript runner(server, output);
        const int errors = runner.Run(script);
        check(errors == reported);
    }
    std::filesystem::current_path(startFolder);
    std::filesystem::remove_all(workFolder(), ec);
    return 0;
}
