/*
 * Shows a set of tool bars in one panel, either as a scrolling stack (expanded view) or in narrow
 * columns (small view). m_widgets holds their order, possibly with null gaps, and both views place
 * by it; unplaced widgets wait under the hidden m_holder, so a layout can be torn down and rebuilt
 * around them. Nothing is placed until a document is open. In the small view tool bars move to
 * later columns when room runs short and back when it returns; while docked, the extra columns are
 * children of the main window beside the dock.
 */
#include "ui/toolmatrix/CHmMatrixToolbar.h"

#include "kernel/CHmPreferences.h"
#include "settings/CHmProfileImpl.h"
#include "settings/CHmSettingsHost.h"
#include "ui/CHmDockWidget.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmUIServices.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"
#include "ui/toolmatrix/CHmToolMatrixColumn.h"
#include "ui/toolmatrix/CHmToolMatrixSupport.h"

#include <QDockWidget>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Null when there is no active profile or it has no preferences, so callers must test the result.
CHmPreferencesMatrixToolbar* Preferences()
{
    CHmProfileImpl* profile = GetSettingsHost().GetActiveProfile();
    CHmPreferences* preferences = profile ? profile->GetPreferences() : nullptr;
    return preferences ? preferences->GetMatrixToolbar() : nullptr;
}

} // namespace

// ---- construction --------------------------------------------------------------------------

CHmMatrixToolbar::CHmMatrixToolbar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CHmMatrixToolbar"));
    setWindowTitle(tr("Tool Matrix"));
    // The hidden parent keeps unplaced tool bars and new columns owned but out of sight.
    m_holder = new QWidget(this);
    m_holder->hide();
    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Raised);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("toggleView"));
    m_toggle->setIconSize(QSize(42, 15));
    m_toggle->setAutoRaise(true);
    connect(m_toggle, &QToolButton::clicked, this, &CHmMatrixToolbar::toggleSmallView);
    m_dropMarker = new QFrame(this);
    m_dropMarker->setFrameShape(QFrame::HLine);
    m_dropMarker->hide();
    QPalette palette;
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    setPalette(palette);
    setAutoFillBackground(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CHmMatrixToolbar::OnContextMenuRequested);

    if (CHmPreferencesMatrixToolbar* preferences = Preferences()) {
        m_preferredColumnCount = std::max(1, int(preferences->GetPreferredColumnCount()));
        m_smallView = !preferences->GetExtendedView();
    }
    // Remembered apart from m_smallView, which is forced off while the dock is tabbed.
    m_chosenSmallView = m_smallView;
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addWidget(m_separator);
    m_mainLayout->addWidget(m_toggle);
    // Needs the main layout and m_smallView set: the scroll area goes in above the separator and
    // the toggle, in the form the view asks for.
    RelayoutColumns();

    m_documentManager = HmUI::DocumentManager();
    if (m_documentManager) {
        m_documentManager->AddReactor(this);
        // With a document already open, AddToolbar places at once; otherwise placing waits for
        // DocumentCreated.
        m_populated = m_documentManager->GetDocumentCount() > 0;
    }
    UpdateArrows();
}

CHmMatrixToolbar::~CHmMatrixToolbar()
{
    // The stored manager is used only if it is still the current one.
    if (m_documentManager && HmUI::DocumentManager() == m_documentManager)
        m_documentManager->RemoveReactor(this);
    if (CHmPreferencesMatrixToolbar* preferences = Preferences()) {
        preferences->SetExtendedView(!m_smallView);
        preferences->SetPreferredColumnCount(m_preferredColumnCount);
    }
    // Columns beside the dock belong to the main window: they go with the panel.
    for (CHmToolMatrixColumn* column : m_columns)
        if (column->parentWidget() != nullptr && !isAncestorOf(column))
            delete column;
}

// ---- the tool bars -------------------------------------------------------------------------

