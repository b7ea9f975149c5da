#pragma once

// The customization made live: the menus of the main window's menu bar, one
// tool bar per root tool bar, one shortcut per shortcut key, and what runs
// when the user picks an entry, clicks a button or presses a key.
//
// Live objects never hold a model item beyond its life: menus, actions and
// shortcuts keep weak references and look the item and its definition up
// when they fire, so a reload or a re-keying in between is honoured.

#include "kernel/CHmSystemServices.h"
#include "ui/customization/CHmUIItems.h"

#include <QMenu>
#include <QObject>
#include <QShortcut>
#include <QString>

#include <memory>
#include <vector>

class CHmDocument;
class CHmMainWindowImpl;
class CHmToolBarImpl;
class CHmUIGroupImpl;
class CHmUIImpl;
class QMenuBar;
class QToolBar;

// ---- running definitions ------------------------------------------------------------------

// The label rules of menu entries: a leading "~" disables the entry, a
// leading "!." checks it; both marks are taken off the returned text.
QString HmSplitMenuLabel(const QString& name, bool* disabled, bool* checked);

// Whether text from outside (a typed answer, an object's name, a caption)
// may be spliced into a macro: not when it holds a line break or any other
// control character, which would add commands of its own.
bool HmIsPlainMacroText(const QString& text);

// Whether a macro host reports its integration with the program. None is
// built in: the macro manager's menu entries ("ID_VSTAMANAGER") and the
// macro tool bar ("ID_TbVSTA") are left out of the menus.
bool HmMacroHostIntegrated();

// Runs a menu entry's or a tool-bar button's definition in the active
// drawing through the menu-macro parser: nothing for an obsolete definition
// or, with no drawing open, for one that needs a drawing. "ID_ENTER" puts the
// text typed on the command line before its macro (left out when it is not
// plain text); MENUECHO bit 2 silences
// the run's prompts and output.
void HmRunDefinition(const CHmUIItemDefinitionImpl* definition);

// What a shortcut key runs: the definition's macro as it is, with the
// default run options (no "ID_ENTER" text, no MENUECHO, no obsolete test).
void HmRunShortcutDefinition(const CHmUIItemDefinitionImpl* definition);

// Enables a tool-bar button's action as its label's mark allows and, for an
// undo or redo button, while the active drawing has a step to take; undo and
// redo buttons follow the drawing from then on.
void HmSetButtonUsable(QAction* action, const CHmUIItemDefinitionImpl* definition, bool markedDisabled);

// ---- live menus ---------------------------------------------------------------------------

// A menu of the menu bar (or a sub-menu): filled from its customization
// item each time it is about to show. Its actions and sub-menus belong to
// it and are deleted when it is filled again or destroyed.
class CHmMenuImpl : public QMenu
{
    Q_OBJECT

public:
    CHmMenuImpl(const std::shared_ptr<CHmUIMenuItemImpl>& item, QWidget* parent);

    std::shared_ptr<CHmUIMenuItemImpl> GetItem() const { return m_item.lock(); }
    // A menu assembled for one showing (a right-click menu) owns its item.
    void SetOwnedItem(const std::shared_ptr<CHmUIMenuItemImpl>& item) { m_owned = item; }
    // Empties the menu: its actions and sub-menus are deleted.
    void ClearEntries();

    // Takes the menu out of use and deletes it once no live menu is handling
    // an event any more. An entry runs its command inside its action's
    // signal, and a command waits for input in an event loop of its own:
    // deleting the menu there, or in any loop before the signal has
    // returned, pulls the menu from under the code that is still running
    // it. Safe to call again.
    static void Retire(CHmMenuImpl* menu);

public slots:
    void OnShow();
    void OnHide();
    void OnHover(QAction* action);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void AddEntry(const std::shared_ptr<CHmUIMenuItemImpl>& entry);
    // Deletes the retired menus unless a live menu is handling an event.
    static void DeleteRetired();

    std::weak_ptr<CHmUIMenuItemImpl> m_item;
    std::shared_ptr<CHmUIMenuItemImpl> m_owned;
};

// Adds one entry of a customization menu to a menu: a separator, a
// sub-menu, a dynamic list or the action of its command.
void HmAddMenuEntry(QMenu* menu, const std::shared_ptr<CHmUIMenuItemImpl>& entry);

// ---- shortcut keys ------------------------------------------------------------------------

// One shortcut key made live on one widget, acting in every window of the
// program but under a modal dialog. Its object name is the key's portable
// text. The definition is looked up when the key fires.
class CHmShortcut : public QShortcut
{
    Q_OBJECT

public:
    CHmShortcut(const std::shared_ptr<CHmUIAcceleratorImpl>& item, const QKeySequence& key, QWidget* parent);
    ~CHmShortcut() override;

    std::shared_ptr<CHmUIAcceleratorImpl> GetItem() const { return m_item.lock(); }

public slots:
    void OnShortcut();

private:
    std::weak_ptr<CHmUIAcceleratorImpl> m_item;
};

