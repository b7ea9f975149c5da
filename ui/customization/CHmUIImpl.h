#pragma once

// The user-interface manager: every loaded customization group, every
// workspace, the start-up group and workspace, the current workspace; loads
// them at start-up and writes them back at shutdown.

#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImplEventHandler.h"
#include "ui/customization/CHmUIReactor.h"
#include "ui/customization/CHmUIWorkspaceImpl.h"
#include "kernel/CHmUI.h"

#include <QList>
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CHmDockWidgetImpl;
class CHmDocument;
class CHmSettingsImpl;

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
    QString shippedIconFolder;    // the shipped icons, searched after the profile's folders
};

// What the manager asks of the program around it. Every member may be left
// empty: the manager then does without (no file search, no profile).
struct CHmUIHost
{
    // The system services' file search: the path of a file found by name, or empty.
    std::function<QString(const QString& name)> findFile;
    // The current profile's settings (where root tool bars keep their Tool Matrix state).
    std::function<CHmSettings*()> profileSettings;
    // The position of a root tool bar in the main window's Tool Matrix; -1
    // when the main window has none.
    std::function<int(const QString& uid)> toolMatrixIndex;
    // The profile's custom icon folder and its support folders, searched for icons by name.
    std::function<QString()> customIconFolder;
    std::function<QStringList()> supportFolders;
    // The interface language (the LANGUAGE variable).
    std::function<int()> language;
    // The current workspace's name, for the profile to keep.
    std::function<void(const QString& name)> currentWorkspaceChanged;
    // The files to read when the customization is read again (another
    // profile became current).
    std::function<CHmUIStartupFiles()> startupFiles;
    // After the customization was saved for a change of the interface
    // language: the profile takes the new language's default files.
    std::function<void()> languageChanged;
};

class QAction;
class QObject;

class CHmUIImpl : public CHmUI
{
public:
    CHmUIImpl();
    ~CHmUIImpl() override;

    // The manager behind the kernel's interface (null for another implementation).
    static CHmUIImpl* From(CHmUI* ui) { return dynamic_cast<CHmUIImpl*>(ui); }

    void SetHost(CHmUIHost host) { m_host = std::move(host); }
    const CHmUIHost& GetHost() const { return m_host; }
    // The main window's Tool Matrix tells where a root tool bar stands in it.
    void SetToolMatrixIndexLookup(std::function<int(const QString& uid)> lookup)
    {
        m_host.toolMatrixIndex = std::move(lookup);
    }
    CHmSettings* GetProfileSettings() const { return m_host.profileSettings ? m_host.profileSettings() : nullptr; }
    int GetToolMatrixIndex(const QString& uid) const { return m_host.toolMatrixIndex ? m_host.toolMatrixIndex(uid) : -1; }
    const CHmUIStartupFiles& GetStartupFiles() const { return m_files; }

    // The interface language changed: everything is saved, then the profile
    // takes the language's default files at the next start.
    void OnLanguageChanged();
    // Hears the editor's LANGUAGE changes for as long as the manager lives.
    void ListenForLanguageChanges();

    void Initialize(const CHmUIStartupFiles& files);
    // With the files the host names (the ones last read without a host).
    void Initialize() override;
    bool SaveAll() override;
    // Writes one group to its file (the one it was read from, as ".xml");
    // false with the reason in *error when the group may not or cannot be
    // written (the file is then as it was).
    bool SaveGroup(const CHmUIGroupImpl& group, QString* error) const;
    // Whether SaveGroup may write the group (the write itself may still fail).
    bool CanSaveGroup(const CHmUIGroupImpl& group, QString* error) const;
    bool LoadPartialCustomizationFile(const CHmString& fileName) override;

