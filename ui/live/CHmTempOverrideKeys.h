#pragma once

// Temporary override keys made live. Each key of every loaded group becomes
// one CHmTempOverrideKey on the main window; a key set twice belongs to the
// item read last. The macros go to the active document through the
// menu-macro parser, as a menu pick's would, so a transparent macro acts
// inside a waiting prompt.
//
// Such a key is also a letter the user types: Shift+L is the capital L of
// "LINE". A key is taken as held, and its override acts, only when it stays
// down for kHoldMilliseconds with no other key pressed meanwhile; its
// "macrodown" runs then, and letting it go runs its "macroup" (a key that
// goes up while the program is not the active application is let go then).
// Let go sooner, or followed by another key, it was typed: its press goes on
// to where it was headed (from the drawing view to the command line), in the
// order it was typed. A widget that takes text (the command line) keeps the
// key as typed text at once. The keyboard's own times decide where the
// program was too busy to look at the clock: a key found held but let go, or
// followed by another key, within the hold time by the times the keyboard
// gave its events is typed after all, its override undone; and a key the
// keyboard repeats while it is held is not let go by the repeat.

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
    // How long a key stays down before it counts as held rather than typed.
    static constexpr int kHoldMilliseconds = 400;

    CHmTempOverrideKey(const std::shared_ptr<CHmUITempOverrideKeyImpl>& item, const QKeySequence& key,
                       QWidget* parent);
    ~CHmTempOverrideKey() override;

    std::shared_ptr<CHmUITempOverrideKeyImpl> GetItem() const { return m_item.lock(); }
    // Its override acts: its "macrodown" has run, its "macroup" has not.
    bool IsHeld() const { return m_held; }
    // Down, not yet known to be held or typed.
    bool IsPending() const;
    // The key code that lets the key go (without modifiers: a modifier may
    // be released first).
    int ReleaseKey() const { return m_releaseKey; }
    // Runs its "macrodown" once.
    void Engage();
    // Lets the key go: runs its "macroup" once.
    void Release();

    // Issues a macro to the active document; nothing without one.
    static void RunMacro(const QString& macro);

public slots:
    // The key went down where no widget takes it as text.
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
