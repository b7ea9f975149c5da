#pragma once

// Temporary override keys made live: while the key is held down its
// "macrodown" has run, and letting it go runs its "macroup" (a key that goes
// up while the program is not the active application is let go then). Each
// key of every loaded group becomes one CHmTempOverrideKey on the main window;
// a key set twice belongs to the item read last. The macros go to the active
// document through the menu-macro parser, as a menu pick's would, so a
// transparent macro acts inside a waiting prompt.

#include <QKeySequence>
#include <QObject>
#include <QShortcut>

#include <memory>

class CHmUIImpl;
class CHmUITempOverrideKeyImpl;

class CHmTempOverrideKey : public QShortcut
{
    Q_OBJECT

public:
    CHmTempOverrideKey(const std::shared_ptr<CHmUITempOverrideKeyImpl>& item, const QKeySequence& key,
                       QWidget* parent);
    ~CHmTempOverrideKey() override;

    std::shared_ptr<CHmUITempOverrideKeyImpl> GetItem() const { return m_item.lock(); }
    bool IsHeld() const { return m_held; }
    // The key code that lets the key go (without modifiers: a modifier may
    // be released first).
    int ReleaseKey() const { return m_releaseKey; }
    // Lets the key go: runs its "macroup" once.
    void Release();

    // Issues a macro to the active document; nothing without one.
    static void RunMacro(const QString& macro);

public slots:
    void OnShortcut();

private:
    std::weak_ptr<CHmUITempOverrideKeyImpl> m_item;
    int m_releaseKey = 0;
    bool m_held = false;
};

namespace HmLiveUI {

// Installs every temporary override key of every group on the widget;
// keys made by an earlier call are let go and replaced.
void CreateTempOverrideKeys(CHmUIImpl& ui, QWidget* widget);

} // namespace HmLiveUI