    // ---- the kernel's view of definitions and items (CHmUIFactories.cpp) ----
    std::shared_ptr<CHmUIItemDefinition> FindDefinition(const QString& groupName, const QString& id) const override;
    std::shared_ptr<CHmUIItemDefinition> CreateDefinition(const QString& id) override;
    void DeleteDefinition(std::shared_ptr<CHmUIItemDefinition>& definition) override;
    bool RemoveDefinition(const CHmUIItemDefinition* definition) override;
    std::unique_ptr<CHmUIIterator<CHmUIGroup>> GetGroups() const override;
    std::unique_ptr<CHmUIIterator<CHmUIWorkspace>> GetWorkspaces() const override;
    std::shared_ptr<CHmUIMenuItem> CreateMenuItem(int type, const QString& objectType, const QString& commandName,
                                                  const QString& uid) override;
    void DeleteMenuItem(std::shared_ptr<CHmUIMenuItem>& item) override;
    std::shared_ptr<CHmUIToolbarItem> CreateToolbarItem(int type, const QString& uid) override;
    void DeleteToolbarItem(std::shared_ptr<CHmUIToolbarItem>& item) override;
    std::shared_ptr<CHmUIDoubleClickAction> CreateDoubleClickAction(const QString& className) override;
    void DeleteDoubleClickAction(std::shared_ptr<CHmUIDoubleClickAction>& action) override;
    std::shared_ptr<CHmUIAccelerator> CreateAccelerator(const std::shared_ptr<CHmUIItemDefinition>& definition,
                                                        const QString& uid) override;
    void DeleteAccelerator(std::shared_ptr<CHmUIAccelerator>& accelerator) override;
    std::shared_ptr<CHmUIButton> CreateButton(const std::shared_ptr<CHmUIItemDefinition>& definition,
                                              int buttonNumber) override;
    void DeleteButton(std::shared_ptr<CHmUIButton>& button) override;
    std::shared_ptr<CHmUITabletMenu> CreateTabletMenu() override;
    void DeleteTabletMenu(std::shared_ptr<CHmUITabletMenu>& menu) override;
    std::shared_ptr<CHmUITempOverrideKey> CreateTempOverrideKey(const QString& uid) override;
    void DeleteTempOverrideKey(std::shared_ptr<CHmUITempOverrideKey>& key) override;
    std::shared_ptr<CHmUIToolbarItem> AddToolbar(const QString& toolbarName, const QString& groupName) override;
    std::shared_ptr<CHmUIItemDefinition> CreateTransientDefinition(const QString& id) override;
    void DeleteTransientDefinition(std::shared_ptr<CHmUIItemDefinition>& definition) override;
    std::shared_ptr<CHmUIMenuItem> CreateTransientMenuItem(int type, const QString& objectType,
                                                           const QString& commandName, const QString& uid) override;
    void DeleteTransientMenuItem(std::shared_ptr<CHmUIMenuItem>& item) override;
    std::shared_ptr<CHmUIToolbarItem> CreateTransientToolbarItem(int type) override;
    void DestroyToolbar(const std::shared_ptr<CHmUIToolbarItem>& toolbar) override;
    std::vector<std::shared_ptr<CHmUIMenuItem>> GetRootMenuItems() const override;
    std::vector<std::shared_ptr<CHmUIToolbarItem>> GetRootToolbarItems() const override;
    // The item behind a kernel handle this manager made; null for another's.
    template <class Impl, class Kernel>
    static std::shared_ptr<Impl> ImplOf(const std::shared_ptr<Kernel>& item)
    {
        return std::dynamic_pointer_cast<Impl>(item);
    }
    bool LoadPartialFile(const QString& fileName, CHmUIGroupImpl** group = nullptr);
    void ReleaseAll();

    // ---- groups ----
    bool AddGroup(std::unique_ptr<CHmUIGroupImpl>& group);
    // Only a group this manager made (CreateGroup) is taken.
    bool AddGroup(std::unique_ptr<CHmUIGroup>& group) override;
    bool RemoveGroup(const QString& name) override;
    CHmUIGroupImpl* FindGroup(const QString& name) const override;
    CHmUIGroupImpl* FindGroupById(const QString& id) const;
    // In name order, without the start-up group (it comes last when asked).
    std::vector<CHmUIGroupImpl*> GroupList(bool includeStartup = false) const;
    std::unique_ptr<CHmUIIterator<CHmUIGroup>> GetGroupIterator(bool includeStartup) const override;
    int GetGroupCount() const override { return int(m_groups.size()); }

    // ---- menus that menu macros refer to ("$P0=alias") ----
    bool ReferenceMenuByAlias(int number, const CHmString& alias) override;
    // Null for any number but 0.
    std::shared_ptr<CHmUIMenuItemImpl> GetReferencedMenu(int number) const;
    // Pops the referenced menu up at the cursor (ui/live).
    bool PopUpReferencedMenu(int number) override;

