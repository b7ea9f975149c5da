/*
 * Loads, owns, looks up and saves customization groups and workspaces, and tells reactors when
 * items come and go. Initialize reads the start-up group, then the main group, then its partial
 * files, then the workspaces, because a workspace resolves its references through groups already
 * loaded. Groups and workspaces are owned by maps keyed by name, while the main group and current
 * workspace are plain pointers into them. The start-up pair lives outside those maps, so SaveAll
 * does not write it. Items are built through the manager so that reactors hear of their creation
 * and destruction, and plain objects replace them when a group has no manager.
 */
#include "ui/customization/CHmUIImpl.h"

#include "drawing/OdEditor.h"
#include "drawing/OdRxObjectImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <QUuid>

#include <algorithm>

namespace {

QString Tr(const char* text)
{
    // A free function has no tr() of its own, so the context is given by hand. It must match the
    // context under which the texts stand in the translation files, or they come out untranslated.
    return QCoreApplication::translate("CHmUIImpl", text);
}

bool InsideFolder(const QString& path, const QString& folder)
{
    // The canonical path resolves links and is empty for a folder that does not exist, which then
    // contains nothing. The caller passes a canonical path too. The added slash makes the match
    // stop at a folder name: "/a/prof2" is not inside "/a/prof", while "/a/prof" itself and
    // "/a/prof/menus" are.
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')));
}

// A snapshot of the manager's groups or workspaces in name order, with the
// start-up one last when given.
template <class T> class CHmUIIteratorImpl : public CHmUIIterator<T>
{
public:
    // The count is taken from m_entries, not from the parameter, which has been moved from by
    // then. This relies on m_entries being declared before m_held, since members are initialized
    // in declaration order. The count leaves out the extra entry, which is appended afterwards.
    CHmUIIteratorImpl(std::vector<T*> entries, T* extra) : m_entries(std::move(entries)), m_held(m_entries.size())
    {
        if (extra)
            m_entries.push_back(extra);
    }
    bool IsDone() const override { return m_index >= m_entries.size(); }
    void Next() override
    {
        if (m_index < m_entries.size())
            ++m_index;
    }
    bool Reset() override
    {
        // Rewinds to the first entry. The result is true only when the list given was empty and
        // the extra entry alone is there: two groups plus the start-up one give false, no groups
        // plus the start-up one give true.
        m_index = 0;
        return m_held == 0 && !m_entries.empty();
    }
    T* Current() const override { return m_index < m_entries.size() ? m_entries[m_index] : nullptr; }

private:
    // Plain pointers that own nothing: an entry removed from the manager while the iterator lives
    // leaves its pointer behind, so an iterator must not be used across a removal.
    std::vector<T*> m_entries;
    size_t m_held;
    size_t m_index = 0;
};

} // namespace

// The editor reactor that saves the customization when the interface
// language changes.
struct CHmUIImpl::LanguageListener
{
    struct Reactor : public OdEditorReactor
    {
        CHmUIImpl* owner = nullptr;
        void sysVarChanged(OdDbDatabase* database, const OdString& name) override
        {
            // A change that comes with a database is passed over; only a LANGUAGE change without
            // one, in any letter case, reaches the manager.
            if (!database && QString(name.qString()).compare(QLatin1String("LANGUAGE"), Qt::CaseInsensitive) == 0)
                owner->OnLanguageChanged();
        }
    };
    // The editor may be missing, in which case the cast gives null and no reactor is attached. The
    // owner is set before the reactor is added, so a notification cannot arrive while it is still
    // null.
    explicit LanguageListener(CHmUIImpl* owner) : editor(OdEditorImpl::cast(odedEditor().get()))
    {
        reactor.owner = owner;
        if (!editor.isNull())
            editor->addReactor(&reactor);
    }
    // The reactor is a member of this object, so it has to be taken off the editor before it is
    // destroyed; otherwise the editor would keep a pointer to freed memory.
    ~LanguageListener()
    {
        if (!editor.isNull())
            editor->removeReactor(&reactor);
    }
    OdEditorImplPtr editor;
    OdStaticRxObject<Reactor> reactor;
};

CHmUIImpl::CHmUIImpl() = default;

CHmUIImpl::~CHmUIImpl()
{
    // The listener goes first, so that a language change can no longer call into a manager whose
    // groups are being released. The icon resources are unregistered last, and an empty entry
    // stands for a name that was tried without success and so has nothing to unregister.
    m_languageListener.reset();
    ReleaseAll();
    for (const auto& entry : m_iconResources)
        if (!entry.second.isEmpty())
            QResource::unregisterResource(entry.second);
}

void CHmUIImpl::ListenForLanguageChanges()
{
    // The present language is recorded before listening, because OnLanguageChanged compares
    // against it and ignores a notification that brings no real change. A second call refreshes
    // the recorded language but keeps the one listener.
    if (m_host.language)
        m_language = m_host.language();
    if (!m_languageListener)
        m_languageListener = std::make_unique<LanguageListener>(this);
}

QString CHmUIImpl::NewUid()
{
    // The text form of a QUuid includes the surrounding braces.
    return QUuid::createUuid().toString();
}

void CHmUIImpl::ReleaseAll()
{
    // Workspaces hold weak references into the groups: they go first.
    m_currentWorkspace = nullptr;
    // These workspaces and the groups below are the owners; the plain pointers into them are
    // cleared just before each map, so none is left pointing at a destroyed object.
    m_workspaces.clear();
    m_startupWorkspace.reset();
    m_referencedMenu.reset();
    m_mainGroup = nullptr;
    m_groups.clear();
    m_startupGroup.reset();
}

// ---- start-up -------------------------------------------------------------------------------

