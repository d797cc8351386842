// The quillon program: the engine's search sample. Start-up: the engine with its folders (and
// its debug log with "/log" on the command line), then the main window; the engine lasts
// until the main window has gone.
#include <QApplication>

#include "common/helpandversion.h"
#include "quillon/app/quillonprogram.h"
#include "ui/displaycheck.h"

#include <cstdio>
#include <iostream>

namespace {

constexpr const char* kUsage =
    "Usage: quillon [/log]\n"
    "The search engine's sample program: builds, updates and merges indexes of document\n"
    "folders and searches them, showing the documents found with their hits marked.\n"
    "  /log    writes the engine's debug log, debuglog.txt in the private temporary folder\n"
    "          ($TMPDIR, else /tmp/tolvenix-<uid>), or none, said on standard error (the text\n"
    "          \"/log\" anywhere in the arguments counts)\n"
    "  quillon --help | --version\n";

}  // namespace

int main(int argc, char* argv[]) {
    if (common::answerHelpOrVersion(argc, argv, "quillon", kUsage, std::cout))
        return 0;
    if (!ui::graphicalDisplayAvailable()) {
        std::fprintf(stderr, "%s\n", ui::noDisplayMessage("quillon").c_str());
        return 1;
    }
    QuillonProgram::PrepareWebEngine();
    QApplication application(argc, argv);
    QuillonProgram program(argc, argv);
    return QApplication::exec();
}
