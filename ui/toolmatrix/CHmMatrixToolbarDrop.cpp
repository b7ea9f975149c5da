// Tool bars dragged into the Tool Matrix from the main window, and out of it.

#include "ui/toolmatrix/CHmMatrixToolbar.h"

#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"
#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"
#include "ui/toolmatrix/CHmToolMatrixColumn.h"

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The band at the top and at the bottom of the list that scrolls it.
constexpr int kScrollBand = 17;

// The object name is the only link between a main-window tool bar and its customization item. A
// tool bar without one is refused at once, since an empty name would match an unnamed item. The
// first match in group order wins.
std::shared_ptr<CHmUIToolbarItemImpl> ItemOfToolbar(CHmUIImpl* ui, const QToolBar* toolbar)
{
    if (!ui || !toolbar || toolbar->objectName().isEmpty())
        return nullptr;
    for (CHmUIGroupImpl* group : ui->GroupList(true))
        for (const auto& item : group->GetToolbars().Items())
            if (item && item->GetObjectName() == toolbar->objectName())
                return item;
    return nullptr;
}

} // namespace

CHmUIImpl* CHmMatrixToolbar::GetManager() const
{
    return m_ui ? m_ui : HmLiveUI::Manager();
}

// The frame is in the parent's coordinates, so the point is mapped through the parent; without a
// parent nothing counts as over the panel.
bool CHmMatrixToolbar::IsOverMatrix(const QPoint& globalPosition) const
{
    QWidget* parent = parentWidget();
    if (!parent)
        return false;
    QRect frame = frameGeometry();
    // While docked, one pixel column at the side edge does not count: a frame spanning x 0 to 199
    // becomes 0 to 198 in the right dock area and 1 to 199 elsewhere.
    if (IsDocked()) {
        if (InRightDockArea())
            frame.setRight(frame.right() - 1);
        else
            frame.setLeft(frame.left() + 1);
    }
    if (frame.contains(parent->mapFromGlobal(globalPosition)))
        return true;
    if (!m_smallView)
        return false;
    // The loop starts at 1 because the further columns stand beside the dock, outside the frame
    // tested above. A column that is closed does not catch the point.
    for (int i = 1; i < m_columns.size(); ++i) {
        CHmToolMatrixColumn* column = m_columns[i];
        QWidget* holder = column->parentWidget();
        if (column->isVisible() && holder && column->frameGeometry().contains(holder->mapFromGlobal(globalPosition)))
            return true;
    }
    return false;
}

// Each visible widget offers two points, a quarter of its height above and below its centre, and
// the nearest point by Manhattan distance decides both widget and side. With a height of 100 the
// centre is at 49 and the points at 24 and 74, so a cursor at 40 is 16 and 34 away and lands
// before the widget. On a tie the earlier candidate stays. The widget is null when the point is
// outside or nothing is visible.
CHmMatrixToolbar::DropTarget CHmMatrixToolbar::FindDropTarget(const QPoint& globalPosition) const
{
    DropTarget target;
    if (!IsOverMatrix(globalPosition))
        return target;
    int best = INT_MAX;
    for (const auto& widget : m_widgets) {
        if (!widget || !widget->isVisible())
            continue;
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        const QPoint quarter(0, widget->height() / 4);
        const int upper = (globalPosition - (centre - quarter)).manhattanLength();
        const int lower = (globalPosition - (centre + quarter)).manhattanLength();
        if (upper < best) {
            best = upper;
            target = {widget, false};
        }
        if (lower < best) {
            best = lower;
            target = {widget, true};
        }
    }
    return target;
}

