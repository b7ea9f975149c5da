// The main window's tool-bar menu and the placement of the customization's
// tool bars by row and column.

#include "ui/CHmMainWindow.h"

#include "kernel/CHmDocumentManager.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmUIServices.h"
#include "ui/statusbar/CHmStatusBarImpl.h"

#include "ui/customization/CHmUIGroupImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>
#include <map>
#include <utility>

QList<CHmToolBarImpl*> CHmMainWindowImpl::ToolBarsIn(Qt::ToolBarArea area) const
{
    QList<CHmToolBarImpl*> found;
    for (CHmToolBarImpl* toolBar : findChildren<CHmToolBarImpl*>())
        if (toolBar->parentWidget() == this && toolBarArea(toolBar) == area && !toolBar->isFloating())
            found.append(toolBar);
    // Layout order: rows from the window's edge inwards, then along the row.
    if (QLayout* layout = this->layout())
        layout->activate();
    const bool vertical = area == Qt::LeftToolBarArea || area == Qt::RightToolBarArea;
    std::stable_sort(found.begin(), found.end(), [vertical](CHmToolBarImpl* a, CHmToolBarImpl* b) {
        const QPoint p = a->pos();
        const QPoint q = b->pos();
        return vertical ? std::make_pair(p.x(), p.y()) < std::make_pair(q.x(), q.y())
                        : std::make_pair(p.y(), p.x()) < std::make_pair(q.y(), q.x());
    });
    return found;
}

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmMainWindowImpl", text);
}

} // namespace

QPoint CHmMainWindowImpl::FloatingToolBarPlace(const QString& name, const QPoint& wanted) const
{
    // Its top left corner, and a little of the bar beside it, must be on a
    // screen for the bar to be seen and dragged.
    const QPoint grip = wanted + QPoint(16, 8);
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(grip))
            return wanted;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QPoint place = screen ? screen->availableGeometry().topLeft() + QPoint(40, 80) : QPoint(40, 80);
    CHmUIReport(Tr("Loading customization file"),
                Tr("The tool bar \"%1\" was placed off the screen (at %2,%3); it is shown at %4,%5.")
                    .arg(name)
                    .arg(wanted.x())
                    .arg(wanted.y())
                    .arg(place.x())
                    .arg(place.y()));
    return place;
}

void CHmMainWindowImpl::PlaceToolBar(CHmToolBarImpl* toolBar)
{
    CHmToolBarItem* item = toolBar ? toolBar->GetItem() : nullptr;
    if (!item)
        return;
    int orientation = item->GetOrientation();
    if (orientation == 16) {
        addToolBar(toolBar);
        toolBar->setFloatable(true);
        toolBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        toolBar->move(FloatingToolBarPlace(toolBar->windowTitle(), QPoint(item->GetDefaultX(), item->GetDefaultY())));
        return;
    }
    // Left out, a tool bar of another orientation could not be reached at all.
    if (orientation != 1 && orientation != 2 && orientation != 4 && orientation != 8) {
        CHmUIReport(Tr("Loading customization file"),
                    Tr("The tool bar \"%1\" has an unknown orientation (%2); it is docked at the top.")
                        .arg(toolBar->windowTitle())
                        .arg(orientation));
        orientation = Qt::TopToolBarArea;
    }
    const auto area = Qt::ToolBarArea(orientation);
    int row = 0;
    int column = 0;
    for (CHmToolBarImpl* other : ToolBarsIn(area)) {
        if (other == toolBar)
            continue;
        const bool breakBefore = toolBarBreak(other);
        if (breakBefore && column > 0) {
            ++row;
            column = 0;
        }
        if (row == item->GetDockRow() && column >= item->GetDockColumn()) {
            if (breakBefore) {
                removeToolBarBreak(other);
                insertToolBar(other, toolBar);
                insertToolBarBreak(other);
            } else {
                insertToolBar(other, toolBar);
            }
            return;
        }
        if (row > item->GetDockRow())
            break;
        ++column;
    }
    addToolBar(area, toolBar);
}

void CHmMainWindowImpl::RearrangeToolBars(Qt::ToolBarArea area)
{
    int row = 0;
    int column = 0;
    bool first = true;
    for (CHmToolBarImpl* toolBar : ToolBarsIn(area)) {
        // A hidden tool bar, or one the Tool Matrix shows, keeps the place it
        // had in the rows.
        if (toolBar->isHidden() || (toolBar->GetItem() && toolBar->GetItem()->IsInToolMatrix()))
            continue;
        if (!first && toolBarBreak(toolBar)) {
            ++row;
            column = 0;
        }
        first = false;
        if (CHmToolBarItem* item = toolBar->GetItem()) {
            item->SetDockColumn(column);
            item->SetDockRow(row);
        }
        ++column;
    }
}

