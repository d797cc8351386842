// CPlxCommandEvent: a command number posted to a window and handled from its event loop.
//
// "Post command N to a window" is QCoreApplication::postEvent(window, new CPlxCommandEvent(N));
// the window picks it up in event() and runs the command as its menu item would. Posting
// rather than calling keeps a command out of the handler that asked for it (a browser
// callback, a key press being delivered).
#pragma once

#include <QEvent>

#include "plexor/plxcommand.h"

class CPlxCommandEvent : public QEvent {
public:
    explicit CPlxCommandEvent(PlxCommand command) : QEvent(eventType()), command_(command) {}

    PlxCommand command() const { return command_; }

    // The event type of every posted command (registered once per process).
    static QEvent::Type eventType() {
        static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

private:
    PlxCommand command_;
};
