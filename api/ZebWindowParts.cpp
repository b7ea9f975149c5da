// Parts of the main window that modules reach: its title, the scroll bars of
// the active drawing's window, entries of their own in the right-click menus
// and tool bars of their own whose buttons run the customization's commands.
//
// Menu entries and tool bars belong to the module that made them: only it
// changes or removes them, and they go when it is unloaded.

#include "api/CZEBModules.h"
#include "api/ZebScreenSlots.h"
#include "api/ZebSystemCalls.h"

#include "kernel/CHmMainFrame.h"
#include "kernel/CHmSystemServices.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIReactor.h"
#include "ui/live/CHmLiveUI.h"

#include <QFileInfo>
#include <QScrollBar>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using ZebSystem::Call;
using ZebSystem::Text;

namespace {

// Modules pass the kind as a plain int, so AddMenuEntry checks it against the first and last value
// here. That check needs the values to stay contiguous, and the switches below treat whatever is
// neither default nor object as a command.
enum MenuKind
{
    kDefaultMenu = 0,
    kObjectMenu = 1,
    kCommandMenu = 2
};

// Looked up on each call and not kept. The callers test for null, as the services may be absent.
CHmUIImpl* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? CHmUIImpl::From(services->GetUI()) : nullptr;
}

// One entry a module gives a right-click menu: its label running its macro.
class ModuleMenuEntry : public CHmUIContextMenuExtension
{
public:
    ModuleMenuEntry(int kind, const QString& name, std::shared_ptr<CHmUIMenuItemImpl> item)
        : m_kind(kind), m_name(name), m_item(std::move(item))
    {
    }
    // Gives the same item whatever is selected, and null once Release has run. The entry keeps
    // ownership, so the pointer is good only until then.
    CHmUIMenuItem* GetMenuItem(const QString&, const std::vector<unsigned long long>&) override
    {
        return m_item.get();
    }
    void Done() override {}

    int Kind() const { return m_kind; }
    const QString& Name() const { return m_name; }
    CHmUIMenuItemImpl& Item() { return *m_item; }
    // Once the entry is off the menus: its item and the definition it runs
    // go back to the manager.
    void Release(CHmUI& ui)
    {
        // Release empties m_item, so a second call does nothing.
        if (!m_item)
            return;
        // Held here before the item lets go of it, so that the definition is still alive to be
        // handed to the manager.
        std::shared_ptr<CHmUIItemDefinition> definition = m_item->GetDefinition().ptr();
        m_item->SetDefinition(nullptr);
        ui.DeleteTransientDefinition(definition);
        // The move leaves m_item null and gives the pointer the base type that the manager's call
        // takes.
        std::shared_ptr<CHmUIMenuItem> item = std::move(m_item);
        ui.DeleteTransientMenuItem(item);
    }

private:
    int m_kind;
    QString m_name;
    std::shared_ptr<CHmUIMenuItemImpl> m_item;
};

using Entries = std::vector<std::unique_ptr<ModuleMenuEntry>>;

// Entries by the module that made them. The menus are given raw pointers to the entries, so each
// sits in its own unique_ptr: its address stays the same when the vector grows.
std::map<const void*, Entries>& MenuEntries()
{
    static std::map<const void*, Entries> entries;
    return entries;
}

