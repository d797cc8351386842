// CKeyIndicators: the caps lock, num lock and scroll lock panes of the status bar.
//
// Qt reports no lock state of its own, so the panes follow the X keyboard state that every
// key event carries (its native modifiers: Lock for caps lock, Mod2 for num lock); scroll
// lock, which no modifier reports, is toggled by its key. A pane shows its text ("CAP",
// "NUM", "SCRL") while the lock is on and is blank otherwise, and keeps the width of its text.
#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

class CKeyIndicators : public QObject {
    Q_OBJECT
public:
    // Adds the three panes to `statusBar` and watches the application's key events.
    explicit CKeyIndicators(QStatusBar* statusBar);

    bool capsLock() const { return caps_; }
    bool numLock() const { return num_; }
    bool scrollLock() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();

    QLabel* capsPane_;
    QLabel* numPane_;
    QLabel* scrollPane_;
    bool caps_ = false;
    bool num_ = false;
    bool scroll_ = false;
};
