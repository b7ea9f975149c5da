// The MenuGroups collection and its MenuGroup objects: the customization
// groups the user-interface manager holds. A MenuGroup keeps only its
// group's identifier and finds the group anew on every call, so once the
// group is gone (removed, reloaded away) the object answers E_FAIL instead
// of reaching freed memory.

#include "automation/CHmCadMenuGroups.h"

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadMenuParts.h"
#include "automation/CHmCadPreferencesStores.h"
#include "dispatch/HmResult.h"
#include "kernel/CHmSystemServices.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <map>
#include <tuple>

namespace {

// AcMenuGroupType.
constexpr int32_t acBaseMenuGroup = 0;
// Type answers this for every group but the manager's main one, the start-up group included unless
// it is the main group itself.
constexpr int32_t acPartialMenuGroup = 1;

// Asked for on each call and never stored, so no object here keeps a manager pointer between
// calls. The result may be null, and callers test it before use.
CHmUIImpl* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? CHmUIImpl::From(services->GetUI()) : nullptr;
}

using HmPreferencesStores::AddApplication;
using HmPreferencesStores::Guarded;

// Sets the error text and gives the failure code in one step, so that a handler can simply return
// it.
HRESULT NoManager()
{
    HmSetErrorText(QStringLiteral("The menus are not there."));
    return E_FAIL;
}

// What a group is known by while it is loaded: its identifier, or its name
// for a group made without one.
QString KeyOf(const CHmUIGroupImpl& group)
{
    // The prefix keeps the two kinds of key apart: a group without an identifier named CUSTOM gets
    // "name:CUSTOM", which differs from the key "CUSTOM" of a group with that identifier. Such a
    // group is known by its name alone, so renaming it changes its key, and an object made under
    // the old key no longer finds it.
    return group.GetId().isEmpty() ? QStringLiteral("name:") + group.GetName() : group.GetId();
}

// The loaded group with that key (the start-up group too, which the
// manager orders last); null when gone.
CHmUIGroupImpl* FindGroup(CHmUIImpl& manager, const QString& key)
{
    // A linear search in the manager's order; the first group with the key wins.
    for (CHmUIGroupImpl* group : manager.GroupList(true))
        if (KeyOf(*group) == key)
            return group;
    return nullptr;
}

// Declared ahead because the two classes name each other. The collection's functions that call
// into MenuGroup are defined after that class is complete.
class CHmCadMenuGroup;

// Owns the MenuGroup objects it hands out, while each of them points back without a count.
// Counting both ways would form a cycle that never frees, so the destructor clears the back
// pointers instead.
class CHmCadMenuGroupsImpl : public CHmCadMenuGroups
{
public:
    ~CHmCadMenuGroupsImpl() override;
    const CHmMemberTable& Members() const override;

    // The one object of the group, made on first request.
    CHmDispatchPtr WrapperOf(const CHmUIGroupImpl& group);

private:
    // Keyed by KeyOf, with counted references that stay until the collection goes, even after a
    // group is unloaded. If a group with the same key is loaded later, the old object finds it and
    // works again.
    std::map<QString, CHmRefPtr<CHmCadMenuGroup>> m_wrappers;
};

// Stands for one group by its key alone, never by a pointer to it. It owns the objects for the
// group's menus, tool bars and tablet menus, which point back to it uncounted.
class CHmCadMenuGroup : public CHmDispatch
{
public:
    CHmCadMenuGroup(CHmCadMenuGroupsImpl* parent, const QString& key) : m_parent(parent), m_key(key) {}
    ~CHmCadMenuGroup() override
    {
        // A client may still hold one of these parts after this object is gone, so each is told to
        // drop its back pointer first. A part that was never asked for is null and is skipped.
        for (auto* part : {&m_menus, &m_toolbars, &m_tabletMenus})
            if (*part)
                (*part)->ForgetGroupObject();
    }
    const CHmMemberTable& Members() const override;