bool SameName(int kind, const QString& a, const QString& b)
{
    // Object types keep their case in the manager; command names do not.
    return kind == kObjectMenu ? a == b : a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name does not count for the default menu, so a module has at most one entry there: adding
// "A" and then "B" with kind 0 changes the first entry. Looking up a module that has no entries
// leaves an empty list for it in the map.
ModuleMenuEntry* FindEntry(const void* module, int kind, const QString& name)
{
    for (const auto& entry : MenuEntries()[module])
        if (entry->Kind() == kind && (kind == kDefaultMenu || SameName(kind, entry->Name(), name)))
            return entry.get();
    return nullptr;
}

// The extension registered for a name, whoever registered it.
CHmUIContextMenuExtension* Registered(CHmUIImpl& ui, int kind, const QString& name)
{
    return kind == kObjectMenu ? ui.FindObjectContextMenu(name) : ui.FindCommandContextMenu(name);
}

// Takes the entry off the menus and releases its item, but leaves it in MenuEntries. The caller
// erases it there afterwards, because destroying it first would leave the manager with a dangling
// pointer.
void Unregister(CHmUIImpl& ui, ModuleMenuEntry& entry)
{
    CHmUI& manager = ui;
    switch (entry.Kind()) {
    case kDefaultMenu: manager.RemoveDefaultContextMenu(&entry); break;
    case kObjectMenu:
        // Removal goes by name, so first make sure the name still leads to this entry and not to
        // another extension.
        if (ui.FindObjectContextMenu(entry.Name()) == &entry)
            manager.RemoveObjectContextMenu(entry.Name());
        break;
    default:
        if (ui.FindCommandContextMenu(entry.Name()) == &entry)
            manager.RemoveCommandContextMenu(entry.Name());
        break;
    }
    // Last, because GetMenuItem has nothing to give after this.
    entry.Release(manager);
}

// Serves new entries and changed ones alike. The definition is made only when the item has none,
// so a changed entry keeps the one it has.
void SetEntry(CHmUIImpl& ui, CHmUIMenuItemImpl& item, const QString& label, const QString& macro)
{
    item.SetName(label);
    if (!item.GetDefinition())
        item.SetDefinition(CHmUIImpl::ImplOf<CHmUIItemDefinitionImpl>(ui.CreateTransientDefinition(ui.CreateUid())));
    item.GetDefinition()->SetName(label);
    // A macro's trailing blank is its Enter.
    item.GetDefinition()->SetCommandUntrimmed(macro);
}

// Adds the running module's entry, or changes the one it already has for that kind and name. Bad
// arguments set ERRNO; the other refusals only return the error.
int AddMenuEntry(CZEBWrapper& wrapper, int kind, const QString& name, const QString& label, const QString& macro)
{
    const void* module = CZEBModules::Running();
    CHmUIImpl* ui = Manager();
    // The macro is not trimmed for the test, since a blank in it has meaning: a macro of one blank
    // passes, while a label of one blank is refused.
    if (kind < kDefaultMenu || kind > kCommandMenu || label.trimmed().isEmpty() || macro.isEmpty()
        || (kind != kDefaultMenu && name.trimmed().isEmpty())) {
        wrapper.SetErrno(ZEB_ERRNO_BAD_TYPE);
        return ZEB_RTERROR;
    }
    if (!module || !ui)
        return ZEB_RTERROR;
    // Must come before the test for registered names, which would otherwise find the module's own
    // entry and refuse the change.
    if (ModuleMenuEntry* held = FindEntry(module, kind, name)) {
        SetEntry(*ui, held->Item(), label, macro);
        return ZEB_RTNORM;
    }
    // Another module's entry for that object type or command stays.
    if (kind != kDefaultMenu && Registered(*ui, kind, name))
        return ZEB_RTERROR;
    auto entry = std::make_unique<ModuleMenuEntry>(kind, name, CHmUIImpl::ImplOf<CHmUIMenuItemImpl>(ui->CreateTransientMenuItem(0, QString(), QString(), QString())));
    // Filled in before it is registered, so the menus are not given an entry without label or
    // macro.
    SetEntry(*ui, entry->Item(), label, macro);
    CHmUI& manager = *ui;
    switch (kind) {
    case kDefaultMenu: manager.AddDefaultContextMenu(entry.get()); break;
    case kObjectMenu: manager.AddObjectContextMenu(name, entry.get()); break;
    default: manager.AddCommandContextMenu(name, entry.get()); break;
    }
    // Moving the unique_ptr leaves the entry where it is, so the pointer just registered stays
    // good.
    MenuEntries()[module].push_back(std::move(entry));
    return ZEB_RTNORM;
}

int RemoveMenuEntry(int kind, const QString& name)
{
    const void* module = CZEBModules::Running();
    CHmUIImpl* ui = Manager();
    // Testing the module first keeps a null key out of the map.
    ModuleMenuEntry* entry = module ? FindEntry(module, kind, name) : nullptr;
    if (!ui || !entry)
        return ZEB_RTERROR;
    Unregister(*ui, *entry);
    Entries& entries = MenuEntries()[module];
    // Found by address, not by name. This destroys the entry, so it comes after Unregister.
    entries.erase(std::find_if(entries.begin(), entries.end(), [entry](const auto& held) { return held.get() == entry; }));
    return ZEB_RTNORM;
}

// ---- tool bars --------------------------------------------------------------------------------

// The name of the group that holds a module's tool bars: its file's.
std::map<const void*, QString>& ModuleGroups()
{
    static std::map<const void*, QString> groups;
    return groups;
}

// The module's group, made at first need. The map keeps its name and not a pointer, as the group
// can be removed in between; each call finds it again by name.
CHmUIGroupImpl* ModuleGroup(CHmUIImpl& ui, const CZEBModule& module)
{
    auto& groups = ModuleGroups();
    const auto held = groups.find(&module);
    if (held != groups.end()) {
        if (CHmUIGroupImpl* group = ui.FindGroup(held->second))
            return group;
        groups.erase(held); // removed since (MenuRemoveW): made anew
    }
    // Only the last suffix goes: "tools.v2.dll" gives "tools.v2".
    const QString name = QFileInfo(module.path).completeBaseName();
    // A group of that name that is not the module's (a loaded file's) stays as it is.
    if (name.isEmpty() || ui.FindGroup(name))
        return nullptr;
    CHmUI& manager = ui;
    std::unique_ptr<CHmUIGroup> made = manager.CreateTransientGroup(name);
    if (!manager.AddGroup(made))
        return nullptr;
    // Recorded only once the group has been added, so ModuleUnloaded does not remove a group that
    // the module did not make.
    groups[&module] = name;
    return ui.FindGroup(name);
}

int AddToolbarButton(CZEBWrapper& wrapper, const QString& toolbarName, const QString& id)
{
    const CZEBModule* module = CZEBModules::Running();
    CHmUIImpl* ui = Manager();
    if (toolbarName.trimmed().isEmpty() || id.isEmpty()) {
        wrapper.SetErrno(ZEB_ERRNO_BAD_TYPE);
        return ZEB_RTERROR;
    }
    if (!module || !ui)
        return ZEB_RTERROR;
    const CHmUIDefinitionPtr definition = CHmUIImpl::ImplOf<CHmUIItemDefinitionImpl>(ui->FindDefinition(QString(), id));
    // An unknown definition id stops here, before a group is made for nothing.
    CHmUIGroupImpl* group = definition ? ModuleGroup(*ui, *module) : nullptr;
    if (!group)
        return ZEB_RTERROR;
    std::shared_ptr<CHmUIToolbarItemImpl> toolbar;
    // Only the module's own group is searched, and the name must match in case.
    for (const auto& item : group->GetToolbars().Items())
        if (item && item->GetName() == toolbarName)
            toolbar = item;
    if (!toolbar)
        toolbar = CHmUIImpl::ImplOf<CHmUIToolbarItemImpl>(ui->AddToolbar(toolbarName, group->GetName()));
    if (!toolbar)
        return ZEB_RTERROR;
    // Each call appends a new button, so the same id given twice shows twice.
    std::shared_ptr<CHmUIToolbarItemImpl> button = CHmUIImpl::ImplOf<CHmUIToolbarItemImpl>(ui->CreateTransientToolbarItem(0));
    button->SetName(definition->GetName());
    button->SetDefinition(definition);
    toolbar->GetSubItems().Append(button);
    // A tool bar already on screen has to be refilled to show the new button; one not shown is
    // turned on instead.
    if (ui->IsToolbarShown(*toolbar))
        HmLiveUI::RefillToolbarWidget(*toolbar);
    else
        ui->SetToolbarShown(toolbar, true);
    HmLiveUI::ScheduleRebuild();
    return ZEB_RTNORM;
}

// ---- the main frame ---------------------------------------------------------------------------

CHmMainFrame* Frame()
{
    return HmUI::MainFrame();
}

} // namespace