    // ---- right-click menus and running items (ui/live) ----
    bool ShowShortcutMenu() override;
    void ExecuteButtonAction(int button, int kind) override;
    void ExecuteMiddleButtonDoubleClick() override;
    void ExecuteDoubleClickAction() override;
    int ExecuteMenuCommand(const CHmString& command, CHmString& out) override;
    // Input since the last reset, of the kinds asked for (mouse: any mouse
    // input), as the input handler saw it; with mouse or move, a cursor that
    // stands elsewhere than at the last question or reset counts at once
    // (it moved, over whatever window). Asking changes only the cursor
    // position kept.
    bool IsUserInputPending(bool mouse, bool wheel, bool move, bool keyboard) override;
    // Keeps the cursor position and clears what the handler saw.
    void ResetUserInput() override;
    // How a key held down is learnt of whatever the handler saw: asked from
    // the server (the Escape key held since before the reset). Null: not at
    // all.
    static void SetBlockedKeyProbe(std::function<bool()> probe);
    // The context menus of one kind (2 default ... 6 command) of every group
    // in name order, with the entries the add-ons' extensions give, copied
    // into a new menu of that kind; null when there are none.
    std::shared_ptr<CHmUIMenuItemImpl> CollectContextMenuItems(int kind, const QString& objectType,
                                                               const QString& commandName,
                                                               const std::vector<unsigned long long>& ids);
    // Appends one action per keyword of the active document's current prompt
    // (parented to parent); false without document or keyword.
    bool BuildKeywordMenu(QList<QAction*>& actions, bool allKeywords, QObject* parent);
    CHmUIGroupImpl* GetStartupGroup() const override { return m_startupGroup.get(); }
    CHmUIGroupImpl* GetMainGroup() const override { return m_mainGroup; }
    std::unique_ptr<CHmUIGroupImpl> NewGroup(const QString& name, const QString& path);
    std::unique_ptr<CHmUIGroupImpl> NewTransientGroup(const QString& name);
    std::unique_ptr<CHmUIGroup> CreateGroup(const QString& name, const QString& path) override;
    std::unique_ptr<CHmUIGroup> CreateTransientGroup(const QString& name) override;

    // ---- items ----
    // New items; the reactors hear of each when it is made and again just
    // before it is destroyed (when its last owner lets it go).
    CHmUIDefinitionPtr NewDefinition(const QString& id);
    std::shared_ptr<CHmUIMenuItemImpl> NewMenuItem(int type = 0, const QString& uid = QString());
    std::shared_ptr<CHmUIToolbarItemImpl> NewToolbarItem(int type = 0, const QString& uid = QString());
    CHmUIDefinitionPtr NewTransientDefinition(const QString& id);
    std::shared_ptr<CHmUIMenuItemImpl> NewTransientMenuItem(int type = 0, const QString& uid = QString());
    std::shared_ptr<CHmUIToolbarItemImpl> NewTransientToolbarItem(int type = 0);

    // ---- icons ----
    // Registers the Qt resource file that holds definition icons, once per
    // name: the file of that name, else the one in the custom icon folder.
    void RegisterIconResource(const QString& resource);
    // The folders searched for an icon by name, in order: the profile's
    // custom icon folder, then its support folders.
    QStringList GetIconFolders() const;
    // The shipped icons: searched last, and the stand-in for a missing icon.
    QString GetShippedIconFolder() const { return m_files.shippedIconFolder; }

    // ---- reactors ----
    bool AddReactor(CHmUIReactor* reactor) override { return m_reactors->Add(reactor); }
    bool RemoveReactor(CHmUIReactor* reactor) override { return m_reactors->Remove(reactor); }
    const std::shared_ptr<CHmUIReactors>& GetReactors() const { return m_reactors; }
    // Shows or hides a root tool bar: it is listed in, or taken out of, the
    // current workspace (the start-up workspace for the start-up group's),
    // and the reactors hear of it.
    void SetToolbarShown(const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar, bool shown);
    // Whether a root tool bar is listed in the start-up or the current workspace.
    bool IsToolbarShown(const CHmUIToolbarItemImpl& toolbar) const;

    // ---- workspaces ----
    bool AddWorkspace(std::unique_ptr<CHmUIWorkspaceImpl>& workspace);
    // Only a workspace this manager made (CreateWorkspace) is taken.
    bool AddWorkspace(std::unique_ptr<CHmUIWorkspace>& workspace) override;
    bool RemoveWorkspace(const QString& name);
    // The workspace is destroyed with its entry.
    bool RemoveWorkspace(CHmUIWorkspace* workspace) override;
    CHmUIWorkspaceImpl* FindWorkspace(const QString& name) const override;
    std::vector<CHmUIWorkspaceImpl*> WorkspaceList(bool includeStartup = false) const;
    std::unique_ptr<CHmUIIterator<CHmUIWorkspace>> GetWorkspaceIterator(bool includeStartup) const override;
    CHmUIWorkspaceImpl* GetStartupWorkspace() const override { return m_startupWorkspace.get(); }
    CHmUIWorkspaceImpl* GetCurrentWorkspace() const override { return m_currentWorkspace; }
    // Stores the workspace and, when there is one, its name in the profile;
    // the caller rebuilds the user interface. A workspace the manager does
    // not hold is not taken.
    void SetCurrentWorkspace(CHmUIWorkspace* workspace) override;
    // With a path the workspace's file is read and its references resolved
    // (a name the file gives wins over the one passed).
    std::unique_ptr<CHmUIWorkspace> CreateWorkspace(const QString& name, const QString& path) override;
    // Makes the workspace current and, in drawing mode, shows its tool bars
    // and palettes and rebuilds the menus from the event loop.
    void SwitchWorkspace(CHmUIWorkspaceImpl* workspace);
    // Keeps the current workspace, with the palettes as they show now, under
    // a new name in a file of its own in the profile's first workspace
    // folder, and makes it current. Empty when done, else why not.
    QString SaveWorkspaceAs(const QString& name);
    // Forgets a workspace that is not current and deletes its file. Empty
    // when done, else why not.
    QString DeleteWorkspace(const QString& name);