    // The group's PopupMenus or Toolbars object, made on first request.
    CHmDispatchPtr Part(bool menus)
    {
        // A reference to the member itself, so that the assignment below fills the slot and later
        // requests find the same object.
        CHmRefPtr<HmMenuParts::GroupPart>& part = menus ? m_menus : m_toolbars;
        if (!part) {
            // The finder captures a copy of the key and not this object, since the part that
            // stores the finder can outlive it.
            const QString key = m_key;
            HmMenuParts::GroupFinder finder = [key]() -> CHmUIGroupImpl* {
                CHmUIImpl* manager = Manager();
                return manager ? FindGroup(*manager, key) : nullptr;
            };
            part = menus ? HmMenuParts::CreatePopupMenus(this, finder) : HmMenuParts::CreateToolbars(this, finder);
        }
        return CHmDispatchPtr(part.get());
    }

    // The group's TabletMenus object, made on first request.
    CHmDispatchPtr TabletMenus()
    {
        if (!m_tabletMenus) {
            const QString key = m_key;
            m_tabletMenus = HmMenuParts::CreateTabletMenus(this, [key]() -> CHmUIGroupImpl* {
                CHmUIImpl* manager = Manager();
                return manager ? FindGroup(*manager, key) : nullptr;
            });
        }
        return CHmDispatchPtr(m_tabletMenus.get());
    }

    // Called by the collection's destructor; from then on the Parent member answers E_FAIL.
    void ForgetParent() { m_parent = nullptr; }
    CHmCadMenuGroupsImpl* Parent() const { return m_parent; }
    // The group, or E_FAIL with words once it is no longer loaded.
    HRESULT WithGroup(const std::function<HRESULT(CHmUIImpl&, CHmUIGroupImpl&)>& body) const
    {
        // The references passed to body hold for that call only and must not be stored, as the
        // group may be unloaded before the next one.
        return Guarded([&] {
            CHmUIImpl* manager = Manager();
            if (!manager)
                return NoManager();
            CHmUIGroupImpl* group = FindGroup(*manager, m_key);
            if (!group) {
                HmSetErrorText(QStringLiteral("The menu group is no longer loaded."));
                return E_FAIL;
            }
            return body(*manager, *group);
        });
    }

private:
    // Not counted; null once the collection is gone.
    CHmCadMenuGroupsImpl* m_parent;
    QString m_key;
    CHmRefPtr<HmMenuParts::GroupPart> m_menus;
    CHmRefPtr<HmMenuParts::GroupPart> m_toolbars;
    CHmRefPtr<HmMenuParts::GroupPart> m_tabletMenus;
};

CHmCadMenuGroupsImpl::~CHmCadMenuGroupsImpl()
{
    // Clients may hold MenuGroup objects longer than the collection, so their parent pointers are
    // cleared before the map lets its references go.
    for (auto& entry : m_wrappers)
        entry.second->ForgetParent();
}

CHmDispatchPtr CHmCadMenuGroupsImpl::WrapperOf(const CHmUIGroupImpl& group)
{
    const QString key = KeyOf(group);
    // The index operator adds an empty slot for a new key, which is filled just below. Asking
    // again for the same group gives the same object, so clients can compare objects for identity.
    CHmRefPtr<CHmCadMenuGroup>& wrapper = m_wrappers[key];
    if (!wrapper)
        wrapper = CHmRefPtr<CHmCadMenuGroup>(new CHmCadMenuGroup(this, key));
    return wrapper;
}

