// Customization groups and tool bars for modules: load a partial
// customization file, show, hide and place tool bars on the main window or
// in the Tool Matrix, and tell where one is.
//
// A tool bar is named by its name or its id, either compared without regard
// to case, in every group. Nothing is kept here: each call walks the
// manager's groups and the main window's widgets as they are then.

#include "api/ZebDocumentSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebSystemCalls.h"

#include "kernel/CHmSystemServices.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/toolmatrix/CHmMatrixToolbar.h"
#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"

#include <QDir>
#include <QDockWidget>

#include <algorithm>
#include <memory>
#include <vector>

using ZebSystem::Call;
using ZebSystem::Text;

namespace {

using Toolbar = std::shared_ptr<CHmUIToolbarItemImpl>;

// The macro host has no integration here: its tool bar never shows.
const QLatin1String kMacroToolbarId("ID_TbVSTA");

// Looked up afresh on each call and null while the system services are not there. Callers must
// test it: those that change or read tool bars then return ZEB_RTERROR, while ShowAll does nothing
// and reports success, and Exists answers 0.
CHmUIImpl* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? CHmUIImpl::From(services->GetUI()) : nullptr;
}

// An empty name matches nothing, not even a tool bar whose own id or name is empty. The functions
// that go through Matching therefore treat an empty name like an unknown one.
bool Matches(const CHmUIToolbarItemImpl& item, const QString& name)
{
    return !name.isEmpty()
           && (item.GetUid().compare(name, Qt::CaseInsensitive) == 0
               || item.GetName().compare(name, Qt::CaseInsensitive) == 0);
}

// Every tool bar of every group that the name matches, groups in order.
std::vector<Toolbar> Matching(CHmUIImpl& ui, const QString& name)
{
    // The vector holds its own shared pointers, so the tool bars stay alive while the caller
    // changes the groups or the matrix. One name can match in several groups, and callers act on
    // each match.
    std::vector<Toolbar> found;
    for (CHmUIGroupImpl* group : ui.GroupList())
        for (const Toolbar& item : group->GetToolbars().Items())
            if (item && !item->IsObsolete() && Matches(*item, name))
                found.push_back(item);
    return found;
}

CHmToolBarImpl* WidgetOf(CHmMainWindowImpl& window, const CHmUIToolbarItemImpl& item)
{
    // The empty-name test matters: a null name makes findChild accept any child of the type, so an
    // unrelated tool bar would come back. Only direct children of the main window count, so the
    // result can be null and callers test it.
    return item.GetObjectName().isEmpty()
               ? nullptr
               : window.findChild<CHmToolBarImpl*>(item.GetObjectName(), Qt::FindDirectChildrenOnly);
}

CHmMatrixToolbar* Matrix(CHmMainWindowImpl& window)
{
    // Searches the whole widget tree below the window, not just its direct children. Null when the
    // window has no Tool Matrix.
    return window.findChild<CHmMatrixToolbar*>();
}

// Sets the shown flag of each match and leaves the widgets to the rebuild. When nothing matches it
// returns ZEB_RTERROR and no rebuild is scheduled.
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
    // A load counts only when the call succeeds and also hands back a group, because the loop
    // below dereferences it.
    if (!ui || file.isEmpty() || !ui->LoadPartialFile(QDir::toNativeSeparators(file), &group) || !group)
        return ZEB_RTERROR;
    HmLiveUI::ScheduleRebuild();
    // The group's tool bars join the current workspace, shown.
    for (const Toolbar& item : group->GetToolbars().Items())
        if (item && !item->IsObsolete())
            ui->SetToolbarShown(item, true);
    // Comes after the loop, so the new tool bars already have their shown flag when the save runs.
    // Showing, hiding or placing a tool bar through the other functions does not save.
    ui->SaveAll();
    return ZEB_RTNORM;
}

// The code of a main-window area (tool-bar and dock areas share their
// values): 1 left, 2 right, 3 top, 4 bottom; otherwise for none of them.
int AreaCode(int area, int otherwise)
{
    // The case labels below are tool-bar areas, but MatrixGetDock passes in a dock area. If the
    // two sets of values ever parted, its codes would be wrong, so the build stops instead.
    static_assert(int(Qt::LeftToolBarArea) == int(Qt::LeftDockWidgetArea)
                      && int(Qt::BottomToolBarArea) == int(Qt::BottomDockWidgetArea),
                  "tool-bar and dock areas share their values");
    switch (area) {
    case Qt::LeftToolBarArea: return 1;
    case Qt::RightToolBarArea: return 2;
    case Qt::TopToolBarArea: return 3;
    case Qt::BottomToolBarArea: return 4;
    // Also taken for Qt::NoToolBarArea. GetDock passes the 0 it has already stored, so a tool bar
    // in no area reads as floating.
    default: return otherwise;
    }
}