void CHmUIImpl::Initialize(const CHmUIStartupFiles& files)
{
    // Everything from an earlier start is dropped first, so this may be called again to reload.
    // Pointers to groups, workspaces or items obtained before the call must not be used after it.
    ReleaseAll();
    m_files = files;

    // The manager is set before the file is read so that the items made during loading can go
    // through it. If the file name is empty or the load fails, the group is destroyed at the end
    // of this method and there is no start-up group or workspace.
    auto startup = std::make_unique<CHmUIGroupImpl>();
    startup->SetManager(this);
    if (!files.startupMenuFile.isEmpty() && startup->LoadXmlFile(files.startupMenuFile)) {
        m_startupGroup = std::move(startup);
        // The start-up workspace shows every menu and tool bar of the start-up group. It has no
        // path and is not added to m_workspaces, so it cannot be found by name there.
        m_startupWorkspace = std::make_unique<CHmUIWorkspaceImpl>(QStringLiteral("StartUP"), QString());
        for (const auto& menu : m_startupGroup->GetMenus().Items())
            m_startupWorkspace->GetRootMenuItems().push_back(menu);
        for (const auto& toolbar : m_startupGroup->GetToolbars().Items())
            m_startupWorkspace->GetRootToolbarItems().push_back(toolbar);
    }

    // Without a main file only the start-up group and workspace can exist: no partial files or
    // workspaces are loaded and no current workspace is chosen.
    if (files.mainFile.isEmpty())
        return;
    CHmUIGroupImpl* main = LoadMainGroup();
    // Partial files the loads below add are not visited again.
    const QStringList partials = main ? main->GetPartialFiles() : QStringList();
    for (const QString& partial : partials)
        LoadPartialFile(partial);
    // Only now are all groups present. A workspace read earlier would look up the id of a group
    // that is not registered yet and get null for it.
    LoadWorkspaces();
    ChooseCurrentWorkspace();
}

void CHmUIImpl::Initialize()
{
    // Without a host callback the files of the previous start are used again.
    Initialize(m_host.startupFiles ? m_host.startupFiles() : m_files);
}

CHmUIGroupImpl* CHmUIImpl::LoadMainGroup()
{
    const QString& path = m_files.mainFile;
    std::unique_ptr<CHmUIGroupImpl> group = NewGroup(QString(), path);
    // Taken before the load because it separates two cases below: a file that is there but does
    // not read is reported and marked as failed, whereas a missing one is replaced by the shipped
    // customization silently and without the mark.
    const bool exists = QFileInfo::exists(path);
    if (!group->LoadFile(path) && !m_files.shippedMainFile.isEmpty() && QFileInfo::exists(m_files.shippedMainFile)) {
        // The profile's file does not read (or is missing): run with the
        // shipped customization. A damaged file is left as it is and the
        // group is never written over it.
        if (exists)
            CHmUIReport(Tr("Loading customization file"),
                        Tr("The customization file %1 could not be read. The program uses the shipped "
                           "customization; the file is left as it is.")
                            .arg(QDir::toNativeSeparators(path)));
        // A fresh group is made so that nothing half read from the first attempt mixes with the
        // shipped contents. Its source path is then set back to the profile's file, since
        // SaveTarget works from that path and the shipped file must not become the target.
        group = NewGroup(QString(), path);
        group->LoadXmlFile(m_files.shippedMainFile);
        group->SetSourcePath(path);
        group->SetLoadFailed(exists);
    }
    // The main mark has to be set before AddGroup, which would otherwise treat the group as a
    // candidate for the partial file list. The pointer is taken early because AddGroup moves the
    // group into the map; if it refuses, the group dies on return, so the pointer is cleared.
    group->SetMain(true);
    m_mainGroup = group.get();
    if (!AddGroup(group))
        m_mainGroup = nullptr;
    return m_mainGroup;
}

bool CHmUIImpl::LoadPartialCustomizationFile(const CHmString& fileName)
{
    return LoadPartialFile(fileName.qstring());
}

QString CHmUIImpl::ResolvePartialFile(const QString& fileName) const
{
    // Places are tried in order: the name as given, the host's search, then the folder of the main
    // file. The last is returned without a check that the file exists, which LoadPartialFile does
    // itself. With main file "/p/main.xml", the name "sub/../a.xml" becomes "/p/a.xml".
    if (QFileInfo::exists(fileName))
        return fileName;
    if (m_host.findFile) {
        const QString found = m_host.findFile(fileName);
        if (!found.isEmpty() && QFileInfo::exists(found))
            return found;
    }
    if (m_files.mainFile.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(m_files.mainFile).absolutePath() + QLatin1Char('/') + fileName);
}

bool CHmUIImpl::LoadPartialFile(const QString& fileName, CHmUIGroupImpl** out)
{
    // Cleared at once, so the caller sees null on each path that returns false.
    if (out)
        *out = nullptr;
    const QString path = ResolvePartialFile(fileName);
    if (path.isEmpty() || !QFileInfo::exists(path) || !QFileInfo(path).isFile())
        return false;
    // Made as any group is through the manager's interface; it is ours.
    std::unique_ptr<CHmUIGroupImpl> group(static_cast<CHmUIGroupImpl*>(CreateGroup(QString(), fileName).release()));
    // The group was created with the name as the caller gave it, while the contents are read from
    // the resolved path. That given name is what the main group's partial file list is compared
    // with further down.
    const bool loaded = group->LoadFile(QDir::toNativeSeparators(path));
    // The main group is matched by name or by id, and this comes before the result of the load is
    // looked at. The new group is not registered yet, so returning simply destroys it.
    if (m_mainGroup && (group->GetName() == m_mainGroup->GetName() || group->GetId() == m_mainGroup->GetId())) {
        CHmUIReport(Tr("Loading customization file"),
                    Tr("Partial customization file cannot be the same as the main customization file"));
        return false;
    }
    if (!loaded)
        return false;
    // A group is known by its name: without one, or under a name already
    // taken, it could never be found again.
    const QString shown = QDir::toNativeSeparators(path);
    if (group->GetName().isEmpty()) {
        CHmUIReport(Tr("Loading customization file"),
                    Tr("The partial customization file %1 names no group; it was not loaded.").arg(shown));
        return false;
    }
    if (m_groups.count(group->GetName())) {
        CHmUIReport(Tr("Loading customization file"),
                    Tr("The partial customization file %1 holds the group \"%2\", which is loaded already; it was "
                       "not loaded.")
                        .arg(shown, group->GetName()));
        return false;
    }
    // Loading may have given the group another file name than the one asked for. This must be read
    // before AddGroup, which records the new name in the main group's partial list; the old name
    // is then taken out, leaving one entry for the group instead of two.
    const bool converted = group->GetFileName() != fileName;
    CHmUIGroupImpl* added = group.get();
    if (!AddGroup(group))
        return false;
    // A file of an older format was read once: the customization file made
    // of it is the partial file from now on.
    if (converted && m_mainGroup)
        m_mainGroup->RemovePartialFile(fileName);
    if (out)
        *out = added;
    return true;
}

