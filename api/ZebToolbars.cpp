// Customization groups and tool bars for modules: load a partial
// customization file, show, hide and place tool bars on the main window or
// in the Tool Matrix, and tell where one is.
//
// A tool bar is named by its name or its id, either compared without regard
// to case, in every group. Nothing is kept here: each call walks the
// manager's groups and the main window's widgets as they are then.

#include "api/ZebDocumentSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebSystemCalls.h"

#include "kernel/CHmSystemServices.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/toolmatrix/CHmMatrixToolbar.h"

#include <QDir>

#include <algorithm>
#include <memory>
#include <vector>

using ZebSystem::Call;
using ZebSystem::Text;

namespace {

using Toolbar = std::shared_ptr<CHmUIToolbarItemImpl>;

// The macro host has no integration here: its tool bar never shows.
const QLatin1String kMacroToolbarId("ID_TbVSTA");

CHmUIImpl* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? CHmUIImpl::From(services->GetUI()) : nullptr;
}

bool Matches(const CHmUIToolbarItemImpl& item, const QString& name)
{
    return !name.isEmpty()
           && (item.GetUid().compare(name, Qt::CaseInsensitive) == 0
               || item.GetName().compare(name, Qt::CaseInsensitive) == 0);
}

// Every tool bar of every group that the name matches, groups in order.
std::vector<Toolbar> Matching(CHmUIImpl& ui, const QString& name)
{
    std::vector<Toolbar> found;
    for (CHmUIGroupImpl* group : ui.GetGroups())
        for (const Toolbar& item : group->GetToolbars().Items())
            if (item && !item->IsObsolete() && Matches(*item, name))
                found.push_back(item);
    return found;
}

CHmToolBarImpl* WidgetOf(CHmMainWindowImpl& window, const CHmUIToolbarItemImpl& item)
{
    return item.GetObjectName().isEmpty()
               ? nullptr
               : window.findChild<CHmToolBarImpl*>(item.GetObjectName(), Qt::FindDirectChildrenOnly);
}

CHmMatrixToolbar* Matrix(CHmMainWindowImpl& window)
{
    return window.findChild<CHmMatrixToolbar*>();
}

int SetVisible(const QString& name, bool shown)
{
    CHmUIImpl* ui = Manager();
    if (!ui)
        return ZEB_RTERROR;
    const std::vector<Toolbar> found = Matching(*ui, name);
    for (const Toolbar& item : found)
        ui->SetToolbarShown(item, shown);
    if (found.empty())
        return ZEB_RTERROR;
    HmLiveUI::ScheduleRebuild();
    return ZEB_RTNORM;
}

int MenuLoad(const QString& file)
{
    CHmUIImpl* ui = Manager();
    CHmUIGroupImpl* group = nullptr;
    if (!ui || file.isEmpty() || !ui->LoadPartialFile(QDir::toNativeSeparators(file), &group) || !group)
        return ZEB_RTERROR;
    HmLiveUI::ScheduleRebuild();
    // The group's tool bars join the current workspace, shown.
    for (const Toolbar& item : group->GetToolbars().Items())
        if (item && !item->IsObsolete())
            ui->SetToolbarShown(item, true);
    ui->SaveAll();
    return ZEB_RTNORM;
}

int GetDock(const QString& name, int* place)
{
    if (place)
        *place = -1;
    CHmUIImpl* ui = Manager();
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!ui || !place)
        return ZEB_RTERROR;
    const std::vector<Toolbar> found = Matching(*ui, name);
    for (const Toolbar& item : found) {
        if (!window || !ui->IsToolbarShown(*item))
            continue;
        CHmMatrixToolbar* matrix = Matrix(*window);
        if (item->toolMatrix || (matrix && matrix->ContainsToolbar(item->GetUid()))) {
            *place = 5;
            continue;
        }
        *place = 0;
        CHmToolBarImpl* widget = WidgetOf(*window, *item);
        if (!widget || widget->isFloating())
            continue;
        switch (window->toolBarArea(widget)) {
        case Qt::LeftToolBarArea: *place = 1; break;
        case Qt::RightToolBarArea: *place = 2; break;
        case Qt::TopToolBarArea: *place = 3; break;
        case Qt::BottomToolBarArea: *place = 4; break;
        default: break;
        }
    }
    return found.empty() ? ZEB_RTERROR : ZEB_RTNORM;
}

