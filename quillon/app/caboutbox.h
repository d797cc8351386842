// CAboutBox: "About quillon" (frmAbout), the engine's version, folders, state, allocated
// objects and initialisation results.
#pragma once

#include <QDialog>

#include "engine/server.h"

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    CAboutBox(tvxengine::Server& engine, QWidget* parent);

private slots:
    void handleSysInfo();
};
