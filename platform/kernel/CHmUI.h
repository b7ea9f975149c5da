#pragma once

// The user-interface manager as lower layers see it: the customization
// groups and workspaces live in ui/, which registers the manager with the
// system services at start-up (CHmSystemServices::GetUI).

#include "kernel/CHmString.h"
#include "kernel/CHmUIItems.h"

#include <QString>

#include <memory>
#include <vector>

// One customization group: one customization file in memory.
class CHmUIGroup
{
public:
    virtual ~CHmUIGroup() = default;
    // The group's name: its key among the manager's groups.
    virtual const QString& GetName() const = 0;
    virtual const QString& GetId() const = 0;
    // The file the group was read from and is written to; empty for a
    // group made at run time.
    virtual const QString& GetFileName() const = 0;
    // The group of the profile's main customization file.
    virtual bool IsMain() const = 0;
    // Made at run time: never written, never listed as a partial file.
    virtual bool IsTransient() const = 0;
    // The group's tablet menus; the group owns them.
    virtual CHmUITabletMenusCollection& GetTabletMenus() = 0;
};

// One workspace: the menus, tool bars and palettes shown together, kept in
// a file of its own.
class CHmUIWorkspace
{
public:
    virtual ~CHmUIWorkspace() = default;
    virtual const QString& GetName() const = 0;
    virtual const QString& GetFilePath() const = 0;
};

// Walks the manager's groups or workspaces in name order; the caller owns
// the iterator.
template <class T> class CHmUIIterator
{
public:
    virtual ~CHmUIIterator() = default;
    virtual bool IsDone() const = 0;
    virtual void Next() = 0;
    // Back to the first entry; true when only the extra entry (the
    // start-up group or workspace) is left to visit.
    virtual bool Reset() = 0;
    virtual T* Current() const = 0;
};

class CHmUI
{
public:
    virtual ~CHmUI() = default;
    // Reads the customization the program names for the current profile:
    // the start-up menu, the main file with its partial files and the
    // workspaces; the current workspace is the one the profile names.
    virtual void Initialize() = 0;
    // Writes every customization group and workspace back to its file;
    // false when a file could not be written (the old one is then kept).
    virtual bool SaveAll() = 0;
    // Loads a partial customization file and registers its group.
    virtual bool LoadPartialCustomizationFile(const CHmString& fileName) = 0;

    // ---- command definitions ----
    // Items are shared: an item is destroyed (and the reactors hear of it)
    // when its last holder, the caller or a collection, lets go of it.
    // The definition of the id in the named group, or in the first group
    // (name order) that has one when the name is empty; null for an empty id.
    virtual std::shared_ptr<CHmUIItemDefinition> FindDefinition(const QString& groupName, const QString& id) const = 0;
    virtual std::shared_ptr<CHmUIItemDefinition> CreateDefinition(const QString& id) = 0;
    // Lets go of the caller's hold.
    virtual void DeleteDefinition(std::shared_ptr<CHmUIItemDefinition>& definition) = 0;
    // Takes the definition out of every group; false while an item is bound
    // to it or when no group held it.
    virtual bool RemoveDefinition(const CHmUIItemDefinition* definition) = 0;

    // ---- groups ----
    // Holds the group under its name; false (the group stays with the
    // caller) when the name is taken or the group was not made by this
    // manager. A group read from a partial file joins the main group's list
    // of partial files.
    virtual bool AddGroup(std::unique_ptr<CHmUIGroup>& group) = 0;
    // False for the main group and for a name no group has. The group's
    // menus and tool bars leave every workspace and the window.
    virtual bool RemoveGroup(const QString& name) = 0;
    virtual CHmUIGroup* GetStartupGroup() const = 0;
    virtual CHmUIWorkspace* GetStartupWorkspace() const = 0;
    virtual CHmUIGroup* FindGroup(const QString& name) const = 0;
    // In name order, without the start-up group.
    virtual std::unique_ptr<CHmUIIterator<CHmUIGroup>> GetGroups() const = 0;