bool CHmMatrixToolbar::DragToolbarOver(const QPoint& globalPosition, QToolBar*)
{
    const bool over = IsOverMatrix(globalPosition);
    // Each call scrolls by one single step while the cursor is in a band. With a bottom of 400, y
    // from 383 to 399 scrolls down and y from 0 to 16 scrolls up.
    if (over && !m_smallView && m_scrollArea) {
        const QPoint local = mapFromGlobal(globalPosition);
        const int bottom = m_toggle->isHidden() ? height() : m_toggle->geometry().bottom() + 1;
        QScrollBar* bar = m_scrollArea->verticalScrollBar();
        if (local.y() >= bottom - kScrollBand && local.y() < bottom)
            bar->setValue(bar->value() + bar->singleStep());
        else if (local.y() >= 0 && local.y() < kScrollBand)
            bar->setValue(bar->value() - bar->singleStep());
    }
    // The marker must leave its layout before the target is looked up, or it would be counted in
    // the insertion index below.
    HideDropMarker();
    if (!over)
        return false;
    const DropTarget target = FindDropTarget(globalPosition);
    QVBoxLayout* box = nullptr;
    int index = 0;
    if (m_smallView) {
        for (CHmToolMatrixColumn* column : m_columns)
            if (target.widget && column->Contains(target.widget)) {
                box = column->GetColumnLayout();
                index = column->LayoutIndexOf(target.widget) + (target.after ? 1 : 0);
            }
        if (!box && !m_columns.isEmpty()) {
            box = m_columns.first()->GetColumnLayout();
            index = std::max(m_columns.first()->GetToolbarCount() - 1, 0);
        }
    } else if (m_expandedLayout) {
        box = m_expandedLayout;
        index = target.widget ? m_expandedLayout->indexOf(target.widget) + (target.after ? 1 : 0)
                              : m_expandedLayout->count() - 1;
    }
    if (box) {
        box->insertWidget(index, m_dropMarker);
        m_dropMarker->show();
    }
    return true;
}

// Inserting the marker gave it the parent of that layout. Handing it back to m_holder keeps it
// from being destroyed along with a column or a rebuilt list.
void CHmMatrixToolbar::HideDropMarker()
{
    m_dropMarker->hide();
    if (QWidget* holder = m_dropMarker->parentWidget(); holder && holder->layout())
        holder->layout()->removeWidget(m_dropMarker);
    for (CHmToolMatrixColumn* column : m_columns)
        column->GetColumnLayout()->removeWidget(m_dropMarker);
    if (m_expandedLayout)
        m_expandedLayout->removeWidget(m_dropMarker);
    m_dropMarker->setParent(m_holder);
}

bool CHmMatrixToolbar::DropToolbar(const QPoint& globalPosition, QToolBar* toolbar)
{
    HideDropMarker();
    if (!IsOverMatrix(globalPosition))
        return false;
    CHmUIImpl* ui = GetManager();
    const auto item = ItemOfToolbar(ui, toolbar);
    if (!item)
        return false;
    const DropTarget target = FindDropTarget(globalPosition);
    // The position is a slot index in m_widgets, empty slots included: dropping after the widget
    // in slot 2 gives 3. With no target the tool bar goes first.
    const int position = target.widget ? int(m_widgets.indexOf(target.widget)) + (target.after ? 1 : 0) : 0;
    ui->SetToolbarShown(item, false);
    // The qualified call goes straight to QToolBar, so an override of setVisible in the tool bar's
    // own class does not run.
    toolbar->QToolBar::setVisible(false);
    AddToolbar(item, position);
    RenumberToolbars();
    ui->SetToolbarShown(item, true);
    ShowToolbarByName(item->GetUid(), true);
    return true;
}

// Letting go inside the panel or over an open column changes nothing; only a release outside takes
// the tool bar out.
void CHmMatrixToolbar::OnDraggedOut(CHmMatrixToolbarWidget* widget, const QPoint& globalPosition)
{
    if (!widget || IsOverMatrix(globalPosition))
        return;
    // Item and column are read before the removal, because the widget must not be used after
    // RemoveToolbar.
    const auto item = widget->GetToolbarItem();
    const int column = ColumnIndexOf(widget);
    RemoveToolbar(widget->objectName());
    RenumberToolbars();
    if (m_smallView && column >= 0)
        PullBack(column + 1);
    if (!item)
        return;
    // The main window's own tool bar comes back where the user let go.
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance())
        if (auto* toolbar = window->findChild<CHmToolBarImpl*>(item->GetObjectName(), Qt::FindDirectChildrenOnly)) {
            // Only a floating tool bar is moved to the release point; a docked one reappears at
            // its place in the dock.
            toolbar->QToolBar::setVisible(true);
            if (toolbar->isFloating())
                toolbar->move(globalPosition);
        }
    if (CHmUIImpl* ui = GetManager())
        ui->SetToolbarShown(item, true);
}