void CHmUIImpl::LoadWorkspaces()
{
    const auto findGroup = [this](const QString& id) { return FindGroupById(id); };
    std::vector<std::unique_ptr<CHmUIWorkspaceImpl>> damaged;
    // Folders are visited in the order given and files by name, ignoring case. AddWorkspace
    // refuses a name already taken, so the first workspace of a name wins and a later one is
    // destroyed at the end of its turn.
    for (const QString& folder : m_files.workspaceFolders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries) {
            std::unique_ptr<CHmUIWorkspaceImpl> workspace(static_cast<CHmUIWorkspaceImpl*>(
                CreateWorkspace(QString(), QDir::toNativeSeparators(entry.absoluteFilePath())).release()));
            // Damaged files are put aside until every folder has been read. The shipped workspace
            // shown for them could carry the same name as a readable one, and added earlier it
            // would keep the user's workspace out.
            if (workspace->HasLoadFailed()) {
                damaged.push_back(std::move(workspace));
                continue;
            }
            if (workspace->GetName().isEmpty())
                workspace->SetName(Tr("Classic Default"));
            AddWorkspace(workspace);
        }
    }
    // A damaged workspace file shows the shipped workspace in its place.
    for (auto& workspace : damaged) {
        if (!m_files.shippedWorkspaceFile.isEmpty())
            workspace->LoadInstead(m_files.shippedWorkspaceFile, findGroup);
        if (workspace->GetName().isEmpty())
            workspace->SetName(Tr("Classic Default"));
        AddWorkspace(workspace);
    }
}

void CHmUIImpl::ChooseCurrentWorkspace()
{
    // Three steps: the workspace named by the profile, or the default name if none is given; then
    // the first one in the map; then an empty one made here. The last step is reached only with an
    // empty map, so AddWorkspace cannot refuse it. It has no path, and SaveAll therefore skips it.
    const QString name = m_files.currentWorkspace.isEmpty() ? Tr("Classic Default") : m_files.currentWorkspace;
    if (CHmUIWorkspaceImpl* workspace = FindWorkspace(name)) {
        SetCurrentWorkspace(workspace);
        return;
    }
    if (!m_workspaces.empty()) {
        SetCurrentWorkspace(m_workspaces.begin()->second.get());
        return;
    }
    auto workspace = std::make_unique<CHmUIWorkspaceImpl>(QStringLiteral("Classic Default"), QString());
    // The pointer is kept because AddWorkspace moves the workspace away. It has to be added before
    // it is made current, since SetCurrentWorkspace ignores a workspace that is not registered.
    CHmUIWorkspaceImpl* made = workspace.get();
    AddWorkspace(workspace);
    SetCurrentWorkspace(made);
}

// ---- saving ---------------------------------------------------------------------------------

QString CHmUIImpl::SaveTarget(const CHmUIGroupImpl& group)
{
    // Only the last extension is replaced: "/p/my.menu.old" is saved as "/p/my.menu.xml". The
    // folder stays that of the source file.
    const QFileInfo source(group.GetSourcePath());
    // The complete base name: "my.menu.xml" is saved back to itself, not to "my.xml".
    return source.absolutePath() + QLatin1Char('/') + source.completeBaseName() + QStringLiteral(".xml");
}

bool CHmUIImpl::IsWritable(const QString& path) const
{
    // An empty list means no restriction. Otherwise the folder of the file has to exist, because
    // its canonical path is empty if it does not. The file itself need not exist yet.
    if (m_files.writableFolders.isEmpty())
        return true;
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    return std::any_of(m_files.writableFolders.begin(), m_files.writableFolders.end(),
                       [&folder](const QString& root) { return InsideFolder(folder, root); });
}

bool CHmUIImpl::SaveAll()
{
    // A failure is reported and remembered, but the remaining groups and workspaces are still
    // saved. A group or workspace skipped because its target is not writable does not count as a
    // failure, so true does not mean that everything was written.
    bool ok = true;
    const auto report = [&ok](const QString& error) {
        ok = false;
        CHmUIReport(Tr("Saving customization file"), error);
    };
    for (const auto& entry : m_groups) {
        CHmUIGroupImpl& group = *entry.second;
        // A group as it was read leaves its file as the user keeps it.
        if (!group.CanSave() || group.GetSourcePath().isEmpty() || group.IsUnchangedSinceLoad())
            continue;
        const QString target = SaveTarget(group);
        if (!IsWritable(target))
            continue;
        QString error;
        // The group is noted as written only after the save succeeded, so a failed write is not
        // mistaken for a finished one.
        if (group.SaveToFile(target, &error))
            group.NoteWritten();
        else
            report(error);
    }
    // Every palette is kept with the workspace shown.
    if (m_currentWorkspace)
        RefreshDockableWindows(*m_currentWorkspace);
    // Handed over as a function, so a workspace asks for the groups only if it needs them. The
    // list leaves out the start-up group.
    const auto groups = [this] { return GroupList(); };
    for (const auto& entry : m_workspaces) {
        CHmUIWorkspaceImpl& workspace = *entry.second;
        if (workspace.GetFilePath().isEmpty() || !IsWritable(workspace.GetFilePath()))
            continue;
        QString error;
        if (!workspace.Save(groups, &error))
            report(error);
    }
    return ok;
}

