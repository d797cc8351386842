// CDockPaneWnd: the window inside a docking pane, one control framed by a one-pixel border.
//
// Pane 4000 ("Options") holds a static text, pane 4001 ("Properties") a multi-line edit
// control. The control uses the frame's font and fills the pane but for the border, which is
// painted in the current theme's border colour.
#pragma once

#include <QColor>
#include <QWidget>

class CDockPaneWnd : public QWidget {
    Q_OBJECT
public:
    // Takes over `control` and lays it out one pixel inside the pane.
    explicit CDockPaneWnd(QWidget* control, QWidget* parent = nullptr);

    QWidget* control() const { return control_; }
    QColor borderColor() const { return border_; }
    void setBorderColor(const QColor& colour);

    // Wide enough for a pane title and a few words of its control.
    QSize sizeHint() const override { return QSize(180, 240); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* control_;
    QColor border_;
};