bool CHmMatrixToolbar::AddToolbar(const std::shared_ptr<CHmUIToolbarItemImpl>& item, int position)
{
    // The uid is the key for every lookup here, so an empty or repeated one is refused.
    if (!item || item->GetUid().isEmpty() || ContainsToolbar(item->GetUid()))
        return false;
    auto* widget = new CHmMatrixToolbarWidget(false, m_holder);
    widget->SetToolbarItem(item);
    connect(widget, &CHmMatrixToolbarWidget::DraggedTo, this,
            [this, widget](const QPoint& globalPosition) { OnDraggedOut(widget, globalPosition); });
    if (position < 0 || position == m_widgets.size()) {
        position = int(m_widgets.size());
        m_widgets.append(widget);
    } else if (position < m_widgets.size()) {
        m_widgets.insert(position, widget);
    } else {
        // With two entries and position 5, null gaps fill 2 to 4 and the new widget lands at 5.
        // RenumberToolbars closes such gaps.
        while (m_widgets.size() < position)
            m_widgets.append(nullptr);
        m_widgets.append(widget);
    }
    // An insertion shifts the entries behind it, so their stored indexes are written again from
    // here on.
    for (int i = position; i < m_widgets.size(); ++i)
        if (m_widgets[i])
            if (const auto held = m_widgets[i]->GetToolbarItem())
                held->toolMatrixIndex = i;
    item->toolMatrix = true;
    if (m_smallView)
        PlaceInColumns(widget);
    else
        PlaceExpanded(widget);
    return true;
}

// Takes the widget out of whichever view holds it but keeps its entry in m_widgets, so it can be
// placed again.
void CHmMatrixToolbar::Unplace(CHmMatrixToolbarWidget* widget)
{
    for (CHmToolMatrixColumn* column : m_columns)
        if (column->Contains(widget))
            column->RemoveToolbar(widget);
    if (m_expandedLayout)
        m_expandedLayout->removeWidget(widget);
    widget->setParent(m_holder);
}

void CHmMatrixToolbar::RemoveToolbar(const QString& uid)
{
    CHmMatrixToolbarWidget* widget = FindToolbar(uid);
    if (!widget)
        return;
    if (const auto item = widget->GetToolbarItem())
        item->toolMatrix = false;
    // The items behind it keep their stored indexes here; RenumberToolbars makes them consecutive
    // again.
    m_widgets.removeAll(widget);
    Unplace(widget);
    widget->setParent(nullptr);
    // Deferred, so a handler of the widget that is still running can finish.
    widget->deleteLater();
}

QList<CHmMatrixToolbarWidget*> CHmMatrixToolbar::GetToolbars() const
{
    // Gaps are left out, so a position in this list may differ from the matrix index.
    QList<CHmMatrixToolbarWidget*> widgets;
    for (const auto& widget : m_widgets)
        if (widget)
            widgets.append(widget);
    return widgets;
}

int CHmMatrixToolbar::IndexOf(const QString& uid) const
{
    // Relies on the widget's object name being the tool bar's uid.
    for (int i = 0; i < m_widgets.size(); ++i)
        if (m_widgets[i] && m_widgets[i]->objectName() == uid)
            return i;
    return -1;
}

CHmMatrixToolbarWidget* CHmMatrixToolbar::FindToolbar(const QString& uid) const
{
    const int index = IndexOf(uid);
    return index >= 0 ? m_widgets[index].data() : nullptr;
}

void CHmMatrixToolbar::SyncToolbarByName(const QString& uid)
{
    if (CHmMatrixToolbarWidget* widget = FindToolbar(uid))
        widget->syncToolbar();
}

void CHmMatrixToolbar::ShowToolbarByName(const QString& uid, bool visible)
{
    CHmMatrixToolbarWidget* widget = FindToolbar(uid);
    // Hidden and visible differ exactly when the widget is already as asked: not hidden while
    // showing, or hidden while hiding.
    if (!widget || HmToolMatrix::IsHiddenOnPurpose(widget) != visible)
        return;
    widget->setVisible(visible);
    if (!m_populated)
        return;
    if (m_smallView) {
        const int column = ColumnIndexOf(widget);
        if (column < 0)
            return;
        // Showing a tool bar takes room, so later ones may move on; hiding it frees room, which is
        // filled from the next column.
        if (visible)
            PushOverflow(column);
        else
            PullBack(std::max(column, 0) + 1);
        UpdateDockSize();
    } else if (visible && m_scrollArea) {
        m_scrollArea->setWidgetResizable(true);
        // The widget's own height as margin brings it fully into view, with some room around it.
        m_scrollArea->ensureWidgetVisible(widget, 0, widget->height());
    }
}

