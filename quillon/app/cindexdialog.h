// CIndexDialog: the "Index" dialog (frmIndexDialog): creates or updates an index from a folder,
// with the job's step, counters and progress shown while it runs.
#pragma once

#include "quillon/app/cindexjobdialog.h"
#include "quillon/indexdialogfields.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

class CIndexDialog : public CIndexJobDialog {
    Q_OBJECT
public:
    CIndexDialog(tvxengine::Server& engine, QWidget* parent = nullptr);

    quillon::IndexDialogFields Fields() const;

protected:
    void ShowProgress(const quillon::IndexProgress& progress) override;
    void SaveFields() override;

private slots:
    void handleIndex();

private:
    QLineEdit* indexPath_ = nullptr;
    QCheckBox* create_ = nullptr;
    QCheckBox* add_ = nullptr;
    QCheckBox* removeDeleted_ = nullptr;
    QCheckBox* compress_ = nullptr;
    QCheckBox* verify_ = nullptr;
    QLineEdit* dirToIndex_ = nullptr;
    QPlainTextEdit* includeFilters_ = nullptr;
    QPlainTextEdit* excludeFilters_ = nullptr;
    QLineEdit* storedFields_ = nullptr;
    QLineEdit* toIndexKB_ = nullptr;
    QLineEdit* kbytesIndexed_ = nullptr;
    QLineEdit* docsIndexed_ = nullptr;
    QLineEdit* wordsInIndex_ = nullptr;
};
