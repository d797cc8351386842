// CReportDialog: "Search Report" (frmMakeReport), a report of the selected document (or of every
// listed one) with context around each hit: made into the shared document window, or previewed
// as HTML or text. A new dialog is made for every request; Make Report closes it.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "engine/searchresults.h"
#include "quillon/creportcontroller.h"

class CDocumentWindow;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

class CReportDialog : public QDialog {
    Q_OBJECT
public:
    // `documentWindow` gives the shared document window that shows made reports.
    CReportDialog(std::shared_ptr<tvxengine::SearchResults> results, int selected,
                  std::function<CDocumentWindow*()> documentWindow, QWidget* owner);
    ~CReportDialog() override;

    quillon::ReportFields Fields() const;

private slots:
    void handleMakeReport();
    void handlePreview();
    void handlePreviewAsText();

private:
    quillon::CReportController controller_;
    std::function<CDocumentWindow*()> documentWindow_;
    QLineEdit* amountOfContext_ = nullptr;
    QRadioButton* wordsOption_ = nullptr;
    QRadioButton* paragraphsOption_ = nullptr;
    QCheckBox* allFiles_ = nullptr;
    QPlainTextEdit* preview_ = nullptr;
};
