/*
 * Carries out a command line switch and ends, or else checks for a display and runs the search
 * dialog. Registration errors go to standard error, so those switches work without a display or a
 * QApplication.
 */
#include "halvane/app/halvanemain.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include "ui/displaycheck.h"

#include "halvane/app/csearchdlg.h"
#include "halvane/app/halvaneicon.h"
#include "halvane/chalvanecommandline.h"
#include "halvane/chalvaneregistration.h"
#include "platform/programpath.h"

int halvaneMain(int argc, char** argv) {
    std::string error;
    switch (CHalvaneCommandLine::parse(argc, argv)) {
        case CHalvaneCommandLine::kRegister:
            if (CHalvaneRegistration::registerServer(error) != 0) {
                std::fprintf(stderr, "halvane: %s\n", error.c_str());
                return 1;
            }
            return 0;
        case CHalvaneCommandLine::kUnregister:
            if (CHalvaneRegistration::unregisterServer(error) != 0) {
                std::fprintf(stderr, "halvane: %s\n", error.c_str());
                return 1;
            }
            return 0;
        case CHalvaneCommandLine::kEmbedding:
            return 0;
        case CHalvaneCommandLine::kShowDialog:
            break;
    }
    // Must precede QApplication, which aborts the process when it cannot connect to a display.
    if (!ui::graphicalDisplayAvailable()) {
        std::fprintf(stderr, "%s\n", ui::noDisplayMessage("halvane").c_str());
        return 1;
    }
    QApplication application(argc, argv);
    // The icon is painted on pixmaps, which need the application object to exist first.
    QApplication::setWindowIcon(halvaneIcon());
    std::string programFile;
    platform::programFilePath(programFile);
    // The program's own folder is where the dialog starts from. A -1 from here reaches a POSIX
    // shell as 255.
    return CSearchDlg::runModal(CSearchDlgController::programFolderOf(programFile));
}