// Answers through place: -1 hidden or no main window, 0 floating or without a widget, 1 to 4 a
// window area, 5 the Tool Matrix. When several tool bars match, the last shown one decides, since
// hidden ones are skipped without touching the value. An unknown name gives ZEB_RTERROR and leaves
// -1.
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
        // The -1 stored at the start stands for a hidden tool bar, and the call still succeeds
        // because the name was found.
        if (!window || !ui->IsToolbarShown(*item))
            continue;
        CHmMatrixToolbar* matrix = Matrix(*window);
        // Either sign is enough, the item's own flag or its presence in the matrix widget. This is
        // asked before the main-window widget, which would otherwise be reported as floating or
        // docked.
        if (item->toolMatrix || (matrix && matrix->ContainsToolbar(item->GetUid()))) {
            *place = 5;
            continue;
        }
        *place = 0;
        CHmToolBarImpl* widget = WidgetOf(*window, *item);
        // Leaves the 0 stored above. For a docked bar the area replaces it, for example
        // Qt::TopToolBarArea gives 3.
        if (!widget || widget->isFloating())
            continue;
        *place = AreaCode(int(window->toolBarArea(widget)), *place);
    }
    return found.empty() ? ZEB_RTERROR : ZEB_RTNORM;
}

// Puts one tool bar at a place: 0 floating at (x, y), 1 to 4 the window's
// left, right, top or bottom area, 5 the end of the Tool Matrix; a negative
// place leaves it hidden, a larger one shows it where it was.
void Place(CHmUIImpl& ui, CHmMainWindowImpl& window, const Toolbar& item, int place, int x, int y)
{
    // Can be null. Places 0 to 4 then move nothing, but the shown flag is still set at the end.
    CHmToolBarImpl* widget = WidgetOf(window, *item);
    CHmMatrixToolbar* matrix = Matrix(window);
    // The tool bar leaves the matrix whatever the new place is. For place 5 this means that one
    // already there is taken out and added again at the end, rather than added a second time.
    if (matrix && matrix->ContainsToolbar(item->GetUid())) {
        matrix->RemoveToolbar(item->GetUid());
        matrix->RenumberToolbars();
    }
    item->toolMatrix = false;
    ui.SetToolbarShown(item, false);
    // The qualified call runs QToolBar's own version and passes by any override in CHmToolBarImpl.
    // The call that shows the widget at the end is an ordinary virtual one.
    if (widget)
        widget->QToolBar::setVisible(false);
    // In the order of the place codes, so the index is the code less one: place 3 takes areas[2],
    // the top area. The order must agree with AreaCode, or GetDock would report another place than
    // the one set here.
    static const Qt::ToolBarArea areas[] = {Qt::LeftToolBarArea, Qt::RightToolBarArea, Qt::TopToolBarArea,
                                            Qt::BottomToolBarArea};
    if (place == 0 && widget && !widget->isFloating()) {
        // Qt::Tool turns the bar into a window of its own, so the move below is in screen
        // coordinates. Changing the flags also hides the widget, which is why it has to be shown
        // again further down.
        widget->setWindowFlags(widget->windowFlags() | Qt::Tool);
        widget->move(x, y);
    } else if (place >= 1 && place <= 4 && widget) {
        // Moves a bar that the window already manages to the new area instead of adding it twice.
        window.addToolBar(areas[place - 1], widget);
    } else if (place == 5 && matrix) {
        matrix->AddToolbar(item, -1);
        matrix->RenumberToolbars();
    }
    // The flag and the widget were already switched off above, so a negative place is finished
    // here. A place above 5 matched no branch and goes on, to be shown where it was.
    if (place < 0)
        return;
    ui.SetToolbarShown(item, true);
    // Without a Tool Matrix, place 5 falls through to the main-window widget, so the tool bar
    // still appears.
    if (place == 5 && matrix)
        matrix->ShowToolbarByName(item->GetUid(), true);
    else if (widget)
        widget->setVisible(true);
}

