/*
 * Opens a path by making it a local file URL for the desktop.
 */
#include "morwen/app/fileopener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace morwen {

bool OpenWithDesktop(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace morwen