    // The menus and tool bars on screen: the current workspace's in drawing
    // mode, else the start-up workspace's; no tool bars while the clean
    // screen is on. Null when there is no such workspace.
    std::vector<std::weak_ptr<CHmUIMenuItemImpl>>* GetRootMenuItems();
    std::vector<std::weak_ptr<CHmUIToolbarItemImpl>>* GetRootToolbarItems();
    // -1 until the first change, 0 with no drawing open, 1 in drawing mode.
    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    bool IsCleanScreen() const { return m_cleanScreen; }
    void SetCleanScreenFlag(bool on) { m_cleanScreen = on; }

    // ---- start-up mode, window layout and clean screen (CHmUILayout.cpp) ----
    // Start-up mode shows the start-up menus and tool bars and hides the
    // palettes; drawing mode shows the current workspace's. Nothing without
    // the main window or when the mode is already the one asked for.
    void SetStartupMode(bool startup);
    // The document manager's events that change the mode.
    void OnDocumentCreateStarted(CHmDocument* document);
    void OnDocumentDestroyed();
    void OnDocumentCreateCanceled(CHmDocument* document);
    // The main window's tool-bar and palette layout and its geometry, kept
    // in memory between the profile's load and its save.
    void SaveLayout();
    void RestoreLayout();
    void SaveMainWindowGeometry();
    void RestoreMainWindowGeometry();
    bool HasSavedGeometry() const { return !m_savedGeometry.isEmpty(); }
    bool IsSavedLayoutEmpty() const override { return m_savedLayout.isEmpty(); }
    void ScheduleRebuild(bool reload) override;
    void RebuildMenuBar() override;
    // A palette the main window adds takes its remembered state; false when
    // none is held under its object name.
    bool RestoreDockWidget(CHmDockWidgetImpl* palette);
    // A palette was shown or hidden: while a drawing is open (and the clean
    // screen, which hides palettes for a while, is off) the current
    // workspace's record of it keeps its real visibility, which the next
    // start shows again.
    void SyncDockWidgetVisibility(const CHmString& objectName, bool visible);
    void EnterStartupLayout();
    void ShowWorkspaceToolbars();
    // The rebuild with reload, around the live interface's rebuild: the
    // reactors hear it start; the window's layout and the customization are
    // saved; everything is released and read again from the files the host
    // names for the current profile. The end brings the window's layout back
    // onto the new tool bars and lets the reactors hear it finish.
    void BeginReload();
    void EndReload();
    // Gives every palette of the main window that the workspace has no
    // record of a record made from the palette.
    void RefreshDockableWindows(CHmUIWorkspaceImpl& workspace) const;
    // The layout in the profile's settings (group "window").
    void WriteLayoutSettings(CHmSettingsImpl& settings);
    void LoadLayoutSettings(CHmSettingsImpl& settings);
    void WriteToolbarSettings(CHmSettingsImpl& settings, const QString& fileName);
    void ReadToolbarSettings(CHmSettingsImpl& settings, const QString& fileName);
    // Full screen with every tool bar and palette but the command line hidden.
    void SetCleanScreen(bool on) override;
    // True while the main window's state is being restored.
    bool IsRestoring() const { return m_restoring; }

    // A tool bar made at run time in the named group (the start-up group is
    // searched last); never written to the file. Null when no group has the name.
    std::shared_ptr<CHmUIToolbarItemImpl> AddTransientToolbar(const QString& toolbarName, const QString& groupName);
    // Hides a root tool bar and takes it out of every workspace and of its group.
    void DestroyToolbar(const std::shared_ptr<CHmUIToolbarItemImpl>& toolbar);
    QString CreateToolbar(const QString& name) override;
    void RemoveToolbar(const QString& objectName) override;

