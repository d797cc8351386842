// The morwen program: a launcher that loads the engine library by its name, as a program that
// creates the engine's server by name would, then morwen's windows module, and hands the
// module the engine's Server factory. Neither the engine nor the windows are linked in, so a
// missing engine is one clear message instead of the dynamic loader's refusal to start.
//
// TOLVENIX_CLOSE_MESSAGES_AFTER_MS, when set to a number, closes the launcher's message box
// after that many milliseconds: the tests read the message on standard error without a user.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

#include "common/helpandversion.h"
#include "engine/serverfactory.h"
#include "morwen/app/morwenwindows.h"
#include "platform/environmentvariable.h"
#include "platform/privatemodule.h"
#include "platform/sharedlibrary.h"
#include "ui/displaycheck.h"

namespace {

constexpr const char* kEngineLibrary = "libtvxen600.so.6";

constexpr const char* kUsage =
    "Usage: morwen\n"
    "The engine's sample of synchronous jobs: initialise the engine, edit its indexing options,\n"
    "build an index and search it while the engine reports through status callbacks.\n"
    "Settings are kept with the other engine samples'; the engine's logs and private files lie\n"
    "in the user's data folder (tolvenix/morwen).\n";

// Says `message` on standard error and in a message box; the program's exit status.
int Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    QMessageBox box(QMessageBox::Critical, QStringLiteral("morwen"),
                    QString::fromStdString(message), QMessageBox::Ok);
    std::string closeAfter;
    if (platform::environmentVariable("TOLVENIX_CLOSE_MESSAGES_AFTER_MS", closeAfter)) {
        bool number = false;
        const int ms = QString::fromStdString(closeAfter).toInt(&number);
        if (number && ms >= 0)
            QTimer::singleShot(ms, &box, &QMessageBox::accept);
    }
    box.exec();
    return 1;
}

// The symbol `name` of `library`, or null after saying why.
template <class Function>
Function Find(const platform::SharedLibrary& library, const char* libraryName, const char* name) {
    std::string error;
    void* symbol = library.Symbol(name, error);
    if (symbol == nullptr)
        Fail(std::string("morwen: ") + libraryName + " has no " + name + ": " + error);
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (common::answerHelpOrVersion(argc, argv, "morwen", kUsage, std::cout))
        return 0;
    if (!ui::graphicalDisplayAvailable()) {
        std::fprintf(stderr, "%s\n", ui::noDisplayMessage("morwen").c_str());
        return 1;
    }
    QApplication application(argc, argv);

    platform::SharedLibrary engine;
    std::string error;
    if (!engine.Open(kEngineLibrary, error))
        return Fail(std::string("morwen: cannot load the engine library ") + kEngineLibrary + ": " +
                    error);
    const auto newServer = Find<tvxNewServerFunction>(engine, kEngineLibrary, "tvxNewServer");
    const auto deleteServer =
        Find<tvxDeleteServerFunction>(engine, kEngineLibrary, "tvxDeleteServer");
    if (newServer == nullptr || deleteServer == nullptr)
        return 1;

    const std::string modulePath = platform::findPrivateModule(kMorwenWindowsModule);
    platform::SharedLibrary windows;
    if (modulePath.empty() || !windows.Open(modulePath, error))
        return Fail(std::string("morwen: cannot load its windows module ") + kMorwenWindowsModule +
                    ": " +
                    (modulePath.empty() ? "not found beside the program or installed" : error));
    const auto run =
        Find<MorwenRunWindowsFunction>(windows, kMorwenWindowsModule, kMorwenWindowsEntry);
    if (run == nullptr)
        return 1;
    return run(newServer, deleteServer);
}
