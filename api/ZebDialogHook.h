#pragma once

// Keyboard navigation for the modeless dialogs of add-on modules: a window a
// module registers gets Tab and Shift+Tab (focus to the next or previous
// control), Enter (its default button, else accept) and Escape (reject or
// close) while the program's own event loop runs. One application event
// filter, installed with the first registration and removed with the last,
// acts only on key presses whose focus lies in a registered window, and on
// none while a popup menu is open. Nothing outside registered windows is
// touched.

#include <QObject>
#include <QPointer>

#include <map>

#include <QWidget>

class CZEBDialogHook : public QObject
{
public:
    static CZEBDialogHook& Instance();

    // window is a top-level widget of the process (anything else is
    // refused); module is kept with it. Registering twice keeps one entry.
    bool Register(void* window, void* module);
    // False when the window was not registered.
    bool Unregister(void* window);
    bool IsRegistered(void* window) const;
    bool IsInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<QWidget> window; // null once the window is gone: skipped
        void* module;
    };
    // The registered window that holds the widget, or null.
    QWidget* RegisteredWindowOf(QWidget* widget) const;
    void Install(bool on);

    // By handle, the order windows are tried in.
    std::map<void*, Entry> m_windows;
    bool m_installed = false;
};
