#include "tvxen600/index/folderwalk.h"

#include <vector>

namespace tvxengine::detail {

namespace fs = std::filesystem;

void walkFolder(const fs::path& root, const FolderWalkCalls& calls) {
    // Folders still to walk; the last one found is walked next, so that the walk goes deep
    // first as a recursive listing does, while holding no open folder while it waits.
    std::vector<fs::path> pending{root};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        fs::directory_iterator it(folder, error);
        std::vector<fs::path> below;
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const fs::directory_entry& entry = *it;
            std::error_code typeError;
            // The entry itself, not what a link leads to: only real folders are walked.
            if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
                if (!calls.enter || calls.enter(entry.path())) {
                    below.push_back(entry.path());
                }
                continue;
            }
            if (entry.is_directory(typeError)) {
                continue;  // a link to a folder
            }
            calls.file(entry);
        }
        if (error && calls.unreadable) {
            calls.unreadable(folder, error);
        }
        // Reversed, so that the first folder listed is the first walked.
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
}

}  // namespace tvxengine::detail
