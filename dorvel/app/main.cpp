// The dorvel program: the engine's data source sample. It indexes the files of a folder
// through its own data source, with three custom fields each, and shows a found file as RTF
// with its hits marked.
#include <QApplication>
#include <cstdio>
#include <iostream>

#include "common/helpandversion.h"
#include "dorvel/app/dorvelprogram.h"
#include "samplekit/samplefolders.h"
#include "ui/displaycheck.h"

namespace {

constexpr const char* kUsage =
    "Usage: dorvel\n"
    "The search engine's data source sample: indexes the files directly inside a folder through\n"
    "the program's own data source, each with three custom fields, logging every document to\n"
    "dorvel.log in the user's data folder, and shows a found file as RTF with its hits marked.\n"
    "  dorvel --help | --version\n";

}  // namespace

int main(int argc, char* argv[]) {
    if (common::answerHelpOrVersion(argc, argv, "dorvel", kUsage, std::cout))
        return 0;
    if (!ui::graphicalDisplayAvailable()) {
        std::fprintf(stderr, "%s\n", ui::noDisplayMessage("dorvel").c_str());
        return 1;
    }
    QApplication application(argc, argv);
    DorvelProgram program(samplekit::SampleFolders::ForProgram("dorvel"));
    return QApplication::exec();
}
