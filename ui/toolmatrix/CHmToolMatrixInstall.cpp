// The Tool Matrix in the main window, kept in step with the customization.

#include "ui/toolmatrix/CHmMatrixToolbar.h"

#include "ui/CHmDockWidget.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"

#include <QDockWidget>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace {

// Follows the main window's tool bars while the user drags them: over the
// Tool Matrix they show where they would go, and let go there they join it.
class ToolbarDragWatcher : public QObject
{
public:
    explicit ToolbarDragWatcher(CHmMatrixToolbar* panel) : QObject(panel), m_panel(panel)
    {
        setObjectName(QLatin1String(kName));
    }
    // The watcher is a child of the panel, found again by its object name, so repeated calls share
    // one and it goes away with the panel. The class has no Q_OBJECT, so qobject_cast could not
    // tell it from a plain QObject and dynamic_cast is used.
    static ToolbarDragWatcher* Of(CHmMatrixToolbar* panel)
    {
        auto* found = dynamic_cast<ToolbarDragWatcher*>(
            panel->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
        return found ? found : new ToolbarDragWatcher(panel);
    }

    void Watch(CHmToolBarImpl* toolbar)
    {
        // Refresh offers every tool bar again on each run; the property on the tool bar marks
        // those that already have the filter.
        if (toolbar->property(kWatched).toBool())
            return;
        toolbar->setProperty(kWatched, true);
        toolbar->installEventFilter(this);
    }

protected:
    // Only observes: every path returns false, so the tool bar still receives its events and
    // handles the drag itself. Tool bars that are docked or not movable, and times when the matrix
    // is not shown, are ignored.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* toolbar = qobject_cast<CHmToolBarImpl*>(watched);
        if (!toolbar || !m_panel || !toolbar->isFloating() || !m_panel->IsMatrixShown())
            return false;
        if (!toolbar->isMovable())
            return false;
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & Qt::LeftButton))
                return false;
            const QPoint at = mouse->globalPosition().toPoint();
            const bool over = toolbar->IsOverToolMatrix(at);
            // Called on each move with the current answer, so dragging back out of the matrix ends
            // the hold again.
            toolbar->HoldAllowedAreas(over);
            if (over)
                m_panel->DragToolbarOver(at, toolbar);
        } else if (event->type() == QEvent::MouseButtonRelease
                   && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const bool over = toolbar->IsOverToolMatrix(at);
            // Ends the hold before the position is checked, so it is released wherever the tool
            // bar is let go.
            toolbar->HoldAllowedAreas(false);
            if (!over)
                return false;
            // The tool bar ends its own drag first; then it joins.
            QPointer<CHmToolBarImpl> guarded(toolbar);
            // The drop runs from the event loop after this release event, and either widget may be
            // destroyed by then, so both are held by guarded pointers. The screen position is
            // copied because the event itself will be gone.
            QPointer<CHmMatrixToolbar> panel(m_panel);
            QTimer::singleShot(0, m_panel, [guarded, panel, at] {
                if (guarded && panel)
                    panel->DropToolbar(at, guarded);
            });
        }
        return false;
    }

private:
    static constexpr const char* kWatched = "toolMatrixWatched";
    static constexpr const char* kName = "toolMatrixDragWatcher";
    QPointer<CHmMatrixToolbar> m_panel;
};

} // namespace

