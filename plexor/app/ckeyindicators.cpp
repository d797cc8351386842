/*
 * Shows lock states in three status bar labels, driven by an event filter on the whole
 * application. Each key event that reaches a window under X refreshes the flags from its modifier
 * bits, and show() then rewrites the labels. The panes stay blank until the first such event.
 */
#include "plexor/app/ckeyindicators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

namespace {

// X keyboard state bits.
constexpr quint32 kLockMask = 1u << 1;
constexpr quint32 kMod2Mask = 1u << 4;

QLabel* addPane(QStatusBar* statusBar, const char* name, const QString& text) {
    auto* pane = new QLabel(statusBar);
    pane->setObjectName(name);
    pane->setAlignment(Qt::AlignCenter);
    // The label starts out empty, so its width comes from the text it will show later, plus 12
    // pixels; otherwise the neighbouring panes would shift when a lock goes on.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 12);
    statusBar->addPermanentWidget(pane);
    return pane;
}

}  // namespace

CKeyIndicators::CKeyIndicators(QStatusBar* statusBar)
    : QObject(statusBar),
      capsPane_(addPane(statusBar, "ID_INDICATOR_CAPS", "CAP")),
      numPane_(addPane(statusBar, "ID_INDICATOR_NUM", "NUM")),
      scrollPane_(addPane(statusBar, "ID_INDICATOR_SCRL", "SCRL")) {
    qApp->installEventFilter(this);
}

bool CKeyIndicators::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // A key event passes the filter once per receiver; only the window's counts.
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched->isWindowType() && QGuiApplication::platformName() == "xcb") {
            const quint32 state = key->nativeModifiers();
            caps_ = state & kLockMask;
            num_ = state & kMod2Mask;
            // Only the release flips the flag, so a press and its release count once.
            if (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_ScrollLock)
                scroll_ = !scroll_;
            show();
        }
    }
    return QObject::eventFilter(watched, event);
}

void CKeyIndicators::show() {
    capsPane_->setText(caps_ ? "CAP" : "");
    numPane_->setText(num_ ? "NUM" : "");
    scrollPane_->setText(scroll_ ? "SCRL" : "");
}
