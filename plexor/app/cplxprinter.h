// CPlxPrinter: the program's printer settings and the printing of pages.
//
// One object per application. Print Setup (57606) changes its settings for the whole run;
// Print (57607) asks the user with the print dialog and prints the view's page with them. The
// web engine prints in the background, so one page prints at a time; a print asked for
// meanwhile is refused.
#pragma once

#include <QObject>
#include <QPointer>
#include <QPrinter>

class QWebEngineView;
class QWidget;

class CPlxPrinter : public QObject {
    Q_OBJECT
public:
    explicit CPlxPrinter(QObject* parent = nullptr);

    // Shows the page setup dialog on `parent`; the choice applies to later prints.
    void Setup(QWidget* parent);
    // Shows the print dialog on `view` and prints its page when the user accepts. False when
    // nothing is printed (refused, or a print is still running).
    bool Print(QWebEngineView* view);

    bool IsPrinting() const { return !printingView_.isNull(); }
    QPrinter& Printer() { return printer_; }

signals:
    // The page printing started by Print ended.
    void printFinished(bool success);

private slots:
    void handlePrintFinished(bool success);

private:
    QPrinter printer_;
    QPointer<QWebEngineView> printingView_;
};