namespace ZebWindowParts {

// The address serves only as a key and is not followed. The module's records are dropped even when
// there is no manager left to take the entries and tool bars from.
void ModuleUnloaded(const void* module)
{
    CHmUIImpl* ui = Manager();
    const auto entries = MenuEntries().find(module);
    if (entries != MenuEntries().end()) {
        if (ui)
            for (const auto& entry : entries->second)
                Unregister(*ui, *entry);
        MenuEntries().erase(entries);
    }
    const auto group = ModuleGroups().find(module);
    if (group != ModuleGroups().end()) {
        if (ui) {
            // Walks a copy of the list, so that destroying tool bars cannot disturb the loop.
            if (CHmUIGroupImpl* held = ui->FindGroup(group->second))
                for (const auto& toolbar : std::vector<std::shared_ptr<CHmUIToolbarItemImpl>>(
                         held->GetToolbars().Items().begin(), held->GetToolbars().Items().end()))
                    static_cast<CHmUI*>(ui)->DestroyToolbar(toolbar);
            ui->RemoveGroup(group->second);
            HmLiveUI::ScheduleRebuild();
        }
        ModuleGroups().erase(group);
    }
}

} // namespace ZebWindowParts

int Slot_SetTitleW(ZebApi api, const zeb_wchar* text)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        CHmMainFrame* frame = Frame();
        if (!frame)
            return int(ZEB_RTERROR);
        frame->SetTitle(CHmString(Text(text)));
        return int(ZEB_RTNORM);
    });
}

