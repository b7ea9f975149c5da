// The main window's tool-bar menu and the placement of the customization's
// tool bars by row and column.

#include "ui/CHmMainWindow.h"

#include "kernel/CHmDocumentManager.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/CHmUIServices.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMenu>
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

void CHmMainWindowImpl::PlaceToolBar(CHmToolBarImpl* toolBar)
{
    CHmToolBarItem* item = toolBar ? toolBar->GetItem() : nullptr;
    if (!item)
        return;
    const int orientation = item->GetOrientation();
    if (orientation == 16) {
        addToolBar(toolBar);
        toolBar->setFloatable(true);
        toolBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        toolBar->move(item->GetDefaultX(), item->GetDefaultY());
        return;
    }
    if (orientation != 1 && orientation != 2 && orientation != 4 && orientation != 8)
        return;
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
    // Titles may repeat (the start-up "Standard" beside the drawing's): each
    // tool bar keeps its own entry.
    std::multimap<QString, QAction*> toolBars;
    for (CHmToolBarImpl* toolBar : findChildren<CHmToolBarImpl*>())
        if (toolBar->GetItem())
            toolBars.emplace(toolBar->windowTitle(), toolBar->toggleViewAction());
    if (!toolBars.empty()) {
        QMenu* group = menu->addMenu(tr("Toolbars"));
        for (const auto& [name, action] : toolBars)
            group->addAction(action);
    }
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

void CHmMainWindowImpl::OnToolbarConfig()
{
    OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, OdString(u"_TOOLBARS"));
    HmUI::Run(HmUI::ActiveDocument(), request.get());
}

void CHmMainWindowImpl::OnCustomize()
{
    HmUI::RunInterrupting(u"_CUSTOMIZE");
    QCoreApplication::sendPostedEvents();
}

void CHmMainWindowImpl::RunLockToggle(int bit)
{
    if (!qobject_cast<QAction*>(sender()))
        return;
    OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, OdString(u"'_LOCKUI"));
    request->setNext(OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(HmLockUI() ^ bit)).get());
    HmUI::Run(HmUI::ActiveDocument(), request.get());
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
    auto* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        return false;
    bar->showMessage(tip);
    return true;
}