// ---- the manager's live side --------------------------------------------------------------

namespace HmLiveUI {

// Issues a command macro to the document (null: none open) through the
// menu-macro parser, as one raw line.
void SendMacro(CHmDocument* document, const QString& macro,
               const CHmSystemServices::CHmExpressionParserData& options = CHmSystemServices::CHmExpressionParserData());

// The manager registered with the system services, or null.
CHmUIImpl* Manager();

// Adds the menus of the manager's root menus to the menu bar, before the
// menu given as last (kept where it is, and standing for a customization
// menu of the same title; null appends). False without root menus.
bool BuildMenuBar(CHmUIImpl& ui, QMenuBar* menuBar, QMenu* keepLast);
// Adds to the window's own Window menu the entries of the customization's
// menu of the same title, except those the window's menu has of its own
// (closing the drawing, the list of open drawings).
void AddWindowMenuEntries(QMenu* menu);
// Removes and deletes every customization menu of the menu bar (the
// window's own menus stay), then builds it again.
void RebuildMenuBar(CHmUIImpl& ui, CHmMainWindowImpl& window);

// The tool-bar widget of a root tool bar: made, placed and filled, or
// refilled when it exists and the customization was rebuilt since (or the
// size of buttons changed). The group is null for a workspace's own tool bar.
CHmToolBarImpl* CreateToolbarWidget(CHmUIImpl& ui, CHmMainWindowImpl& window, CHmUIGroupImpl* group,
                                    const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar);
// The same, filled only when build is set; otherwise when first shown.
CHmToolBarImpl* PlaceToolbarWidget(CHmUIImpl& ui, CHmMainWindowImpl& window, CHmUIGroupImpl* group,
                                   const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar, bool build);
// Fills the widget of a root tool bar again, when it has one: its entries
// changed while it was built.
void RefillToolbarWidget(const CHmUIToolbarItemImpl& toolbar);
// Fills the tool bar unless it holds the item's buttons as they are now.
void BuildToolbarIfStale(QToolBar& widget, const CHmUIToolbarItemImpl& toolbar);
// Fills a tool bar with its buttons; the old buttons are deleted.
void BuildToolbar(QToolBar* widget, const CHmUIToolbarItemImpl& toolbar, bool large);
// Makes or refreshes the widget of every root tool bar of every group and
// of the current workspace, then shows exactly those the workspace lists;
// the others are filled when they are first shown.
void RefreshToolbars(CHmUIImpl& ui, CHmMainWindowImpl& window);

// The groups whose shortcut keys are live, in the order they are made live:
// of two items with the same key, the one of the later group owns it.
std::vector<CHmUIGroupImpl*> ShortcutGroups(const CHmUIImpl& ui);
// Installs every shortcut key of every group on the widget; shortcuts made
// by an earlier call are replaced.
void CreateShortcuts(CHmUIImpl& ui, QWidget* widget);
// Gives a shortcut key a new key: the live shortcuts of its old key go, the
// new key becomes live on the main window (the item set last owns a key).
void SetAccelerator(const std::shared_ptr<CHmUIAcceleratorImpl>& item, const QKeySequence& key);

// The whole live interface again: menu bar, tool bars, shortcut keys.
void RebuildAll(CHmUIImpl& ui, CHmMainWindowImpl& window);
// The same for a change of mode: icons and tool bars that are up to date
// are kept.
void RebuildForMode(CHmUIImpl& ui, CHmMainWindowImpl& window);
// The status bar's workspace control: the current workspace's name, and a
// list of the workspaces to switch to; shown in drawing mode only.
void RefreshWorkspaceSwitcher(CHmUIImpl& ui, CHmMainWindowImpl& window);
// Posts the rebuild (custom event 1285) to the main window; several
// requests before the event loop runs rebuild once. With `reload` the
// customization is saved and read again from the current profile's files
// first (a reload asked by any of the requests is done).
void ScheduleRebuild(bool reload = false);
// Start-up mode with no drawing open, drawing mode with one (nothing before
// the main window exists); a change of mode rebuilds the interface.
void SyncMode();
// Keeps the mode in step with the open drawings for the window's life.
void FollowDocuments(CHmMainWindowImpl& window);
// The built tool bars hear of the manager's model from now on, for the
// main window's life: a root tool bar shown or hidden in the workspace (from
// a menu, a dialog, an add-on or an automation client) shows or hides its
// widget at once.
void FollowModel(CHmUIImpl& ui);
// The root tool bar the window's tool-bar widget of that object name was
// built for; null when there is no such widget or its tool bar is gone.
std::shared_ptr<CHmUIToolbarItemImpl> ToolbarOfWidget(CHmMainWindowImpl& window, const QString& objectName);
// Takes the widget built for the root tool bar out of the window and deletes it.
void RemoveToolbarWidget(CHmMainWindowImpl& window, const CHmUIToolbarItemImpl* toolbar);
// Answers event 1285: rebuilds once per burst of requests.
void OnRebuildEvent(CHmMainWindowImpl& window);

} // namespace HmLiveUI