void CHmMatrixToolbar::RenumberToolbars()
{
    // Gaps go first, so that list positions and stored indexes agree. The columns then refresh the
    // ranges that PlaceInColumns searches.
    m_widgets.removeAll(nullptr);
    for (int i = 0; i < m_widgets.size(); ++i)
        if (const auto item = m_widgets[i]->GetToolbarItem())
            item->toolMatrixIndex = i;
    for (CHmToolMatrixColumn* column : m_columns)
        column->UpdateMatrixRange();
}

bool CHmMatrixToolbar::IsMatrixShown() const
{
    QWidget* parent = parentWidget();
    return parent && parent->isVisible();
}

// ---- widths --------------------------------------------------------------------------------

int CHmMatrixToolbar::SmallColumnWidth() const
{
    const QSize iconSize = HmToolMatrix::ToolbarIconSize();
    // Computed again only when the icon size has changed or no width is stored yet.
    if (m_smallColumnWidth < 0 || iconSize != m_widthIconSize) {
        m_widthIconSize = iconSize;
        // Two menu-sized buttons and 3 extra pixels: buttons 24 wide give 51.
        m_smallColumnWidth = 2 * HmToolMatrix::ToolButtonSize(iconSize, true).width() + 3;
    }
    return m_smallColumnWidth;
}

int CHmMatrixToolbar::ExpandedWidth() const
{
    // Six plain buttons and 7 extra pixels: buttons 30 wide give 187.
    return 6 * HmToolMatrix::ToolButtonSize(HmToolMatrix::ToolbarIconSize(), false).width() + 7;
}

// ---- layout --------------------------------------------------------------------------------

void CHmMatrixToolbar::RelayoutColumns()
{
    // Builds an empty frame for the current view, which PlaceAll then fills. A former frame must
    // go through TearDownLayout first, because its pointers are overwritten here.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(m_smallView ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_scrollArea->setWidgetResizable(true);
    auto* content = new QWidget(m_scrollArea);
    m_columnBox = new QHBoxLayout(content);
    m_columnBox->setSpacing(0);
    m_columnBox->setContentsMargins(0, 0, 0, 0);
    m_scrollArea->setWidget(content);
    m_mainLayout->insertWidget(0, m_scrollArea);
    if (m_smallView) {
        AddColumn()->show();
    } else {
        m_expandedLayout = new QVBoxLayout;
        m_expandedLayout->setSpacing(0);
        m_expandedLayout->setContentsMargins(0, 0, 0, 0);
        // The stretch keeps the tool bars at the top, and PlaceExpanded inserts before it.
        m_expandedLayout->addStretch(1);
        m_columnBox->addLayout(m_expandedLayout);
    }
}

void CHmMatrixToolbar::TearDownLayout()
{
    HideDropMarker();
    // The widgets leave first; those still inside the scroll area would be deleted with it.
    for (const auto& widget : m_widgets)
        if (widget)
            Unplace(widget);
    // Extra columns may be children of the main window and would outlive the scroll area, so each
    // column is detached and deleted on its own.
    for (CHmToolMatrixColumn* column : m_columns) {
        column->RemoveAllToolbars();
        column->hide();
        column->setParent(nullptr);
        column->deleteLater();
    }
    m_columns.clear();
    // Both layouts belong to the scroll area's content and go with it, so only the pointers are
    // cleared.
    m_expandedLayout = nullptr;
    m_columnBox = nullptr;
    delete m_scrollArea;
    m_scrollArea = nullptr;
}

void CHmMatrixToolbar::Rebuild()
{
    TearDownLayout();
    RelayoutColumns();
    PlaceAll();
    UpdateDockSize();
    UpdateArrows();
}

void CHmMatrixToolbar::PlaceAll()
{
    // The columns get their height before any tool bar is tried in them.
    if (m_smallView)
        ResizeColumns();
    for (const auto& widget : m_widgets)
        if (widget) {
            if (m_smallView)
                PlaceInColumns(widget);
            else
                PlaceExpanded(widget);
        }
}

