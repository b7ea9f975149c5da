/*
 * Works out how a user's workspace differs from an older copy, stores the difference as an XML
 * patch and replays it on a newer file. The writing side builds a tree of records in memory and
 * leaves out what is equal; the applying side reads the same element and attribute names back, so
 * both must change together. Palettes are matched by object name, menus and tool bars by group id
 * and uid. Migrate runs the steps in order for customization files and workspaces alike.
 */
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIPatch.h"
#include "ui/customization/CHmUIWorkspaceImpl.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <algorithm>
#include <map>

namespace {

using Record = CHmUIPatchRecord;
using Reference = CHmUIWorkspaceImpl::Reference;

Record MakeRecord(const char* name)
{
    return Record {QLatin1String(name), {}, {}, {}};
}

QString Flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Palettes are compared by object name, and their order is not compared. Returns false when
// nothing differs, and the caller then leaves the whole section out.
bool WriteWindows(Record& section, const CHmUIDockableWindowCollectionImpl& user,
                  const CHmUIDockableWindowCollectionImpl& older)
{
    // A working copy from which each match is struck, so that what is left after the loop is what
    // the user no longer has. Striking also pairs duplicates one to one.
    std::vector<CHmUIDockableWindowImpl> unmatched = older.Records();
    for (const CHmUIDockableWindowImpl& record : user.Records()) {
        const auto found = std::find_if(unmatched.begin(), unmatched.end(), [&record](const auto& candidate) {
            return candidate.objectName == record.objectName;
        });
        if (found == unmatched.end()) {
            Record added = MakeRecord("added");
            added.Set(QStringLiteral("objectname"), record.objectName);
            // The closure keeps its own copy of the record, since it runs when the finished tree
            // is written, after this loop has ended.
            const CHmUIDockableWindowImpl held = record;
            added.item = [held](QXmlStreamWriter& writer) {
                CHmUIDockableWindowCollectionImpl one;
                one.Records().push_back(held);
                one.WriteXml(writer);
            };
            section.children.push_back(std::move(added));
            continue;
        }
        Record changed = MakeRecord("changed");
        changed.Set(QStringLiteral("objectname"), record.objectName);
        if (record.name != found->name)
            changed.Set(QStringLiteral("name"), record.name);
        if (record.availableOrientations != found->availableOrientations)
            changed.Set(QStringLiteral("available_orientations"), QString::number(record.availableOrientations));
        if (record.orientation != found->orientation)
            changed.Set(QStringLiteral("orientation"), QString::number(record.orientation));
        if (record.dockable != found->dockable)
            changed.Set(QStringLiteral("dockable"), Flag(record.dockable));
        if (record.visible != found->visible)
            changed.Set(QStringLiteral("visible"), Flag(record.visible));
        // The object name is always set, so one attribute means nothing differs. A palette that
        // was merely hidden has two, objectname and visible.
        if (changed.attributes.size() > 1)
            section.children.push_back(std::move(changed));
        unmatched.erase(found);
    }
    for (const CHmUIDockableWindowImpl& record : unmatched) {
        Record removed = MakeRecord("removed");
        removed.Set(QStringLiteral("objectname"), record.objectName);
        section.children.push_back(std::move(removed));
    }
    return !section.children.empty();
}

// A removed or changed palette that the newer file does not have is passed over, so a patch
// measured on one version can be laid on another.
void ApplyWindows(CHmUIDockableWindowCollectionImpl& windows, const QDomElement& section)
{
    auto& records = windows.Records();
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("removed"))) {
        const QString name = record.attribute(QStringLiteral("objectname"));
        const auto found = std::find_if(records.begin(), records.end(),
                                        [&name](const auto& candidate) { return candidate.objectName == name; });
        if (found != records.end())
            records.erase(found);
    }
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("changed")))
        if (CHmUIDockableWindowImpl* window = windows.FindByObjectName(record.attribute(QStringLiteral("objectname"))))
            CHmUIDockableWindowCollectionImpl::ApplyChange(*window, record);
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("added"))) {
        CHmUIDockableWindowImpl window;
        window.objectName = record.attribute(QStringLiteral("objectname"));
        windows.ReadWindow(window, record.firstChildElement(QStringLiteral("window")));
        records.push_back(window);
    }
}

