/*
 * Builds the search dialog's widgets, passes clicks to the controller and shows the UTF-8 texts it
 * gives back in the result box or in message boxes. The constructor only creates the controls;
 * OnInitDialog opens the library and fills the list, so it has to succeed before the dialog is
 * run, an order runModal keeps. Rows of the index list serve as the item numbers given to the
 * controller, so the list must stay in the order of itemNames().
 */
#include "halvane/app/csearchdlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "halvane/app/caboutdlg.h"
#include "halvane/app/dialogfont.h"
#include "halvane/app/halvaneicon.h"

namespace {

// Passes the length along, so a NUL inside the text does not cut it short.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// CR LF and lone CR as the line feeds a text box breaks lines at.
QString withLineFeeds(const std::string& text) {
    QString lines = fromUtf8(text);
    // The pairs go first: replacing lone CRs before them would turn each CR LF into two line feeds
    // and show an extra blank line.
    lines.replace("\r\n", "\n");
    lines.replace('\r', '\n');
    return lines;
}

}  // namespace

CSearchDlg::CSearchDlg(std::string programFolder, CSearchDlgController::ReaderFactory readerFactory,
                       QWidget* parent)
    : QDialog(parent), controller_(std::move(programFolder), std::move(readerFactory)) {
    setObjectName("IDD_HALVANE_DIALOG");
    setWindowTitle("Halvane");
    // Must come before createControls, which measures this font to place everything.
    setFont(dialogFont());
    setModal(true);
    createControls();
}

// Creates the widgets as children of the dialog, which deletes them; the member pointers only
// refer to them. Positions are converted once, so a later font change would not move anything.
void CSearchDlg::createControls() {
    const CDialogUnits units = dialogUnits(font());
    auto place = [&units](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(units.toPixelsX(x), units.toPixelsY(y), units.toPixelsX(width),
                            units.toPixelsY(height));
    };
    // All labels share one object name, so a lookup by name cannot tell them apart.
    auto label = [&](const char* text, int x, int y, int width, int height) {
        auto* widget = new QLabel(text, this);
        widget->setObjectName("IDC_STATIC");
        place(widget, x, y, width, height);
    };
    auto button = [&](const char* name, const char* text, int x, int y, int width, int height) {
        auto* widget = new QPushButton(text, this);
        widget->setObjectName(name);
        place(widget, x, y, width, height);
        return widget;
    };

    // Created in the template's order, which is also the tab order.
    label("Index to search", 7, 7, 53, 8);
    indexList_ = new QListWidget(this);
    indexList_->setObjectName("IDC_1005");
    indexList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting would separate row numbers from the controller's item numbers, and a search would go
    // to the wrong index.
    indexList_->setSortingEnabled(false);
    indexList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    indexList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    place(indexList_, 7, 18, 189, 62);
    searchButton_ = button("IDC_1004", "Search", 263, 7, 50, 16);
    // Enter in the request line presses the default button and so starts the search.
    searchButton_->setDefault(true);
    label("Search request", 7, 88, 211, 8);
    requestEdit_ = new QLineEdit(this);
    requestEdit_->setObjectName("IDC_1001");
    place(requestEdit_, 7, 97, 188, 14);
    label("Result", 7, 116, 178, 8);
    resultEdit_ = new QPlainTextEdit(this);
    resultEdit_->setObjectName("IDC_1002");
    resultEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    resultEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resultEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(resultEdit_, 7, 124, 306, 117);
    openInBrowserButton_ = button("IDC_1006", "Open in browser", 127, 248, 90, 14);
    openInTolvenixButton_ = button("IDC_1007", "Open in Tolvenix", 223, 248, 90, 14);
    setFixedSize(units.toPixelsX(320), units.toPixelsY(269));

    connect(searchButton_, &QPushButton::clicked, this, &CSearchDlg::handleSearch);
    connect(openInBrowserButton_, &QPushButton::clicked, this, &CSearchDlg::handleOpenInBrowser);
    connect(openInTolvenixButton_, &QPushButton::clicked, this, &CSearchDlg::handleOpenInTolvenix);

    systemMenu_ = new QMenu(this);
    systemMenu_->setObjectName("SystemMenu");
    systemMenu_->addSeparator();
    QAction* about = systemMenu_->addAction("&About Halvane...");
    about->setObjectName("IDM_ABOUTBOX");
    // Takes the same path as a system command, so the range check in OnSysCommand applies here
    // too.
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(kAboutCommand); });
}

