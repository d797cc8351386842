/*
 * Shared helpers of the dialogs: catching a slot's exceptions, greying a box and adding a labelled
 * form row.
 */
#include "morwen/app/dialogparts.h"

#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <exception>

namespace morwen {

void Guarded(QWidget* parent, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        QMessageBox::critical(parent, QStringLiteral("morwen"), QString::fromUtf8(error.what()));
    }
}

void MakeGrey(QWidget* widget) {
    // A factor of 110 divides the brightness by 1.1, so a window grey of 220 gives a base of 200.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window).darker(110));
    widget->setPalette(palette);
}

void AddLabelled(QFormLayout* form, const char* label, QWidget* field) {
    auto* text = new QLabel(QString::fromUtf8(label));
    text->setBuddy(field);
    form->addRow(text, field);
}

}  // namespace morwen