void CHmMatrixToolbar::PlaceExpanded(CHmMatrixToolbarWidget* widget)
{
    // Before a document is open the widget stays in the holder; PlaceAll comes back for it.
    if (!m_populated || !m_expandedLayout)
        return;
    widget->setSmallView(false);
    // Counts the earlier widgets already in the layout, as gaps and unplaced widgets take no place
    // there. With index 0 placed and index 1 a gap, index 2 goes to layout place 1.
    int before = 0;
    for (const auto& other : m_widgets) {
        if (other == widget)
            break;
        if (other && m_expandedLayout->indexOf(other) >= 0)
            ++before;
    }
    // Never after the trailing stretch.
    m_expandedLayout->insertWidget(std::min(before, m_expandedLayout->count() - 1), widget);
}

int CHmMatrixToolbar::ColumnIndexOf(const CHmMatrixToolbarWidget* widget) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->Contains(const_cast<CHmMatrixToolbarWidget*>(widget)))
            return i;
    return -1;
}

void CHmMatrixToolbar::PlaceInColumns(CHmMatrixToolbarWidget* widget)
{
    widget->setSmallView(true);
    if (!m_populated || m_columns.isEmpty())
        return;
    const int position = int(m_widgets.indexOf(widget));
    // The column whose range covers the position is preferred; if none does, the search for room
    // starts at the last column.
    int target = int(m_columns.size()) - 1;
    for (int i = 0; i < m_columns.size(); ++i) {
        CHmToolMatrixColumn* column = m_columns[i];
        if (!column->IsEmpty() && position >= column->GetFirstMatrixIndex()
            && position <= column->GetLastMatrixIndex()) {
            target = i;
            break;
        }
    }
    // The place: after the column's tool bars that come before it in the matrix.
    auto placeIn = [this, position](CHmToolMatrixColumn* column) {
        // In a column holding matrix entries 2, 5 and 7, position 6 gets place 2, between 5 and 7.
        int place = 0;
        for (int k = 0; k < column->GetToolbarCount(); ++k)
            if (m_widgets.indexOf(column->ToolbarAt(k)) < position)
                place = k + 1;
        return place;
    };
    int place = placeIn(m_columns[target]);
    const int width = SmallColumnWidth();
    // An empty column takes whatever comes, so a tool bar taller than any
    // column does not make new columns without end.
    while (!m_columns[target]->IsEmpty() && !m_columns[target]->CanFit(widget, place, width)) {
        // Any later column is entered at its top, which keeps the matrix order. A column added
        // here is the last, so target stays a valid index.
        if (++target == m_columns.size())
            AddColumn();
        place = 0;
    }
    bool overflow = false;
    // Inserting above others can push the lowest ones out; the flag reports that and they move on.
    m_columns[target]->InsertToolbar(place, widget, &overflow);
    if (overflow)
        PushOverflow(target);
    // A single column is shown at once; further ones stay hidden until the user or the preferred
    // count shows them.
    if (m_columns.size() == 1)
        m_columns.first()->show();
}

// Moves the last tool bar of a column to the top of the next until the rest fits, so the order is
// kept: with room for two, columns 1 2 3 and 4 become 1 2 and 3 4. The loop reads the column count
// anew, so columns added on the way are checked too.
void CHmMatrixToolbar::PushOverflow(int from)
{
    const int width = SmallColumnWidth();
    for (int i = std::max(from, 0); i < m_columns.size(); ++i) {
        CHmToolMatrixColumn* column = m_columns[i];
        if (column->IsEmpty())
            break;
        // One tool bar always stays, even if it is too tall; otherwise it would be handed on
        // through new columns without end.
        while (column->GetToolbarCount() > 1) {
            const int last = column->GetToolbarCount() - 1;
            CHmMatrixToolbarWidget* widget = column->ToolbarAt(last);
            if (column->CanFit(widget, last, width))
                break;
            column->RemoveToolbar(widget);
            CHmToolMatrixColumn* next = i + 1 < m_columns.size() ? m_columns[i + 1] : AddColumn();
            next->InsertToolbar(0, widget);
        }
    }
}

