// The quillon program: the engine's search sample. Start-up: the engine with its folders (and
// its debug log with "/log" on the command line), then the main window; the engine lasts
// until the main window has gone.
#include <QApplication>

#include "quillon/app/quillonprogram.h"
#include "ui/displaycheck.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    if (!ui::graphicalDisplayAvailable()) {
        std::fprintf(stderr, "%s\n", ui::noDisplayMessage("quillon").c_str());
        return 1;
    }
    QuillonProgram::PrepareWebEngine();
    QApplication application(argc, argv);
    QuillonProgram program(argc, argv);
    return QApplication::exec();
}