bool CHmUIImpl::CanSaveGroup(const CHmUIGroupImpl& group, QString* error) const
{
    // The id stands in for a missing name so that the message can still point to a group. Unlike
    // SaveAll, which skips such groups silently, this gives a reason for each refusal; the error
    // pointer may be null.
    const QString name = group.GetName().isEmpty() ? group.GetId() : group.GetName();
    if (group.IsTransient() || group.GetSourcePath().isEmpty()) {
        if (error)
            *error = Tr("The customization group %1 is not kept in a file.").arg(name);
        return false;
    }
    if (!group.CanSave()) {
        if (error)
            *error = Tr("The customization group %1 was not read completely from its file, so it is not written "
                        "over it.")
                         .arg(name);
        return false;
    }
    const QString target = SaveTarget(group);
    if (!IsWritable(target)) {
        if (error)
            *error = Tr("The customization group %1 cannot be saved: %2 is outside the folders of the current "
                        "profile.")
                         .arg(name, QDir::toNativeSeparators(target));
        return false;
    }
    return true;
}

bool CHmUIImpl::SaveGroup(const CHmUIGroupImpl& group, QString* error) const
{
    // Writes a group even when it is unchanged since it was loaded, which SaveAll would skip. The
    // group is const here, and it is not noted as written.
    return CanSaveGroup(group, error) && group.SaveToFile(SaveTarget(group), error);
}

// ---- registry -------------------------------------------------------------------------------

std::unique_ptr<CHmUIGroupImpl> CHmUIImpl::NewGroup(const QString& name, const QString& path)
{
    auto group = std::make_unique<CHmUIGroupImpl>(name, path);
    // Without the manager, items made for this group would be plain objects that no reactor hears
    // of; see CHmUINewDefinition.
    group->SetManager(this);
    return group;
}

std::unique_ptr<CHmUIGroupImpl> CHmUIImpl::NewTransientGroup(const QString& name)
{
    auto group = NewGroup(name, QString());
    group->SetTransient(true);
    return group;
}

std::unique_ptr<CHmUIGroup> CHmUIImpl::CreateGroup(const QString& name, const QString& path)
{
    return NewGroup(name, path);
}

std::unique_ptr<CHmUIGroup> CHmUIImpl::CreateTransientGroup(const QString& name)
{
    return NewTransientGroup(name);
}

void CHmUIImpl::OnLanguageChanged()
{
    if (m_host.language) {
        // The host can tell the language, so a repeated notification for the same one stops here
        // and saves nothing. Without that callback each notification is taken as a change.
        const int language = m_host.language();
        if (language == m_language)
            return;
        m_language = language;
    }
    // Saving comes first, so the files hold the current state by the time the host reacts and
    // perhaps initializes the manager again, which drops everything in memory.
    SaveAll();
    if (m_host.languageChanged)
        m_host.languageChanged();
}

// ---- items ----------------------------------------------------------------------------------

namespace {

// A new item whose destruction the reactors hear of first, as long as the
// manager's reactor list lives.
template <class Item, class Deleted>
std::shared_ptr<Item> MakeAnnounced(const std::shared_ptr<CHmUIReactors>& reactors, Item* raw, Deleted deleted)
{
    // A weak reference, because items can outlive the manager. If the deleter held the list
    // itself, every item would keep it alive; this way an item released late is just deleted
    // without a notice. The notice comes before the delete so that reactors still receive a live
    // item.
    std::weak_ptr<CHmUIReactors> weak = reactors;
    return std::shared_ptr<Item>(raw, [weak, deleted](Item* item) {
        if (const auto list = weak.lock())
            list->Notify([item, deleted](CHmUIReactor& reactor) { (reactor.*deleted)(item); });
        delete item;
    });
}

} // namespace

CHmUIDefinitionPtr CHmUIImpl::NewDefinition(const QString& id)
{
    auto definition =
        MakeAnnounced(m_reactors, new CHmUIItemDefinitionImpl(id), &CHmUIReactor::OnDefinitionDeleted);
    m_reactors->Notify([&definition](CHmUIReactor& reactor) { reactor.OnDefinitionCreated(definition.get()); });
    return definition;
}

std::shared_ptr<CHmUIMenuItemImpl> CHmUIImpl::NewMenuItem(int type, const QString& uid)
{
    // Type and uid are set before the creation notice so that a reactor can already read them.
    auto item = MakeAnnounced(m_reactors, new CHmUIMenuItemImpl, &CHmUIReactor::OnMenuItemDeleted);
    item->SetType(type);
    item->SetUid(uid);
    m_reactors->Notify([&item](CHmUIReactor& reactor) { reactor.OnMenuItemCreated(item.get()); });
    return item;
}

std::shared_ptr<CHmUIToolbarItemImpl> CHmUIImpl::NewToolbarItem(int type, const QString& uid)
{
    auto item = MakeAnnounced(m_reactors, new CHmUIToolbarItemImpl, &CHmUIReactor::OnToolbarItemDeleted);
    item->SetType(type);
    item->SetUid(uid);
    m_reactors->Notify([&item](CHmUIReactor& reactor) { reactor.OnToolbarItemCreated(item.get()); });
    return item;
}

CHmUIDefinitionPtr CHmUIImpl::NewTransientDefinition(const QString& id)
{
    // The creation notice has gone out by the time the transient mark is set, so a reactor cannot
    // rely on that mark while it handles the notice. The transient menu and tool bar items below
    // work the same way.
    CHmUIDefinitionPtr definition = NewDefinition(id);
    definition->SetTransient(true);
    return definition;
}

std::shared_ptr<CHmUIMenuItemImpl> CHmUIImpl::NewTransientMenuItem(int type, const QString& uid)
{
    auto item = NewMenuItem(type, uid);
    item->SetTransient(true);
    return item;
}

std::shared_ptr<CHmUIToolbarItemImpl> CHmUIImpl::NewTransientToolbarItem(int type)
{
    auto item = NewToolbarItem(type);
    item->SetTransient(true);
    return item;
}

