#pragma once

// The main window's menu bar. The user-interface manager clears it and fills
// it with the menus of the current customization; the main window adds its
// "Window" menu of document-window commands.

#include <QMenuBar>

class CHmMenuBarImpl : public QMenuBar
{
public:
    explicit CHmMenuBarImpl(QWidget* parent) : QMenuBar(parent) { setObjectName(QStringLiteral("MenuBar")); }
};
