/*
 * Shows the engine's indexing options and writes them back on OK. The constructor reads the values
 * from an Options object the engine makes and turns them into text and checked buttons; handleOk
 * makes a second Options object, fills it from the controls and saves it. BinaryFilesChoiceFor and
 * HyphensChoiceFor turn engine values into choices, and BinaryFilesValue and HyphensValue turn
 * choices back, so the buttons never deal in the engine's own values. Edits stay in the controls
 * until OK, so Cancel has nothing to undo.
 */
#include "morwen/app/optionsdialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/options.h"
#include "engine/server.h"
#include "morwen/app/dialogparts.h"
#include "morwen/indexingoptions.h"

namespace morwen {

OptionsDialog::OptionsDialog(tvxengine::Server& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(QStringLiteral("Indexing Options"));

    // Radio buttons with the same parent exclude one another. The layout set on each group box
    // makes the box the parent of its buttons, so a choice under Binary files does not clear one
    // under Hyphens.
    auto* binaryFrame = new QGroupBox(QStringLiteral("Binary files"));
    filterText_ = Named(new QRadioButton(QStringLiteral("Filter text")), "FilterText");
    indexCompletely_ =
        Named(new QRadioButton(QStringLiteral("Index completely")), "IndexCompletely");
    doNotIndex_ = Named(new QRadioButton(QStringLiteral("Do not index")), "DoNotIndex");
    auto* binaryLayout = new QVBoxLayout(binaryFrame);
    for (QRadioButton* option : {filterText_, indexCompletely_, doNotIndex_})
        binaryLayout->addWidget(option);

    indexNumbers_ = Named(new QCheckBox(QStringLiteral("Index numbers")), "IndexNumbers");

    auto* hyphensFrame = new QGroupBox(QStringLiteral("Hyphens"));
    hyphensAsSpaces_ =
        Named(new QRadioButton(QStringLiteral(
                  "Treat hyphens as spaces (index \"first-class\" as \"first\" and \"class\")")),
              "HyphensAsSpaces");
    hyphensAsSearchable_ =
        Named(new QRadioButton(QStringLiteral(
                  "Treat hyphens as searchable (index \"first-class\" as \"first-class\")")),
              "HyphensAsSearchable");
    ignoreHyphens_ = Named(new QRadioButton(QStringLiteral(
                               "Ignore hyphens (index \"first-class\" as \"firstclass\")")),
                           "IgnoreHyphens");
    hyphensAllThree_ = Named(
        new QRadioButton(
            QStringLiteral("All three (index \"first-class\" in all of the ways listed above)")),
        "HyphensAllThree");
    auto* hyphensLayout = new QVBoxLayout(hyphensFrame);
    for (QRadioButton* option :
         {hyphensAsSpaces_, hyphensAsSearchable_, ignoreHyphens_, hyphensAllThree_})
        hyphensLayout->addWidget(option);

    alphabetName_ = Named(new QLineEdit, "AlphabetName");
    stemmingRulesFile_ = Named(new QLineEdit, "StemmingRulesFile");
    noiseWordFile_ = Named(new QLineEdit, "NoiseWordFile");
    auto* form = new QFormLayout;
    AddLabelled(form, "Alphabet file", alphabetName_);
    AddLabelled(form, "Stemming rules file", stemmingRulesFile_);
    AddLabelled(form, "Noise word list", noiseWordFile_);

    auto* okButton = Named(new QPushButton(QStringLiteral("OK")), "OkButton");
    okButton->setDefault(true);
    auto* cancelButton = Named(new QPushButton(QStringLiteral("Cancel")), "CancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(binaryFrame);
    layout->addWidget(indexNumbers_);
    layout->addWidget(hyphensFrame);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &OptionsDialog::handleOk);
    // Cancel leaves the engine's options as they were.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // This object serves only to read the current values and is dropped unsaved when the
    // constructor ends.
    const std::unique_ptr<tvxengine::Options> options = engine_.NewOptions();
    alphabetName_->setText(QString::fromStdString(options->Alphabet()));
    stemmingRulesFile_->setText(QString::fromStdString(options->StemmingRulesFile()));
    noiseWordFile_->setText(QString::fromStdString(options->NoiseWordList()));
    // A nonzero value shows as checked and handleOk writes 1 for it, so a 2 read here would be
    // saved as 1.
    indexNumbers_->setChecked(options->IndexNumbers() != 0);
    // Each choice checks its own button. The group starts with none checked, and handleOk would
    // read that as Index completely.
    switch (BinaryFilesChoiceFor(options->BinaryFiles())) {
        case BinaryFilesChoice::kFilterText:
            filterText_->setChecked(true);
            break;
        case BinaryFilesChoice::kDoNotIndex:
            doNotIndex_->setChecked(true);
            break;
        case BinaryFilesChoice::kIndexCompletely:
            indexCompletely_->setChecked(true);
            break;
    }
    // Works as the switch above; with no button checked, handleOk would fall through to searchable
    // hyphens.
    switch (HyphensChoiceFor(options->Hyphens())) {
        case HyphensChoice::kIgnore:
            ignoreHyphens_->setChecked(true);
            break;
        case HyphensChoice::kSearchable:
            hyphensAsSearchable_->setChecked(true);
            break;
        case HyphensChoice::kAsSpaces:
            hyphensAsSpaces_->setChecked(true);
            break;
        case HyphensChoice::kAllThree:
            hyphensAllThree_->setChecked(true);
            break;
    }
}

void OptionsDialog::handleOk() {
    Guarded(this, [this] {
        // A fresh object is filled, not one kept since the dialog opened, so options without a
        // control here stay as NewOptions gives them.
        const std::unique_ptr<tvxengine::Options> options = engine_.NewOptions();
        options->SetAlphabet(alphabetName_->text().toStdString());
        options->SetStemmingRulesFile(stemmingRulesFile_->text().toStdString());
        options->SetNoiseWordList(noiseWordFile_->text().toStdString());
        options->SetIndexNumbers(indexNumbers_->isChecked() ? 1 : 0);
        // The last choice needs no test because one button in the group is checked: with Filter
        // text and Do not index both off, Index completely is on.
        options->SetBinaryFiles(
            BinaryFilesValue(filterText_->isChecked()   ? BinaryFilesChoice::kFilterText
                             : doNotIndex_->isChecked() ? BinaryFilesChoice::kDoNotIndex
                                                        : BinaryFilesChoice::kIndexCompletely));
        // The same chain for four choices: with the three tested buttons off, the searchable one
        // is left.
        options->SetHyphens(HyphensValue(hyphensAllThree_->isChecked() ? HyphensChoice::kAllThree
                                         : ignoreHyphens_->isChecked() ? HyphensChoice::kIgnore
                                         : hyphensAsSpaces_->isChecked()
                                             ? HyphensChoice::kAsSpaces
                                             : HyphensChoice::kSearchable));
        // Save comes before accept, so if it throws, Guarded shows the error and the dialog stays
        // open with the entries intact.
        options->Save();
        accept();
    });
}

}  // namespace morwen
