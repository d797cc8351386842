// CAboutDlg: halvane's About box: the program icon, "Halvane Version 1.0" and an OK button,
// laid out in dialog units of the dialog font (235 x 55).
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
