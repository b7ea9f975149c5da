#pragma once

// The customization items as lower layers, add-ons and the automation server
// see them, and the listeners of the user-interface manager. The items
// themselves live in ui/customization, whose classes implement these.

#include <QString>

#include <memory>
#include <vector>

class QWidget;
class CHmUIGroup;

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

// A grid of commands laid over a digitizing tablet, one command per cell,
// made by the manager (CHmUI::CreateTabletMenu). A grid holds at most 32766
// cells: a count that would pass that, or a negative one, is refused.
class CHmUITabletMenu
{
public:
    virtual ~CHmUITabletMenu() = default;
    virtual int GetRowCount() const = 0;
    // Rows taken away let go of their cells' definitions; new rows are empty.
    // False, and nothing changed, for a count refused.
    virtual bool SetRowCount(int count) = 0;
    virtual int GetColumnCount() const = 0;
    virtual bool SetColumnCount(int count) = 0;
    // The cell's definition; null for an empty cell and outside the grid.
    virtual std::shared_ptr<CHmUIItemDefinition> GetItem(int row, int column) const = 0;
    // Null empties the cell; false outside the grid. The cell holds its
    // definition (its use count) until it changes.
    virtual bool SetItem(int row, int column, const std::shared_ptr<CHmUIItemDefinition>& definition) = 0;
    // The name of the first cell's definition, empty when that cell is
    // empty; a grid without cells raises OdError(eInvalidIndex).
    virtual QString GetName() const = 0;
    virtual bool IsObsolete() const = 0;
    virtual void SetObsolete(bool value) = 0;
    // Always false: tablet menus are not made at run time.
    virtual bool IsTransient() const = 0;
    virtual void SetGroup(CHmUIGroup* group) = 0;
    virtual const QString& GetUid() const = 0;
    virtual void SetUid(const QString& uid) = 0;
};

// The tablet menus of a group (CHmUIGroup::GetTabletMenus), in order.
class CHmUITabletMenusCollection
{
public:
    virtual ~CHmUITabletMenusCollection() = default;
    // Appends the menu (not one already held, nor one the manager did not
    // make); a menu without uid gets one ("TMI_" and the group's counter),
    // one without group the collection's.
    virtual bool Add(const std::shared_ptr<CHmUITabletMenu>& menu) = 0;
    // Takes the menu out and empties its cells; false when it is not held.
    virtual bool Remove(const CHmUITabletMenu* menu) = 0;
    virtual int GetCount() const = 0;
    // Raises OdError(eInvalidIndex) for an index outside 0 .. count - 1.
    virtual std::shared_ptr<CHmUITabletMenu> GetAt(int index) const = 0;
    // Given to every menu held as well.
    virtual void SetGroup(CHmUIGroup* group) = 0;
    virtual QString GetUidPrefix() const = 0;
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