    // ---- workspaces ----
    // False (the workspace stays with the caller) when the name is taken.
    virtual bool AddWorkspace(std::unique_ptr<CHmUIWorkspace>& workspace) = 0;
    // Forgets the workspace and deletes its file; false when it is not held.
    virtual bool RemoveWorkspace(CHmUIWorkspace* workspace) = 0;
    virtual CHmUIWorkspace* FindWorkspace(const QString& name) const = 0;
    // In name order, without the start-up workspace.
    virtual std::unique_ptr<CHmUIIterator<CHmUIWorkspace>> GetWorkspaces() const = 0;
    virtual CHmUIWorkspace* GetCurrentWorkspace() const = 0;
    // Stores it (and its name in the profile); the caller rebuilds the
    // user interface (ScheduleRebuild).
    virtual void SetCurrentWorkspace(CHmUIWorkspace* workspace) = 0;
    // A new identifier in braces ("{xxxxxxxx-xxxx-...}").
    virtual QString CreateUid() const = 0;
    // A new group of that name and file, with a new id; not yet held (AddGroup).
    virtual std::unique_ptr<CHmUIGroup> CreateGroup(const QString& name, const QString& path) = 0;
    // A new group made at run time: no file, never written.
    virtual std::unique_ptr<CHmUIGroup> CreateTransientGroup(const QString& name) = 0;
    // A new workspace read from the file at path when there is one; not yet held.
    virtual std::unique_ptr<CHmUIWorkspace> CreateWorkspace(const QString& name, const QString& path) = 0;

    // ---- items ----
    // A menu, entry or separator (type 0) for the object type's or the
    // command's context menu (either may be empty).
    virtual std::shared_ptr<CHmUIMenuItem> CreateMenuItem(int type, const QString& objectType,
                                                          const QString& commandName, const QString& uid) = 0;
    virtual void DeleteMenuItem(std::shared_ptr<CHmUIMenuItem>& item) = 0;
    virtual std::shared_ptr<CHmUIToolbarItem> CreateToolbarItem(int type, const QString& uid) = 0;
    // Lets go of the caller's hold; a tool bar whose widget was built for
    // this very item loses the widget when no one else holds it.
    virtual void DeleteToolbarItem(std::shared_ptr<CHmUIToolbarItem>& item) = 0;
    virtual std::shared_ptr<CHmUIDoubleClickAction> CreateDoubleClickAction(const QString& className) = 0;
    virtual void DeleteDoubleClickAction(std::shared_ptr<CHmUIDoubleClickAction>& action) = 0;
    // Bound to the definition (null: to none).
    virtual std::shared_ptr<CHmUIAccelerator> CreateAccelerator(const std::shared_ptr<CHmUIItemDefinition>& definition,
                                                                const QString& uid) = 0;
    virtual void DeleteAccelerator(std::shared_ptr<CHmUIAccelerator>& accelerator) = 0;
    virtual std::shared_ptr<CHmUIButton> CreateButton(const std::shared_ptr<CHmUIItemDefinition>& definition,
                                                      int buttonNumber) = 0;
    virtual void DeleteButton(std::shared_ptr<CHmUIButton>& button) = 0;
    virtual std::shared_ptr<CHmUITabletMenu> CreateTabletMenu() = 0;
    virtual void DeleteTabletMenu(std::shared_ptr<CHmUITabletMenu>& menu) = 0;
    virtual std::shared_ptr<CHmUITempOverrideKey> CreateTempOverrideKey(const QString& uid) = 0;
    virtual void DeleteTempOverrideKey(std::shared_ptr<CHmUITempOverrideKey>& key) = 0;

    // ---- tool bars made at run time ----
    // A tool bar of that name in the named group (the start-up group is
    // searched last), never written to a file; null when no group has the name.
    virtual std::shared_ptr<CHmUIToolbarItem> AddToolbar(const QString& toolbarName, const QString& groupName) = 0;
    // A tool bar of that name in the main group, never written to its
    // file, built and shown at once; the object name of its widget (empty
    // when there is no main group or no main window to show it in).
    virtual QString CreateToolbar(const QString& name) = 0;
    // Takes the tool bar whose widget has the object name out of the main
    // group and deletes it with its widget.
    virtual void RemoveToolbar(const QString& objectName) = 0;

    // ---- what add-ons add to the right-click menus ----
    // The extension stays with the caller, who removes it before it dies.
    virtual void AddDefaultContextMenu(CHmUIContextMenuExtension* extension) = 0;
    virtual void RemoveDefaultContextMenu(CHmUIContextMenuExtension* extension) = 0;
    // Keyed by the object type name as given; a second add replaces the first.
    virtual void AddObjectContextMenu(const QString& objectType, CHmUIContextMenuExtension* extension) = 0;
    virtual void RemoveObjectContextMenu(const QString& objectType) = 0;
    // Keyed by the command name in capitals.
    virtual void AddCommandContextMenu(const QString& command, CHmUIContextMenuExtension* extension) = 0;
    virtual void RemoveCommandContextMenu(const QString& command) = 0;

