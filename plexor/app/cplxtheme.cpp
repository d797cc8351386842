/*
 * Turns two theme numbers into a palette, a style sheet and a workspace colour, and puts them on a
 * main window. The constructor does the deriving: coloursOf picks a row of base colours by
 * paintTheme, styleSheetOf fills a template from them, and the palette starts as a copy of the
 * native one with some roles replaced. A number without a row keeps the native palette and takes
 * its workspace and border colours from it. applyTo only hands over the finished results.
 */
#include "plexor/app/cplxtheme.h"

#include <QMainWindow>
#include <QMdiArea>

namespace {

// The colours a theme is made of; the style sheet and palette are derived from them.
struct ThemeColours {
    QColor window;  // frame and dialog background
    QColor barTop;  // toolbar gradient
    QColor barBottom;
    QColor menuBar;     // menu bar and status bar
    QColor hover;       // a button or item pointed at
    QColor hoverFrame;  // its frame
    QColor highlight;   // selections
    QColor border;      // pane borders, bar outlines
    QColor workspace;   // behind the page windows
    QColor paneTitle;   // docking pane title bars
    bool raisedHover;   // Flat 2: the button rises instead of being filled
};

// Values are listed by position, so each row must keep the field order of ThemeColours. A new case
// must also be admitted by the known test in the constructor.
ThemeColours coloursOf(int paintTheme) {
    switch (paintTheme) {
        case 0:  // Flat 2
            // Both bar colours are equal, so the toolbar gradient comes out flat, and hover equals
            // menuBar, so a selected menu item is marked by its frame alone.
            return {QColor(0xd4, 0xd0, 0xc8),
                    QColor(0xd4, 0xd0, 0xc8),
                    QColor(0xd4, 0xd0, 0xc8),
                    QColor(0xd4, 0xd0, 0xc8),
                    QColor(0xd4, 0xd0, 0xc8),
                    QColor(0x80, 0x80, 0x80),
                    QColor(0x0a, 0x24, 0x6a),
                    QColor(0x80, 0x80, 0x80),
                    QColor(0x80, 0x80, 0x80),
                    QColor(0xa6, 0xa2, 0x9a),
                    true};
        case 1:  // Flat 1
            return {QColor(0xf6, 0xf5, 0xf2),
                    QColor(0xef, 0xed, 0xe6),
                    QColor(0xef, 0xed, 0xe6),
                    QColor(0xf6, 0xf5, 0xf2),
                    QColor(0xc1, 0xd2, 0xee),
                    QColor(0x31, 0x6a, 0xc5),
                    QColor(0x31, 0x6a, 0xc5),
                    QColor(0xa0, 0x9f, 0x99),
                    QColor(0xab, 0xab, 0xab),
                    QColor(0xdc, 0xda, 0xd2),
                    false};
        case 2:  // Blue
            return {QColor(0xd6, 0xe5, 0xf7),
                    QColor(0xe3, 0xef, 0xff),
                    QColor(0x87, 0xad, 0xe4),
                    QColor(0xc4, 0xda, 0xfa),
                    QColor(0xff, 0xd5, 0x8c),
                    QColor(0x00, 0x00, 0x80),
                    QColor(0xfb, 0xc0, 0x5e),
                    QColor(0x3b, 0x61, 0x9c),
                    QColor(0x90, 0xac, 0xd6),
                    QColor(0x9e, 0xbe, 0xf5),
                    false};
        case 4:  // Tan
            return {QColor(0xee, 0xeb, 0xe1),
                    QColor(0xfb, 0xfa, 0xf6),
                    QColor(0xe0, 0xdb, 0xc6),
                    QColor(0xe5, 0xe2, 0xd3),
                    QColor(0xc1, 0xd2, 0xee),
                    QColor(0x31, 0x6a, 0xc5),
                    QColor(0x31, 0x6a, 0xc5),
                    QColor(0xa5, 0x9d, 0x85),
                    QColor(0xc0, 0xb8, 0xa0),
                    QColor(0xd8, 0xd2, 0xbd),
                    false};
        default:
            // This row holds invalid colours; the constructor returns before asking for such a
            // theme.
            return {};
    }
}

QString css(const QColor& colour) {
    return colour.name(QColor::HexRgb);
}

QString styleSheetOf(const ThemeColours& c, int paneTheme) {
    // With raisedHover the button gets no fill; only its border changes, outset when pointed at
    // and inset when pressed.
    const QString buttonHover =
        c.raisedHover ? QStringLiteral("border: 1px outset %1; background: transparent;")
                            .arg(css(c.window.lighter(125)))
                      : QStringLiteral("border: 1px solid %1; background: %2;")
                            .arg(css(c.hoverFrame), css(c.hover));
    // darker(140) divides the brightness by 1.4: for the window colour of theme 0, 212 becomes
    // about 151.
    const QString buttonPressed =
        c.raisedHover ? QStringLiteral("border: 1px inset %1;").arg(css(c.window.darker(140)))
                      : QStringLiteral("border: 1px solid %1; background: %2;")
                            .arg(css(c.hoverFrame), css(c.hover.darker(115)));
    // Pane theme 6 (with Tan) draws title bars with a gradient; the others flat.
    const QString paneTitle =
        paneTheme == 6 ? QStringLiteral(
                             "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                             "stop:1 %2)")
                             .arg(css(c.paneTitle.lighter(112)), css(c.paneTitle.darker(108)))
                       : css(c.paneTitle);
    // One arg call with nine values replaces the markers in a single pass, so the text put in for
    // %7 to %9 is not scanned for markers again. The transparent border on idle buttons reserves
    // the pixel the hover border needs, so they do not shift.
    return QStringLiteral(
               "QMenuBar { background: %1; border-bottom: 1px solid %2; }"
               "QMenuBar::item { background: transparent; padding: 3px 8px; }"
               "QMenuBar::item:selected { border: 1px solid %3; background: %4; }"
               "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, "
               "stop:1 %6); border: 1px solid %2; spacing: 2px; padding: 1px; }"
               "QToolBar QToolButton { border: 1px solid transparent; padding: 1px; }"
               "QToolBar QToolButton:hover { %7 }"
               "QToolBar QToolButton:pressed, QToolBar QToolButton:checked { %8 }"
               "QStatusBar { background: %1; border-top: 1px solid %2; }"
               "QStatusBar QLabel { border: 1px solid %2; padding: 0px 4px; }"
               "QDockWidget::title { background: %9; padding: 3px; }")
        .arg(css(c.menuBar), css(c.border), css(c.hoverFrame), css(c.hover), css(c.barTop),
             css(c.barBottom), buttonHover, buttonPressed, paneTitle);
}

}  // namespace