void CHmMatrixToolbar::PullBack(int from)
{
    const int width = SmallColumnWidth();
    // Starts at 1 at the earliest, since the first column has none before it to fill.
    for (int i = std::max(from, 1); i < m_columns.size();) {
        CHmToolMatrixColumn* previous = m_columns[i - 1];
        CHmToolMatrixColumn* column = m_columns[i];
        while (!column->IsEmpty()) {
            CHmMatrixToolbarWidget* first = column->ToolbarAt(0);
            const int end = previous->GetToolbarCount();
            // Stops at the first tool bar that does not fit; taking a smaller one from behind it
            // would break the order.
            if (!previous->CanFit(first, end, width))
                break;
            column->RemoveToolbar(first);
            previous->InsertToolbar(end, first);
        }
        // The next column slides into the index of a removed one, so i advances only when the
        // column stays.
        if (column->IsEmpty())
            RemoveColumn(i);
        else
            ++i;
    }
}

CHmToolMatrixColumn* CHmMatrixToolbar::AddColumn()
{
    const bool first = m_columns.isEmpty();
    // The former last column now has one after it, which its chevron can open.
    if (!first)
        m_columns.last()->SetChevronVisible(true);
    auto* column = new CHmToolMatrixColumn(!first, m_holder);
    column->SetMatrix(this);
    column->hide();
    // Later columns are 3 pixels wider; UpdateDockSize adds the same 3 for each.
    column->setFixedWidth(SmallColumnWidth() + (first ? 0 : 3));
    m_columns.append(column);
    CHmMainWindowImpl* window = MainWindow();
    // A docked panel stays one column wide, so its further columns lie over the main window. In a
    // floating panel they stand side by side in the column box.
    if (IsDocked() && !first && window) {
        column->setParent(window);
        column->hide();
        column->resize(column->width(), ColumnHeight());
        PlaceExtraColumn(column, int(m_columns.size()) - 1);
    } else if (m_columnBox) {
        m_columnBox->addWidget(column, 0, Qt::AlignLeft);
        column->resize(column->width(), ColumnHeight());
    }
    return column;
}

void CHmMatrixToolbar::RemoveColumn(int index)
{
    if (index < 0 || index >= m_columns.size())
        return;
    CHmToolMatrixColumn* column = m_columns.takeAt(index);
    if (m_columnBox)
        m_columnBox->removeWidget(column);
    // Whichever column is last now has nothing after it to open.
    if (!m_columns.isEmpty())
        m_columns.last()->SetChevronVisible(false);
    column->hide();
    column->setParent(nullptr);
    column->deleteLater();
    UpdateDockSize();
}

void CHmMatrixToolbar::PlaceExtraColumn(CHmToolMatrixColumn* column, int k)
{
    CHmMainWindowImpl* window = MainWindow();
    if (!window || m_columns.isEmpty())
        return;
    CHmToolMatrixColumn* first = m_columns.first();
    const int frame = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    QPoint origin = first->mapToGlobal(QPoint(0, 0));
    // With frame 4, step 51 and k 2 the column starts 106 pixels from the first one: to its right,
    // or to its left in the right dock area.
    const int step = SmallColumnWidth();
    if (InRightDockArea())
        origin.rx() -= frame + k * step;
    else
        origin.rx() += frame + k * step;
    // The column is a child of the main window, so the screen position is mapped into the window's
    // coordinates.
    column->move(window->mapFromGlobal(origin));
    column->resize(column->width(), first->height());
    column->raise();
}

int CHmMatrixToolbar::ColumnHeight() const
{
    // isHidden is true only for a widget hidden explicitly, so the height is also right before the
    // panel has been shown.
    const int separator = m_separator->isHidden() ? 0 : m_separator->sizeHint().height();
    const int toggle = m_toggle->isHidden() ? 0 : m_toggle->sizeHint().height();
    return std::max(height() - separator - toggle, 0);
}

void CHmMatrixToolbar::ResizeColumns()
{
    if (!m_smallView)
        return;
    const int columnHeight = ColumnHeight();
    for (int i = 0; i < m_columns.size(); ++i) {
        CHmToolMatrixColumn* column = m_columns[i];
        column->resize(column->width(), columnHeight);
        // Columns in the box are positioned by their layout; only those lying over the main window
        // are moved by hand.
        if (i > 0 && IsDocked() && column->parentWidget() == MainWindow())
            PlaceExtraColumn(column, i);
    }
}

void CHmMatrixToolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // UpdateDockSize resizes the panel itself, and the flag keeps that from moving tool bars
    // again. An invalid old size gives nothing to compare with.
    if (!m_smallView || m_sizeUpdateRunning || !event->oldSize().isValid())
        return;
    ResizeColumns();
    // Only a gain in height can let tool bars move back; after any other change the columns are
    // checked for overflow.
    if (event->size().height() > event->oldSize().height())
        PullBack(1);
    else
        PushOverflow(0);
}

void CHmMatrixToolbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateArrows();
}

// ---- columns, views, dock ------------------------------------------------------------------

CHmToolMatrixColumn* CHmMatrixToolbar::NextColumn(CHmToolMatrixColumn* column) const
{
    const qsizetype index = m_columns.indexOf(column);
    return index >= 0 && index + 1 < m_columns.size() ? m_columns[index + 1] : nullptr;
}

void CHmMatrixToolbar::SetExtraColumnsVisible(CHmToolMatrixColumn* column, bool visible)
{
    const qsizetype index = m_columns.indexOf(column);
    if (index < 0)
        return;
    // Showing opens just the given column, while hiding also closes those behind it, which are
    // reached through it.
    if (visible) {
        column->show();
        column->raise();
    } else {
        for (qsizetype i = index; i < m_columns.size(); ++i)
            m_columns[i]->hide();
    }
    UpdateDockSize();
}

bool CHmMatrixToolbar::IsDocked() const
{
    QWidget* parent = parentWidget();
    // A floating dock widget is a window of its own and so does not count as docked.
    return parent && !parent->isWindow() && qobject_cast<QDockWidget*>(parent) && MainWindow();
}

CHmMainWindowImpl* CHmMatrixToolbar::MainWindow() const
{
    QWidget* parent = parentWidget();
    auto* dock = qobject_cast<QDockWidget*>(parent);
    return dock ? qobject_cast<CHmMainWindowImpl*>(dock->parentWidget()) : nullptr;
}

bool CHmMatrixToolbar::InRightDockArea() const
{
    auto* dock = qobject_cast<QDockWidget*>(parentWidget());
    CHmMainWindowImpl* window = MainWindow();
    return dock && window && window->dockWidgetArea(dock) == Qt::RightDockWidgetArea;
}

void CHmMatrixToolbar::UpdateDockSize()
{
    CHmMainWindowImpl* window = MainWindow();
    CHmDockWidgetImpl* palette = window ? window->FindDockWidget(parentWidget()) : nullptr;
    if (!palette)
        return;
    // Set around the resizing below, so that resizeEvent ignores it.
    m_sizeUpdateRunning = true;
    const QMargins margins = contentsMargins();
    if (m_smallView) {
        const bool docked = IsDocked();
        int visible = 0;
        int tallest = 0;
        for (CHmToolMatrixColumn* column : m_columns) {
            if (!column->isHidden())
                ++visible;
            tallest = std::max(tallest, column->GetMinimumHeight());
        }
        // Docked, the extra columns lie outside the panel and do not count. Floating with three
        // visible columns of 51 and no margins, the width is 153 + 6 = 159.
        const int n = docked ? 1 : std::max(visible, 1);
        int width = n * SmallColumnWidth() + margins.left() + (n - 1) * 3 + margins.right();
        if (width < 0)
            width = SmallColumnWidth();
        resize(width, height());
        // A floating panel must hold its tallest column's minimum; a docked one may be shorter.
        const int minimumHeight =
            m_separator->sizeHint().height() + m_toggle->sizeHint().height() + (docked ? 0 : tallest);
        // Equal minimum and maximum fix the width in the small view; the expanded view lifts that
        // limit again.
        palette->SetMinimumSize(width, minimumHeight);
        palette->SetMaximumSize(width, QWIDGETSIZE_MAX);
    } else {
        // Room for the scroll bar is added, so that it does not cut into the six buttons.
        palette->SetMinimumSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent) + ExpandedWidth(), 100);
        palette->SetMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    m_sizeUpdateRunning = false;
}

void CHmMatrixToolbar::UpdateArrows()
{
    const bool right = InRightDockArea();
    // The arrow shows which way the panel's edge will move. Docked on the left, it points right in
    // the small view and left in the expanded one; in the right dock area this is mirrored. A
    // floating panel follows the left-hand case.
    bool pointsRight = false;
    if (!IsDocked())
        pointsRight = m_smallView;
    else
        pointsRight = m_smallView ? !right : right;
    if (pointsRight)
        HmToolMatrix::SetArrowImage(m_toggle, "rightArrows.png", Qt::RightArrow);
    else
        HmToolMatrix::SetArrowImage(m_toggle, "leftArrows.png", Qt::LeftArrow);
}