namespace {

bool IsRootToolbar(const CHmUIToolbarItemImpl& toolbar)
{
    // A button also has a group but is not in the group's own list of tool bars, which is how the
    // two are told apart. A tool bar without a group is not a root either.
    return toolbar.GetGroup() && toolbar.GetGroup()->GetToolbars().Contains(&toolbar);
}

bool Lists(const std::vector<std::weak_ptr<CHmUIToolbarItemImpl>>& roots, const CHmUIToolbarItemImpl* toolbar)
{
    // An expired reference locks to null. The tool bar passed must therefore not be null, or it
    // would match a dead entry.
    return std::any_of(roots.begin(), roots.end(), [toolbar](const auto& weak) { return weak.lock().get() == toolbar; });
}

} // namespace

bool CHmUIImpl::IsToolbarShown(const CHmUIToolbarItemImpl& toolbar) const
{
    // Asks whether a workspace lists the tool bar, not whether it is on screen now: neither the
    // mode nor the clean screen, which GetRootToolbarItems respects, is considered.
    if (!IsRootToolbar(toolbar))
        return false;
    return (m_startupWorkspace && Lists(m_startupWorkspace->GetRootToolbarItems(), &toolbar))
           || (m_currentWorkspace && Lists(m_currentWorkspace->GetRootToolbarItems(), &toolbar));
}

void CHmUIImpl::SetToolbarShown(const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar, bool shown)
{
    // Buttons are shown with their tool bar.
    if (!toolbar || !IsRootToolbar(*toolbar))
        return;
    // Tool bars of the start-up group are listed in the start-up workspace, all others in the
    // current one. If that workspace does not exist, nothing changes and no notice is sent.
    const bool startup = m_startupGroup && toolbar->GetGroup() == m_startupGroup.get();
    CHmUIWorkspaceImpl* workspace = startup ? m_startupWorkspace.get() : m_currentWorkspace;
    if (!workspace)
        return;
    auto& roots = workspace->GetRootToolbarItems();
    // Stops here when the state is already as wanted, which keeps a tool bar from being listed
    // twice and reactors from hearing of a change that did not happen.
    if (Lists(roots, toolbar.get()) == shown)
        return;
    if (shown)
        roots.push_back(toolbar);
    else
        roots.erase(std::remove_if(roots.begin(), roots.end(),
                                   [&toolbar](const auto& weak) { return weak.lock() == toolbar; }),
                    roots.end());
    m_reactors->Notify([&toolbar, shown](CHmUIReactor& reactor) { reactor.OnToolbarShown(toolbar.get(), shown); });
}

bool CHmUIItemDefinitionImpl::RequiresDocument() const
{
    // Ids are compared exactly, including case. For any other id the answer depends on the group:
    // definitions of the start-up group need no document, and those without a group or a manager
    // do.
    static const char* const withoutDocument[] = {"ID_OPEN",    "ID_NEW",  "ID_RNEW",  "ID_RECOVER",  "ID_HELP",
                                                  "ID_TOOLBAR", "ID_ABOUT", "ID_QUIT", "ID_REPORTBUG"};
    for (const char* id : withoutDocument)
        if (m_id == QLatin1String(id))
            return false;
    const CHmUIImpl* manager = m_group ? m_group->GetManager() : nullptr;
    return !(manager && manager->GetStartupGroup() == m_group);
}

CHmUIDefinitionPtr CHmUINewDefinition(const CHmUIGroupImpl* group, const QString& id)
{
    // Goes through the manager's interface, so the reactors hear of the new definition. Without a
    // manager the caller gets a plain object whose creation and deletion nobody is told of.
    if (group && group->GetManager())
        return CHmUIImpl::ImplOf<CHmUIItemDefinitionImpl>(static_cast<CHmUI*>(group->GetManager())->CreateDefinition(id));
    return std::make_shared<CHmUIItemDefinitionImpl>(id);
}

std::shared_ptr<CHmUIMenuItemImpl> CHmUINewMenuItem(const CHmUIGroupImpl* group)
{
    if (group && group->GetManager())
        return CHmUIImpl::ImplOf<CHmUIMenuItemImpl>(
            static_cast<CHmUI*>(group->GetManager())->CreateMenuItem(0, QString(), QString(), QString()));
    return std::make_shared<CHmUIMenuItemImpl>();
}

std::shared_ptr<CHmUIToolbarItemImpl> CHmUINewToolbarItem(const CHmUIGroupImpl* group)
{
    if (group && group->GetManager())
        return CHmUIImpl::ImplOf<CHmUIToolbarItemImpl>(static_cast<CHmUI*>(group->GetManager())->CreateToolbarItem(0, QString()));
    return std::make_shared<CHmUIToolbarItemImpl>();
}

namespace {

// The manager behind a group, as the kernel's interface; null without one.
CHmUI* ItemMaker(const CHmUIGroupImpl* group)
{
    return group ? group->GetManager() : nullptr;
}

template <class Impl, class Kernel>
std::shared_ptr<Impl> Made(const std::shared_ptr<Kernel>& item)
{
    // A null item, which the functions below pass when there is no manager, becomes a default-made
    // one.
    return item ? CHmUIImpl::ImplOf<Impl>(item) : std::make_shared<Impl>();
}

} // namespace

template <>
std::shared_ptr<CHmUIAcceleratorImpl> CHmUINewItem<CHmUIAcceleratorImpl>(const CHmUIGroupImpl* group)
{
    CHmUI* ui = ItemMaker(group);
    // The nullptr branch takes the type of the other branch, a shared pointer to the kernel's
    // class, and from that Made deduces its second template argument.
    return Made<CHmUIAcceleratorImpl>(ui ? ui->CreateAccelerator(nullptr, QString()) : nullptr);
}

template <>
std::shared_ptr<CHmUIButtonImpl> CHmUINewItem<CHmUIButtonImpl>(const CHmUIGroupImpl* group)
{
    CHmUI* ui = ItemMaker(group);
    return Made<CHmUIButtonImpl>(ui ? ui->CreateButton(nullptr, 0) : nullptr);
}

template <>
std::shared_ptr<CHmUIDoubleClickActionImpl> CHmUINewItem<CHmUIDoubleClickActionImpl>(const CHmUIGroupImpl* group)
{
    CHmUI* ui = ItemMaker(group);
    return Made<CHmUIDoubleClickActionImpl>(ui ? ui->CreateDoubleClickAction(QString()) : nullptr);
}

