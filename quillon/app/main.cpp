// The quillon program: the engine's search sample. Start-up: the engine with its folders (and
// its debug log with "/log" on the command line), then the main window; the engine lasts
// until the main window has gone.
#include <QApplication>

#include "quillon/app/quillonprogram.h"

int main(int argc, char* argv[]) {
    QuillonProgram::PrepareWebEngine();
    QApplication application(argc, argv);
    QuillonProgram program(argc, argv);
    return QApplication::exec();
}