void CHmMatrixToolbar::toggleSmallView()
{
    TearDownLayout();
    // Leaving the small view always works; entering it is refused while the dock is tabbed.
    m_smallView = m_smallView ? false : !m_smallViewRefused;
    m_chosenSmallView = m_smallView;
    RelayoutColumns();
    PlaceAll();
    // AddColumn leaves the new columns hidden, so the preferred number is opened here.
    if (m_smallView && m_populated)
        for (int i = 0; i < m_columns.size() && i < m_preferredColumnCount; ++i)
            m_columns[i]->show();
    UpdateDockSize();
    UpdateArrows();
}

void CHmMatrixToolbar::setSmallView(bool small)
{
    // Sets only the flag; the widgets keep their places until the layout is next rebuilt.
    m_smallView = small && !m_smallViewRefused;
}

void CHmMatrixToolbar::onDockWidgetTopLevel(bool)
{
    // Docking or floating changes the parent that extra columns need, so they are made anew. The
    // expanded view has none and needs only its size and arrow.
    if (m_smallView) {
        TearDownLayout();
        RelayoutColumns();
        PlaceAll();
    }
    UpdateDockSize();
    UpdateArrows();
}

void CHmMatrixToolbar::onDockWidgetTabified(bool tabbed)
{
    const bool wasSmall = m_smallView;
    if (tabbed)
        m_smallView = false;
    else if (m_smallViewRefused)
        m_smallView = m_chosenSmallView; // back to the view last chosen
    // Written after the branch above, which needs the former value to tell whether a tabbed state
    // is ending.
    m_smallViewRefused = tabbed;
    m_separator->setVisible(!tabbed);
    m_toggle->setVisible(!tabbed);
    // Going from expanded to expanded changes no layout, so only a small view before or after
    // calls for a rebuild.
    if (wasSmall || m_smallView)
        Rebuild();
}

void CHmMatrixToolbar::visibilityChanged(bool visible)
{
    // Docked extra columns are not children of the panel and do not hide with it. On return only
    // the second is shown; those behind it are opened from there.
    if (m_smallView && m_columns.size() > 1) {
        m_columns[1]->setVisible(visible);
        if (!visible)
            for (int i = 2; i < m_columns.size(); ++i)
                m_columns[i]->hide();
    }
    UpdateDockSize();
}

void CHmMatrixToolbar::OnContextMenuRequested(const QPoint&)
{
    CHmMainWindowImpl* window = MainWindow();
    if (!window)
        return;
    // createPopupMenu hands the menu over to its caller, and gives null when it has nothing to
    // list.
    std::unique_ptr<QMenu> menu(window->createPopupMenu());
    if (menu)
        menu->exec(QCursor::pos());
}

void CHmMatrixToolbar::positionChanged(const QPoint&, const QPoint&)
{
    // Columns lying over the main window do not move with the dock, so they are placed again.
    ResizeColumns();
}

// ---- documents -----------------------------------------------------------------------------

void CHmMatrixToolbar::DocumentCreated(CHmDocument*)
{
    // Only the first document matters here: it takes the panel from empty to filled.
    if (!m_documentManager || m_documentManager->GetDocumentCount() != 1)
        return;
    if (!m_populated) {
        m_populated = true;
        PlaceAll();
    }
    if (m_smallView)
        for (int i = 0; i < m_columns.size() && i < m_preferredColumnCount; ++i)
            m_columns[i]->show();
    UpdateDockSize();
}

void CHmMatrixToolbar::DocumentToBeDestroyed(CHmDocument*)
{
    // The closing document is still counted, so 1 means that it is the last.
    if (!m_documentManager || m_documentManager->GetDocumentCount() != 1)
        return;
    if (m_smallView) {
        // The number of open columns is kept for the next document, and the destructor stores it
        // in the preferences.
        int visible = 0;
        for (CHmToolMatrixColumn* column : m_columns)
            if (!column->isHidden())
                ++visible;
        m_preferredColumnCount = std::max(visible, 1);
    }
    // From here until a document opens again, AddToolbar leaves new tool bars in the holder.
    m_populated = false;
}
