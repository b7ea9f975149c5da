// The MenuBar object: the root menus the main window's menu bar shows, each
// as a PopupMenu object. A PopupMenu holds its menu weakly and answers
// E_FAIL once the menu is gone (its group removed or reloaded), never
// reaching freed memory.

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadPreferencesStores.h"
#include "kernel/CHmSystemServices.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIItems.h"

#include <map>
#include <memory>

namespace {

using HmPreferencesStores::AddApplication;
using HmPreferencesStores::Guarded;
using MenuPtr = std::shared_ptr<CHmUIMenuItemImpl>;
using WeakMenu = std::weak_ptr<CHmUIMenuItemImpl>;

CHmUIImpl* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? CHmUIImpl::From(services->GetUI()) : nullptr;
}

// The menus on the bar now, in their order; gone ones left out.
std::vector<MenuPtr> BarMenus()
{
    std::vector<MenuPtr> menus;
    CHmUIImpl* manager = Manager();
    if (auto* roots = manager ? manager->GetRootMenuItems() : nullptr)
        for (const WeakMenu& weak : *roots)
            if (MenuPtr menu = weak.lock())
                menus.push_back(menu);
    return menus;
}

class CHmCadPopupMenu : public CHmDispatch
{
public:
    explicit CHmCadPopupMenu(const MenuPtr& menu) : m_menu(menu) {}
    const CHmMemberTable& Members() const override;

    // The menu, or E_FAIL with words once it is gone.
    HRESULT WithMenu(const std::function<HRESULT(CHmUIMenuItemImpl&)>& body) const
    {
        return Guarded([&] {
            MenuPtr menu = m_menu.lock();
            if (!menu) {
                HmSetErrorText(QStringLiteral("The menu is no longer there."));
                return E_FAIL;
            }
            return body(*menu);
        });
    }

private:
    WeakMenu m_menu;
};

class CHmCadMenuBar : public CHmDispatch
{
public:
    const CHmMemberTable& Members() const override;

    // The one object of the menu, made on first request; objects of menus
    // that are gone are let go of here.
    CHmDispatchPtr WrapperOf(const MenuPtr& menu)
    {
        for (auto it = m_wrappers.begin(); it != m_wrappers.end();)
            it = it->first.expired() ? m_wrappers.erase(it) : std::next(it);
        CHmDispatchPtr& wrapper = m_wrappers[menu];
        if (!wrapper)
            wrapper = CHmDispatchPtr(new CHmCadPopupMenu(menu));
        return wrapper;
    }

private:
    std::map<WeakMenu, CHmDispatchPtr, std::owner_less<WeakMenu>> m_wrappers;
};

const CHmMemberTable& CHmCadPopupMenu::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadPopupMenu"));
        AddApplication(t, 1610743811);
        const auto text = [](CHmMemberTable& into, const char* name, int32_t dispid,
                             std::function<CHmDispVariant(CHmUIMenuItemImpl&)> read) {
            into.Add(QString::fromLatin1(name), dispid).get = [read](CHmDispatch& self, CHmDispVariant& result) {
                return static_cast<CHmCadPopupMenu&>(self).WithMenu([&](CHmUIMenuItemImpl& menu) {
                    result = read(menu);
                    return S_OK;
                });
            };
        };
        text(t, "Count", 1610743810, [](CHmUIMenuItemImpl& menu) {
            return CHmDispVariant::I4(int32_t(menu.GetSubItems().Items().size()));
        });
        text(t, "Name", 1610743813, [](CHmUIMenuItemImpl& menu) { return CHmDispVariant::String(menu.GetName()); });
        text(t, "NameNoMnemonic", 1610743815, [](CHmUIMenuItemImpl& menu) {
            QString name = menu.GetName();
            const int mnemonic = name.indexOf(QLatin1Char('&'));
            if (mnemonic >= 0)
                name.remove(mnemonic, 1);
            return CHmDispVariant::String(name);
        });
        text(t, "OnMenuBar", 1610743817, [](CHmUIMenuItemImpl& menu) {
            bool on = false;
            for (const MenuPtr& shown : BarMenus())
                on = on || shown->GetUid() == menu.GetUid();
            return CHmDispVariant::Bool(on);
        });
        return t;
    }();
    return table;
}

const CHmMemberTable& CHmCadMenuBar::Members() const
{
    static const CHmMemberTable table = [] {
        CHmMemberTable t(QStringLiteral("ICadMenuBar"));
        CHmMember& item = t.Add(QStringLiteral("Item"), 0);
        item.requiredArgs = 1;
        item.maxArgs = 1;
        item.call = [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
            return Guarded([&] {
                const std::vector<MenuPtr> menus = BarMenus();
                MenuPtr found;
                const HRESULT hr = HmPreferencesStores::PickItem(
                    args[0], menus, [](const CHmUIMenuItemImpl& menu) { return menu.GetName(); }, found);
                if (HmFailed(hr))
                    return hr;
                result = CHmDispVariant::Object(static_cast<CHmCadMenuBar&>(self).WrapperOf(found).get());
                return S_OK;
            });
        };
        t.Add(QStringLiteral("Count"), 1610743810).get = [](CHmDispatch&, CHmDispVariant& result) {
            result = CHmDispVariant::I4(int32_t(BarMenus().size()));
            return S_OK;
        };
        AddApplication(t, 1610743811);
        AddApplication(t, 1610743812, "Parent");
        return t;
    }();
    return table;
}

HRESULT CreateMenuBar(CHmDispatchPtr* out)
{
    if (!out)
        return E_POINTER;
    *out = CHmDispatchPtr(new CHmCadMenuBar);
    return S_OK;
}

} // namespace

HRESULT CHmCadApplication::get_MenuBar(CHmDispatchPtr* bar)
{
    return HmPreferencesStores::KeptObject(m_menuBar, &CreateMenuBar, bar);
}
