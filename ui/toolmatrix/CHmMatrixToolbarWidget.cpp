/*
 * Shows one tool bar of the customization in two forms built from the same item: every button
 * under a clickable header, or one button per group with the rest of the group in its menu.
 * SetToolbarItem binds the item and follows the icon size of the matching main-window tool bar,
 * then syncToolbar throws the buttons away and builds both sets anew. Changing the view or folding
 * the widget only shows and hides these parts, and the folded state is written back to the item.
 * The item is held weakly, so a sync after it has gone leaves the widget without buttons. A left
 * press and release becomes a toggle when short and on the header, and a DraggedTo signal when
 * long.
 */
#include "ui/toolmatrix/CHmMatrixToolbarWidget.h"

#include "ui/CHmMainWindow.h"
#include "ui/CHmToolBarImpl.h"
#include "ui/customization/CHmUIItems.h"
#include "ui/toolmatrix/CHmFlowLayout.h"
#include "ui/toolmatrix/CHmFlyoutToolButton.h"
#include "ui/toolmatrix/CHmToolMatrixSupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QVBoxLayout>

// ---- the header ----------------------------------------------------------------------------

void CHmMatrixToolbarWidgetHeader::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->globalPosition().toPoint();
    // The tool bar widget sees the press too: it may become a drag.
    event->ignore();
}

// The tool bar widget tests the same distance with the opposite comparison, so one release never
// both toggles and drags. With a drag distance of 10, a move by (4, 5) makes 9 and toggles, while
// (5, 5) makes 10 and counts as a drag.
void CHmMatrixToolbarWidgetHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint moved = event->globalPosition().toPoint() - m_pressPoint;
    if (event->button() == Qt::LeftButton && moved.manhattanLength() < QApplication::startDragDistance())
        emit signal_HeaderPressed();
    event->ignore();
}

// ---- the tool bar widget -------------------------------------------------------------------

CHmMatrixToolbarWidget::CHmMatrixToolbarWidget(bool noSeparator, QWidget* parent)
    : QWidget(parent), m_noSeparator(noSeparator)
{
    // The child widgets must exist before the two calls that show and hide them. No item is bound
    // yet, so this first toggle sets only the widget's own state and arrow and writes nothing
    // back.
    SetupUi();
    setSmallView(false);
    toggleToolbar();
    connect(m_arrow, &QToolButton::clicked, this, &CHmMatrixToolbarWidget::toggleToolbar);
    connect(m_header, &CHmMatrixToolbarWidgetHeader::signal_HeaderPressed, this,
            &CHmMatrixToolbarWidget::toggleToolbar);
}

CHmMatrixToolbarWidget::~CHmMatrixToolbarWidget() = default;