// The result tells whether the name matched, not whether anything moved: without a main window a
// known name still gives ZEB_RTNORM. Place works on the widgets directly, so no rebuild is
// scheduled here.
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
    // The conditional applies to the whole test, so Matching is not called without a manager and
    // the answer is then 0. The function returns ZEB_RTNORM in each case, and only the stored
    // value tells whether the tool bar exists.
    if (exists)
        *exists = ui && !Matching(*ui, name).empty() ? 1 : 0;
    return ZEB_RTNORM;
}

// Writes the flag of each tool bar that is not obsolete, in each group. With shown true the macro
// tool bar is still set to hidden; with false all of them are hidden.
int ShowAll(bool shown)
{
    CHmUIImpl* ui = Manager();
    if (!ui)
        return ZEB_RTNORM;
    for (CHmUIGroupImpl* group : ui->GroupList())
        for (const Toolbar& item : group->GetToolbars().Items())
            if (item && !item->IsObsolete())
                ui->SetToolbarShown(item, shown && item->GetUid().compare(kMacroToolbarId, Qt::CaseInsensitive) != 0);
    HmLiveUI::ScheduleRebuild();
    return ZEB_RTNORM;
}

// ---- lists, removal and the Tool Matrix -----------------------------------

// (list begin, id, name, group name, list end) per tool bar of every group;
// only those in the Tool Matrix when asked.
int ListToolbars(zeb_resbufW** out, bool matrixOnly)
{
    if (!out)
        return ZEB_RTERROR;
    *out = nullptr;
    CHmUIImpl* ui = Manager();
    if (!ui)
        return ZEB_RTERROR;
    // Built apart from the caller's pointer, which is set only once the list is complete, so a
    // failure leaves it null. When no tool bar qualifies, the call succeeds with a null list.
    zeb_resbufW* list = nullptr;
    for (CHmUIGroupImpl* group : ui->GroupList())
        for (const Toolbar& item : group->GetToolbars().Items()) {
            if (!item || item->IsObsolete() || (matrixOnly && !item->toolMatrix))
                continue;
            // Named copies keep the text alive while the pointers from c_str() are in use below.
            const std::u16string uid = item->GetUid().toStdU16String(), name = item->GetName().toStdU16String(),
                                 owner = group->GetName().toStdU16String();
            // Each tool bar adds five records, so two tool bars make a list of ten. The chain
            // stops at the first append that fails.
            if (!ZebLists::AppendW(list, ZEB_RTLB, nullptr) || !ZebLists::AppendW(list, ZEB_RTSTR, uid.c_str())
                || !ZebLists::AppendW(list, ZEB_RTSTR, name.c_str())
                || !ZebLists::AppendW(list, ZEB_RTSTR, owner.c_str()) || !ZebLists::AppendW(list, ZEB_RTLE, nullptr)) {
                // The list may end in the middle of a tool bar here, so all of it is released and
                // none of it handed out.
                ZebLists::RelRbW(list);
                return ZEB_RTERROR;
            }
        }
    *out = list;
    return ZEB_RTNORM;
}

// Serves both record types: the list is built wide once, and HandOut passes it on in the caller's
// type.
template <class Rb> int HandOutToolbars(ZebApi api, Rb** out, bool matrixOnly)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        zeb_resbufW* wide = nullptr;
        // A null out is passed on as null, so ListToolbars refuses it and the result is
        // ZEB_RTERROR. On other failures wide stays null, and that is what is handed out.
        const int result = ListToolbars(out ? &wide : nullptr, matrixOnly);
        if (out)
            ZebSystem::HandOut(wide, out);
        return result;
    });
}

// A group counts as empty only when each kind of content asked for here has no entries, including
// the click collections 0 to 7.
bool GroupIsEmpty(CHmUIGroupImpl& group)
{
    if (group.GetToolbars().GetCount() || group.GetMenus().GetCount() || group.GetContextMenus().GetCount()
        || group.GetAccelerators().GetCount() || group.GetDoubleClickActions().GetCount()
        || group.GetTabletMenus().GetCount() || group.GetTempOverrideKeys().GetCount())
        return false;
    for (int i = 0; i < 8; ++i)
        if (group.GetClicks(i).GetCount())
            return false;
    return true;
}

