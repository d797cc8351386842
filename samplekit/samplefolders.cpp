#include "samplekit/samplefolders.h"

#include "platform/programpath.h"
#include "platform/xdgfolders.h"

namespace samplekit {

SampleFolders SampleFolders::ForProgram(const std::string& name) {
    SampleFolders folders;
    platform::programFolder(folders.program);
    const std::string data = platform::xdgBaseFolder(platform::XdgBaseFolder::kData);
    if (!data.empty()) {
        folders.data = data + "/tolvenix/" + name;
        folders.defaultIndex = folders.data + "/index";
    }
    // A name without a folder: the engine keeps it in the private temporary folder, and writes
    // no log (and says so) when there is none, rather than anywhere else.
    folders.debugLog = "debuglog.txt";
    return folders;
}

}  // namespace samplekit
