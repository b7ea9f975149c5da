/*
 * Changes the loaded customization in place on behalf of a dialog and keeps a stack of closures
 * that can take each change back. A typical edit checks its input, notes the old state, changes
 * the model and then calls Record, which stores the undo and marks the group for saving; workspace
 * edits mark their workspace themselves. An empty QString means success, or that there was nothing
 * to change; other text is the refusal to show. The undos rely on running strictly newest first,
 * because many hold list positions that are right only in the state their own edit left behind.
 * Apply saves what is marked and drops the stack, while Revert runs the stack down to nothing.
 */
#include "ui/customize/CHmCustomizeSession.h"

#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {

// The class is no QObject and so has no tr() of its own. Free functions and methods share this one
// translation context, which must stay the same string as the one DeleteDefinition passes to
// translate() directly.
QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmCustomizeSession", text);
}

QString GroupTitle(const CHmUIGroupImpl& group)
{
    // A group without a name is shown by its id, so a message never has a blank in its place.
    return group.GetName().isEmpty() ? group.GetId() : group.GetName();
}

// Texts typed for a command end up in a macro, a menu or the file: none may
// hold a line break or another control character.
QString CheckTexts(const QString& name, const QString& macro, const QString& description)
{
    // Only the emptiness test trims. The checks below see the text as typed, before the callers
    // trim the name. The first reason found is returned, and an empty string means all three texts
    // passed.
    if (name.trimmed().isEmpty())
        return Tr("A command needs a name.");
    if (!HmIsPlainMacroText(name))
        return Tr("The name cannot hold a line break or another control character.");
    if (!HmIsPlainMacroText(macro))
        return Tr("The macro cannot hold a line break or another control character.");
    if (!HmIsPlainMacroText(description))
        return Tr("The description cannot hold a line break or another control character.");
    return QString();
}

// A macro as the model keeps it (without trailing white space).
QString MacroAsKept(const QString& macro)
{
    // A throwaway definition goes through the real SetCommand, so the trimming rule is not
    // repeated here. EditDefinition needs the result to compare like with like: a macro that
    // differs only in trailing white space counts as unchanged.
    CHmUIItemDefinitionImpl probe;
    probe.SetCommand(macro);
    return probe.GetCommand();
}

// Every item of a group that runs a definition: menu entries, right-click
// menu entries, tool-bar buttons and shortcut keys.
void ForEachItemOf(CHmUIGroupImpl& group, const CHmUIItemDefinitionImpl* definition,
                   const std::function<void(CHmUIItemBase&)>& visit)
{
    // Held in a std::function because the lambda calls itself by name to go down into submenus.
    // Items are matched by the address of their definition, not by id, so the definition passed in
    // must not be null: null would match the items that run nothing.
    std::function<void(const CHmUIMenuItemCollectionImpl&)> menus = [&](const CHmUIMenuItemCollectionImpl& list) {
        for (const auto& item : list.Items()) {
            if (item->GetDefinition().get() == definition)
                visit(*item);
            menus(item->GetSubItems());
        }
    };
    std::function<void(const CHmUIToolbarItemCollectionImpl&)> toolbars =
        [&](const CHmUIToolbarItemCollectionImpl& list) {
            for (const auto& item : list.Items()) {
                if (item->GetDefinition().get() == definition)
                    visit(*item);
                toolbars(item->GetSubItems());
            }
        };
    menus(group.GetMenus());
    menus(group.GetContextMenus());
    toolbars(group.GetToolbars());
    // Shortcut keys form a flat list, so no recursion is needed here.
    for (const auto& item : group.GetAccelerators().Items())
        if (item->GetDefinition().get() == definition)
            visit(*item);
}

// An id for a new command of the group: "ID_" and the letters and digits of
// its name, numbered when the group holds it already.
QString NewDefinitionId(const CHmUIGroupImpl& group, const QString& name)
{
    // "Zoom In 2" gives ID_ZOOMIN2. Spaces, punctuation and letters outside ASCII are dropped.
    QString stem = QStringLiteral("ID_");
    for (const QChar c : name)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            stem += c.toUpper();
    // Size 3 means that only the prefix "ID_" is there, as for a name written wholly in non-Latin
    // letters. Such a command gets the stem ID_COMMAND.
    if (stem.size() == 3)
        stem += QStringLiteral("COMMAND");
    QString id = stem;
    // Numbering starts at 2: with ID_LINE taken the next is ID_LINE_2, then ID_LINE_3. The id is
    // unique within this group only.
    for (int n = 2; group.GetDefinitions().Find(id); ++n)
        id = stem + QLatin1Char('_') + QString::number(n);
    return id;
}

} // namespace

