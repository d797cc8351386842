// CPlxTheme: the colours of one paint theme of the main frame, as a palette and a style sheet.
//
// Paint themes 0 to 4 are "Flat 2" (grey, flat buttons that rise when pointed at), "Flat 1"
// (light, flat, blue-framed highlight), "Blue" (blue gradient bars, orange highlight),
// "Native" (the style's own palette, no style sheet) and "Tan" (warm beige gradient bars).
// The pane theme only changes the docking panes' title bars. A theme is applied to the main
// frame and its children, never to the whole application, so dialogs keep the native look.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QMainWindow;

class CPlxTheme {
public:
    // The theme of `paintTheme` (0 to 4; anything else is Native) with `paneTheme`; `native`
    // is the style's standard palette.
    CPlxTheme(int paintTheme, int paneTheme, const QPalette& native);

    const QPalette& palette() const { return palette_; }
    // Rules for the menu bar, toolbars, status bar and docking panes of the frame.
    const QString& styleSheet() const { return styleSheet_; }
    // The client area's background behind the page windows.
    QColor workspaceColor() const { return workspace_; }
    // The one-pixel border of the docking panes' windows.
    QColor borderColor() const { return border_; }

    // Sets palette, style sheet and workspace colour on `frame` (whose central widget is the
    // MDI client area).
    void applyTo(QMainWindow& frame) const;

private:
    QPalette palette_;
    QString styleSheet_;
    QColor workspace_;
    QColor border_;
};
