#include "plexor/app/cmainframe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>

#include "plexor/app/cchildframe.h"
#include "plexor/app/cplxcommandevent.h"
#include "plexor/app/cplxdoc.h"

namespace {
CMainFrame* g_mainFrame = nullptr;
}

CMainFrame::CMainFrame(CLocalBrowser& browser, DDebugLog& log, QWidget* parent)
    : QMainWindow(parent), browser_(browser), log_(log) {
    g_mainFrame = this;
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName("MDIClient");
    setCentralWidget(mdiArea_);
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &CMainFrame::handleSubWindowActivated);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CMainFrame::handleAboutToQuit);
}

CMainFrame::~CMainFrame() {
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

CMainFrame* CMainFrame::current() {
    return g_mainFrame;
}

void CMainFrame::setCommandRouting(CommandRouting routing) {
    routing_ = std::move(routing);
}

CChildFrame* CMainFrame::addChildFrame(QWidget* view, CplxDoc* doc) {
    const bool first = mdiArea_->subWindowList().isEmpty();
    auto* frame = new CChildFrame(view, doc);
    mdiArea_->addSubWindow(frame);
    if (first)
        frame->showMaximized();
    else
        frame->show();
    mdiArea_->setActiveSubWindow(frame);
    return frame;
}

CChildFrame* CMainFrame::activeChildFrame() const {
    return qobject_cast<CChildFrame*>(mdiArea_->activeSubWindow());
}

QWidget* CMainFrame::activeView() const {
    CChildFrame* frame = activeChildFrame();
    return frame ? frame->view() : nullptr;
}

QList<CChildFrame*> CMainFrame::childFrames() const {
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* window : mdiArea_->subWindowList())
        if (auto* frame = qobject_cast<CChildFrame*>(window))
            frames.append(frame);
    return frames;
}

void CMainFrame::postCommand(PlxCommand command) {
    QCoreApplication::postEvent(this, new CPlxCommandEvent(command));
}

bool CMainFrame::runCommand(PlxCommand command) {
    if (QWidget* view = activeView(); view && routing_.view && routing_.view(view, command))
        return true;
    if (onFrameCommand(command))
        return true;
    return routing_.application && routing_.application(command);
}

QAction* CMainFrame::commandAction(PlxCommand command) const {
    return actions_.value(static_cast<int>(command), nullptr);
}

bool CMainFrame::restorePlacement() {
    return false;
}
void CMainFrame::savePlacement() {}
bool CMainFrame::restoreCommandBars() {
    return false;
}
void CMainFrame::saveCommandBars() {}
QList<int> CMainFrame::toolbarCommands() const {
    return {};
}
void CMainFrame::setToolbarCommands(const QList<int>&) {}
QList<int> CMainFrame::defaultToolbarCommands() {
    return {};
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == CPlxCommandEvent::eventType()) {
        runCommand(static_cast<CPlxCommandEvent*>(event)->command());
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    saveState();
    QMainWindow::closeEvent(event);
}

void CMainFrame::handleActionTriggered() {}
void CMainFrame::handleSubWindowActivated(QMdiSubWindow*) {}
void CMainFrame::handleAboutToQuit() {
    saveState();
}

bool CMainFrame::onFrameCommand(PlxCommand) {
    return false;
}

void CMainFrame::saveState() {
    if (stateSaved_)
        return;
    stateSaved_ = true;
    saveCommandBars();
    savePlacement();
}