// One submenu per customization group, titled with its name, so that two
// tool bars of one name in two groups are told apart; in each, the group's
// tool bars that have a widget here, by name.
void CHmMainWindowImpl::AddToolBarGroupMenus(QMenu& menu)
{
    CHmUIImpl* ui = HmLiveUI::Manager();
    if (!ui)
        return;
    // The start-up menu's group comes last: its tool bars show with no
    // drawing open, and may be brought beside the drawing's.
    for (CHmUIGroupImpl* group : ui->GroupList(true)) {
        std::map<QString, CHmToolBarImpl*> byName;
        for (const auto& item : group->GetToolbars().Items()) {
            if (!item || item->IsObsolete() || item->GetObjectName().isEmpty())
                continue;
            // The macro tool bar only with a macro host.
            if (item->GetUid() == QLatin1String("ID_TbVSTA") && !HmMacroHostIntegrated())
                continue;
            if (auto* toolBar = findChild<CHmToolBarImpl*>(item->GetObjectName(), Qt::FindDirectChildrenOnly))
                byName[item->GetName()] = toolBar;
        }
        if (byName.empty())
            continue;
        QMenu* submenu = menu.addMenu(group->GetName());
        for (const auto& [name, toolBar] : byName) {
            QAction* toggle = toolBar->toggleViewAction();
            toggle->setText(name);
            submenu->addAction(toggle);
        }
    }
}

QMenu* CHmMainWindowImpl::createPopupMenu()
{
    CHmDocumentManager* manager = HmUI::DocumentManager();
    if (!manager || manager->GetDocumentCount() == 0)
        return nullptr;
    auto* menu = new QMenu(this);
    QList<CHmDockWidgetImpl*> palettes;
    GetDockWidgets(palettes);
    std::map<int, CHmDockWidgetImpl*> ordered;
    for (CHmDockWidgetImpl* palette : palettes)
        ordered[palette->GetWidget()->property("index").toInt()] = palette;
    for (const auto& [index, palette] : ordered) {
        QAction* toggle = palette->GetToggleViewAction();
        {
            const QSignalBlocker blocked(toggle);
            toggle->setChecked(palette->GetWidget()->isVisible());
        }
        menu->addAction(toggle);
    }
    menu->addSeparator();
    AddToolBarGroupMenus(*menu);
    menu->addSeparator();
    QMenu* lock = menu->addMenu(tr("Lock Location"));
    const int lockUI = HmLockUI();
    QAction* floating = lock->addAction(tr("Floating Toolbars"), this, &CHmMainWindowImpl::OnLockFloatingToolbar);
    floating->setCheckable(true);
    floating->setChecked(lockUI & 4);
    QAction* docking = lock->addAction(tr("Docking Toolbars"), this, &CHmMainWindowImpl::OnLockDockingToolbar);
    docking->setCheckable(true);
    docking->setChecked(lockUI & 1);
    menu->addAction(tr("Toolbars..."), this, &CHmMainWindowImpl::OnToolbarConfig);
    menu->addAction(tr("Customize Interface..."), this, &CHmMainWindowImpl::OnCustomize);
    return menu;
}

// The menu's entries run their requests once the menu, which Qt deletes when
// it has closed, is done with the click: the dialogs they open would
// otherwise turn the event loop under it.

void CHmMainWindowImpl::OnToolbarConfig()
{
    HmUI::RunAfterMenu(this, [] {
        OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, OdString(u"_TOOLBARS"));
        HmUI::Run(HmUI::ActiveDocument(), request.get());
    });
}

void CHmMainWindowImpl::OnCustomize()
{
    HmUI::RunAfterMenu(this, [] {
        HmUI::RunInterrupting(u"_CUSTOMIZE");
        QCoreApplication::sendPostedEvents();
    });
}

void CHmMainWindowImpl::RunLockToggle(int bit)
{
    if (!qobject_cast<QAction*>(sender()))
        return;
    // LOCKUI as it is at the click.
    const OdInt32 value = HmLockUI() ^ bit;
    HmUI::RunAfterMenu(this, [value] {
        OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, OdString(u"'_LOCKUI"));
        request->setNext(OdResBuf::newRb(OdResBuf::kRtInt32, value).get());
        HmUI::Run(HmUI::ActiveDocument(), request.get());
    });
}

void CHmMainWindowImpl::OnLockFloatingToolbar()
{
    RunLockToggle(4);
}

void CHmMainWindowImpl::OnLockDockingToolbar()
{
    RunLockToggle(1);
}

bool CHmMainWindowImpl::ShowStatusTip(const QString& tip)
{
    // The tip goes into the message area: a temporary message of the bar
    // itself would hide the drafting toggles while the pointer rests on a
    // button. An empty tip gives the area back to what it showed.
    auto* bar = dynamic_cast<CHmStatusBarImpl*>(m_statusBar);
    if (!bar)
        return false;
    bar->SetText(CHmString(tip), true);
    return true;
}
