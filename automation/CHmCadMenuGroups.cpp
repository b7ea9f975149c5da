// The MenuGroups collection and its MenuGroup objects: the customization
// groups the user-interface manager holds. A MenuGroup keeps only its
// group's identifier and finds the group anew on every call, so once the
// group is gone (removed, reloaded away) the object answers E_FAIL instead
// of reaching freed memory.

#include "automation/CHmCadMenuGroups.h"

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadPreferencesStores.h"
#include "dispatch/HmResult.h"
#include "kernel/CHmSystemServices.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"

#include <map>

namespace {

// AcMenuGroupType.
constexpr int32_t acBaseMenuGroup = 0;
constexpr int32_t acPartialMenuGroup = 1;

CHmUIImpl* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? CHmUIImpl::From(services->GetUI()) : nullptr;
}

using HmPreferencesStores::AddApplication;
using HmPreferencesStores::Guarded;

HRESULT NoManager()
{
    HmSetErrorText(QStringLiteral("The menus are not there."));
    return E_FAIL;
}

// What a group is known by while it is loaded: its identifier, or its name
// for a group made without one.
QString KeyOf(const CHmUIGroupImpl& group)
{
    return group.GetId().isEmpty() ? QStringLiteral("name:") + group.GetName() : group.GetId();
}

// The loaded group with that key (the start-up group too, which the
// manager orders last); null when gone.
CHmUIGroupImpl* FindGroup(CHmUIImpl& manager, const QString& key)
{
    for (CHmUIGroupImpl* group : manager.GetGroups(true))
        if (KeyOf(*group) == key)
            return group;
    return nullptr;
}

class CHmCadMenuGroup;

class CHmCadMenuGroupsImpl : public CHmCadMenuGroups
{
public:
    ~CHmCadMenuGroupsImpl() override;
    const CHmMemberTable& Members() const override;

    // The one object of the group, made on first request.
    CHmDispatchPtr WrapperOf(const CHmUIGroupImpl& group);

private:
    std::map<QString, CHmRefPtr<CHmCadMenuGroup>> m_wrappers;
};

class CHmCadMenuGroup : public CHmDispatch
{
public:
    CHmCadMenuGroup(CHmCadMenuGroupsImpl* parent, const QString& key) : m_parent(parent), m_key(key) {}
    const CHmMemberTable& Members() const override;

    void ForgetParent() { m_parent = nullptr; }
    CHmCadMenuGroupsImpl* Parent() const { return m_parent; }
    // The group, or E_FAIL with words once it is no longer loaded.
    HRESULT WithGroup(const std::function<HRESULT(CHmUIImpl&, CHmUIGroupImpl&)>& body) const
    {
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
    CHmCadMenuGroupsImpl* m_parent;
    QString m_key;
};

CHmCadMenuGroupsImpl::~CHmCadMenuGroupsImpl()
{
    for (auto& entry : m_wrappers)
        entry.second->ForgetParent();
}

CHmDispatchPtr CHmCadMenuGroupsImpl::WrapperOf(const CHmUIGroupImpl& group)
{
    const QString key = KeyOf(group);
    CHmRefPtr<CHmCadMenuGroup>& wrapper = m_wrappers[key];
    if (!wrapper)
        wrapper = CHmRefPtr<CHmCadMenuGroup>(new CHmCadMenuGroup(this, key));
    return wrapper;
}

const CHmMemberTable& CHmCadMenuGroupsImpl::Members() const
{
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
                const std::vector<CHmUIGroupImpl*> groups = manager->GetGroups(true);
                CHmUIGroupImpl* found = nullptr;
                const HRESULT hr = HmPreferencesStores::PickItem(
                    args[0], groups, [](const CHmUIGroupImpl& group) { return group.GetName(); }, found);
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
                result = CHmDispVariant::I4(int32_t(manager->GetGroups(true).size()));
                return S_OK;
            });
        };
        AddApplication(t, 1610743811);
        AddApplication(t, 1610743812, "Parent");
        CHmMember& load = t.Add(QStringLiteral("Load"), 1610743813);
        load.requiredArgs = 1;
        load.maxArgs = 2;
        load.call = [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            QString file;
            const HRESULT hr = HmFromVariant(args[0], file);
            if (HmFailed(hr))
                return hr;
            return Guarded([&] {
                CHmUIImpl* manager = Manager();
                if (!manager)
                    return NoManager();
                CHmUIGroupImpl* group = nullptr;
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
        // Not built yet: the group's menus and tool bars, and writing or
        // unloading the group.
        CHmMemberTableBuilder<CHmDispatch>(t)
            .NotImplemented("Menus", 1610743813, kHmInvokeGet)
            .NotImplemented("Toolbars", 1610743814, kHmInvokeGet)
            .NotImplemented("Unload", 1610743815)
            .NotImplemented("Save", 1610743816, kHmInvokeMethod, 1)
            .NotImplemented("SaveAs", 1610743817, kHmInvokeMethod, 2);
        return t;
    }();
    return table;
}

} // namespace

HRESULT HmCreateMenuGroups(CHmDispatchPtr* out)
{
    if (!out)
        return E_POINTER;
    *out = CHmDispatchPtr(new CHmCadMenuGroupsImpl);
    return S_OK;
}

HRESULT CHmCadApplication::get_MenuGroups(CHmDispatchPtr* groups)
{
    return HmPreferencesStores::KeptObject(m_menuGroups, &HmCreateMenuGroups, groups);
}
