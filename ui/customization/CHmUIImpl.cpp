#include "ui/customization/CHmUIImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmUIImpl", text);
}

bool InsideFolder(const QString& path, const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !root.isEmpty() && (path == root || path.startsWith(root + QLatin1Char('/')));
}

} // namespace

CHmUIImpl::CHmUIImpl() = default;

CHmUIImpl::~CHmUIImpl()
{
    ReleaseAll();
}

QString CHmUIImpl::CreateUid()
{
    return QUuid::createUuid().toString();
}

void CHmUIImpl::ReleaseAll()
{
    // Workspaces hold weak references into the groups: they go first.
    m_currentWorkspace = nullptr;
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
    ReleaseAll();
    m_files = files;

    auto startup = std::make_unique<CHmUIGroupImpl>();
    if (!files.startupMenuFile.isEmpty() && startup->LoadXmlFile(files.startupMenuFile)) {
        m_startupGroup = std::move(startup);
        m_startupWorkspace = std::make_unique<CHmUIWorkspaceImpl>(QStringLiteral("StartUP"), QString());
        for (const auto& menu : m_startupGroup->GetMenus().Items())
            m_startupWorkspace->GetRootMenuItems().push_back(menu);
        for (const auto& toolbar : m_startupGroup->GetToolbars().Items())
            m_startupWorkspace->GetRootToolbarItems().push_back(toolbar);
    }

    if (files.mainFile.isEmpty())
        return;
    CHmUIGroupImpl* main = LoadMainGroup();
    // Partial files the loads below add are not visited again.
    const QStringList partials = main ? main->GetPartialFiles() : QStringList();
    for (const QString& partial : partials)
        LoadPartialFile(partial);
    LoadWorkspaces();
    ChooseCurrentWorkspace();
}

CHmUIGroupImpl* CHmUIImpl::LoadMainGroup()
{
    const QString& path = m_files.mainFile;
    std::unique_ptr<CHmUIGroupImpl> group = CreateGroup(QString(), path);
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
        group = CreateGroup(QString(), path);
        group->LoadXmlFile(m_files.shippedMainFile);
        group->SetSourcePath(path);
        group->SetLoadFailed(exists);
    }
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

bool CHmUIImpl::LoadPartialFile(const QString& fileName, CHmUIGroupImpl** out)
{
    if (out)
        *out = nullptr;
    QString path = fileName;
    if (!QFileInfo::exists(path) && !m_files.mainFile.isEmpty())
        path = QDir::cleanPath(QFileInfo(m_files.mainFile).absolutePath() + QLatin1Char('/') + fileName);
    if (!QFileInfo::exists(path) || !QFileInfo(path).isFile())
        return false;
    std::unique_ptr<CHmUIGroupImpl> group = CreateGroup(QString(), fileName);
    const bool loaded = group->LoadFile(QDir::toNativeSeparators(path));
    if (m_mainGroup && (group->GetName() == m_mainGroup->GetName() || group->GetId() == m_mainGroup->GetId())) {
        CHmUIReport(Tr("Loading customization file"),
                    Tr("Partial customization file cannot be the same as the main customization file"));
        return false;
    }
    if (!loaded)
        return false;
    CHmUIGroupImpl* added = group.get();
    if (!AddGroup(group))
        return false;
    if (out)
        *out = added;
    return true;
}

