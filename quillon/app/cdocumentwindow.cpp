/*
 * Runs a browser window whose caption, address list and hit buttons follow the page being shown.
 * Navigation starts a short timer; the browser's signals set and clear loading_, and the timer
 * turns that flag into "Working..." or a final caption. ShowFile must store its names before it
 * navigates, because UpdateCaption compares the browser's location with them. The hit buttons move
 * the navigator first and then run its script in the page.
 */
#include "quillon/app/cdocumentwindow.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "plexor/app/qtentryguard.h"
#include "quillon/mainplacement.h"

namespace {

// How often the caption checks whether the browser is still loading.
constexpr int kTimerMilliseconds = 5;

}  // namespace

CDocumentWindow::CDocumentWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmRetrievedFile"));
    // Closing destroys the window, so it must be created with new, and pointers to it must not be
    // used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // A twip is 1/1440 inch, so at 96 dpi this is about 437 by 347 pixels. Each direction uses its
    // own resolution.
    resize(quillon::TwipsToPixels(6560, logicalDpiX()),
           quillon::TwipsToPixels(5200, logicalDpiY()));

    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("tbToolBar"));
    browser_ = new QWebEngineView(this);
    browser_->setObjectName(QStringLiteral("brwWebBrowser"));
    browser_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    browser_->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);

    // NoWebAction marks the commands that the page cannot carry out by itself; the loop below
    // tells those apart by key. The order of the rows is the order on the toolbar.
    struct Button {
        const char* key;
        const char* tip;
        QWebEnginePage::WebAction action;
    };
    const Button buttons[] = {{"Back", "Back", QWebEnginePage::Back},
                              {"Forward", "Forward", QWebEnginePage::Forward},
                              {"Stop", "Stop", QWebEnginePage::Stop},
                              {"Refresh", "Refresh", QWebEnginePage::Reload},
                              {"Home", "Home", QWebEnginePage::NoWebAction},
                              {"Search", "Search", QWebEnginePage::NoWebAction},
                              {"PrevHit", "Previous Hit", QWebEnginePage::NoWebAction},
                              {"NextHit", "Next Hit", QWebEnginePage::NoWebAction}};
    for (const Button& button : buttons) {
        const QString key = QString::fromLatin1(button.key);
        QAction* action = toolBar_->addAction(key);
        action->setObjectName(QStringLiteral("tb") + key);
        action->setToolTip(QString::fromLatin1(button.tip));
        // Tested before the general web actions, although Stop is one too, because it must end the
        // timer instead of starting it.
        if (key == QLatin1String("Stop")) {
            connect(action, &QAction::triggered, this, [this] {
                GuardQtEntry("CDocumentWindow Stop", [&] {
                    // loading_ may still be true here, and another tick would then put
                    // "Working..." over the caption set below.
                    timer_->stop();
                    browser_->stop();
                    setWindowTitle(Location());
                });
            });
        } else if (button.action != QWebEnginePage::NoWebAction) {
            // Copied for the lambda, which outlives both the loop variable and the local table.
            const QWebEnginePage::WebAction webAction = button.action;
            connect(action, &QAction::triggered, this, [this, webAction] {
                GuardQtEntry("CDocumentWindow toolbar", [&] {
                    StartTimer();
                    browser_->triggerPageAction(webAction);
                });
            });
        } else if (key == QLatin1String("Home")) {
            connect(action, &QAction::triggered, this, [this] {
                // The address is read at the click, so Home follows the latest ShowFile.
                GuardQtEntry("CDocumentWindow Home", [&] { Navigate(startingAddress_); });
            });
        } else if (key == QLatin1String("Search")) {
            // The browser has no search page of its own: the command is there but disabled.
            action->setEnabled(false);
        } else if (key == QLatin1String("PrevHit")) {
            connect(action, &QAction::triggered, this, &CDocumentWindow::GoToPrevHit);
        } else {
            // Takes whatever key is left, which is now just NextHit. A new row with NoWebAction
            // needs its own branch above, or it would step to the next hit.
            connect(action, &QAction::triggered, this, &CDocumentWindow::GoToNextHit);
        }
    }

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("picAddress"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(3, 0, 3, 0);
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    address_ = new QComboBox(strip);
    address_->setObjectName(QStringLiteral("cboAddress"));
    address_->setEditable(true);
    // Typed text does not enter the list by itself; handleUrlChanged adds addresses once the
    // browser reports them.
    address_->setInsertPolicy(QComboBox::NoInsert);
    address_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* label = new QLabel(QStringLiteral("&Address:"), strip);
    label->setObjectName(QStringLiteral("lblAddress"));
    label->setBuddy(address_);
    stripLayout->addWidget(label);
    stripLayout->addWidget(address_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
    layout->addWidget(strip);
    layout->addWidget(browser_, 1);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer"));
    timer_->setInterval(kTimerMilliseconds);
    connect(timer_, &QTimer::timeout, this, &CDocumentWindow::handleTimer);
    connect(browser_, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    connect(browser_, &QWebEngineView::loadFinished, this, &CDocumentWindow::handleLoadFinished);
    connect(browser_, &QWebEngineView::urlChanged, this, &CDocumentWindow::handleUrlChanged);
    // activated comes from a user's choice, unlike currentIndexChanged, which would also fire when
    // handleUrlChanged rebuilds the list.
    connect(address_, qOverload<int>(&QComboBox::activated), this,
            &CDocumentWindow::handleAddressChosen);
    // An address typed for the first time has no list index to activate, so Enter passes the text
    // on directly.
    connect(address_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        GuardQtEntry("CDocumentWindow address", [&] { Navigate(address_->currentText()); });
    });
}

CDocumentWindow::~CDocumentWindow() = default;

void CDocumentWindow::ShowFile(const QString& originalFile, const QString& tempFile, int hitCount) {
    originalFile_ = originalFile;
    // Upper case serves the comparison in UpdateCaption only; the address to load is built from
    // the name as given, since file names can be case-sensitive.
    tempFile_ = tempFile.toUpper();
    startingAddress_ = QUrl::fromLocalFile(tempFile).toString();
    hits_.SetHitTotal(hitCount);
    Navigate(startingAddress_);
    show();
}

// The first address opened becomes the Home address unless ShowFile has set one, so a window
// opened on "about:blank" returns there. fromUserInput also accepts a host name typed without a
// scheme.
void CDocumentWindow::Navigate(const QString& address) {
    if (startingAddress_.isEmpty())
        startingAddress_ = address;
    StartTimer();
    browser_->load(QUrl::fromUserInput(address));
}

void CDocumentWindow::StartTimer() {
    // Starting a running timer just begins its interval again, so callers need not check for one.
    timer_->start();
}

QString CDocumentWindow::Location() const {
    const QUrl url = browser_->url();
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

void CDocumentWindow::UpdateCaption() {
    const QString location = Location().toUpper();
    const QString fragment = browser_->url().fragment().toUpper();
    // The location is looked for inside tempFile_, not the other way round, and an empty one is
    // ruled out first because every string contains it. A fragment such as "#hit3" also counts as
    // the converted document.
    if ((!location.isEmpty() && tempFile_.contains(location)) ||
        fragment.startsWith(QLatin1String("HIT"))) {
        setWindowTitle(originalFile_);
        // The blocker keeps the combo box from emitting its own signals during clear(), which
        // removes the whole address list and not just the visible text.
        const QSignalBlocker blocker(address_);
        address_->clear();
    } else {
        setWindowTitle(Location());
    }
}

// Ticks go on while a load runs. The first one that finds loading_ false stops the timer, which
// also settles commands that load nothing, such as Back without history.
void CDocumentWindow::handleTimer() {
    GuardQtEntry("CDocumentWindow::handleTimer", [&] {
        if (loading_) {
            setWindowTitle(QStringLiteral("Working..."));
            return;
        }
        timer_->stop();
        UpdateCaption();
    });
}

void CDocumentWindow::handleLoadFinished(bool ok) {
    GuardQtEntry("CDocumentWindow::handleLoadFinished", [&] {
        // Cleared for failed loads as well, or the timer would never stop.
        loading_ = false;
        UpdateCaption();
        // Emitted last, so that receivers find the caption already updated.
        emit documentLoaded(ok);
    });
}

void CDocumentWindow::handleUrlChanged(const QUrl& url) {
    GuardQtEntry("CDocumentWindow::handleUrlChanged", [&] {
        const QString text = url.toString();
        const int old = address_->findText(text);
        addingAddress_ = true;
        // An address seen before moves to the top instead of appearing twice.
        if (old >= 0)
            address_->removeItem(old);
        address_->insertItem(0, text);
        address_->setCurrentIndex(0);
        addingAddress_ = false;
        // Comes after the insertion because it may empty the list again when the converted
        // document is showing.
        UpdateCaption();
    });
}

void CDocumentWindow::handleAddressChosen(int index) {
    GuardQtEntry("CDocumentWindow::handleAddressChosen", [&] {
        // Ignores a selection made while handleUrlChanged is changing the list, which would
        // otherwise load the page again.
        if (!addingAddress_)
            Navigate(address_->itemText(index));
    });
}

void CDocumentWindow::GoToNextHit() {
    GuardQtEntry("CDocumentWindow::GoToNextHit", [&] {
        hits_.Next();
        GoToHit();
    });
}

void CDocumentWindow::GoToPrevHit() {
    GuardQtEntry("CDocumentWindow::GoToPrevHit", [&] {
        hits_.Previous();
        GoToHit();
    });
}

// The navigator must already stand on the wanted hit. runJavaScript returns before the script has
// run, so the caption is left to the timer and the browser's signals.
void CDocumentWindow::GoToHit() {
    StartTimer();
    browser_->page()->runJavaScript(QString::fromStdString(hits_.Script()));
}