int Slot_GetScrollBarsW(ZebApi api, int* horizontal, int* vertical)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        CHmMainFrame* frame = Frame();
        QScrollBar* across = frame ? frame->GetHorizontalScrollBar() : nullptr;
        QScrollBar* down = frame ? frame->GetVerticalScrollBar() : nullptr;
        // Both positions are written or neither is.
        if (!across || !down || !horizontal || !vertical)
            return int(ZEB_RTERROR);
        *horizontal = across->value();
        *vertical = down->value();
        return int(ZEB_RTNORM);
    });
}

int Slot_SetScrollBarsW(ZebApi api, int horizontal, int vertical)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        CHmMainFrame* frame = Frame();
        QScrollBar* across = frame ? frame->GetHorizontalScrollBar() : nullptr;
        QScrollBar* down = frame ? frame->GetVerticalScrollBar() : nullptr;
        if (!across || !down)
            return int(ZEB_RTERROR);
        // A negative value passes and leaves its bar alone. For a bar from 0 to 100, 100 is
        // accepted, 101 refused and -1 means no change.
        const auto within = [](const QScrollBar& bar, int value) {
            return value < 0 || (value >= bar.minimum() && value <= bar.maximum());
        };
        // Both values are tested before either bar moves, so a refused call changes nothing.
        if (!within(*across, horizontal) || !within(*down, vertical)) {
            wrapper.SetErrno(ZEB_ERRNO_BAD_TYPE);
            return int(ZEB_RTERROR);
        }
        // Each bar moves the view as a drag of it would.
        if (horizontal >= 0)
            across->setValue(horizontal);
        if (vertical >= 0)
            down->setValue(vertical);
        return int(ZEB_RTNORM);
    });
}

int Slot_AddContextMenuW(ZebApi api, int kind, const zeb_wchar* name, const zeb_wchar* label, const zeb_wchar* macro)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        return AddMenuEntry(wrapper, kind, Text(name), Text(label), Text(macro));
    });
}

int Slot_RemoveContextMenuW(ZebApi api, int kind, const zeb_wchar* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return RemoveMenuEntry(kind, Text(name)); });
}

int Slot_AddToolbarButtonW(ZebApi api, const zeb_wchar* toolbar, const zeb_wchar* definition)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& wrapper) {
        return AddToolbarButton(wrapper, Text(toolbar), Text(definition));
    });
}
