// CChildFrame: the MDI child window around one page view.
//
// It owns its view (the subwindow's widget) and is deleted when closed, which destroys the
// view and so uncounts it; the document is shared and goes with its last frame. The frame's
// title follows the document's title. It adds nothing else of its own.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

class CplxDoc;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // Wraps `view` (taken over) showing `doc` (shared; may be null).
    CChildFrame(QWidget* view, CplxDoc* doc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    QWidget* view() const { return widget(); }
    CplxDoc* document() const { return document_; }

private slots:
    void handleTitleChanged(const QString& title);

private:
    QPointer<CplxDoc> document_;
};