QKeySequence HmSingleKey(const QKeySequence& key)
{
    // "Ctrl+K, Ctrl+C" becomes "Ctrl+K", and an empty sequence stays empty so that CheckKey can
    // refuse it.
    return key.isEmpty() ? QKeySequence() : QKeySequence(key[0]);
}

CHmCustomizeSession::CHmCustomizeSession(CHmUIImpl& ui) : m_ui(ui) {}

std::vector<CHmUIGroupImpl*> CHmCustomizeSession::GroupList() const
{
    std::vector<CHmUIGroupImpl*> groups = m_ui.GroupList();
    // The stable form keeps the order the other groups came in; a plain partition could shuffle
    // them.
    std::stable_partition(groups.begin(), groups.end(), [](const CHmUIGroupImpl* group) { return group->IsMain(); });
    return groups;
}

// Call this only once the model has been changed, with an undo that restores the exact earlier
// state. A null group records the undo without marking any group for saving, which is what the
// workspace edits need. The set keeps one entry for a group however often it is edited, so Apply
// saves it once.
void CHmCustomizeSession::Record(CHmUIGroupImpl* group, std::function<void()> undo)
{
    m_undo.push_back(std::move(undo));
    if (group)
        m_changed.insert(group);
}

QString CHmCustomizeSession::EditDefinition(const CHmUIDefinitionPtr& definition, const QString& name,
                                            const QString& macro, const QString& description)
{
    if (!definition)
        return Tr("Choose a command first.");
    if (QString refused = CheckTexts(name, macro, description); !refused.isEmpty())
        return refused;
    const QString oldName = definition->GetName();
    const QString oldMacro = definition->GetCommand();
    const QString oldDescription = definition->GetDescription();
    // The values are compared in the form they will be stored in. An edit that changes nothing
    // returns before Record, so it neither adds an undo nor marks the group for saving.
    const QString newName = name.trimmed();
    const QString newMacro = MacroAsKept(macro);
    if (newName == oldName && newMacro == oldMacro && description == oldDescription)
        return QString();

    // Only items still labelled with the old name follow the rename; one with a label of its own
    // keeps it. The undo goes by this list rather than searching again. If "Line" becomes "Draw
    // Line" and another item was called "Draw Line" beforehand, a search by the new name would
    // wrongly rename that one too.
    std::vector<std::pair<CHmUIItemBase*, QString>> renamed;
    if (CHmUIGroupImpl* group = definition->GetGroup(); group && newName != oldName)
        ForEachItemOf(*group, definition.get(), [&](CHmUIItemBase& item) {
            if (item.GetName() == oldName) {
                renamed.emplace_back(&item, oldName);
                item.SetName(newName);
            }
        });
    definition->SetName(newName);
    definition->SetCommand(newMacro);
    definition->SetDescription(description);
    // The renamed items belong to the group, which outlives the session's edits.
    Record(definition->GetGroup(), [definition, oldName, oldMacro, oldDescription, renamed] {
        definition->SetName(oldName);
        // SetCommand would strip trailing white space, so an old macro that had some is put back
        // through the untrimmed setter.
        definition->SetCommandUntrimmed(oldMacro);
        definition->SetDescription(oldDescription);
        for (const auto& entry : renamed)
            entry.first->SetName(entry.second);
    });
    return QString();
}