namespace HmToolMatrix {

CHmMatrixToolbar* Install(CHmMainWindowImpl& window)
{
    // Makes the call repeatable: an existing panel is returned at once, so the dock and its
    // connections are set up only for a new one. The search covers all descendants, which also
    // finds a panel nested inside its dock.
    if (auto* existing = window.findChild<CHmMatrixToolbar*>())
        return existing;
    auto* panel = new CHmMatrixToolbar(nullptr);
    QWidget* shell = window.AddDockWidget(panel, Qt::LeftDockWidgetArea,
                                          Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea,
                                          CHmString(panel->windowTitle()), CHmString(QStringLiteral("MatrixToolbarWindow")),
                                          -1, -1, -1, -1, -1, -1, true);
    // The panel follows docking, visibility, tabbing and position changes only when the returned
    // shell is a CHmDockWidgetWin.
    if (auto* dock = qobject_cast<CHmDockWidgetWin*>(shell)) {
        QObject::connect(dock, &QDockWidget::topLevelChanged, panel, &CHmMatrixToolbar::onDockWidgetTopLevel);
        QObject::connect(dock, &QDockWidget::visibilityChanged, panel, &CHmMatrixToolbar::visibilityChanged);
        QObject::connect(dock, &CHmDockWidgetWin::tabified, panel, &CHmMatrixToolbar::onDockWidgetTabified);
        QObject::connect(dock, &CHmDockWidgetWin::positionChanged, panel, &CHmMatrixToolbar::positionChanged);
    }
    return panel;
}

// Brings the panel in line with the items marked for the matrix. The order matters: stale widgets
// leave or are rebound first, then missing tool bars are added, then all are renumbered, and
// visibility is set last, when each marked item has been added or synced.
void Refresh(CHmUIImpl& ui, CHmMainWindowImpl& window)
{
    CHmMatrixToolbar* panel = Install(window);
    panel->SetManager(&ui);
    QPointer<CHmMatrixToolbar> guarded(panel);
    CHmUIImpl* manager = &ui;
    // After the panel is gone (at shutdown) the items still know their places.
    ui.SetToolMatrixIndexLookup([guarded, manager](const QString& uid) {
        // The panel answers while it exists; otherwise the groups are searched for the item's
        // stored index, and -1 means the uid is unknown. The manager is captured as a plain
        // pointer, so the lookup must not be called after it is destroyed.
        if (guarded)
            return guarded->IndexOf(uid);
        for (CHmUIGroupImpl* group : manager->GroupList(true))
            if (const auto item = group->GetToolbars().FindByUid(uid))
                return item->toolMatrixIndex;
        return -1;
    });

    // The uid ties an item to its widget, whose object name is compared with it below, so items
    // without a uid are left out.
    std::vector<std::shared_ptr<CHmUIToolbarItemImpl>> marked;
    for (CHmUIGroupImpl* group : ui.GroupList(true))
        for (const auto& item : group->GetToolbars().Items())
            if (item && !item->IsObsolete() && item->toolMatrix && !item->GetUid().isEmpty())
                marked.push_back(item);
    // Items with equal indices keep the order in which the groups listed them: indices 2, 0, 2
    // become 0, 2, 2 with the two 2s in their former order.
    std::stable_sort(marked.begin(), marked.end(),
                     [](const auto& a, const auto& b) { return a->toolMatrixIndex < b->toolMatrixIndex; });

    // Tool bars no longer marked, or whose item went with a reload, leave.
    QStringList keep;
    for (const auto& item : marked)
        keep << item->GetUid();
    for (CHmMatrixToolbarWidget* widget : panel->GetToolbars()) {
        // The widget holds its item weakly. If the uid is still wanted but the held item is gone
        // or is not among the marked ones, a reload has replaced the object, and the widget is
        // bound to the new item with the same uid instead of being recreated.
        const auto held = widget->GetToolbarItem();
        if (!keep.contains(widget->objectName()))
            panel->RemoveToolbar(widget->objectName());
        else if (std::find(marked.begin(), marked.end(), held) == marked.end())
            for (const auto& item : marked)
                if (item->GetUid() == widget->objectName()) {
                    widget->SetToolbarItem(item);
                    break;
                }
    }
    // Runs in sorted order, so missing tool bars are added from the lowest stored index up.
    for (const auto& item : marked) {
        if (!panel->ContainsToolbar(item->GetUid()))
            panel->AddToolbar(item);
        else
            panel->SyncToolbarByName(item->GetUid());
    }
    panel->RenumberToolbars();
    ToolbarDragWatcher* watcher = ToolbarDragWatcher::Of(panel);
    // Covers all tool bars directly under the window, not just the marked ones, since an unmarked
    // one can also be dragged onto the matrix.
    for (CHmToolBarImpl* toolbar : window.findChildren<CHmToolBarImpl*>(QString(), Qt::FindDirectChildrenOnly))
        watcher->Watch(toolbar);
    for (const auto& item : marked) {
        // The main window's tool bar is hidden even when the matrix does not show its own copy, so
        // the two never appear together after this. The qualified QToolBar::setVisible call below
        // bypasses any override in CHmToolBarImpl.
        panel->ShowToolbarByName(item->GetUid(), ui.IsToolbarShown(*item));
        // The Tool Matrix shows it in place of the main window's tool bar.
        if (auto* toolbar = window.findChild<CHmToolBarImpl*>(item->GetObjectName(), Qt::FindDirectChildrenOnly))
            toolbar->QToolBar::setVisible(false);
    }
}

} // namespace HmToolMatrix
