/*
 * Emits titleChanged only for a title that differs, and counts attached frames so that the last
 * detach schedules deletion.
 */
#include "plexor/app/cplxdoc.h"

CplxDoc::CplxDoc(QObject* parent) : QObject(parent) {}

CplxDoc::~CplxDoc() = default;

void CplxDoc::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    emit titleChanged(title_);
}

void CplxDoc::attachFrame() {
    ++frameCount_;
}

void CplxDoc::detachFrame() {
    if (frameCount_ > 0 && --frameCount_ == 0)
        deleteLater();
}
