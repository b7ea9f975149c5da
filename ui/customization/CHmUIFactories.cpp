// The user-interface manager as the kernel's interface offers it: command
// definitions and items handed out through their kernel interfaces, the
// groups and workspaces walked by iterators, and the run-time tool bars.

#include "ui/customization/CHmUIImpl.h"

#include <algorithm>

namespace {

// A shared item lets go of the caller's hold; it dies with the last one.
template <class Kernel>
void LetGo(std::shared_ptr<Kernel>& item)
{
    // The parameter is a reference, so this empties the caller's own variable. The object is
    // destroyed here only if no other shared pointer holds it, and an already empty pointer stays
    // empty without harm.
    item.reset();
}

// Turns a list of weak pointers into owning ones of the interface type, keeping their order.
// Entries whose object has died are left out, so the result can be shorter than the list: three
// roots with the second one expired give two items. A null list gives an empty vector. Kernel has
// to be named by the caller, while Impl is deduced from the argument.
template <class Kernel, class Impl>
std::vector<std::shared_ptr<Kernel>> Locked(const std::vector<std::weak_ptr<Impl>>* roots)
{
    std::vector<std::shared_ptr<Kernel>> items;
    if (roots)
        for (const auto& weak : *roots)
            if (auto item = weak.lock())
                items.push_back(item);
    return items;
}

} // namespace

// ---- definitions ----------------------------------------------------------------------------

std::shared_ptr<CHmUIItemDefinition> CHmUIImpl::FindDefinition(const QString& groupName, const QString& id) const
{
    return LookUpDefinition(groupName, id);
}

std::shared_ptr<CHmUIItemDefinition> CHmUIImpl::CreateDefinition(const QString& id)
{
    return NewDefinition(id);
}

// Removes the definition from no list: it only gives up the caller's hold and leaves that pointer
// null. Code that still needs the definition must keep a copy of the pointer before calling.
void CHmUIImpl::DeleteDefinition(std::shared_ptr<CHmUIItemDefinition>& definition)
{
    LetGo(definition);
}

std::shared_ptr<CHmUIItemDefinition> CHmUIImpl::CreateTransientDefinition(const QString& id)
{
    return NewTransientDefinition(id);
}

void CHmUIImpl::DeleteTransientDefinition(std::shared_ptr<CHmUIItemDefinition>& definition)
{
    DeleteDefinition(definition);
}

// ---- groups and workspaces ------------------------------------------------------------------

std::unique_ptr<CHmUIIterator<CHmUIGroup>> CHmUIImpl::GetGroups() const
{
    return GetGroupIterator(false);
}

std::unique_ptr<CHmUIIterator<CHmUIWorkspace>> CHmUIImpl::GetWorkspaces() const
{
    return GetWorkspaceIterator(false);
}

// ---- menu and tool-bar items ----------------------------------------------------------------

std::shared_ptr<CHmUIMenuItem> CHmUIImpl::CreateMenuItem(int type, const QString& objectType,
                                                         const QString& commandName, const QString& uid)
{
    // Held by its implementation type while it is filled in; the return converts it to the
    // interface pointer, which shares the same ownership.
    std::shared_ptr<CHmUIMenuItemImpl> item = NewMenuItem(type, uid);
    item->SetObjectType(objectType);
    item->SetCommandName(commandName);
    return item;
}

void CHmUIImpl::DeleteMenuItem(std::shared_ptr<CHmUIMenuItem>& item)
{
    LetGo(item);
}

std::shared_ptr<CHmUIMenuItem> CHmUIImpl::CreateTransientMenuItem(int type, const QString& objectType,
                                                                  const QString& commandName, const QString& uid)
{
    std::shared_ptr<CHmUIMenuItemImpl> item = NewTransientMenuItem(type, uid);
    item->SetObjectType(objectType);
    item->SetCommandName(commandName);
    return item;
}

// Goes through DeleteMenuItem, so a change to how ordinary items are released reaches transient
// ones too.
void CHmUIImpl::DeleteTransientMenuItem(std::shared_ptr<CHmUIMenuItem>& item)
{
    DeleteMenuItem(item);
}

std::shared_ptr<CHmUIToolbarItem> CHmUIImpl::CreateToolbarItem(int type, const QString& uid)
{
    return NewToolbarItem(type, uid);
}

