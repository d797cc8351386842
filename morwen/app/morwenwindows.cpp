// The windows module's entry: the main dialog on the engine the launcher loaded.
#include "morwen/app/morwenwindows.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "morwen/app/demodialog.h"

extern "C" int morwenRunWindows(tvxNewServerFunction newServer,
                                tvxDeleteServerFunction deleteServer) {
    // An exception must not leave this C entry for the launcher, so it becomes a message box and
    // exit status 1.
    try {
        morwen::EngineHandle engine(newServer(), deleteServer);
        if (!engine) {
            QMessageBox::critical(nullptr, QStringLiteral("morwen"),
                                  QStringLiteral("morwen: the engine could not make its Server."));
            return 1;
        }
        // The dialog lives on the stack, so it and the engine go when this function returns, while
        // the caller's QApplication still exists.
        morwen::DemoDialog dialog(std::move(engine));
        dialog.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("morwen"), QString::fromUtf8(error.what()));
        return 1;
    }
}