// The name can be that of a tool bar, a group or both. Tool bars are removed first from the
// workspaces and then from their groups; a group goes when it bears the name or has just lost its
// last content.
int MenuRemove(const QString& name)
{
    CHmUIImpl* ui = Manager();
    if (!ui || name.isEmpty())
        return ZEB_RTERROR;
    // Every workspace, then the start-up workspace.
    std::vector<CHmUIWorkspaceImpl*> workspaces = ui->WorkspaceList();
    if (CHmUIWorkspaceImpl* startup = ui->GetStartupWorkspace())
        workspaces.push_back(startup);
    for (CHmUIWorkspaceImpl* workspace : workspaces) {
        // The workspaces hold weak pointers, so this has to come before the tool bars are
        // destroyed: an entry whose tool bar is gone no longer locks and could not be matched by
        // name. At most the first match is taken from each workspace.
        auto& roots = workspace->GetRootToolbarItems();
        const auto first = std::find_if(roots.begin(), roots.end(), [&name](const auto& weak) {
            const auto item = weak.lock();
            return item && Matches(*item, name);
        });
        // Erasing at end() is undefined, so a workspace without a match is left alone.
        if (first != roots.end())
            roots.erase(first);
    }
    bool removed = false;
    for (CHmUIGroupImpl* group : ui->GroupList()) {
        bool emptied = false;
        for (const Toolbar& item : group->GetToolbars().Items())
            if (item && Matches(*item, name)) {
                // The loop ends right after this, since destroying the tool bar can change the
                // list being walked. So at most one tool bar per group is destroyed, and unlike in
                // Matching an obsolete one counts too.
                ui->DestroyToolbar(item);
                removed = true;
                // Asked after the tool bar is gone, so it is true only when that was the last
                // thing in the group. A group that still has a menu, for instance, stays unless
                // its own name matches.
                emptied = GroupIsEmpty(*group);
                break;
            }
        // Only a group this removal emptied goes with it, not any empty one.
        if (group->GetName().compare(name, Qt::CaseInsensitive) == 0 || emptied) {
            if (ui->RemoveGroup(group->GetName()))
                removed = true;
            // Removing a group changes the manager's groups, so the walk ends here and later
            // groups are not looked at.
            break;
        }
    }
    // Rebuild and save run even when nothing matched; only the result tells the difference.
    HmLiveUI::ScheduleRebuild();
    ui->SaveAll();
    return removed ? ZEB_RTNORM : ZEB_RTERROR;
}

int DockInMatrix(const QString& name, int position)
{
    CHmUIImpl* ui = Manager();
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!ui)
        return ZEB_RTERROR;
    // As in SetPosition, the result depends on the match alone: without a Tool Matrix the loop
    // ends at once and a known name still gives ZEB_RTNORM.
    const std::vector<Toolbar> found = Matching(*ui, name);
    CHmMatrixToolbar* matrix = window ? Matrix(*window) : nullptr;
    for (const Toolbar& item : found) {
        if (!matrix)
            break;
        // Taken out first, so that a tool bar already in the matrix moves to the new position
        // instead of appearing twice. The renumbering waits until it has been added again.
        if (matrix->ContainsToolbar(item->GetUid()))
            matrix->RemoveToolbar(item->GetUid());
        // Hides the main-window copy before the matrix takes over, or the same tool bar could be
        // seen in both places.
        ui->SetToolbarShown(item, false);
        if (CHmToolBarImpl* widget = WidgetOf(*window, *item))
            widget->QToolBar::setVisible(false);
        // This flag is what the matrix-only list, IsVisibleInMatrix and Expand go by, so it has to
        // be kept in step with the widget.
        item->toolMatrix = true;
        item->toolMatrixIndex = position;
        matrix->AddToolbar(item, position);
        matrix->RenumberToolbars();
        ui->SetToolbarShown(item, true);
        matrix->ShowToolbarByName(item->GetUid(), true);
    }
    return found.empty() ? ZEB_RTERROR : ZEB_RTNORM;
}

int Close(const QString& name)
{
    CHmUIImpl* ui = Manager();
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!ui)
        return ZEB_RTERROR;
    const std::vector<Toolbar> found = Matching(*ui, name);
    for (const Toolbar& item : found) {
        ui->SetToolbarShown(item, false);
        // Without a main window or matrix only the flags change. The tool bar still counts as
        // closed, because the other functions read them.
        if (CHmMatrixToolbar* matrix = window ? Matrix(*window) : nullptr) {
            matrix->RemoveToolbar(item->GetUid());
            matrix->RenumberToolbars();
        }
        item->toolMatrix = false;
    }
    if (!found.empty())
        HmLiveUI::ScheduleRebuild();
    return found.empty() ? ZEB_RTERROR : ZEB_RTNORM;
}

