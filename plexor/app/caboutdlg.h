// CAboutDlg: the "About plexor" box (dialog 100): one line of text and an OK button.
//
// Object names: the dialog "IDD_100", the text "IDC_STATIC", the button "IDOK".
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