const CHmMemberTable& CHmCadMenuGroupsImpl::Members() const
{
    // Built once, on the first call, and shared by all instances. The handlers therefore capture
    // no object and cast the self they are given.
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadMenuGroups"));
        CHmMember& item = t.Add(QStringLiteral("Item"), 0);
        item.requiredArgs = 1;
        item.maxArgs = 1;
        item.call = [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            return Guarded([&] {
                CHmUIImpl* manager = Manager();
                if (!manager)
                    return NoManager();
                // Item, Count and _NewEnum all use GroupList(true), so positions and the count
                // agree. With a main group, one partial group and the start-up group loaded, Count
                // is 3 and the start-up group comes last.
                const std::vector<CHmUIGroupImpl*> groups = manager->GroupList(true);
                CHmUIGroupImpl* found = nullptr;
                const HRESULT hr = HmPreferencesStores::PickItem(
                    args[0], groups, [](const CHmUIGroupImpl& group) { return group.GetName(); }, found);
                // This return has to come before found is dereferenced below: it is still null
                // when nothing was picked.
                if (HmFailed(hr))
                    return hr;
                result = CHmDispVariant::Object(static_cast<CHmCadMenuGroupsImpl&>(self).WrapperOf(*found).get());
                return S_OK;
            });
        };
        t.Add(QStringLiteral("Count"), 1610743810).get = [](CHmDispatch&, CHmDispVariant& result) {
            return Guarded([&] {
                CHmUIImpl* manager = Manager();
                if (!manager)
                    return NoManager();
                result = CHmDispVariant::I4(int32_t(manager->GroupList(true).size()));
                return S_OK;
            });
        };
        // The loaded groups in Item's order, each as the object Item gives.
        t.Add(QStringLiteral("_NewEnum"), -4).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return Guarded([&] {
                CHmUIImpl* manager = Manager();
                if (!manager)
                    return NoManager();
                // The objects are collected into a snapshot up front, so loading or unloading a
                // group during a client's loop does not disturb the enumeration.
                return HmMenuParts::Enumerate(
                    manager->GroupList(true),
                    [&](const CHmUIGroupImpl* group) {
                        return static_cast<CHmCadMenuGroupsImpl&>(self).WrapperOf(*group);
                    },
                    result);
            });
        };
        AddApplication(t, 1610743811);
        // Registered with the same helper as Application, so the collection's parent is the
        // application object.
        AddApplication(t, 1610743812, "Parent");
        CHmMember& load = t.Add(QStringLiteral("Load"), 1610743813);
        load.requiredArgs = 1;
        // The second argument is accepted so that callers passing BaseMenu do not fail, but it is
        // never read.
        load.maxArgs = 2;
        load.call = [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            QString file;
            // BaseMenu is not used: a file loaded here is always partial.
            const HRESULT hr = HmFromVariant(args[0], file);
            // The file name is converted before the manager is touched, so an argument of the
            // wrong type loads nothing.
            if (HmFailed(hr))
                return hr;
            return Guarded([&] {
                CHmUIImpl* manager = Manager();
                if (!manager)
                    return NoManager();
                CHmUIGroupImpl* group = nullptr;
                // Both the return value and the pointer are tested, because the group is
                // dereferenced below.
                if (!manager->LoadPartialFile(file, &group) || !group) {
                    HmSetErrorText(QStringLiteral("The customization file \"%1\" was not loaded.").arg(file));
                    return E_FAIL;
                }
                result = CHmDispVariant::Object(static_cast<CHmCadMenuGroupsImpl&>(self).WrapperOf(*group).get());
                return S_OK;
            });
        };
        return t;
    }();
    return table;
}