template <>
std::shared_ptr<CHmUITabletMenuImpl> CHmUINewItem<CHmUITabletMenuImpl>(const CHmUIGroupImpl* group)
{
    CHmUI* ui = ItemMaker(group);
    return Made<CHmUITabletMenuImpl>(ui ? ui->CreateTabletMenu() : nullptr);
}

template <>
std::shared_ptr<CHmUITempOverrideKeyImpl> CHmUINewItem<CHmUITempOverrideKeyImpl>(const CHmUIGroupImpl* group)
{
    CHmUI* ui = ItemMaker(group);
    return Made<CHmUITempOverrideKeyImpl>(ui ? ui->CreateTempOverrideKey(QString()) : nullptr);
}

namespace {

template <class Kernel, class Impl, class Delete>
void HandBack(CHmUIGroupImpl* group, std::shared_ptr<Impl>& item, Delete deleteItem)
{
    // The interface takes a pointer of the kernel's type, so the item is moved into one. That
    // leaves the caller's pointer null in either case; without a manager the reference is simply
    // dropped at the end of this function.
    std::shared_ptr<Kernel> held = std::move(item);
    if (CHmUI* ui = ItemMaker(group))
        (ui->*deleteItem)(held);
}

} // namespace

template <>
void CHmUIDeleteItem<CHmUIAcceleratorImpl>(CHmUIGroupImpl* group, std::shared_ptr<CHmUIAcceleratorImpl>& item)
{
    // The kernel's class is named explicitly because it cannot be deduced from the arguments.
    HandBack<CHmUIAccelerator>(group, item, &CHmUI::DeleteAccelerator);
}

template <>
void CHmUIDeleteItem<CHmUIButtonImpl>(CHmUIGroupImpl* group, std::shared_ptr<CHmUIButtonImpl>& item)
{
    HandBack<CHmUIButton>(group, item, &CHmUI::DeleteButton);
}

template <>
void CHmUIDeleteItem<CHmUIDoubleClickActionImpl>(CHmUIGroupImpl* group,
                                                 std::shared_ptr<CHmUIDoubleClickActionImpl>& item)
{
    HandBack<CHmUIDoubleClickAction>(group, item, &CHmUI::DeleteDoubleClickAction);
}

template <>
void CHmUIDeleteItem<CHmUITabletMenuImpl>(CHmUIGroupImpl* group, std::shared_ptr<CHmUITabletMenuImpl>& item)
{
    HandBack<CHmUITabletMenu>(group, item, &CHmUI::DeleteTabletMenu);
}

template <>
void CHmUIDeleteItem<CHmUITempOverrideKeyImpl>(CHmUIGroupImpl* group, std::shared_ptr<CHmUITempOverrideKeyImpl>& item)
{
    HandBack<CHmUITempOverrideKey>(group, item, &CHmUI::DeleteTempOverrideKey);
}

CHmSettings* CHmUIGroupImpl::GetToolMatrixSettings() const
{
    return m_manager ? m_manager->GetProfileSettings() : nullptr;
}

namespace {

// Hands an object given through the kernel's interface to `add` as the
// implementation it is; one of another implementation, or one `add` refuses,
// stays with the caller.
template <class Impl, class Kernel, class Add>
bool AddAsImpl(std::unique_ptr<Kernel>& object, Add add)
{
    // Null, or an object of another class, gives a null cast and stays untouched with the caller.
    auto* own = dynamic_cast<Impl*>(object.get());
    if (!own)
        return false;
    // For a moment both pointers hold the object, so the old one must release it before anything
    // can return. If `add` refuses, it has to leave `taken` filled, as both AddGroup and
    // AddWorkspace do, and the object goes back to the caller.
    std::unique_ptr<Impl> taken(own);
    object.release();
    if (add(taken))
        return true;
    object.reset(taken.release());
    return false;
}

} // namespace

bool CHmUIImpl::AddGroup(std::unique_ptr<CHmUIGroupImpl>& group)
{
    // On refusal the caller keeps the group; on success its pointer is empty. Callers that need
    // the group afterwards take a plain pointer first, as LoadPartialFile does.
    if (!group || m_groups.count(group->GetName()))
        return false;
    // Any group that is neither main nor transient is recorded as a partial file of the main
    // group, so the next start loads it again if the main group is saved.
    if (!group->IsMain() && !group->IsTransient() && m_mainGroup)
        m_mainGroup->AddPartialFile(group->GetFileName());
    // The name at this moment becomes the key. Renaming the group later does not move it, and
    // FindGroup would still know it only by the old name.
    const QString name = group->GetName();
    m_groups.emplace(name, std::move(group));
    return true;
}

bool CHmUIImpl::AddGroup(std::unique_ptr<CHmUIGroup>& group)
{
    return AddAsImpl<CHmUIGroupImpl>(group, [this](std::unique_ptr<CHmUIGroupImpl>& own) { return AddGroup(own); });
}

bool CHmUIImpl::RemoveGroup(const QString& name)
{
    const auto found = m_groups.find(name);
    // The main group cannot be removed, because m_mainGroup points to it. For the others the file
    // name is read before the erase, which destroys the group.
    if (found == m_groups.end() || found->second.get() == m_mainGroup)
        return false;
    if (m_mainGroup)
        m_mainGroup->RemovePartialFile(found->second->GetFileName());
    m_groups.erase(found);
    // The workspaces' references to its menus and tool bars have expired.
    for (auto& entry : m_workspaces) {
        auto& menus = entry.second->GetRootMenuItems();
        menus.erase(std::remove_if(menus.begin(), menus.end(), [](const auto& weak) { return weak.expired(); }),
                    menus.end());
        auto& toolbars = entry.second->GetRootToolbarItems();
        toolbars.erase(std::remove_if(toolbars.begin(), toolbars.end(), [](const auto& weak) { return weak.expired(); }),
                       toolbars.end());
    }
    // Comes last, so the menu bar is built from lists that no longer hold the expired references.
    RebuildMenuBar();
    return true;
}

