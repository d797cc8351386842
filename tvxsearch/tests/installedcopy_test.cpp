// A copy of an installed tvxsearch outside its installation (a collection's cgi-bin/search)
// still finds its server module: below the library folder of the engine it runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process.h"
#include "testsupport/tempfolder.h"

namespace {

namespace fs = std::filesystem;

// The lines of /proc/<pid>/maps that name a file below `folder`.
std::string mappedFrom(pid_t pid, const std::string& folder) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string found;
    for (std::string line; std::getline(maps, line);) {
        const size_t at = line.find(folder);
        if (at != std::string::npos && found.find(line.substr(at)) == std::string::npos)
            found += line.substr(at) + "\n";
    }
    return found;
}

TEST(InstalledCopyTest, ACopiedProgramServesWithTheModuleOfItsEnginesInstallation) {
    testsupport::TempFolder folder{"tvxsearch-copy"};
    // An installation: the engine in <prefix>/lib, the server module in <prefix>/lib/tolvenix.
    const fs::path lib = folder / "prefix" / "lib";
    fs::create_directories(lib / "tolvenix");
    fs::copy_file(TVXSEARCH_ENGINE_LIBRARY, lib / TVXSEARCH_ENGINE_SONAME);
    fs::copy_file(TVXSEARCH_SERVE_MODULE, lib / "tolvenix" / "libtvxsearchserve.so");
    // The copy, in a collection's cgi-bin with nothing beside it, runs on that engine.
    const fs::path copy = folder / "collection" / "cgi-bin" / "search";
    fs::create_directories(copy.parent_path());
    fs::copy_file(TVXSEARCH_PROGRAM, copy);
    fs::create_directories(folder / "root");

    platform::ProcessOptions options;
    options.program = copy.string();
    options.arguments = {"--serve", "127.0.0.1:0", "--index-root", (folder / "root").string()};
    options.extraEnvironment = {{"LD_LIBRARY_PATH", lib.string()}};
    options.pipes = true;
    options.ownProcessGroup = true;
    options.timeLimit = std::chrono::seconds(60);
    platform::Process server;
    ASSERT_EQ(server.start(options), platform::ProcessStatus::kOk) << server.error();
    std::string output;
    std::string piece;
    while (output.find('\n') == std::string::npos &&
           server.readOutput(piece) == platform::ProcessEvent::kOutput) {
        output += piece;
    }
    const std::string mapped = mappedFrom(server.id(), (folder / "prefix").string());
    server.cancel();
    int exitCode = 0;
    server.waitWithinLimit(exitCode);

    EXPECT_EQ(output.rfind("tvxsearch: serving http://127.0.0.1:", 0), 0u) << output;
    EXPECT_NE(mapped.find((lib / TVXSEARCH_ENGINE_SONAME).string()), std::string::npos) << mapped;
    EXPECT_NE(mapped.find((lib / "tolvenix" / "libtvxsearchserve.so").string()), std::string::npos)
        << mapped;
}

}  // namespace