Record ReferenceRecord(const char* name, const Reference& reference)
{
    Record record = MakeRecord(name);
    record.Set(QStringLiteral("group_id"), reference.first).Set(QStringLiteral("item_id"), reference.second);
    return record;
}

// Records carry positions in the user's list. From older [A, B, C] and user [A, C, D], C stands at
// 1 instead of 2 and gives "moved" with new_index 1, D gives "added" with index 2, and B, left in
// unmatched, gives "removed".
bool WriteReferences(Record& section, const std::vector<Reference>& user, const std::vector<Reference>& older)
{
    std::vector<Reference> unmatched = older;
    for (size_t i = 0; i < user.size(); ++i) {
        // Looked up in older and not in unmatched, because the position found is compared with i
        // below and unmatched shrinks as the loop goes on.
        const auto inOlder = std::find(older.begin(), older.end(), user[i]);
        if (inOlder == older.end()) {
            section.children.push_back(ReferenceRecord("added", user[i]));
            section.children.back().Set(QStringLiteral("index"), QString::number(i));
            continue;
        }
        const auto left = std::find(unmatched.begin(), unmatched.end(), user[i]);
        if (left != unmatched.end())
            unmatched.erase(left);
        if (static_cast<size_t>(inOlder - older.begin()) != i) {
            section.children.push_back(ReferenceRecord("moved", user[i]));
            section.children.back().Set(QStringLiteral("new_index"), QString::number(i));
        }
    }
    for (const Reference& reference : unmatched)
        section.children.push_back(ReferenceRecord("removed", reference));
    return !section.children.empty();
}

Reference ReferenceOf(const QDomElement& record)
{
    return {record.attribute(QStringLiteral("group_id")), record.attribute(QStringLiteral("item_id"))};
}

// Removals come first, then each added or moved entry is set at its recorded position. In the
// example of WriteReferences B goes, C is put at 1 and D at 2, which turns [A, B, C] into [A, C,
// D].
void ApplyReferences(std::vector<Reference>& list, const QDomElement& section)
{
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("removed"))) {
        const auto found = std::find(list.begin(), list.end(), ReferenceOf(record));
        if (found != list.end())
            list.erase(found);
    }
    // Sorted by position, so entries are placed from the front and an insertion does not push back
    // one placed before it. A second record with the same position would replace the first;
    // WriteReferences uses each index at most once per list.
    std::map<int, Reference> placement;
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("added")))
        placement[record.attribute(QStringLiteral("index")).toInt()] = ReferenceOf(record);
    // An entry that the newer file has dropped is not brought back by a mere move.
    for (const QDomElement& record : CHmUIChildren(section, QStringLiteral("moved")))
        if (std::find(list.begin(), list.end(), ReferenceOf(record)) != list.end())
            placement[record.attribute(QStringLiteral("new_index")).toInt()] = ReferenceOf(record);
    for (const auto& [position, reference] : placement) {
        // Taken out before it is put in. This serves the moves, and also an added entry that the
        // newer file has gained by itself: it is repositioned, not doubled.
        const auto found = std::find(list.begin(), list.end(), reference);
        if (found != list.end())
            list.erase(found);
        // A position past the end appends: the user's entry is not lost.
        const size_t at = std::min(static_cast<size_t>(std::max(position, 0)), list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), reference);
    }
}

} // namespace

bool CHmUIWriteWorkspacePatch(const CHmUIWorkspaceImpl& user, const CHmUIWorkspaceImpl& older, const QString& path,
                              QString* error)
{
    // Attributes are set only where the two workspaces differ, so a missing one means that the
    // newer file's value stays. Two equal workspaces still give a patch file, with a bare root.
    Record root = MakeRecord("ovverides");
    if (user.GetName() != older.GetName())
        root.Set(QStringLiteral("name"), user.GetName());
    if (user.GetDescription() != older.GetDescription())
        root.Set(QStringLiteral("description"), user.GetDescription());
    if (user.IsStatusBarVisible() != older.IsStatusBarVisible())
        root.Set(QStringLiteral("status_bar"), Flag(user.IsStatusBarVisible()));
    Record windows = MakeRecord("windows");
    if (WriteWindows(windows, user.GetDockableWindows(), older.GetDockableWindows()))
        root.children.push_back(std::move(windows));
    Record menus = MakeRecord("menus");
    if (WriteReferences(menus, user.GetMenuReferences(), older.GetMenuReferences()))
        root.children.push_back(std::move(menus));
    Record toolbars = MakeRecord("toolbars");
    if (WriteReferences(toolbars, user.GetToolbarReferences(), older.GetToolbarReferences()))
        root.children.push_back(std::move(toolbars));
    return CHmUISaveXml(path, [&root](QXmlStreamWriter& writer) { root.Write(writer); }, error);
}

