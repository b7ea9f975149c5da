#pragma once

// The changes the Customize Interface dialog makes to the loaded
// customization. Each edit is made in the model at once and remembered with
// what undoes it: Apply writes the groups it changed to their files and
// forgets the edits, Revert undoes every edit since the last Apply.
//
// An edit that is refused answers the reason and leaves the model as it was.

#include "ui/customization/CHmUIItems.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class CHmUIGroupImpl;
class CHmUIImpl;
class CHmUIWorkspaceImpl;

class CHmCustomizeSession
{
public:
    explicit CHmCustomizeSession(CHmUIImpl& ui);
    CHmCustomizeSession(const CHmCustomizeSession&) = delete;
    CHmCustomizeSession& operator=(const CHmCustomizeSession&) = delete;

    CHmUIImpl& GetUI() const { return m_ui; }
    // The groups the dialog shows: the main group first, then the partial
    // groups in name order.
    std::vector<CHmUIGroupImpl*> GroupList() const;

    // A command's name, macro and description. Items of the group that
    // showed the old name show the new one.
    QString EditDefinition(const CHmUIDefinitionPtr& definition, const QString& name, const QString& macro,
                           const QString& description);
    // A new command in the group, with an id made from its name.
    QString AddDefinition(CHmUIGroupImpl& group, const QString& name, const QString& macro,
                          const QString& description, CHmUIDefinitionPtr* made = nullptr);
    // Deletes a command; refused while a menu entry, a tool-bar button, a
    // key or another item still runs it.
    QString DeleteDefinition(const CHmUIDefinitionPtr& definition);
    // A new shortcut key of the group that runs the command.
    QString AssignShortcut(CHmUIGroupImpl& group, const CHmUIDefinitionPtr& definition, const QKeySequence& key);
    QString ChangeShortcut(const std::shared_ptr<CHmUIAcceleratorImpl>& shortcut, const QKeySequence& key);
    QString RemoveShortcut(const std::shared_ptr<CHmUIAcceleratorImpl>& shortcut);
    // A button or an entry that runs the command, at the end of a tool bar
    // or a menu of the command's own group.
    QString AddToToolbar(const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar, const CHmUIDefinitionPtr& definition);
    QString AddToMenu(const std::shared_ptr<CHmUIMenuItemImpl>& menu, const CHmUIDefinitionPtr& definition);
    // Takes a button out of its tool bar, or an entry out of its menu (owner:
    // the tool bar or menu that holds it); the command stays.
    template <class Item>
    QString RemoveEntry(CHmUIGroupImpl* group, CHmUIItemList<Item>& holder, const std::shared_ptr<Item>& owner,
                        const std::shared_ptr<Item>& item);

    // Moves a menu entry or a tool-bar button one place up (step -1) or
    // down (step 1) among those of the menu or tool bar that holds it.
    template <class Item>
    QString MoveEntry(CHmUIGroupImpl* group, CHmUIItemList<Item>& holder, const std::shared_ptr<Item>& item,
                      int step);
    // A command's large or small icon: an image file, or none for an empty path.
    QString EditIcon(const CHmUIDefinitionPtr& definition, bool large, const QString& path);
    // Shows or leaves out a group's menu or tool bar in a workspace, and the
    // workspace's status bar.
    QString ShowInWorkspace(CHmUIWorkspaceImpl& workspace, const std::shared_ptr<CHmUIMenuItemImpl>& menu,
                            bool shown);
    QString ShowInWorkspace(CHmUIWorkspaceImpl& workspace, const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar,
                            bool shown);
    QString ShowStatusBar(CHmUIWorkspaceImpl& workspace, bool shown);

    bool HasChanges() const { return !m_undo.empty(); }
    // Writes every changed group to its file. On success the edits are
    // kept and no longer undone by Revert. On failure the messages are in
    // *errors, the files not written are as they were, and the edits stay
    // pending.
    bool Apply(QStringList* errors);
    // Undoes the pending edits, newest first; groups an unsuccessful Apply
    // had already written are written again as they are now. True when
    // anything was undone.
    bool Revert();

private:
    void Record(CHmUIGroupImpl* group, std::function<void()> undo);
    template <class Item>
    QString ShowRoot(CHmUIWorkspaceImpl& workspace, std::vector<std::weak_ptr<Item>>& roots,
                     const std::shared_ptr<Item>& item, bool shown);
    template <class Item>
    QString AddRunning(const std::shared_ptr<Item>& parent, const CHmUIDefinitionPtr& definition,
                       std::shared_ptr<Item> (*make)(const CHmUIGroupImpl*));
    QString CheckKey(const CHmUIGroupImpl& group, const QKeySequence& key, const CHmUIAcceleratorImpl* except) const;

    CHmUIImpl& m_ui;
    std::vector<std::function<void()>> m_undo;
    std::set<CHmUIGroupImpl*> m_changed;
    std::set<CHmUIWorkspaceImpl*> m_changedWorkspaces;
    std::set<CHmUIGroupImpl*> m_writtenBeforeFailure;
};

// The first key of a sequence: shortcut keys are single keys.
QKeySequence HmSingleKey(const QKeySequence& key);