// Puts one tool bar at a place: 0 floating at (x, y), 1 to 4 the window's
// left, right, top or bottom area, 5 the end of the Tool Matrix; a negative
// place leaves it hidden, a larger one shows it where it was.
void Place(CHmUIImpl& ui, CHmMainWindowImpl& window, const Toolbar& item, int place, int x, int y)
{
    CHmToolBarImpl* widget = WidgetOf(window, *item);
    CHmMatrixToolbar* matrix = Matrix(window);
    if (matrix && matrix->ContainsToolbar(item->GetUid())) {
        matrix->RemoveToolbar(item->GetUid());
        matrix->RenumberToolbars();
    }
    item->toolMatrix = false;
    ui.SetToolbarShown(item, false);
    if (widget)
        widget->QToolBar::setVisible(false);
    static const Qt::ToolBarArea areas[] = {Qt::LeftToolBarArea, Qt::RightToolBarArea, Qt::TopToolBarArea,
                                            Qt::BottomToolBarArea};
    if (place == 0 && widget && !widget->isFloating()) {
        widget->setWindowFlags(widget->windowFlags() | Qt::Tool);
        widget->move(x, y);
    } else if (place >= 1 && place <= 4 && widget) {
        window.addToolBar(areas[place - 1], widget);
    } else if (place == 5 && matrix) {
        matrix->AddToolbar(item, -1);
        matrix->RenumberToolbars();
    }
    if (place < 0)
        return;
    ui.SetToolbarShown(item, true);
    if (place == 5 && matrix)
        matrix->ShowToolbarByName(item->GetUid(), true);
    else if (widget)
        widget->setVisible(true);
}

int SetPosition(const QString& name, int place, int x, int y)
{
    CHmUIImpl* ui = Manager();
    if (!ui)
        return ZEB_RTERROR;
    const std::vector<Toolbar> found = Matching(*ui, name);
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance())
        for (const Toolbar& item : found)
            Place(*ui, *window, item, place, x, y);
    return found.empty() ? ZEB_RTERROR : ZEB_RTNORM;
}

int Exists(const QString& name, int* exists)
{
    CHmUIImpl* ui = Manager();
    if (exists)
        *exists = ui && !Matching(*ui, name).empty() ? 1 : 0;
    return ZEB_RTNORM;
}

int ShowAll(bool shown)
{
    CHmUIImpl* ui = Manager();
    if (!ui)
        return ZEB_RTNORM;
    for (CHmUIGroupImpl* group : ui->GetGroups())
        for (const Toolbar& item : group->GetToolbars().Items())
            if (item && !item->IsObsolete())
                ui->SetToolbarShown(item, shown && item->GetUid().compare(kMacroToolbarId, Qt::CaseInsensitive) != 0);
    HmLiveUI::ScheduleRebuild();
    return ZEB_RTNORM;
}

} // namespace

// ---- slots ----------------------------------------------------------------

int Slot_MenuLoadW(ZebApi api, const zeb_wchar* file)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MenuLoad(Text(file)); });
}
int Slot_MenuLoadA(ZebApi api, const char* file)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MenuLoad(Text(file)); });
}
int Slot_ToolbarShowW(ZebApi api, const zeb_wchar* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetVisible(Text(name), true); });
}
int Slot_ToolbarShowA(ZebApi api, const char* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetVisible(Text(name), true); });
}
int Slot_ToolbarHideW(ZebApi api, const zeb_wchar* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetVisible(Text(name), false); });
}
int Slot_ToolbarHideA(ZebApi api, const char* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetVisible(Text(name), false); });
}
int Slot_ToolbarGetDockW(ZebApi api, const zeb_wchar* name, int* place)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return GetDock(Text(name), place); });
}
int Slot_ToolbarGetDockA(ZebApi api, const char* name, int* place)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return GetDock(Text(name), place); });
}
int Slot_ToolbarPlaceW(ZebApi api, const zeb_wchar* name, int place)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetPosition(Text(name), place, 0, 0); });
}
int Slot_ToolbarPlaceA(ZebApi api, const char* name, int place)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetPosition(Text(name), place, 0, 0); });
}
int Slot_ToolbarExistsW(ZebApi api, const zeb_wchar* name, int* exists)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return Exists(Text(name), exists); });
}
int Slot_ToolbarExistsA(ZebApi api, const char* name, int* exists)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return Exists(Text(name), exists); });
}
int Slot_ToolbarVSTAW(ZebApi api, int flag)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ShowAll(flag != 0); });
}
int Slot_ToolbarVSTA(ZebApi api, int flag)
{
    return Slot_ToolbarVSTAW(api, flag);
}