void CHmUIImpl::LoadWorkspaces()
{
    const auto findGroup = [this](const QString& id) { return FindGroupById(id); };
    bool anyRead = false;
    std::vector<std::unique_ptr<CHmUIWorkspaceImpl>> damaged;
    for (const QString& folder : m_files.workspaceFolders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries) {
            auto workspace = std::make_unique<CHmUIWorkspaceImpl>(
                QString(), QDir::toNativeSeparators(entry.absoluteFilePath()));
            const bool read = workspace->LoadAndResolve(findGroup);
            anyRead = anyRead || read;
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
    (void)anyRead;
}

void CHmUIImpl::ChooseCurrentWorkspace()
{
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
    CHmUIWorkspaceImpl* made = workspace.get();
    AddWorkspace(workspace);
    SetCurrentWorkspace(made);
}

// ---- saving ---------------------------------------------------------------------------------

QString CHmUIImpl::SaveTarget(const CHmUIGroupImpl& group)
{
    const QFileInfo source(group.GetSourcePath());
    return source.absolutePath() + QLatin1Char('/') + source.baseName() + QStringLiteral(".xml");
}

bool CHmUIImpl::IsWritable(const QString& path) const
{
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
    bool ok = true;
    const auto report = [&ok](const QString& error) {
        ok = false;
        CHmUIReport(Tr("Saving customization file"), error);
    };
    for (const auto& entry : m_groups) {
        const CHmUIGroupImpl& group = *entry.second;
        if (!group.CanSave() || group.GetSourcePath().isEmpty())
            continue;
        const QString target = SaveTarget(group);
        if (!IsWritable(target))
            continue;
        QString error;
        if (!group.SaveToFile(target, &error))
            report(error);
    }
    const auto groups = [this] { return GetGroups(); };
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

// ---- registry -------------------------------------------------------------------------------

std::unique_ptr<CHmUIGroupImpl> CHmUIImpl::CreateGroup(const QString& name, const QString& path)
{
    return std::make_unique<CHmUIGroupImpl>(name, path);
}

std::unique_ptr<CHmUIGroupImpl> CHmUIImpl::CreateTransientGroup(const QString& name)
{
    auto group = std::make_unique<CHmUIGroupImpl>(name, QString());
    group->SetTransient(true);
    return group;
}

bool CHmUIImpl::AddGroup(std::unique_ptr<CHmUIGroupImpl>& group)
{
    if (!group || m_groups.count(group->GetName()))
        return false;
    if (!group->IsMain() && !group->IsTransient() && m_mainGroup)
        m_mainGroup->AddPartialFile(group->GetFileName());
    const QString name = group->GetName();
    m_groups.emplace(name, std::move(group));
    return true;
}

bool CHmUIImpl::RemoveGroup(const QString& name)
{
    const auto found = m_groups.find(name);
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
    return true;
}

CHmUIGroupImpl* CHmUIImpl::FindGroup(const QString& name) const
{
    const auto found = m_groups.find(name);
    return found == m_groups.end() ? nullptr : found->second.get();
}

CHmUIGroupImpl* CHmUIImpl::FindGroupById(const QString& id) const
{
    for (const auto& entry : m_groups)
        if (entry.second->GetId() == id)
            return entry.second.get();
    return nullptr;
}

std::vector<CHmUIGroupImpl*> CHmUIImpl::GetGroups(bool includeStartup) const
{
    std::vector<CHmUIGroupImpl*> groups;
    for (const auto& entry : m_groups)
        groups.push_back(entry.second.get());
    if (includeStartup && m_startupGroup)
        groups.push_back(m_startupGroup.get());
    return groups;
}

bool CHmUIImpl::AddWorkspace(std::unique_ptr<CHmUIWorkspaceImpl>& workspace)
{
    if (!workspace || m_workspaces.count(workspace->GetName()))
        return false;
    const QString name = workspace->GetName();
    m_workspaces.emplace(name, std::move(workspace));
    return true;
}

bool CHmUIImpl::RemoveWorkspace(const QString& name)
{
    const auto found = m_workspaces.find(name);
    if (found == m_workspaces.end())
        return false;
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

std::vector<CHmUIWorkspaceImpl*> CHmUIImpl::GetWorkspaces(bool includeStartup) const
{
    std::vector<CHmUIWorkspaceImpl*> workspaces;
    for (const auto& entry : m_workspaces)
        workspaces.push_back(entry.second.get());
    if (includeStartup && m_startupWorkspace)
        workspaces.push_back(m_startupWorkspace.get());
    return workspaces;
}

CHmUIDefinitionPtr CHmUIImpl::FindDefinition(const QString& groupName, const QString& id) const
{
    if (id.isEmpty())
        return nullptr;
    if (!groupName.isEmpty()) {
        const CHmUIGroupImpl* group = FindGroup(groupName);
        return group ? group->GetDefinitions().Find(id) : nullptr;
    }
    for (const auto& entry : m_groups)
        if (CHmUIDefinitionPtr definition = entry.second->GetDefinitions().Find(id))
            return definition;
    return nullptr;
}

bool CHmUIImpl::RemoveDefinition(const CHmUIItemDefinitionImpl* definition)
{
    if (!definition || definition->GetUseCount() != 0)
        return false;
    bool removed = false;
    for (CHmUIGroupImpl* group : GetGroups(true))
        removed = group->GetDefinitions().Remove(definition) || removed;
    return removed;
}

bool CHmUIImpl::ReferenceMenuByAlias(int number, const CHmString& alias)
{
    for (CHmUIGroupImpl* group : GetGroups())
        if (std::shared_ptr<CHmUIMenuItemImpl> menu = group->FindMenuByAlias(alias.qstring())) {
            if (number != 0)
                return false;
            m_referencedMenu = std::move(menu);
            return true;
        }
    return false;
}

std::shared_ptr<CHmUIMenuItemImpl> CHmUIImpl::GetReferencedMenu(int number) const
{
    return number == 0 ? m_referencedMenu : nullptr;
}
