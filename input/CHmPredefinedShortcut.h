#pragma once

// The function keys F2 to F11 toggle drafting aids whatever the menus and
// tool bars say, unless the main window binds the key itself: each is a
// shortcut of its own on the main window that acts in every window of the
// program (the command line, the text window, palettes, drawing frames),
// except while a modal dialog covers the main window.
//
//   F2 the command text window      F3 object snap (the drafting options when
//   F4 TABMODE                         no snap mode is chosen)
//   F5 the isometric plane          F6 COORDS
//   F7 GRIDMODE   F8 ORTHOMODE      F9 SNAPMODE
//   F10 polar tracking              F11 object-snap tracking
//
// The drafting toggles go through the status bar's buttons, which set the
// variable, check the button and echo; without a status bar they change
// nothing.

#include <QShortcut>

class CHmPredefinedShortcut : public QShortcut
{
    Q_OBJECT

public:
    // The window context is the usual one: the key acts while the window
    // (or a child of it) is active.
    CHmPredefinedShortcut(int key, QWidget* parent, Qt::ShortcutContext context = Qt::WindowShortcut);

    int GetKey() const { return m_key; }

    // Makes an application-wide shortcut on the window for each of F2 to
    // F11 that no shortcut or action of the window binds yet; returns how
    // many it made.
    static int InstallMissing(QWidget* window);

public slots:
    void OnPredefinedShortcut();

private:
    int32_t m_key;
};