CHmUIGroupImpl* CHmUIImpl::FindGroup(const QString& name) const
{
    const auto found = m_groups.find(name);
    return found == m_groups.end() ? nullptr : found->second.get();
}

CHmUIGroupImpl* CHmUIImpl::FindGroupById(const QString& id) const
{
    // Groups are keyed by name, so an id is searched one by one and the first match is taken. The
    // start-up group is not searched.
    for (const auto& entry : m_groups)
        if (entry.second->GetId() == id)
            return entry.second.get();
    return nullptr;
}

std::vector<CHmUIGroupImpl*> CHmUIImpl::GroupList(bool includeStartup) const
{
    std::vector<CHmUIGroupImpl*> groups;
    for (const auto& entry : m_groups)
        groups.push_back(entry.second.get());
    if (includeStartup && m_startupGroup)
        groups.push_back(m_startupGroup.get());
    return groups;
}

std::unique_ptr<CHmUIIterator<CHmUIGroup>> CHmUIImpl::GetGroupIterator(bool includeStartup) const
{
    std::vector<CHmUIGroup*> groups;
    for (const auto& entry : m_groups)
        groups.push_back(entry.second.get());
    return std::make_unique<CHmUIIteratorImpl<CHmUIGroup>>(std::move(groups),
                                                           includeStartup ? m_startupGroup.get() : nullptr);
}

std::unique_ptr<CHmUIIterator<CHmUIWorkspace>> CHmUIImpl::GetWorkspaceIterator(bool includeStartup) const
{
    std::vector<CHmUIWorkspace*> workspaces;
    for (const auto& entry : m_workspaces)
        workspaces.push_back(entry.second.get());
    return std::make_unique<CHmUIIteratorImpl<CHmUIWorkspace>>(std::move(workspaces),
                                                               includeStartup ? m_startupWorkspace.get() : nullptr);
}

bool CHmUIImpl::AddWorkspace(std::unique_ptr<CHmUIWorkspaceImpl>& workspace)
{
    // The same contract as AddGroup: a null workspace or a taken name is refused and left with the
    // caller, and the name at this moment is the key.
    if (!workspace || m_workspaces.count(workspace->GetName()))
        return false;
    const QString name = workspace->GetName();
    m_workspaces.emplace(name, std::move(workspace));
    return true;
}


bool CHmUIImpl::AddWorkspace(std::unique_ptr<CHmUIWorkspace>& workspace)
{
    return AddAsImpl<CHmUIWorkspaceImpl>(
        workspace, [this](std::unique_ptr<CHmUIWorkspaceImpl>& own) { return AddWorkspace(own); });
}

bool CHmUIImpl::RemoveWorkspace(CHmUIWorkspace* workspace)
{
    // The name finds the entry; it must be this very workspace.
    return workspace && FindWorkspace(workspace->GetName()) == workspace && RemoveWorkspace(workspace->GetName());
}

std::unique_ptr<CHmUIWorkspace> CHmUIImpl::CreateWorkspace(const QString& name, const QString& path)
{
    // With a path, the file is read and its references are resolved against the groups loaded so
    // far. The result is not registered; it belongs to the caller until AddWorkspace takes it.
    auto workspace = std::make_unique<CHmUIWorkspaceImpl>(name, path);
    if (!path.isEmpty())
        workspace->LoadAndResolve([this](const QString& id) { return FindGroupById(id); });
    return workspace;
}

bool CHmUIImpl::RemoveWorkspace(const QString& name)
{
    const auto found = m_workspaces.find(name);
    if (found == m_workspaces.end())
        return false;
    // The pointer is cleared before the workspace is destroyed, and no other workspace is chosen
    // in its place. Removing also deletes the workspace's file, so it does not come back at the
    // next start.
    if (m_currentWorkspace == found->second.get())
        m_currentWorkspace = nullptr;
    found->second->DeleteFile();
    m_workspaces.erase(found);
    return true;
}

CHmUIWorkspaceImpl* CHmUIImpl::FindWorkspace(const QString& name) const
{
    const auto found = m_workspaces.find(name);
    return found == m_workspaces.end() ? nullptr : found->second.get();
}

std::vector<CHmUIWorkspaceImpl*> CHmUIImpl::WorkspaceList(bool includeStartup) const
{
    std::vector<CHmUIWorkspaceImpl*> workspaces;
    for (const auto& entry : m_workspaces)
        workspaces.push_back(entry.second.get());
    if (includeStartup && m_startupWorkspace)
        workspaces.push_back(m_startupWorkspace.get());
    return workspaces;
}

CHmUIDefinitionPtr CHmUIImpl::LookUpDefinition(const QString& groupName, const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    // A given group name limits the search to that group, even if another one has the id. Without
    // a name, the first group that holds the id answers. The start-up group takes no part in
    // either case.
    if (!groupName.isEmpty()) {
        const CHmUIGroupImpl* group = FindGroup(groupName);
        return group ? group->GetDefinitions().Find(id) : nullptr;
    }
    for (const auto& entry : m_groups)
        if (CHmUIDefinitionPtr definition = entry.second->GetDefinitions().Find(id))
            return definition;
    return nullptr;
}

bool CHmUIImpl::RemoveDefinition(const CHmUIItemDefinition* kernelDefinition)
{
    const auto* definition = dynamic_cast<const CHmUIItemDefinitionImpl*>(kernelDefinition);
    // A definition still in use is kept, as is one of another implementation.
    if (!definition || definition->GetUseCount() != 0)
        return false;
    bool removed = false;
    // Remove stands on the left of the "or" on purpose: the other way round, the first success
    // would cut the call short and the remaining groups would keep the definition.
    for (CHmUIGroupImpl* group : GroupList(true))
        removed = group->GetDefinitions().Remove(definition) || removed;
    return removed;
}

// ---- workspaces on screen -------------------------------------------------------------------