// Stacks four parts from top to bottom: header frame, full button flow, separator line and group
// button flow. setSmallView later picks which of them are visible.
void CHmMatrixToolbarWidget::SetupUi()
{
    setObjectName(QStringLiteral("CHmMatrixToolbarWidget"));
    resize(161, 132);
    setAutoFillBackground(true);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(0);
    vertical->setContentsMargins(0, 0, 0, 0);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("frame"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setFrameShadow(QFrame::Plain);
    auto* frameLayout = new QHBoxLayout(m_frame);
    frameLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    frameLayout->setSpacing(6);
    frameLayout->setContentsMargins(1, 0, 1, 0);
    m_header = new CHmMatrixToolbarWidgetHeader(m_frame);
    m_header->setObjectName(QStringLiteral("textFrame"));
    m_header->setFrameShape(QFrame::NoFrame);
    m_header->setFrameShadow(QFrame::Raised);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setObjectName(QStringLiteral("horizontalLayout"));
    headerLayout->setSpacing(6);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    m_name = new QLabel(m_header);
    m_name->setObjectName(QStringLiteral("name"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    headerLayout->addWidget(m_name);
    headerLayout->addItem(new QSpacerItem(27, 18, QSizePolicy::Expanding, QSizePolicy::Minimum));
    frameLayout->addWidget(m_header);
    m_arrow = new QToolButton(m_frame);
    m_arrow->setObjectName(QStringLiteral("toolButton"));
    m_arrow->setMaximumSize(18, 18);
    m_arrow->setAutoRaise(true);
    m_arrow->setArrowType(Qt::UpArrow);
    frameLayout->addWidget(m_arrow);
    vertical->addWidget(m_frame);

    m_buttonWidget = new QWidget(this);
    m_buttonWidget->setObjectName(QStringLiteral("buttonWidget"));
    m_buttonLayout = new CHmFlowLayout(m_buttonWidget, 1, 1, 1, -1);
    vertical->addWidget(m_buttonWidget);

    m_separator = new QWidget(this);
    m_separator->setObjectName(QStringLiteral("separator"));
    auto* grid = new QGridLayout(m_separator);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(1, 0, 1, 0);
    auto* line = new QFrame(m_separator);
    line->setObjectName(QStringLiteral("frame_2"));
    line->setEnabled(false);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);
    line->setLineWidth(1);
    grid->addWidget(line, 0, 0);
    vertical->addWidget(m_separator);

    m_groupButtonWidget = new QWidget(this);
    m_groupButtonWidget->setObjectName(QStringLiteral("groupButtonWidget"));
    // Measured after the line is in the grid, so that the hint includes it. The gap between two
    // rows of one tool bar then equals the gap between two tool bars, which is a margin, the
    // separator and another margin: a separator of 3 with a margin of 2 gives 7.
    const int groupRowSpacing = m_separator->sizeHint().height() + 2 * m_layoutMargin;
    m_groupLayout = new CHmFlowLayout(m_groupButtonWidget, m_layoutMargin, 1, groupRowSpacing, -1);
    vertical->addWidget(m_groupButtonWidget);

    setWindowTitle(tr("CHmMatrixToolbarTreeWidget"));
    m_name->setText(tr("TextLabel"));
}

void CHmMatrixToolbarWidget::SetToolbarItem(const std::shared_ptr<CHmUIToolbarItemImpl>& item)
{
    m_item = item;
    // Cuts the connection to the previous tool bar, so that after rebinding its icon size no
    // longer reaches this widget.
    if (m_iconSizeSource)
        disconnect(m_iconSizeSource, nullptr, this, nullptr);
    m_iconSizeSource = nullptr;
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (item && window && !item->GetObjectName().isEmpty())
        if (auto* toolbar = window->findChild<CHmToolBarImpl*>(item->GetObjectName(), Qt::FindDirectChildrenOnly)) {
            m_iconSizeSource = toolbar;
            connect(toolbar, &QToolBar::iconSizeChanged, this, &CHmMatrixToolbarWidget::OnIconSizeChanged);
        }
    syncToolbar();
    // The toggle flips m_expanded to the item's value and writes that same value back, so the two
    // agree afterwards. A widget made with noSeparator keeps its own state and ignores the item's.
    if (item && !m_noSeparator && item->expanded != m_expanded)
        toggleToolbar();
}

// Reads the layout and not the child widgets, so group members that were folded into a leader's
// menu are left out.
std::vector<QToolButton*> CHmMatrixToolbarWidget::Buttons(bool group) const
{
    CHmFlowLayout* layout = group ? m_groupLayout : m_buttonLayout;
    std::vector<QToolButton*> buttons;
    for (int i = 0; i < layout->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(layout->itemAt(i)->widget()))
            buttons.push_back(button);
    return buttons;
}

void CHmMatrixToolbarWidget::ClearButtons()
{
    // A button may be the one whose click led here: it goes once the
    // event loop is back.
    for (QWidget* holder : {m_buttonWidget, m_groupButtonWidget}) {
        // Deleting a layout item leaves its widget alive, so the buttons are removed separately
        // below. They are looked up as children because hidden group members were never added to
        // the layout.
        while (QLayoutItem* item = holder->layout()->takeAt(0))
            delete item;
        for (QToolButton* button : holder->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            button->hide();
            // Detaching at once keeps a button that still awaits deletion out of the next lookup
            // of children.
            button->setParent(nullptr);
            button->deleteLater();
        }
    }
    for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        action->setParent(nullptr);
        action->deleteLater();
    }
}

// Builds both button sets in one pass. The leader is the button that stands for the current group,
// and a separator ends the group. For A, B, separator, C the full view gets three buttons; the
// group view gets A with a menu of A and B, and then C alone without a menu. Null and obsolete
// entries are skipped without ending a group.
void CHmMatrixToolbarWidget::syncToolbar()
{
    ClearButtons();
    const auto item = m_item.lock();
    if (!item)
        return;
    m_name->setText(item->GetName());
    // The uid serves as the object name, and CHmMatrixToolbar passes that name to RemoveToolbar
    // when the widget is dragged out.
    setObjectName(item->GetUid());
    const bool large = HmToolMatrix::UseLargeButtons();
    const auto& subItems = item->GetSubItems().Items();
    QToolButton* leader = nullptr;
    for (size_t i = 0; i < subItems.size(); ++i) {
        const auto& sub = subItems[i];
        if (!sub || sub->IsObsolete())
            continue;
        if (sub->IsSeparator()) {
            leader = nullptr;
            continue;
        }
        QToolButton* expanded = nullptr;
        QToolButton* grouped = nullptr;
        if (sub->GetType() == 2) {
            expanded = new CHmFlyoutToolButton(sub, large, m_buttonWidget);
            grouped = new CHmFlyoutToolButton(sub, large, m_groupButtonWidget);
        } else if (sub->GetType() == 0) {
            // Both buttons share one action, so its enabled state, icon and text stay the same in
            // the two views.
            QAction* action = HmToolMatrix::NewButtonAction(sub, large, this);
            if (!action)
                continue;
            expanded = new QToolButton(m_buttonWidget);
            expanded->setDefaultAction(action);
            grouped = new QToolButton(m_groupButtonWidget);
            grouped->setDefaultAction(action);
        } else {
            continue;
        }
        SetupToolButton(expanded, false);
        m_buttonLayout->addWidget(expanded);
        SetupToolButton(grouped, true);
        // A further member only contributes its action to the leader's menu; its own button stays
        // hidden until ClearButtons removes it. A leader that has no default action yet takes the
        // first enabled one that joins.
        if (leader && leader->menu()) {
            if (QAction* action = grouped->defaultAction()) {
                leader->menu()->addAction(action);
                if (!leader->defaultAction() && action->isEnabled())
                    leader->setDefaultAction(action);
            }
            grouped->hide();
            continue;
        }
        m_groupLayout->addWidget(grouped);
        leader = grouped;
        const bool last = i + 1 == subItems.size();
        // Only a button that more entries follow before the next separator gets a menu, so a group
        // of one stays a plain button.
        if (!last && !(subItems[i + 1] && subItems[i + 1]->IsSeparator())) {
            // The button must be the menu's parent, because changeIcon finds the button to update
            // through it.
            auto* menu = new QMenu(grouped);
            grouped->setMenu(menu);
            grouped->setPopupMode(QToolButton::MenuButtonPopup);
            if (QAction* action = grouped->defaultAction())
                menu->addAction(action);
            connect(menu, &QMenu::triggered, this, &CHmMatrixToolbarWidget::changeIcon);
        }
    }
    updateGeometry();
}

void CHmMatrixToolbarWidget::SetupToolButton(QToolButton* button, bool menuSizing) const
{
    button->setAutoRaise(true);
    button->setIconSize(HmToolMatrix::ToolbarIconSize());
    QSize size;
    if (menuSizing) {
        const QToolButton::ToolButtonPopupMode mode = button->popupMode();
        // The popup mode is switched just for measuring: in this mode the size hint includes the
        // arrow part, although the menu is attached only later. The previous mode is then
        // restored.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        size = button->sizeHint();
        button->setPopupMode(mode);
    } else {
        size = button->sizeHint();
    }
    button->setFixedSize(size);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette palette;
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    button->setPalette(palette);
}

// Both layouts get the new cell mode and drop their cached geometry before the parts are switched.
// The folded state survives a stay in the small view, since the way back shows the full buttons
// only if m_expanded is set.
void CHmMatrixToolbarWidget::setSmallView(bool small)
{
    m_smallView = small;
    m_buttonLayout->SetMenuCells(small);
    m_groupLayout->SetMenuCells(small);
    m_buttonLayout->invalidate();
    m_groupLayout->invalidate();
    if (small) {
        m_frame->hide();
        m_buttonWidget->hide();
        m_separator->setVisible(!m_noSeparator);
        m_groupButtonWidget->show();
    } else {
        m_frame->show();
        m_buttonWidget->setVisible(m_expanded);
        m_separator->hide();
        m_groupButtonWidget->hide();
    }
    updateGeometry();
}

void CHmMatrixToolbarWidget::SetArrow(bool expanded)
{
    m_arrow->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
}

// In the small view only the state and the arrow change; the full buttons stay hidden, and
// setSmallView(false) applies the state later.
void CHmMatrixToolbarWidget::toggleToolbar()
{
    m_expanded = !m_expanded;
    if (!m_smallView)
        m_buttonWidget->setVisible(m_expanded);
    SetArrow(m_expanded);
    if (const auto item = m_item.lock())
        item->expanded = m_expanded;
    updateGeometry();
}

void CHmMatrixToolbarWidget::expandToolbar(bool expand)
{
    if (expand != m_expanded)
        toggleToolbar();
}

// Resizes the buttons in place instead of rebuilding them, so a group button keeps the action last
// picked from its menu. The fixed sizes have to be replaced explicitly, as SetupToolButton pinned
// them for the old icon size.
void CHmMatrixToolbarWidget::OnIconSizeChanged()
{
    const QSize iconSize = HmToolMatrix::ToolbarIconSize();
    const QSize plain = HmToolMatrix::ToolButtonSize(iconSize, false);
    const QSize menu = HmToolMatrix::ToolButtonSize(iconSize, true);
    for (QToolButton* button : Buttons(false)) {
        button->setFixedSize(plain);
        button->setIconSize(iconSize);
    }
    for (QToolButton* button : Buttons(true)) {
        button->setFixedSize(button->menu() ? menu : plain);
        button->setIconSize(iconSize);
    }
    m_buttonLayout->invalidate();
    m_groupLayout->invalidate();
    updateGeometry();
}

// Makes the picked action the group button's default, so that the next plain click repeats it. It
// relies on sender() being the menu, and a direct call therefore does nothing.
void CHmMatrixToolbarWidget::changeIcon(QAction* action)
{
    auto* menu = qobject_cast<QMenu*>(sender());
    auto* button = menu ? qobject_cast<QToolButton*>(menu->parent()) : nullptr;
    if (button && action && action->isEnabled())
        button->setDefaultAction(action);
}

bool CHmMatrixToolbarWidget::event(QEvent* event)
{
    // When ShowStatusTip returns false the event is marked as ignored and Qt offers it to the
    // parent widgets.
    if (event->type() == QEvent::StatusTip
        && !HmToolMatrix::ShowStatusTip(static_cast<QStatusTipEvent*>(event)->tip()))
        event->ignore();
    return QWidget::event(event);
}

void CHmMatrixToolbarWidget::mousePressEvent(QMouseEvent* event)
{
    // A null position means that no left press is pending; pressing another button clears it.
    m_pressPosition = event->button() == Qt::LeftButton ? event->globalPosition().toPoint() : QPoint();
    QWidget::mousePressEvent(event);
}

void CHmMatrixToolbarWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressPosition.isNull() && (event->buttons() & Qt::LeftButton))
        setCursor(Qt::SizeAllCursor);
    QWidget::mouseMoveEvent(event);
}

void CHmMatrixToolbarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is cleared before the signal goes out, so a slot that reacts to the drag finds no
    // press pending. The widget is still used after the emit, so a receiver must not delete it on
    // the spot, only later.
    const QPoint pressed = std::exchange(m_pressPosition, QPoint());
    unsetCursor();
    const QPoint released = event->globalPosition().toPoint();
    if (!pressed.isNull() && event->button() == Qt::LeftButton
        && (released - pressed).manhattanLength() >= QApplication::startDragDistance())
        emit DraggedTo(released);
    QWidget::mouseReleaseEvent(event);
}