    // The menus that menu macros refer to ("$P0=alias", then "$P0=*"): only
    // number 0 keeps one. Names the menu the groups find first by that alias;
    // false when no group has it or the number is not 0.
    virtual bool ReferenceMenuByAlias(int number, const CHmString& alias)
    {
        (void)number;
        (void)alias;
        return false;
    }
    // Shows the referenced menu at the cursor; false when there is none, or
    // while the program has no menu widgets to show it with.
    virtual bool PopUpReferencedMenu(int number)
    {
        (void)number;
        return false;
    }

    // ---- what the drawing views' mouse asks for ----
    // A plain right-button release in a drawing view: shows the shortcut
    // menu that fits the situation (a command runs, objects are selected, or
    // neither), or enters the command line's text when the menu is off for
    // it. False when nothing happened; the caller then runs the right
    // button's action.
    virtual bool ShowShortcutMenu() { return false; }
    // Runs the customized action of a mouse button (2 right, 3 middle) for a
    // click kind (0 plain, 1 Shift, 2 Ctrl, 3 Ctrl+Shift).
    virtual void ExecuteButtonAction(int button, int kind)
    {
        (void)button;
        (void)kind;
    }
    // The middle button's double click.
    virtual void ExecuteMiddleButtonDoubleClick() {}
    // A left double click while nothing runs: the double-click action of the
    // single selected object.
    virtual void ExecuteDoubleClickAction() {}
    // A menu-command string of the add-on interface ("G", "P" or "M" form):
    // queries or changes the marks of a menu entry, or evaluates DIESEL.
    // 5100 with out set, 5000 when there is no target or value, -5001 for an
    // empty DIESEL result.
    virtual int ExecuteMenuCommand(const CHmString& command, CHmString& out)
    {
        (void)command;
        out = CHmString();
        return 5000;
    }

    // For long operations: whether the user pressed a mouse button, turned
    // the wheel, moved the mouse or pressed a key (the kinds asked for)
    // since the last reset. A moved cursor counts for buttons and moves.
    virtual bool IsUserInputPending(bool buttons, bool wheel, bool move, bool keyboard)
    {
        (void)buttons;
        (void)wheel;
        (void)move;
        (void)keyboard;
        return false;
    }
    virtual void ResetUserInput() {}

    // Rebuilds menus, tool bars and shortcut keys once the event loop runs;
    // with reload the customization is saved and read again first.
    virtual void ScheduleRebuild(bool reload) = 0;
    // The menu bar again from the root menus on screen, at once.
    virtual void RebuildMenuBar() = 0;
    // The clean screen: the main window full screen with every tool bar and
    // palette but the command line hidden; off shows them as they were.
    virtual void SetCleanScreen(bool on) { (void)on; }

    // Each reactor is told once of every event, in the order of
    // registration; false when it was already (or is no longer) registered.
    virtual bool AddReactor(CHmUIReactor* reactor) = 0;
    virtual bool RemoveReactor(CHmUIReactor* reactor) = 0;

    // ---- items made at run time: never written to any file ----
    virtual std::shared_ptr<CHmUIItemDefinition> CreateTransientDefinition(const QString& id) = 0;
    virtual void DeleteTransientDefinition(std::shared_ptr<CHmUIItemDefinition>& definition) = 0;
    virtual std::shared_ptr<CHmUIMenuItem> CreateTransientMenuItem(int type, const QString& objectType,
                                                                   const QString& commandName, const QString& uid) = 0;
    virtual void DeleteTransientMenuItem(std::shared_ptr<CHmUIMenuItem>& item) = 0;
    virtual std::shared_ptr<CHmUIToolbarItem> CreateTransientToolbarItem(int type) = 0;
    // Hides a root tool bar and takes it out of every workspace and of its group.
    virtual void DestroyToolbar(const std::shared_ptr<CHmUIToolbarItem>& toolbar) = 0;
    // The menus and tool bars on screen: the current workspace's in drawing
    // mode, else the start-up workspace's; no tool bars while the clean
    // screen is on.
    virtual std::vector<std::shared_ptr<CHmUIMenuItem>> GetRootMenuItems() const = 0;
    virtual std::vector<std::shared_ptr<CHmUIToolbarItem>> GetRootToolbarItems() const = 0;

    // In name order, with the start-up group (or workspace) last when asked.
    virtual std::unique_ptr<CHmUIIterator<CHmUIGroup>> GetGroupIterator(bool includeStartup) const = 0;
    virtual CHmUIGroup* GetMainGroup() const = 0;
    virtual std::unique_ptr<CHmUIIterator<CHmUIWorkspace>> GetWorkspaceIterator(bool includeStartup) const = 0;
    // The groups held, the start-up group not counted.
    virtual int GetGroupCount() const = 0;
    // True when no layout of the main window was kept (the first run).
    virtual bool IsSavedLayoutEmpty() const = 0;
};
