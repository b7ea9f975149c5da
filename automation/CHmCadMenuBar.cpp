// The MenuBar object: the root menus the main window's menu bar shows, each
// as a PopupMenu object (CHmCadPopupMenus.cpp), which holds its menu weakly
// and answers E_FAIL once the menu is gone (its group removed or reloaded),
// never reaching freed memory.

#include "automation/CHmCadApplication.h"
#include "automation/CHmCadMenuParts.h"
#include "automation/CHmCadPreferencesStores.h"
#include "kernel/CHmSystemServices.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/customization/CHmUIItems.h"

#include <memory>

namespace {

using HmPreferencesStores::AddApplication;
using HmPreferencesStores::Guarded;
using MenuPtr = std::shared_ptr<CHmUIMenuItemImpl>;

CHmUIImpl* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? CHmUIImpl::From(services->GetUI()) : nullptr;
}

// The menus on the bar now, in their order; gone ones left out.
std::vector<MenuPtr> BarMenus()
{
    std::vector<MenuPtr> menus;
    const CHmUIImpl* manager = Manager();
    if (!manager)
        return menus;
    // Every item on the bar is one the manager made.
    const CHmUI& ui = *manager;
    for (const std::shared_ptr<CHmUIMenuItem>& menu : ui.GetRootMenuItems())
        menus.push_back(std::static_pointer_cast<CHmUIMenuItemImpl>(menu));
    return menus;
}

class CHmCadMenuBar : public CHmDispatch
{
public:
    const CHmMemberTable& Members() const override;

    // The one object of the menu while anyone holds it.
    CHmDispatchPtr WrapperOf(const MenuPtr& menu)
    {
        if (CHmDispatch* found = m_wrappers.Find(menu))
            return CHmDispatchPtr(found);
        CHmDispatchPtr wrapper = HmMenuParts::CreatePopupMenu(
            menu, CHmDispatchPtr(this), [this](const CHmDispatch* gone) { m_wrappers.Leave(gone); });
        m_wrappers.Enter(menu, wrapper.get());
        return wrapper;
    }

private:
    HmMenuParts::WrapperCache<CHmUIMenuItemImpl, CHmDispatch> m_wrappers;
};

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
        // The menus in the bar's order, each as the object Item gives.
        t.Add(QStringLiteral("_NewEnum"), -4).get = [](CHmDispatch& self, CHmDispVariant& result) {
            return Guarded([&] {
                return HmMenuParts::Enumerate(
                    BarMenus(), [&](const MenuPtr& menu) { return static_cast<CHmCadMenuBar&>(self).WrapperOf(menu); },
                    result);
            });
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
