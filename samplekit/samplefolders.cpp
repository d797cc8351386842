#include "samplekit/samplefolders.h"

#include "common/temporaryfiles.h"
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
    folders.debugLog = common::temporaryPath("debuglog.txt");
    return folders;
}

}  // namespace samplekit