CPlxTheme::CPlxTheme(int paintTheme, int paneTheme, const QPalette& native) : palette_(native) {
    // Theme 3 has no row in coloursOf, so it is left out although it lies within the range.
    const bool known = paintTheme >= 0 && paintTheme <= 4 && paintTheme != 3;
    if (!known) {
        workspace_ = native.color(QPalette::Dark);
        border_ = native.color(QPalette::Mid);
        return;
    }
    const ThemeColours c = coloursOf(paintTheme);
    // Active and inactive get the same colours, so the window looks alike with and without focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette_.setColor(group, QPalette::Window, c.window);
        palette_.setColor(group, QPalette::Button, c.window);
        palette_.setColor(group, QPalette::Highlight, c.highlight);
        // A light selection gets dark text: #fbc05e has a lightness of about 172 and gets black,
        // #0a246a about 58 and gets white.
        palette_.setColor(group, QPalette::HighlightedText,
                          c.highlight.lightness() > 150 ? Qt::black : Qt::white);
        palette_.setColor(group, QPalette::Light, c.window.lighter(130));
        palette_.setColor(group, QPalette::Midlight, c.window.lighter(110));
        palette_.setColor(group, QPalette::Mid, c.border);
        palette_.setColor(group, QPalette::Dark, c.window.darker(150));
    }
    // The disabled group gets only these two backgrounds, so its text roles stay native.
    palette_.setColor(QPalette::Disabled, QPalette::Window, c.window);
    palette_.setColor(QPalette::Disabled, QPalette::Button, c.window);
    styleSheet_ = styleSheetOf(c, paneTheme);
    workspace_ = c.workspace;
    border_ = c.border;
}

void CPlxTheme::applyTo(QMainWindow& frame) const {
    // The style sheet first: changing it puts back the palette the frame had before.
    frame.setStyleSheet(styleSheet_);
    frame.setPalette(palette_);
    // The cast gives null when the central widget is absent or of another type, and the workspace
    // colour is then not applied.
    if (auto* area = qobject_cast<QMdiArea*>(frame.centralWidget()))
        area->setBackground(workspace_);
}
