// CMergeDialog: the "Merge Indexes" dialog (frmMergeDialog): merges up to three indexes into a
// target index, which it can create first.
#pragma once

#include "quillon/app/cindexjobdialog.h"
#include "quillon/indexdialogfields.h"

class QCheckBox;
class QLineEdit;

class CMergeDialog : public CIndexJobDialog {
    Q_OBJECT
public:
    CMergeDialog(tvxengine::Server& engine, QWidget* owner);

    quillon::MergeDialogFields Fields() const;

protected:
    void ShowProgress(const quillon::IndexProgress& progress) override;
    void SaveFields() override;

private slots:
    void handleStart();

private:
    QLineEdit* targetIndexPath_ = nullptr;
    QCheckBox* clearTarget_ = nullptr;
    QLineEdit* mergePaths_[3] = {};
};