bool CHmUIApplyWorkspacePatch(CHmUIWorkspaceImpl& workspace, const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    QDomDocument document;
    if (!CHmUIParseXmlOrReport(path, document, QCoreApplication::translate("CHmUIWorkspaceImpl", "Loading workspace")))
        return false;
    const QDomElement root = document.documentElement();
    if (root.hasAttribute(QStringLiteral("name")))
        workspace.SetName(root.attribute(QStringLiteral("name")));
    if (root.hasAttribute(QStringLiteral("description")))
        workspace.SetDescription(root.attribute(QStringLiteral("description")));
    if (root.hasAttribute(QStringLiteral("status_bar")))
        workspace.SetStatusBarVisible(root.attribute(QStringLiteral("status_bar")).toInt() != 0);
    // A section left out of the patch comes back as a null element, which has no children, and the
    // list stays as it is.
    ApplyWindows(workspace.GetDockableWindows(), root.firstChildElement(QStringLiteral("windows")));
    ApplyReferences(workspace.MenuReferences(), root.firstChildElement(QStringLiteral("menus")));
    ApplyReferences(workspace.ToolbarReferences(), root.firstChildElement(QStringLiteral("toolbars")));
    return true;
}

namespace {

// Loads the user's file and its backup, writes the patch, applies it to the
// newer file and saves that; a step that fails leaves the newer file as it was.
template <class Model, class Load, class WritePatch, class ApplyPatch>
bool Migrate(const QString& userFile, const QString& backupFile, const QString& patchFile, const QString& targetFile,
             const QString& title, Load load, WritePatch writePatch, ApplyPatch applyPatch)
{
    // The difference runs from backup to user and is laid on target, which is changed in memory
    // only until SaveToFile.
    Model user;
    Model backup;
    Model target;
    // Both must be read before anything is compared: against an empty backup every entry of the
    // user would count as added.
    if (!load(user, userFile) || !load(backup, backupFile))
        return false;
    QString error;
    if (!writePatch(user, backup, patchFile, &error)) {
        CHmUIReport(title, error);
        return false;
    }
    // The newer file makes its own ".bak" when it is read.
    if (!load(target, targetFile) || !applyPatch(target, patchFile))
        return false;
    if (!target.SaveToFile(targetFile, &error)) {
        CHmUIReport(title, error);
        return false;
    }
    return true;
}

} // namespace

bool CHmUIMigrateCustomizationFile(const QString& userFile, const QString& backupFile, const QString& patchFile,
                                   const QString& targetFile)
{
    return Migrate<CHmUIGroupImpl>(
        userFile, backupFile, patchFile, targetFile,
        QCoreApplication::translate("CHmUIGroupImpl", "Saving customization file"),
        [](CHmUIGroupImpl& group, const QString& path) { return group.LoadXmlFile(path); },
        [](const CHmUIGroupImpl& user, const CHmUIGroupImpl& backup, const QString& path, QString* error) {
            return user.WritePatch(backup, path, error);
        },
        [](CHmUIGroupImpl& group, const QString& path) { return group.ApplyPatchFile(path); });
}

bool CHmUIMigrateWorkspaceFile(const QString& userFile, const QString& backupFile, const QString& patchFile,
                               const QString& targetFile)
{
    // LoadFile alone leaves the references as pairs of ids, so no group has to be loaded. The two
    // patch functions go in as plain pointers, which carry no default arguments, so Migrate has to
    // pass the error pointer itself.
    return Migrate<CHmUIWorkspaceImpl>(
        userFile, backupFile, patchFile, targetFile,
        QCoreApplication::translate("CHmUIWorkspaceImpl", "Saving workspace"),
        [](CHmUIWorkspaceImpl& workspace, const QString& path) { return workspace.LoadFile(path); },
        CHmUIWriteWorkspacePatch, CHmUIApplyWorkspacePatch);
}
