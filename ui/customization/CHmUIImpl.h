#pragma once

// The user-interface manager: every loaded customization group, every
// workspace, the start-up group and workspace, the current workspace; loads
// them at start-up and writes them back at shutdown.

#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIWorkspaceImpl.h"
#include "kernel/CHmUI.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// What start-up reads: the files of the installation and of the profile.
struct CHmUIStartupFiles
{
    QString startupMenuFile;      // the shipped start-up menu (menu.xml)
    QString mainFile;             // the profile's main customization file
    QString shippedMainFile;      // the shipped main file, used when the profile's does not read
    QStringList workspaceFolders; // the profile's workspace folders
    QString shippedWorkspaceFile; // the shipped workspace, used when none of the profile's reads
    QString currentWorkspace;     // the profile's current workspace name
    QStringList writableFolders;  // the only folders files are written to (the profile's)
};

class CHmUIImpl : public CHmUI
{
public:
    CHmUIImpl();
    ~CHmUIImpl() override;

    void Initialize(const CHmUIStartupFiles& files);
    bool SaveAll() override;
    bool LoadPartialCustomizationFile(const CHmString& fileName) override;
    bool LoadPartialFile(const QString& fileName, CHmUIGroupImpl** group = nullptr);
    void ReleaseAll();

    // ---- groups ----
    bool AddGroup(std::unique_ptr<CHmUIGroupImpl>& group);
    bool RemoveGroup(const QString& name);
    CHmUIGroupImpl* FindGroup(const QString& name) const;
    CHmUIGroupImpl* FindGroupById(const QString& id) const;
    // In name order, without the start-up group (it comes last when asked).
    std::vector<CHmUIGroupImpl*> GetGroups(bool includeStartup = false) const;

    // ---- menus that menu macros refer to ("$P0=alias") ----
    bool ReferenceMenuByAlias(int number, const CHmString& alias) override;
    // Null for any number but 0.
    std::shared_ptr<CHmUIMenuItemImpl> GetReferencedMenu(int number) const;
    CHmUIGroupImpl* GetStartupGroup() const { return m_startupGroup.get(); }
    CHmUIGroupImpl* GetMainGroup() const { return m_mainGroup; }
    static std::unique_ptr<CHmUIGroupImpl> CreateGroup(const QString& name, const QString& path);
    static std::unique_ptr<CHmUIGroupImpl> CreateTransientGroup(const QString& name);

    // ---- workspaces ----
    bool AddWorkspace(std::unique_ptr<CHmUIWorkspaceImpl>& workspace);
    bool RemoveWorkspace(const QString& name);
    CHmUIWorkspaceImpl* FindWorkspace(const QString& name) const;
    std::vector<CHmUIWorkspaceImpl*> GetWorkspaces(bool includeStartup = false) const;
    CHmUIWorkspaceImpl* GetStartupWorkspace() const { return m_startupWorkspace.get(); }
    CHmUIWorkspaceImpl* GetCurrentWorkspace() const { return m_currentWorkspace; }
    void SetCurrentWorkspace(CHmUIWorkspaceImpl* workspace) { m_currentWorkspace = workspace; }

    // ---- definitions ----
    // With an empty group name the groups are searched in name order.
    CHmUIDefinitionPtr FindDefinition(const QString& groupName, const QString& id) const;
    // False while an item still uses the definition.
    bool RemoveDefinition(const CHmUIItemDefinitionImpl* definition);

    static QString CreateUid();

    // Whether the program may write a file at the path: inside one of the
    // profile's folders (partial files named by absolute paths or ".." are
    // read from where they are, but not written there).
    bool IsWritable(const QString& path) const;

private:
    CHmUIGroupImpl* LoadMainGroup();
    void LoadWorkspaces();
    void ChooseCurrentWorkspace();
    static QString SaveTarget(const CHmUIGroupImpl& group);

    CHmUIStartupFiles m_files;
    std::map<QString, std::unique_ptr<CHmUIGroupImpl>> m_groups;
    std::map<QString, std::unique_ptr<CHmUIWorkspaceImpl>> m_workspaces;
    std::unique_ptr<CHmUIGroupImpl> m_startupGroup;
    std::unique_ptr<CHmUIWorkspaceImpl> m_startupWorkspace;
    CHmUIWorkspaceImpl* m_currentWorkspace = nullptr;
    CHmUIGroupImpl* m_mainGroup = nullptr;
    std::shared_ptr<CHmUIMenuItemImpl> m_referencedMenu;
};
