// The manager's operations on the live window: the rebuilds it asks for and
// the tool bars made by name while the program runs (never written to a
// customization file).

#include "ui/customization/CHmUIImpl.h"

#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/live/CHmLiveUI.h"

void CHmUIImpl::ScheduleRebuild(bool reload)
{
    HmLiveUI::ScheduleRebuild(reload);
}

void CHmUIImpl::RebuildMenuBar()
{
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance())
        HmLiveUI::RebuildMenuBar(*this, *window);
}

QString CHmUIImpl::CreateToolbar(const QString& name)
{
    CHmUIGroupImpl* main = nullptr;
    for (CHmUIGroupImpl* group : GroupList())
        if (group->IsMain()) {
            main = group;
            break;
        }
    // The main group keeps the tool bar for as long as it lives: without
    // one (no main customization file) nothing would, and none is made.
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!main || !window)
        return QString();
    const std::shared_ptr<CHmUIToolbarItemImpl> toolbar = NewTransientToolbarItem();
    toolbar->SetName(name);
    main->GetToolbars().Append(toolbar);
    CHmToolBarImpl* widget = HmLiveUI::CreateToolbarWidget(*this, *window, main, toolbar);
    if (!widget)
        return QString();
    // Shown in the workspace on screen, so a rebuild keeps it shown.
    SetToolbarShown(toolbar, true);
    widget->setVisible(true);
    return widget->objectName();
}

void CHmUIImpl::RemoveToolbar(const QString& objectName)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    const std::shared_ptr<CHmUIToolbarItemImpl> toolbar =
        window ? HmLiveUI::ToolbarOfWidget(*window, objectName) : nullptr;
    if (!toolbar)
        return;
    for (CHmUIGroupImpl* group : GroupList())
        if (group->IsMain()) {
            group->GetToolbars().Remove(toolbar.get());
            break;
        }
    std::shared_ptr<CHmUIToolbarItem> held = toolbar;
    DeleteToolbarItem(held);
}

void CHmUIImpl::DeleteToolbarItem(std::shared_ptr<CHmUIToolbarItem>& item)
{
    const std::shared_ptr<CHmUIToolbarItemImpl> own = ImplOf<CHmUIToolbarItemImpl>(item);
    // The widget built for this very item goes with it.
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance(); window && own)
        HmLiveUI::RemoveToolbarWidget(*window, own.get());
    item.reset();
}