// Stores -1 when no match is shown in the Tool Matrix, 0 for collapsed and 1 for expanded. Despite
// the name, a collapsed tool bar that is shown gives 0. With several matches, the last one that
// qualifies decides.
int IsVisibleInMatrix(const QString& name, int* visible)
{
    if (visible)
        *visible = -1;
    CHmUIImpl* ui = Manager();
    if (!ui || !visible)
        return ZEB_RTERROR;
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    CHmMatrixToolbar* matrix = window ? Matrix(*window) : nullptr;
    const std::vector<Toolbar> found = Matching(*ui, name);
    for (const Toolbar& item : found)
        if (item->toolMatrix && ui->IsToolbarShown(*item)) {
            // The live widget knows the current state; the item's stored value serves only when
            // there is no widget.
            CHmMatrixToolbarWidget* widget = matrix ? matrix->FindToolbar(item->GetUid()) : nullptr;
            *visible = (widget ? widget->IsExpanded() : item->expanded) ? 1 : 0;
        }
    return found.empty() ? ZEB_RTERROR : ZEB_RTNORM;
}

int Expand(const QString& name, bool expand)
{
    CHmUIImpl* ui = Manager();
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    CHmMatrixToolbar* matrix = window ? Matrix(*window) : nullptr;
    if (!ui || !matrix)
        return ZEB_RTERROR;
    // In the small view nothing is expanded or collapsed, and the call succeeds before the name is
    // looked at, so even an unknown name gives ZEB_RTNORM.
    if (matrix->IsSmallView())
        return ZEB_RTNORM;
    // Success needs at least one widget that was really told to change. A tool bar that matches
    // but is hidden or outside the matrix does not count.
    bool any = false;
    for (const Toolbar& item : Matching(*ui, name))
        if (item->toolMatrix && ui->IsToolbarShown(*item))
            if (CHmMatrixToolbarWidget* widget = matrix->FindToolbar(item->GetUid())) {
                widget->expandToolbar(expand);
                any = true;
            }
    return any ? ZEB_RTNORM : ZEB_RTERROR;
}

// The dock window that holds the Tool Matrix, or null.
QDockWidget* MatrixDock(CHmMainWindowImpl& window)
{
    // Climbs from the matrix through its parents to the first dock window. With no matrix the loop
    // does not run, and the cast of a null pointer gives null.
    QWidget* at = Matrix(window);
    while (at && !qobject_cast<QDockWidget*>(at))
        at = at->parentWidget();
    return qobject_cast<QDockWidget*>(at);
}

int MatrixGetDock(int* dock)
{
    if (dock)
        *dock = -1;
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    QDockWidget* holder = window ? MatrixDock(*window) : nullptr;
    if (!dock || !holder)
        return ZEB_RTERROR;
    // Leaves -1 with ZEB_RTNORM, so the return code separates a hidden Tool Matrix from a missing
    // one. isHidden() concerns the dock window itself and does not turn true merely because the
    // main window is hidden.
    if (holder->isHidden())
        return ZEB_RTNORM;
    *dock = 0;
    // Asked before the area, because a floating dock window can still have an area assigned in the
    // main window.
    if (holder->isFloating())
        return ZEB_RTNORM;
    *dock = AreaCode(int(window->dockWidgetArea(holder)), *dock);
    return ZEB_RTNORM;
}

// 0 floats the Tool Matrix, 1 docks it left and 2 right. Codes 3 and above, top and bottom
// included, move nothing and only show it.
int MatrixSetDock(int dock)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    QDockWidget* holder = window ? MatrixDock(*window) : nullptr;
    if (!holder)
        return ZEB_RTERROR;
    // Hidden while it moves. The show() at the end brings it back, and a negative code simply
    // stops at this state.
    holder->hide();
    if (dock == 0) {
        holder->setFloating(true);
    } else if (dock == 1 || dock == 2) {
        holder->setFloating(false);
        window->addDockWidget(dock == 1 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea, holder);
    }
    // A negative code leaves the Tool Matrix hidden; others show it where it is.
    if (dock >= 0)
        holder->show();
    return ZEB_RTNORM;
}

} // namespace

// ---- slots ----------------------------------------------------------------