    // ---- context-menu extensions ----
    void AddDefaultContextMenu(CHmUIContextMenuExtension* extension) override;
    void RemoveDefaultContextMenu(CHmUIContextMenuExtension* extension) override;
    // Keyed by the object type name as given.
    void AddObjectContextMenu(const QString& objectType, CHmUIContextMenuExtension* extension) override;
    void RemoveObjectContextMenu(const QString& objectType) override;
    // Keyed by the command name in capitals.
    void AddCommandContextMenu(const QString& command, CHmUIContextMenuExtension* extension) override;
    void RemoveCommandContextMenu(const QString& command) override;
    const std::vector<CHmUIContextMenuExtension*>& GetDefaultContextMenus() const { return m_defaultMenus; }
    CHmUIContextMenuExtension* FindObjectContextMenu(const QString& objectType) const;
    CHmUIContextMenuExtension* FindCommandContextMenu(const QString& command) const;

    // ---- definitions ----
    // With an empty group name the groups are searched in name order.
    CHmUIDefinitionPtr LookUpDefinition(const QString& groupName, const QString& id) const;

    static QString NewUid();
    QString CreateUid() const override { return NewUid(); }

    // Whether the program may write a file at the path: inside one of the
    // profile's folders (partial files named by absolute paths or ".." are
    // read from where they are, but not written there).
    bool IsWritable(const QString& path) const;

private:
    CHmUIGroupImpl* LoadMainGroup();
    void EnterDrawingLayout(bool setMode);
    void EnterStartupSteps();
    void ReturnToStartup();
    void LoadWorkspaces();
    void ChooseCurrentWorkspace();
    QString ResolvePartialFile(const QString& fileName) const;
    static QString SaveTarget(const CHmUIGroupImpl& group);

    // First member: the items' deleters reach it until the very end.
    std::shared_ptr<CHmUIReactors> m_reactors = std::make_shared<CHmUIReactors>();
    CHmUIHost m_host;
    struct LanguageListener;
    std::unique_ptr<LanguageListener> m_languageListener;
    int m_language = -1; // as last heard; a setting to the same value changes nothing
    CHmUIStartupFiles m_files;
    std::map<QString, std::unique_ptr<CHmUIGroupImpl>> m_groups;
    std::map<QString, std::unique_ptr<CHmUIWorkspaceImpl>> m_workspaces;
    std::unique_ptr<CHmUIGroupImpl> m_startupGroup;
    std::unique_ptr<CHmUIWorkspaceImpl> m_startupWorkspace;
    CHmUIWorkspaceImpl* m_currentWorkspace = nullptr;
    CHmUIGroupImpl* m_mainGroup = nullptr;
    std::map<QString, QString> m_iconResources; // resource name -> registered file
    int m_mode = -1;
    bool m_cleanScreen = false;
    bool m_restoring = false;
    QByteArray m_savedLayout;                   // the main window's saveState
    QByteArray m_savedGeometry;                 // the main window's saveGeometry
    std::map<QString, QByteArray> m_paletteStates; // palette object name -> its saved state
    QStringList m_floatingToolbars;             // object names of the floating tool bars
    std::vector<CHmUIContextMenuExtension*> m_defaultMenus;
    std::map<QString, CHmUIContextMenuExtension*> m_objectMenus;
    std::map<QString, CHmUIContextMenuExtension*> m_commandMenus;
    std::shared_ptr<CHmUIMenuItemImpl> m_referencedMenu;
    // What the user did since long operations last asked, and the cursor
    // position they last saw (screen coordinates).
    std::unique_ptr<CHmUIImplEventHandler> m_inputHandler = CHmUIImplEventHandlerImpl::Install();
    QPoint m_inputCursor{0, 0};
};

// Registers a reactor with a manager for the life of the object.
class CHmUIReactorRegistration
{
public:
    CHmUIReactorRegistration(CHmUIImpl& ui, CHmUIReactor& reactor) : m_reactors(ui.GetReactors()), m_reactor(reactor)
    {
        ui.AddReactor(&m_reactor);
    }
    ~CHmUIReactorRegistration()
    {
        if (const auto reactors = m_reactors.lock())
            reactors->Remove(&m_reactor);
    }
    CHmUIReactorRegistration(const CHmUIReactorRegistration&) = delete;
    CHmUIReactorRegistration& operator=(const CHmUIReactorRegistration&) = delete;

private:
    std::weak_ptr<CHmUIReactors> m_reactors; // the manager may go first
    CHmUIReactor& m_reactor;
};