QString CHmCustomizeSession::AddDefinition(CHmUIGroupImpl& group, const QString& name, const QString& macro,
                                           const QString& description, CHmUIDefinitionPtr* made)
{
    if (QString refused = CheckTexts(name, macro, description); !refused.isEmpty())
        return refused;
    // The id is made from the name once, here. EditDefinition does not touch it, so a later rename
    // leaves the id as it was.
    CHmUIDefinitionPtr definition = CHmUINewDefinition(&group, NewDefinitionId(group, name));
    definition->SetName(name.trimmed());
    definition->SetCommand(macro);
    definition->SetDescription(description);
    if (!group.GetDefinitions().Add(definition))
        return Tr("The command could not be added.");
    // The closure shares ownership of the definition but only refers to the group, which must
    // therefore outlive the pending edits. By the time this undo runs, later edits that used the
    // command, such as a shortcut assigned to it, have already been undone.
    Record(&group, [&group, definition] { group.GetDefinitions().Remove(definition.get()); });
    // The caller's pointer is set only on success; on a refusal it keeps its earlier value.
    if (made)
        *made = definition;
    return QString();
}

QString CHmCustomizeSession::DeleteDefinition(const CHmUIDefinitionPtr& definition)
{
    CHmUIGroupImpl* group = definition ? definition->GetGroup() : nullptr;
    // Looking the id up must lead back to this very object. A definition that was already deleted,
    // or whose id now belongs to another one, is refused.
    if (!group || group->GetDefinitions().Find(definition->GetId()) != definition)
        return Tr("Choose a command first.");
    // The count is passed to translate(), which fills in %n and picks the plural form; arg() then
    // fills in %1.
    if (const int uses = definition->GetUseCount())
        return QCoreApplication::translate("CHmCustomizeSession",
                                           "%1 is still run from menus, tool bars or keys (%n in all). Remove "
                                           "them first.",
                                           nullptr, uses)
            .arg(definition->GetName().isEmpty() ? definition->GetId() : definition->GetName());
    if (!m_ui.RemoveDefinition(definition.get()))
        return Tr("The command could not be deleted.");
    // The closure's shared pointer keeps the deleted definition alive, so undoing brings back the
    // same object and older undos that hold it still act on the right one.
    Record(group, [group, definition] { group->GetDefinitions().Add(definition); });
    return QString();
}