void CHmUIImpl::SetCurrentWorkspace(CHmUIWorkspace* wanted)
{
    // Null is accepted and leaves no workspace current, without telling the host. A workspace of
    // another implementation, or one not registered under its own name, is ignored and the current
    // one stays.
    auto* workspace = dynamic_cast<CHmUIWorkspaceImpl*>(wanted);
    if (wanted && (!workspace || FindWorkspace(workspace->GetName()) != workspace))
        return;
    m_currentWorkspace = workspace;
    if (workspace && m_host.currentWorkspaceChanged)
        m_host.currentWorkspaceChanged(workspace->GetName());
}

std::vector<std::weak_ptr<CHmUIMenuItemImpl>>* CHmUIImpl::GetRootMenuItems()
{
    // Returns the live list of the workspace, not a copy, so changes by the caller take effect
    // there. Any mode other than 1, or mode 1 without a current workspace, falls back to the
    // start-up workspace; without that the result is null.
    if (m_mode == 1 && m_currentWorkspace)
        return &m_currentWorkspace->GetRootMenuItems();
    return m_startupWorkspace ? &m_startupWorkspace->GetRootMenuItems() : nullptr;
}

std::vector<std::weak_ptr<CHmUIToolbarItemImpl>>* CHmUIImpl::GetRootToolbarItems()
{
    // A clean screen hides the tool bars only; GetRootMenuItems does not look at this flag.
    if (m_cleanScreen)
        return nullptr;
    if (m_mode == 1 && m_currentWorkspace)
        return &m_currentWorkspace->GetRootToolbarItems();
    return m_startupWorkspace ? &m_startupWorkspace->GetRootToolbarItems() : nullptr;
}

std::shared_ptr<CHmUIToolbarItemImpl> CHmUIImpl::AddTransientToolbar(const QString& toolbarName, const QString& groupName)
{
    // The first group of that name gets the tool bar, with the start-up group tried last; if none
    // matches the result is null. The tool bar is not put in a workspace here, so it is not shown
    // until SetToolbarShown is called.
    for (CHmUIGroupImpl* group : GroupList(true)) {
        if (group->GetName() != groupName)
            continue;
        auto toolbar = NewTransientToolbarItem();
        toolbar->SetName(toolbarName);
        group->GetToolbars().Append(toolbar);
        // The object name joins the group's id and the tool bar's uid, for example "G1_T7", so
        // equal uids in groups with different ids stay apart.
        toolbar->SetObjectName(group->GetId() + QLatin1Char('_') + toolbar->GetUid());
        return toolbar;
    }
    return nullptr;
}

void CHmUIImpl::DestroyToolbar(const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar)
{
    if (!toolbar)
        return;
    // Has to run while the group still lists the tool bar, since SetToolbarShown ignores one that
    // is not a root. It also sends the hidden notice, but clears one workspace only; the loop then
    // takes the tool bar out of all the others.
    SetToolbarShown(toolbar, false);
    for (CHmUIWorkspaceImpl* workspace : WorkspaceList(true)) {
        auto& roots = workspace->GetRootToolbarItems();
        roots.erase(std::remove_if(roots.begin(), roots.end(),
                                   [&toolbar](const auto& weak) { return weak.lock() == toolbar; }),
                    roots.end());
    }
    if (CHmUIGroupImpl* group = toolbar->GetGroup())
        group->GetToolbars().Remove(toolbar.get());
}

// ---- context-menu extensions ----------------------------------------------------------------

void CHmUIImpl::AddDefaultContextMenu(CHmUIContextMenuExtension* extension)
{
    // Extensions are kept as plain pointers and never deleted here, so the one who adds an
    // extension must remove it before destroying it. Adding it twice has no effect, so one removal
    // is enough.
    if (extension && std::find(m_defaultMenus.begin(), m_defaultMenus.end(), extension) == m_defaultMenus.end())
        m_defaultMenus.push_back(extension);
}

void CHmUIImpl::RemoveDefaultContextMenu(CHmUIContextMenuExtension* extension)
{
    m_defaultMenus.erase(std::remove(m_defaultMenus.begin(), m_defaultMenus.end(), extension), m_defaultMenus.end());
}

void CHmUIImpl::AddObjectContextMenu(const QString& objectType, CHmUIContextMenuExtension* extension)
{
    // One extension per type: a later one replaces the earlier. The type is matched exactly as
    // written, unlike the command names below.
    if (extension)
        m_objectMenus[objectType] = extension;
}

void CHmUIImpl::RemoveObjectContextMenu(const QString& objectType)
{
    m_objectMenus.erase(objectType);
}

void CHmUIImpl::AddCommandContextMenu(const QString& command, CHmUIContextMenuExtension* extension)
{
    // Commands are stored in upper case, and removal and lookup convert the same way, so "line"
    // and "LINE" share one entry.
    if (extension)
        m_commandMenus[command.toUpper()] = extension;
}

void CHmUIImpl::RemoveCommandContextMenu(const QString& command)
{
    m_commandMenus.erase(command.toUpper());
}

CHmUIContextMenuExtension* CHmUIImpl::FindObjectContextMenu(const QString& objectType) const
{
    const auto found = m_objectMenus.find(objectType);
    return found == m_objectMenus.end() ? nullptr : found->second;
}

CHmUIContextMenuExtension* CHmUIImpl::FindCommandContextMenu(const QString& command) const
{
    const auto found = m_commandMenus.find(command.toUpper());
    return found == m_commandMenus.end() ? nullptr : found->second;
}

bool CHmUIImpl::ReferenceMenuByAlias(int number, const CHmString& alias)
{
    for (CHmUIGroupImpl* group : GroupList())
        if (std::shared_ptr<CHmUIMenuItemImpl> menu = group->FindMenuByAlias(alias.qstring())) {
            // Slot 0 is the only one there is. For another number the answer is false even though
            // the alias was found, and the menu referenced before stays.
            if (number != 0)
                return false;
            // A shared reference, so the menu stays alive until another alias is referenced or
            // ReleaseAll runs, even if its group lets go of it.
            m_referencedMenu = std::move(menu);
            return true;
        }
    return false;
}

std::shared_ptr<CHmUIMenuItemImpl> CHmUIImpl::GetReferencedMenu(int number) const
{
    return number == 0 ? m_referencedMenu : nullptr;
}