bool CSearchDlg::OnInitDialog() {
    const QIcon icon = halvaneIcon();
    setWindowIcon(icon);
    // On failure the message is shown here and the list stays empty; the caller must then not run
    // the dialog.
    if (controller_.open() != 0) {
        QMessageBox box(QMessageBox::NoIcon, kProgramName, fromUtf8(controller_.openErrorText()),
                        QMessageBox::Ok, this);
        box.setObjectName("MissingLibraryMessage");
        box.exec();
        return false;
    }
    // Without a desktop program to open the results in, the button is not offered.
    openInTolvenixButton_->setVisible(!controller_.desktopProgram().empty());
    for (const std::string& name : controller_.itemNames())
        indexList_->addItem(fromUtf8(name));
    // Starts with no index chosen, so that a search before the user picks one is answered with the
    // no-selection message rather than sent to the first index.
    indexList_->setCurrentRow(-1);
    indexList_->clearSelection();
    return true;
}

void CSearchDlg::OnSysCommand(int command) {
    // Windows reserves the low four bits of a system command. Without them 16 to 31 all become 16,
    // while 15 and 32 lie outside the range.
    if (command < kAboutCommand || command > 31)
        return;
    CAboutDlg about(this);
    about.setWindowIcon(windowIcon());
    about.exec();
}

// Gives no reader factory, so the controller receives an empty one. The result of exec() is
// dropped: however the dialog is closed, the exit code is 0.
int CSearchDlg::runModal(const std::string& programFolder) {
    CSearchDlg dialog(programFolder);
    if (!dialog.OnInitDialog())
        return -1;
    dialog.exec();
    return 0;
}

void CSearchDlg::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns at once, while the menu is still open; that works because the menu belongs
    // to the dialog and not to this call.
    systemMenu_->popup(event->globalPos());
}

void CSearchDlg::handleSearch() {
    const QList<QListWidgetItem*> selected = indexList_->selectedItems();
    // Reads the selection and not the current row, because a row can be current without being
    // selected. -1 tells the controller that nothing is chosen.
    const int selection = selected.isEmpty() ? -1 : indexList_->row(selected.first());
    const CSearchDlgController::SearchOutcome outcome =
        controller_.search(selection, requestEdit_->text().toStdString());
    // Returns before the result box is touched, so an earlier result stays in view.
    if (outcome.noSelection) {
        QMessageBox box(QMessageBox::Information, kProgramName,
                        CSearchDlgController::kNoSelectionText, QMessageBox::Ok, this);
        box.setObjectName("NoSelectionMessage");
        box.exec();
        return;
    }
    // The result is shown before any warning about saving, so a reply that could not be saved can
    // still be read.
    resultEdit_->setPlainText(withLineFeeds(outcome.resultText));
    if (!outcome.saveErrorText.empty()) {
        QMessageBox box(QMessageBox::Warning, kProgramName, fromUtf8(outcome.saveErrorText),
                        QMessageBox::Ok, this);
        box.setObjectName("SaveErrorMessage");
        box.exec();
    }
}

// Silent on success; otherwise the controller's error text is shown under the shell error caption.
void CSearchDlg::handleOpenInBrowser() {
    std::string error;
    if (controller_.openInBrowser(error) == 0)
        return;
    QMessageBox box(QMessageBox::Critical, CSearchDlgController::kShellErrorCaption,
                    fromUtf8(error), QMessageBox::Ok, this);
    box.setObjectName("ShellErrorMessage");
    box.exec();
}

void CSearchDlg::handleOpenInTolvenix() {
    // Whether the desktop program started is not shown to the user.
    controller_.openInTolvenix();
}
