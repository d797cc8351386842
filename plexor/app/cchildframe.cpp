#include "plexor/app/cchildframe.h"

#include "plexor/app/cplxdoc.h"

CChildFrame::CChildFrame(QWidget* view, CplxDoc* doc, QWidget* parent)
    : QMdiSubWindow(parent), document_(doc) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(view);
    if (document_) {
        document_->attachFrame();
        connect(document_, &CplxDoc::titleChanged, this, &CChildFrame::handleTitleChanged);
        handleTitleChanged(document_->title());
    }
}

CChildFrame::~CChildFrame() {
    if (document_)
        document_->detachFrame();
}

void CChildFrame::handleTitleChanged(const QString& title) {
    setWindowTitle(title);
}
