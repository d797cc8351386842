// Indexing driver of the engine benchmark (bench/engine_bench.sh): builds a fresh index of a
// folder through the engine's interface alone and prints what it did and how fast.
//
// Usage: engine_index INDEX FOLDER
// Output: one line "docs=N words=N kbytes=N errors=N seconds=S mb_per_s=R".
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/indexjob.h"
#include "engine/server.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: engine_index INDEX FOLDER\n");
        return 2;
    }
    tvxengine::Server server;
    auto job = server.NewIndexJob();
    job->SetIndexPath(argv[1]);
    job->SetToAddDir(argv[2]);
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    const auto started = std::chrono::steady_clock::now();
    const bool ok = job->Execute();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long long kbytes = job->KBytesIndexed();
    const tvxengine::StringList errors = job->Errors();
    for (int i = 0; i < errors.Count(); ++i) {
        std::fprintf(stderr, "engine_index: %s\n", errors.Item(i).c_str());
    }
    std::printf("docs=%lld words=%lld kbytes=%lld errors=%d seconds=%.3f mb_per_s=%.2f\n",
                job->DocsIndexed(), job->WordsInIndex(), kbytes, errors.Count(), seconds,
                seconds > 0 ? static_cast<double>(kbytes) * 1024 / 1e6 / seconds : 0.0);
    return ok ? 0 : 1;
}