const CHmMemberTable& CHmCadMenuGroup::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadMenuGroup"));
        AddApplication(t, 1610743808);
        t.Add(QStringLiteral("Parent"), 1610743809).get = [](CHmDispatch& self, CHmDispVariant& result) {
            CHmCadMenuGroupsImpl* parent = static_cast<CHmCadMenuGroup&>(self).Parent();
            // Does not go through WithGroup: the parent can be read even after the group is
            // unloaded, and fails only once the collection itself is gone.
            if (!parent)
                return E_FAIL;
            result = CHmDispVariant::Object(parent);
            return S_OK;
        };
        t.Add(QStringLiteral("Name"), 1610743810).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return static_cast<CHmCadMenuGroup&>(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl& group) {
                result = CHmDispVariant::String(group.GetName());
                return S_OK;
            });
        };
        t.Add(QStringLiteral("Type"), 1610743811).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return static_cast<CHmCadMenuGroup&>(self).WithGroup([&](CHmUIImpl& manager, CHmUIGroupImpl& group) {
                // Compares addresses, not names, so a partial group that shares the main group's
                // name still counts as partial.
                result = CHmDispVariant::I4(&group == manager.GetMainGroup() ? acBaseMenuGroup : acPartialMenuGroup);
                return S_OK;
            });
        };
        t.Add(QStringLiteral("MenuFileName"), 1610743812).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return static_cast<CHmCadMenuGroup&>(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl& group) {
                result = CHmDispVariant::String(group.GetFileName());
                return S_OK;
            });
        };
        for (const auto& [name, dispid, menus] : {std::tuple("Menus", 1610743813, true),
                                                  std::tuple("Toolbars", 1610743814, false)}) {
            // A plain copy, since before C++20 a lambda cannot capture a structured binding.
            // Capturing it by value also lets the handler outlive the loop.
            const bool wantMenus = menus;
            t.Add(QString::fromLatin1(name), dispid).get = [wantMenus](CHmDispatch& self, CHmDispVariant& result) {
                // The body ignores the group; WithGroup is used only so that an unloaded group
                // gives an error instead of a collection object.
                return static_cast<CHmCadMenuGroup&>(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl&) {
                    result = CHmDispVariant::Object(static_cast<CHmCadMenuGroup&>(self).Part(wantMenus).get());
                    return S_OK;
                });
            };
        }
        t.Add(QStringLiteral("TabletMenus"), 1610743818).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return static_cast<CHmCadMenuGroup&>(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl&) {
                result = CHmDispVariant::Object(static_cast<CHmCadMenuGroup&>(self).TabletMenus().get());
                return S_OK;
            });
        };
        CHmMemberTableBuilder<CHmDispatch> b(t);
        // The group leaves the program: its menus and tool bars leave the
        // window, and every object that showed them answers an error.
        b.Method("Unload", 1610743815, 0, 0, [](CHmDispatch& self, const CHmDispArgs&, CHmDispVariant&) {
            return static_cast<CHmCadMenuGroup&>(self).WithGroup([&](CHmUIImpl& manager, CHmUIGroupImpl& group) {
                // Both the main and the start-up group are refused, under the one message, before
                // anything in the window changes.
                if (&group == manager.GetMainGroup() || &group == manager.GetStartupGroup()) {
                    HmSetErrorText(QStringLiteral("The main menu group cannot be unloaded."));
                    return E_FAIL;
                }
                // The tool bars are hidden while the group still lists them; after its removal
                // there would be no list to go through.
                for (const auto& toolbar : group.GetToolbars().Items())
                    manager.SetToolbarShown(toolbar, false);
                // Once this succeeds the group must be treated as gone. Its name is read again
                // only on the failure path, where it is still loaded.
                if (!manager.RemoveGroup(group.GetName())) {
                    HmSetErrorText(QStringLiteral("The menu group \"%1\" was not unloaded.").arg(group.GetName()));
                    return E_FAIL;
                }
                // Reached only after a successful removal. The live menus follow later from the
                // event loop, so Unload returns before they are rebuilt and may itself be run from
                // one of them.
                HmMenuParts::RebuildLiveInterface();
                return S_OK;
            });
        });
        // Both file types are the customization file: there is no compiled form.
        b.Method("Save", 1610743816, 1, 1, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
            // Converted only so that an argument that is no number is refused; the value has no
            // effect on what is saved.
            int32_t type = 0;
            const HRESULT hr = HmFromVariant(args[0], type);
            if (HmFailed(hr))
                return hr;
            return static_cast<CHmCadMenuGroup&>(self).WithGroup([&](CHmUIImpl& manager, CHmUIGroupImpl& group) {
                QString error;
                if (manager.SaveGroup(group, &error))
                    return S_OK;
                HmSetErrorText(error);
                return E_FAIL;
            });
        });
        b.Method("SaveAs", 1610743817, 2, 2, [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant&) {
            QString file;
            int32_t type = 0;
            HRESULT hr = HmFromVariant(args[0], file);
            // The second argument is converted only if the first one was, so hr keeps the first
            // failure.
            if (HmSucceeded(hr))
                hr = HmFromVariant(args[1], type);
            if (HmFailed(hr))
                return hr;
            return static_cast<CHmCadMenuGroup&>(self).WithGroup([&](CHmUIImpl&, CHmUIGroupImpl& group) {
                QString error;
                // The group writes itself to the file named by the client, whereas Save goes
                // through the manager and takes no name.
                if (group.SaveToFile(file, &error))
                    return S_OK;
                HmSetErrorText(error);
                return E_FAIL;
            });
        });
        return t;
    }();
    return table;
}

} // namespace

// Passed as a function pointer to KeptObject, which is why it takes only the out pointer and
// returns an HRESULT.
HRESULT HmCreateMenuGroups(CHmDispatchPtr* out)
{
    if (!out)
        return E_POINTER;
    *out = CHmDispatchPtr(new CHmCadMenuGroupsImpl);
    return S_OK;
}

HRESULT CHmCadApplication::get_MenuGroups(CHmDispatchPtr* groups)
{
    // Hands over the application's own slot together with the maker, so the collection and its
    // cached MenuGroup objects belong to the application.
    return HmPreferencesStores::KeptObject(m_menuGroups, &HmCreateMenuGroups, groups);
}
