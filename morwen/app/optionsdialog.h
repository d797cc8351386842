// OptionsDialog: the engine's indexing options (binary files, numbers, hyphens, alphabet,
// stemming rules and noise words), saved into the engine with OK.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace tvxengine {
class Server;
}

namespace morwen {

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the engine's current options.
    explicit OptionsDialog(tvxengine::Server& engine, QWidget* parent = nullptr);

private slots:
    // Writes the controls into a fresh options object, saves it and closes.
    void handleOk();

private:
    tvxengine::Server& engine_;
    QRadioButton* filterText_ = nullptr;
    QRadioButton* indexCompletely_ = nullptr;
    QRadioButton* doNotIndex_ = nullptr;
    QCheckBox* indexNumbers_ = nullptr;
    QRadioButton* hyphensAsSpaces_ = nullptr;
    QRadioButton* hyphensAsSearchable_ = nullptr;
    QRadioButton* ignoreHyphens_ = nullptr;
    QRadioButton* hyphensAllThree_ = nullptr;
    QLineEdit* alphabetName_ = nullptr;
    QLineEdit* stemmingRulesFile_ = nullptr;
    QLineEdit* noiseWordFile_ = nullptr;
};

}  // namespace morwen