// Looks for a clash within the one group only. The shortcut given as except is passed over, so
// that one being changed does not clash with itself; for a new shortcut it is null.
QString CHmCustomizeSession::CheckKey(const CHmUIGroupImpl& group, const QKeySequence& key,
                                      const CHmUIAcceleratorImpl* except) const
{
    if (key.isEmpty())
        return Tr("Press the key to assign first.");
    // A key that types a character stays the command line's.
    const QKeyCombination combination = key[0];
    // Qt numbers the keys that type characters below Key_Escape (0x01000000): A is 0x41 and is
    // refused on its own, while F5 is 0x01000034 and passes. Shift is left out of the modifiers
    // because Shift+A still types a character.
    if (combination.key() < Qt::Key_Escape &&
        !(combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return Tr("The key %1 types a character at the command line. Hold Ctrl or Alt with it, or choose a "
                  "key that types nothing, such as a function key.")
            .arg(key.toString(QKeySequence::NativeText));
    auto& accelerators = const_cast<CHmUIGroupImpl&>(group).GetAccelerators();
    for (const auto& item : accelerators.Items()) {
        if (item.get() == except || item->key != key)
            continue;
        // A shortcut may have no definition; the message then uses the shortcut's own name.
        const CHmUIItemDefinitionImpl* holder = item->GetDefinition().get();
        return Tr("The key %1 is already used by %2 in %3. Remove that shortcut first or choose another key.")
            .arg(key.toString(QKeySequence::NativeText),
                 holder ? holder->GetName() : item->GetName(), GroupTitle(group));
    }
    return QString();
}

QString CHmCustomizeSession::AssignShortcut(CHmUIGroupImpl& group, const CHmUIDefinitionPtr& definition,
                                            const QKeySequence& key)
{
    if (!definition)
        return Tr("Choose a command first.");
    // Reduced before the check, since the stored keys are single ones and a longer sequence would
    // never equal any of them.
    const QKeySequence single = HmSingleKey(key);
    if (QString refused = CheckKey(group, single, nullptr); !refused.isEmpty())
        return refused;
    auto shortcut = std::make_shared<CHmUIAcceleratorImpl>();
    shortcut->SetName(definition->GetName());
    // The shortcut takes the command's name as its label, so a later EditDefinition finds it under
    // the old name and renames it along with the command.
    shortcut->SetDefinition(definition);
    shortcut->key = single;
    group.GetAccelerators().Append(shortcut);
    Record(&group, [&group, shortcut] { group.GetAccelerators().Remove(shortcut.get()); });
    return QString();
}

QString CHmCustomizeSession::ChangeShortcut(const std::shared_ptr<CHmUIAcceleratorImpl>& shortcut,
                                            const QKeySequence& key)
{
    CHmUIGroupImpl* group = shortcut ? shortcut->GetGroup() : nullptr;
    if (!group)
        return Tr("Choose a shortcut key first.");
    const QKeySequence single = HmSingleKey(key);
    // Choosing the same key again is a success without an undo entry. Clearing a key is no way to
    // remove a shortcut: CheckKey refuses the empty sequence.
    if (single == shortcut->key)
        return QString();
    if (QString refused = CheckKey(*group, single, shortcut.get()); !refused.isEmpty())
        return refused;
    const QKeySequence old = shortcut->key;
    shortcut->key = single;
    Record(group, [shortcut, old] { shortcut->key = old; });
    return QString();
}

QString CHmCustomizeSession::RemoveShortcut(const std::shared_ptr<CHmUIAcceleratorImpl>& shortcut)
{
    CHmUIGroupImpl* group = shortcut ? shortcut->GetGroup() : nullptr;
    // The position is read before the removal so that the undo can put the shortcut back in the
    // same place. A missing group and a shortcut that is no longer in the list both end up as -1.
    const int index = group ? group->GetAccelerators().IndexOf(shortcut.get()) : -1;
    if (index < 0)
        return Tr("Choose a shortcut key first.");
    // Removed, the shortcut lets go of its command; undone, it takes it back.
    const CHmUIDefinitionPtr definition = shortcut->GetDefinition().ptr();
    group->GetAccelerators().Remove(shortcut.get());
    Record(group, [group, shortcut, index, definition] {
        group->GetAccelerators().Insert(index, shortcut);
        shortcut->SetDefinition(definition);
    });
    return QString();
}

// Shared by tool bars and menus; make is the factory for the matching kind of item. The parent's
// group decides where the item belongs, and a parent without a group is refused.
template <class Item>
QString CHmCustomizeSession::AddRunning(const std::shared_ptr<Item>& parent, const CHmUIDefinitionPtr& definition,
                                        std::shared_ptr<Item> (*make)(const CHmUIGroupImpl*))
{
    CHmUIGroupImpl* group = parent ? parent->GetGroup() : nullptr;
    if (!group || !definition)
        return Tr("Choose a command and where to add it.");
    if (definition->GetGroup() != group)
        return Tr("A command can be added only to the menus and tool bars of its own group.");
    const std::shared_ptr<Item> item = make(group);
    // Starting with the command's name lets EditDefinition rename the new item together with the
    // command.
    item->SetName(definition->GetName());
    parent->GetSubItems().Append(item);
    item->SetDefinition(definition);
    // Holding the parent keeps its list of sub-items alive for as long as the undo may run.
    Record(group, [parent, item] { parent->GetSubItems().Remove(item.get()); });
    return QString();
}

QString CHmCustomizeSession::AddToToolbar(const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar,
                                          const CHmUIDefinitionPtr& definition)
{
    return AddRunning(toolbar, definition, &CHmUINewToolbarItem);
}

QString CHmCustomizeSession::AddToMenu(const std::shared_ptr<CHmUIMenuItemImpl>& menu,
                                       const CHmUIDefinitionPtr& definition)
{
    return AddRunning(menu, definition, &CHmUINewMenuItem);
}

template <class Item>
QString CHmCustomizeSession::RemoveEntry(CHmUIGroupImpl* group, CHmUIItemList<Item>& holder,
                                         const std::shared_ptr<Item>& owner, const std::shared_ptr<Item>& item)
{
    // Menus and tool bars of their own are not entries: they leave workspaces too.
    const int index = item && owner ? holder.IndexOf(item.get()) : -1;
    if (!group || index < 0)
        return Tr("Choose a menu entry or a tool-bar button first.");
    // Read before the removal, because the undo has to give the item its command again. With B at
    // index 1 of A, B, C, removal leaves A, C, and inserting at 1 restores A, B, C.
    const CHmUIDefinitionPtr definition = item->GetDefinition().ptr();
    holder.Remove(item.get());
    // The owner is held so that the list it holds outlives the undo.
    Record(group, [&holder, owner, item, index, definition] {
        holder.Insert(index, item);
        item->SetDefinition(definition);
    });
    return QString();
}

// The template bodies are in this file, so code elsewhere can link only to the kinds instantiated
// here. Another kind of item needs its own lines here and after MoveEntry. AddRunning and ShowRoot
// are private and used only in this file, so they need none.
template QString CHmCustomizeSession::RemoveEntry(CHmUIGroupImpl*, CHmUIMenuItemCollectionImpl&,
                                                  const std::shared_ptr<CHmUIMenuItemImpl>&,
                                                  const std::shared_ptr<CHmUIMenuItemImpl>&);
template QString CHmCustomizeSession::RemoveEntry(CHmUIGroupImpl*, CHmUIToolbarItemCollectionImpl&,
                                                  const std::shared_ptr<CHmUIToolbarItemImpl>&,
                                                  const std::shared_ptr<CHmUIToolbarItemImpl>&);

template <class Item>
QString CHmCustomizeSession::MoveEntry(CHmUIGroupImpl* group, CHmUIItemList<Item>& holder,
                                       const std::shared_ptr<Item>& item, int step)
{
    const int index = item ? holder.IndexOf(item.get()) : -1;
    if (!group || index < 0)
        return Tr("Choose a menu entry or a tool-bar button first.");
    // With three entries, moving the last one down gives 2 + 1 = 3, which equals the count and is
    // refused.
    const int target = index + step;
    if (target < 0 || target >= holder.GetCount())
        return step < 0 ? Tr("The entry is the first already.") : Tr("The entry is the last already.");
    const CHmUIDefinitionPtr definition = item->GetDefinition().ptr();
    // Serves both the move and its undo. The position counts in the list without the item: to move
    // B down in A, B, C it is taken out, leaving A, C, and inserted at 2, giving A, C, B; place(1)
    // then restores A, B, C. The definition is set again after each insertion. The list is held by
    // reference and must still exist when the undo runs.
    const auto place = [&holder, item, definition](int at) {
        holder.Take(item.get());
        holder.Insert(at, item);
        item->SetDefinition(definition);
    };
    place(target);
    Record(group, [place, index] { place(index); });
    return QString();
}

template QString CHmCustomizeSession::MoveEntry(CHmUIGroupImpl*, CHmUIMenuItemCollectionImpl&,
                                                const std::shared_ptr<CHmUIMenuItemImpl>&, int);
template QString CHmCustomizeSession::MoveEntry(CHmUIGroupImpl*, CHmUIToolbarItemCollectionImpl&,
                                                const std::shared_ptr<CHmUIToolbarItemImpl>&, int);

QString CHmCustomizeSession::EditIcon(const CHmUIDefinitionPtr& definition, bool large, const QString& path)
{
    if (!definition)
        return Tr("Choose a command first.");
    QString name;
    // A blank path skips the checks and leaves the name empty, which takes the icon away.
    if (!path.trimmed().isEmpty()) {
        const QFileInfo file(path.trimmed());
        if (!file.isFile() || !QImageReader(file.absoluteFilePath()).canRead())
            return Tr("%1 is not an image file.").arg(path.trimmed());
        // Stored as an absolute path, so it does not depend on the current directory when it is
        // read later.
        name = file.absoluteFilePath();
    }
    const QString resource = definition->GetIconResource();
    const QString oldName = large ? definition->GetIconName() : definition->GetSmallIconName();
    // One closure sets either icon for both the edit and its undo. The resource is passed back as
    // it was, so only the chosen icon's name changes.
    const auto set = [definition, large, resource](const QString& icon) {
        large ? definition->SetIcon(icon, resource) : definition->SetSmallIcon(icon, resource);
    };
    set(name);
    Record(definition->GetGroup(), [set, oldName] { set(oldName); });
    return QString();
}

template <class Item>
QString CHmCustomizeSession::ShowRoot(CHmUIWorkspaceImpl& workspace, std::vector<std::weak_ptr<Item>>& roots,
                                      const std::shared_ptr<Item>& item, bool shown)
{
    if (!item)
        return Tr("Choose a menu or a tool bar.");
    // Expired entries lock to null and so never match, as item was checked above. The search is
    // run afresh for each use instead of keeping an iterator.
    const auto listed = [&roots, &item] {
        return std::find_if(roots.begin(), roots.end(), [&item](const std::weak_ptr<Item>& root) {
            return root.lock() == item;
        });
    };
    // The menu or tool bar is already in the wanted state. This also keeps it from being listed
    // twice.
    if ((listed() != roots.end()) == shown)
        return QString();
    // The whole list is copied, so the undo restores the item's place as well as its presence. A
    // newly shown item goes to the end.
    const std::vector<std::weak_ptr<Item>> before = roots;
    if (shown)
        roots.push_back(item);
    else
        roots.erase(listed());
    // Record is given no group below, so the workspace has to be marked for saving here.
    m_changedWorkspaces.insert(&workspace);
    Record(nullptr, [&roots, before] { roots = before; });
    return QString();
}

QString CHmCustomizeSession::ShowInWorkspace(CHmUIWorkspaceImpl& workspace,
                                             const std::shared_ptr<CHmUIMenuItemImpl>& menu, bool shown)
{
    return ShowRoot(workspace, workspace.GetRootMenuItems(), menu, shown);
}

QString CHmCustomizeSession::ShowInWorkspace(CHmUIWorkspaceImpl& workspace,
                                             const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar, bool shown)
{
    return ShowRoot(workspace, workspace.GetRootToolbarItems(), toolbar, shown);
}

QString CHmCustomizeSession::ShowStatusBar(CHmUIWorkspaceImpl& workspace, bool shown)
{
    const bool before = workspace.IsStatusBarVisible();
    if (before == shown)
        return QString();
    // As in ShowRoot, the workspace is marked by hand and the undo is recorded without a group.
    workspace.SetStatusBarVisible(shown);
    m_changedWorkspaces.insert(&workspace);
    Record(nullptr, [&workspace, before] { workspace.SetStatusBarVisible(before); });
    return QString();
}

bool CHmCustomizeSession::Apply(QStringList* errors)
{
    // Doubles as the stop signal: the two saving loops run only while it is empty, so they end at
    // the first failure. The check of the groups runs to its end and gathers every refusal.
    QStringList found;
    // A group that may not be written stops the Apply before any file is touched.
    for (CHmUIGroupImpl* group : m_changed) {
        QString error;
        if (!m_ui.CanSaveGroup(*group, &error))
            found << error;
    }
    // With groups A, B and C where B fails, A is remembered as written and C is not touched.
    // Revert then uses that memory to write A again after undoing its edits.
    for (auto it = m_changed.begin(); found.isEmpty() && it != m_changed.end(); ++it) {
        QString error;
        if (m_ui.SaveGroup(**it, &error))
            m_writtenBeforeFailure.insert(*it);
        else
            found << error;
    }
    // The workspaces after the groups, whose menus and tool bars they name.
    for (auto it = m_changedWorkspaces.begin(); found.isEmpty() && it != m_changedWorkspaces.end(); ++it) {
        QString error;
        if (!(*it)->Save([this] { return m_ui.GroupList(); }, &error))
            found << error;
    }
    if (errors)
        *errors << found;
    // The undos and the marks stay on failure, so the caller can try Apply again, which saves all
    // marked groups anew, or call Revert.
    if (!found.isEmpty())
        return false;
    // From here on the edits are final. Dropping the closures also lets go of the removed items
    // and definitions they kept alive.
    m_undo.clear();
    m_changed.clear();
    m_changedWorkspaces.clear();
    m_writtenBeforeFailure.clear();
    return true;
}

bool CHmCustomizeSession::Revert()
{
    // Noted now, as the loop empties the stack.
    const bool any = !m_undo.empty();
    while (!m_undo.empty()) {
        // The closure is run before it is popped, since popping destroys it together with the
        // objects it holds.
        m_undo.back()();
        m_undo.pop_back();
    }
    // A file written by an Apply that failed elsewhere holds edits now undone.
    for (CHmUIGroupImpl* group : m_writtenBeforeFailure)
        m_ui.SaveGroup(*group, nullptr);
    m_changed.clear();
    m_changedWorkspaces.clear();
    m_writtenBeforeFailure.clear();
    return any;
}
