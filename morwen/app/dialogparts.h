// Small pieces morwen's dialogs are made of: controls with their object names, labels and the
// grey read-only look of status boxes.
#pragma once

#include <QFormLayout>
#include <QString>
#include <QWidget>
#include <functional>

namespace morwen {

// `widget` with the object name `name`.
template <class Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Runs a slot's `body`; an exception it throws (memory running out) is shown in a message box
// instead of reaching Qt's event loop.
void Guarded(QWidget* parent, const std::function<void()>& body);

// A grey background, for boxes the program writes and the user only reads.
void MakeGrey(QWidget* widget);

// Adds `field` to `form` under the label text `label`.
void AddLabelled(QFormLayout* form, const char* label, QWidget* field);

}  // namespace morwen