int Slot_MenuLoadW(ZebApi api, const zeb_wchar* file)
{
    // The wide and narrow slots differ only in the type that Text converts from; after that both
    // run the same function.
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
    // No position comes with this call, so place 0 floats the tool bar at (0, 0).
    // Slot_ToolbarSetPositionW takes the coordinates.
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
    // Acts on all tool bars and not just the macro one: a nonzero flag shows the others and keeps
    // that one hidden, and zero hides them all.
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ShowAll(flag != 0); });
}
int Slot_ToolbarVSTA(ZebApi api, int flag)
{
    return Slot_ToolbarVSTAW(api, flag);
}
int Slot_GetMenuFileW(ZebApi api, zeb_wchar* buffer, int size)
{
    // The program names no menu file: the text would be empty.
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        ZebSystem::CopyOut(QString(), buffer, size);
        return int(ZEB_RTERROR);
    });
}
int Slot_GetMenuFileA(ZebApi api, char* buffer, int size)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        ZebSystem::CopyOut(QString(), buffer, size);
        return int(ZEB_RTERROR);
    });
}
int Slot_GetMenuGroupsW(ZebApi api, zeb_resbufW** list)
{
    // Lists tool bars with the name of their group, so a group without tool bars does not appear.
    return HandOutToolbars(api, list, false);
}
int Slot_GetMenuGroupsA(ZebApi api, zeb_resbufA** list)
{
    return HandOutToolbars(api, list, false);
}
int Slot_GetToolbarsW(ZebApi api, zeb_resbufW** list)
{
    // Same list, limited to the tool bars whose Tool Matrix flag is set.
    return HandOutToolbars(api, list, true);
}
int Slot_GetToolbarsA(ZebApi api, zeb_resbufA** list)
{
    return HandOutToolbars(api, list, true);
}
int Slot_MenuRemoveW(ZebApi api, const zeb_wchar* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MenuRemove(Text(name)); });
}
int Slot_MenuRemoveA(ZebApi api, const char* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MenuRemove(Text(name)); });
}
int Slot_ToolbarConfig(ZebApi api)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        // Runs the command through a request list of a single string. The result is kept in a
        // variable so that the list can be released before returning.
        zeb_resbufW* request = nullptr;
        const std::u16string command = u"_TBCONFIG";
        if (!ZebLists::AppendW(request, ZEB_RTSTR, command.c_str()))
            return int(ZEB_RTERROR);
        const int result = w.CmdW(request);
        ZebLists::RelRbW(request);
        return result;
    });
}
int Slot_ToolbarDockW(ZebApi api, const zeb_wchar* name, int position)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return DockInMatrix(Text(name), position); });
}
int Slot_ToolbarDockA(ZebApi api, const char* name, int position)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return DockInMatrix(Text(name), position); });
}
int Slot_ToolbarCloseW(ZebApi api, const zeb_wchar* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return Close(Text(name)); });
}
int Slot_ToolbarCloseA(ZebApi api, const char* name)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return Close(Text(name)); });
}
int Slot_ToolbarIsVisibleW(ZebApi api, const zeb_wchar* name, int* visible)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return IsVisibleInMatrix(Text(name), visible); });
}
int Slot_ToolbarIsVisibleA(ZebApi api, const char* name, int* visible)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return IsVisibleInMatrix(Text(name), visible); });
}
int Slot_ToolbarExpandW(ZebApi api, const zeb_wchar* name, int flag)
{
    // Only a positive flag expands; zero and negative values both collapse.
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return Expand(Text(name), flag > 0); });
}
int Slot_ToolbarExpandA(ZebApi api, const char* name, int flag)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return Expand(Text(name), flag > 0); });
}
// The last two numbers are accepted but have no effect.
int Slot_ToolbarSetPositionW(ZebApi api, const zeb_wchar* name, int place, int x, int y, int, int)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetPosition(Text(name), place, x, y); });
}
int Slot_ToolbarSetPositionA(ZebApi api, const char* name, int place, int x, int y, int, int)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetPosition(Text(name), place, x, y); });
}
int Slot_ToolMatrixGetDockW(ZebApi api, int* dock)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MatrixGetDock(dock); });
}
int Slot_ToolMatrixGetDock(ZebApi api, int* dock)
{
    return Slot_ToolMatrixGetDockW(api, dock);
}
int Slot_ToolMatrixSetDockW(ZebApi api, int dock)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return MatrixSetDock(dock); });
}
int Slot_ToolMatrixSetDock(ZebApi api, int dock)
{
    return Slot_ToolMatrixSetDockW(api, dock);
}
