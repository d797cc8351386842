/*
 * Runs the setup and print dialogs over one shared QPrinter, then hands the page to the web
 * engine. printingView_ marks the busy time: Print sets it, handlePrintFinished clears it.
 */
#include "plexor/app/cplxprinter.h"
#include "plexor/app/qtentryguard.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QWebEngineView>

#include "common/debuglogfunctions.h"

using namespace common;

CPlxPrinter::CPlxPrinter(QObject* parent) : QObject(parent), printer_(QPrinter::HighResolution) {}

void CPlxPrinter::Setup(QWidget* parent) {
    QPageSetupDialog dialog(&printer_, parent);
    dialog.exec();
}

bool CPlxPrinter::Print(QWebEngineView* view) {
    if (IsPrinting())
        return false;
    QPrintDialog dialog(&printer_, view);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printingView_ = view;
    // UniqueConnection keeps a second print of the same view from delivering printFinished twice.
    connect(view, &QWebEngineView::printFinished, this, &CPlxPrinter::handlePrintFinished,
            Qt::UniqueConnection);
    view->print(&printer_);
    return true;
}

void CPlxPrinter::handlePrintFinished(bool success) {
    GuardQtEntry("CPlxPrinter::handlePrintFinished", [&] {
        if (!success)
            LogLine("Printing failed");
        // Cleared before the signal, so a receiver can start the next print.
        printingView_.clear();
        emit printFinished(success);
    });
}
