#pragma once

// The customization items as lower layers, add-ons and the automation server
// see them, and the listeners of the user-interface manager. The items
// themselves live in ui/customization, whose classes implement these.

#include <QString>

#include <vector>

class QWidget;

// A command definition: what a menu entry, a button or a key runs.
class CHmUIItemDefinition
{
public:
    virtual ~CHmUIItemDefinition() = default;
    virtual const QString& GetId() const = 0;
    virtual const QString& GetName() const = 0;
    virtual const QString& GetCommand() const = 0;
    // Made at run time: never written to a file.
    virtual bool IsTransient() const = 0;
    // The number of items bound to the definition.
    virtual int GetUseCount() const = 0;
};

// A menu, a menu entry or a separator.
class CHmUIMenuItem
{
public:
    virtual ~CHmUIMenuItem() = default;
    virtual const QString& GetUid() const = 0;
    virtual const QString& GetName() const = 0;
    virtual bool IsTransient() const = 0;
};

// A tool bar, a button of one or a separator.
class CHmUIToolbarItem
{
public:
    virtual ~CHmUIToolbarItem() = default;
    virtual const QString& GetUid() const = 0;
    virtual const QString& GetName() const = 0;
    virtual bool IsTransient() const = 0;
};

// A shortcut key bound to a definition.
class CHmUIAccelerator
{
public:
    virtual ~CHmUIAccelerator() = default;
    virtual const QString& GetUid() const = 0;
};

// The action of a mouse button (or a click of it with Shift or Ctrl).
class CHmUIButton
{
public:
    virtual ~CHmUIButton() = default;
    virtual const QString& GetUid() const = 0;
};

// What a double click on an object of one class runs.
class CHmUIDoubleClickAction
{
public:
    virtual ~CHmUIDoubleClickAction() = default;
    virtual const QString& GetUid() const = 0;
};

// A grid of commands laid over a digitizing tablet.
class CHmUITabletMenu
{
public:
    virtual ~CHmUITabletMenu() = default;
    virtual const QString& GetUid() const = 0;
};

// A key that changes a drawing aid while it is held down.
class CHmUITempOverrideKey
{
public:
    virtual ~CHmUITempOverrideKey() = default;
    virtual const QString& GetUid() const = 0;
};

// Listens to the manager: the items made and destroyed, and the events of
// the menus and tool bars built from them. A reactor registers with the
// manager (CHmUI::AddReactor) and removes itself before it dies.
class CHmUIReactor
{
public:
    virtual ~CHmUIReactor() = default;
    virtual void OnToolbarItemCreated(CHmUIToolbarItem* /*item*/) {}
    virtual void OnDefinitionCreated(CHmUIItemDefinition* /*definition*/) {}
    virtual void OnMenuItemCreated(CHmUIMenuItem* /*item*/) {}
    // Sent before the object is destroyed.
    virtual void OnToolbarItemDeleted(CHmUIToolbarItem* /*item*/) {}
    virtual void OnDefinitionDeleted(CHmUIItemDefinition* /*definition*/) {}
    virtual void OnMenuItemDeleted(CHmUIMenuItem* /*item*/) {}
    // A root tool bar shown or hidden.
    virtual void OnToolbarShown(CHmUIToolbarItem* /*item*/, bool /*shown*/) {}
    // The widget built for a root tool bar.
    virtual void OnToolbarCreated(CHmUIToolbarItem* /*item*/, QWidget* /*toolbar*/) {}
    virtual void OnMenuAboutToShow(CHmUIMenuItem* /*item*/) {}
    virtual void OnReloadStarting() {}
    virtual void OnReloadFinished() {}
};

// Contributes entries to a context menu (add-on code): the menu item for
// the object type and the selected objects, or null; Done follows every
// GetMenuItem.
class CHmUIContextMenuExtension
{
public:
    virtual ~CHmUIContextMenuExtension() = default;
    virtual CHmUIMenuItem* GetMenuItem(const QString& objectType, const std::vector<unsigned long long>& objectIds) = 0;
    virtual void Done() = 0;
};
