// The velmora program: the engine's sample that indexes every row of every table of a database
// and searches the index. The engine writes its debug log to debuglog.txt in the user's private
// temporary folder.
#include <QApplication>
#include <cstdio>
#include <iostream>

#include "common/helpandversion.h"
#include "samplekit/samplefolders.h"
#include "ui/displaycheck.h"
#include "velmora/app/velmoraprogram.h"

namespace {

constexpr const char* kUsage =
    "Usage: velmora\n"
    "Indexes every row of every table of a database (an SQLite file, the sample database by\n"
    "default, or a PostgreSQL server, chosen when indexing starts) and searches the index.";

}  // namespace

int main(int argc, char* argv[]) {
    if (common::answerHelpOrVersion(argc, argv, "velmora", kUsage, std::cout))
        return 0;
    if (!ui::graphicalDisplayAvailable()) {
        std::fprintf(stderr, "%s\n", ui::noDisplayMessage("velmora").c_str());
        return 1;
    }
    QApplication application(argc, argv);
    VelmoraProgram program(samplekit::SampleFolders::ForProgram("velmora"),
                           VelmoraProgram::DialogPrompt(VelmoraProgram::SampleDatabase()));
    return QApplication::exec();
}
