/*
 * Wraps a page view in an MDI child window that counts itself in at its document on creation and
 * out on destruction, and copies the document's title to its own.
 */
#include "plexor/app/cchildframe.h"

#include <QAction>
#include <QMenu>
#include <QStyle>

#include "plexor/app/cplxdoc.h"
#include "plexor/app/qtentryguard.h"

CChildFrame::CChildFrame(QWidget* view, CplxDoc* doc, QWidget* parent)
    : QMdiSubWindow(parent), document_(doc) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileIcon));
    setWidget(view);
    // The main frame's accelerators close and switch page windows; the system menu's own
    // keys would make those keys ambiguous.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions())
            action->setShortcuts({});
    if (document_) {
        document_->attachFrame();
        connect(document_, &CplxDoc::titleChanged, this, &CChildFrame::handleTitleChanged);
        // The signal reports later changes only, so the present title is applied by hand.
        handleTitleChanged(document_->title());
    }
}

CChildFrame::~CChildFrame() {
    // The QPointer is null if the document was destroyed first.
    if (document_)
        document_->detachFrame();
}

void CChildFrame::handleTitleChanged(const QString& title) {
    GuardQtEntry("CChildFrame::handleTitleChanged", [&] { setWindowTitle(title); });
}