std::shared_ptr<CHmUIToolbarItem> CHmUIImpl::CreateTransientToolbarItem(int type)
{
    return NewTransientToolbarItem(type);
}

// A tool bar added through this interface is a transient one.
std::shared_ptr<CHmUIToolbarItem> CHmUIImpl::AddToolbar(const QString& toolbarName, const QString& groupName)
{
    return AddTransientToolbar(toolbarName, groupName);
}

void CHmUIImpl::DestroyToolbar(const std::shared_ptr<CHmUIToolbarItem>& toolbar)
{
    // Passing own rather than toolbar matters: toolbar would match this same method again and
    // recurse without end. When ImplOf yields nothing, the call does nothing. Unlike the Delete
    // methods, this leaves the caller's pointer set.
    if (const auto own = ImplOf<CHmUIToolbarItemImpl>(toolbar))
        DestroyToolbar(own);
}

std::vector<std::shared_ptr<CHmUIMenuItem>> CHmUIImpl::GetRootMenuItems() const
{
    // The cast selects the non-const overload of the same name, which gives the list of weak
    // pointers. Without it the call would name this const method, whose vector Locked cannot take.
    return Locked<CHmUIMenuItem>(const_cast<CHmUIImpl*>(this)->GetRootMenuItems());
}

std::vector<std::shared_ptr<CHmUIToolbarItem>> CHmUIImpl::GetRootToolbarItems() const
{
    // The vector is a snapshot that shares ownership: its items stay alive as long as the caller
    // keeps it, and later changes to the root list don't show in it.
    return Locked<CHmUIToolbarItem>(const_cast<CHmUIImpl*>(this)->GetRootToolbarItems());
}

// ---- keys, buttons, double clicks, tablet menus ---------------------------------------------

std::shared_ptr<CHmUIDoubleClickAction> CHmUIImpl::CreateDoubleClickAction(const QString& className)
{
    // The returned pointer is the action's only hold at this point, so the action dies if the
    // caller drops it.
    auto action = std::make_shared<CHmUIDoubleClickActionImpl>();
    action->className = className;
    return action;
}

void CHmUIImpl::DeleteDoubleClickAction(std::shared_ptr<CHmUIDoubleClickAction>& action)
{
    LetGo(action);
}

std::shared_ptr<CHmUIAccelerator> CHmUIImpl::CreateAccelerator(const std::shared_ptr<CHmUIItemDefinition>& definition,
                                                               const QString& uid)
{
    auto accelerator = std::make_shared<CHmUIAcceleratorImpl>();
    accelerator->SetUid(uid);
    // The definition comes in as its interface, and ImplOf recovers the implementation pointer
    // that the accelerator is given.
    accelerator->SetDefinition(ImplOf<CHmUIItemDefinitionImpl>(definition));
    return accelerator;
}

void CHmUIImpl::DeleteAccelerator(std::shared_ptr<CHmUIAccelerator>& accelerator)
{
    LetGo(accelerator);
}

std::shared_ptr<CHmUIButton> CHmUIImpl::CreateButton(const std::shared_ptr<CHmUIItemDefinition>& definition,
                                                     int buttonNumber)
{
    auto button = std::make_shared<CHmUIButtonImpl>();
    // The number is stored as passed, with no range applied here.
    button->buttonNumber = buttonNumber;
    button->SetDefinition(ImplOf<CHmUIItemDefinitionImpl>(definition));
    return button;
}

void CHmUIImpl::DeleteButton(std::shared_ptr<CHmUIButton>& button)
{
    LetGo(button);
}

std::shared_ptr<CHmUITabletMenu> CHmUIImpl::CreateTabletMenu()
{
    return std::make_shared<CHmUITabletMenuImpl>();
}

void CHmUIImpl::DeleteTabletMenu(std::shared_ptr<CHmUITabletMenu>& menu)
{
    LetGo(menu);
}

std::shared_ptr<CHmUITempOverrideKey> CHmUIImpl::CreateTempOverrideKey(const QString& uid)
{
    auto key = std::make_shared<CHmUITempOverrideKeyImpl>();
    key->SetUid(uid);
    return key;
}

void CHmUIImpl::DeleteTempOverrideKey(std::shared_ptr<CHmUITempOverrideKey>& key)
{
    // As with the other Delete methods, a second call on the same variable does nothing, because
    // the first left it null.
    LetGo(key);
}
