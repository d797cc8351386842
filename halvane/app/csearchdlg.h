// CSearchDlg: halvane's only window, the modal search dialog. Every decision is taken by its
// CSearchDlgController; the dialog turns clicks into calls and results into widget texts and
// message boxes.
//
// Controls are named after their ids so that tests find them: the index list "IDC_1005", the
// request "IDC_1001", the result "IDC_1002", the buttons "IDC_1004" (Search, the default
// button), "IDC_1006" (Open in browser) and "IDC_1007" (Open in Tolvenix, hidden when no
// desktop program is found). Positions are the dialog template's, in dialog units of the
// dialog font.
//
// X11 gives an application no say in the window manager's window menu, so the entries the
// system menu would get (a separator and "&About Halvane...", command 16) are the dialog's
// context menu ("SystemMenu"), opened with the right mouse button or the menu key anywhere
// outside the text boxes.
#pragma once

#include <QDialog>
#include <string>

#include "halvane/csearchdlgcontroller.h"

class QContextMenuEvent;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class CSearchDlg : public QDialog {
    Q_OBJECT

public:
    // The caption of the program's message boxes.
    static constexpr const char* kProgramName = "halvane";
    // The system command of the About entry; 16 to 31 all open the About box.
    static constexpr int kAboutCommand = 16;

    // `programFolder` ends with a separator; `readerFactory` as for CSearchDlgController.
    explicit CSearchDlg(std::string programFolder,
                        CSearchDlgController::ReaderFactory readerFactory = {},
                        QWidget* parent = nullptr);

    // The opening steps: reads the library, fills the list and offers Open in Tolvenix when
    // there is a desktop program. Without a library, tells the user so and returns false: the
    // program then ends with exit code -1.
    bool OnInitDialog();

    // A command of the system menu: 16 to 31 show the About box; others do nothing here.
    void OnSysCommand(int command);

    // Opens the dialog for the program in `programFolder` and runs it until it is closed.
    // Returns the program's exit code: 0, or -1 when there is no index library.
    static int runModal(const std::string& programFolder);

    const CSearchDlgController& controller() const { return controller_; }
    QMenu* systemMenu() const { return systemMenu_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void handleSearch();
    void handleOpenInBrowser();
    void handleOpenInTolvenix();

private:
    void createControls();

    CSearchDlgController controller_;
    QListWidget* indexList_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QLineEdit* requestEdit_ = nullptr;
    QPlainTextEdit* resultEdit_ = nullptr;
    QPushButton* openInBrowserButton_ = nullptr;
    QPushButton* openInTolvenixButton_ = nullptr;
    QMenu* systemMenu_ = nullptr;
};
