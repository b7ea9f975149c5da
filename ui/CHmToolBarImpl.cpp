/*
 * Keeps a tool bar and its customization item in step: showing, moving, docking and closing the
 * bar are written to m_item, which may be null and is tested before use. HmLockUI supplies the
 * lock bits, 1 for docked tool bars and 4 for floating ones, and they decide together with the
 * item whether the bar can be moved. The close button is made with the bar but joins its actions
 * only when the bar is first shown floating.
 */
#include "ui/CHmToolBarImpl.h"

#include "kernel/CHmAppVariables.h"
#include "kernel/CHmSystemServices.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmUIServices.h"
#include "ui/toolmatrix/CHmMatrixToolbar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QWidgetAction>

CHmToolBarItem::~CHmToolBarItem() = default;

// Missing services or variables give 0, which callers read as nothing locked.
int HmLockUI()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    return variables ? variables->GetInt("LOCKUI") : 0;
}

// ---- close button ---------------------------------------------------------------------------

CHmCloseButton::CHmCloseButton(QWidget* toolBar, int iconHeight)
    : QAbstractButton(toolBar), m_width(iconHeight / 2), m_height(iconHeight)
{
    setObjectName(QStringLiteral("ToolBarCloseButton"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // Half as wide as high: an icon height of 24 gives 12 by 24.
    resize(m_width, m_height);
}

void CHmCloseButton::mousePressEvent(QMouseEvent* event)
{
    if (ActiveSquare().contains(event->position().toPoint()))
        QAbstractButton::mousePressEvent(event);
}

void CHmCloseButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the square takes the press back: the button comes up without a clicked
    // signal, so the bar stays open.
    if (ActiveSquare().contains(event->position().toPoint()))
        QAbstractButton::mouseReleaseEvent(event);
    else
        setDown(false);
}

void CHmCloseButton::mouseMoveEvent(QMouseEvent* event)
{
    // The hover look depends on the pointer being inside ActiveSquare, which can change without
    // the pointer entering or leaving the widget.
    update();
    QAbstractButton::mouseMoveEvent(event);
}

void CHmCloseButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled())
        update();
    QAbstractButton::enterEvent(event);
}

void CHmCloseButton::leaveEvent(QEvent* event)
{
    if (isEnabled())
        update();
    QAbstractButton::leaveEvent(event);
}

void CHmCloseButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    option.initFrom(this);
    option.rect = ActiveSquare();
    option.state |= QStyle::State_AutoRaise;
    if (style()->styleHint(QStyle::SH_DockWidget_ButtonsHaveFrame, nullptr, this)) {
        // underMouse holds for the whole widget, so the pointer is also tested against the smaller
        // square.
        const bool over = underMouse() && ActiveSquare().contains(mapFromGlobal(QCursor::pos()));
        if (isEnabled() && over && !isChecked() && !isDown())
            option.state |= QStyle::State_Raised;
        if (isChecked())
            option.state |= QStyle::State_On;
        if (isDown())
            option.state |= QStyle::State_Sunken;
        painter.drawPrimitive(QStyle::PE_PanelButtonTool, option);
    }
    option.icon = icon();
    // The panel has been drawn above if the style wants one; with no subcontrols named, the tool
    // button is asked for no second one.
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.features = QStyleOptionToolButton::None;
    option.arrowType = Qt::NoArrow;
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    option.iconSize = QSize(size, size);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

// ---- tool bar -------------------------------------------------------------------------------

CHmToolBarImpl::CHmToolBarImpl(QWidget* parent, CHmToolBarItem* item) : QToolBar(parent), m_item(item)
{
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setAcceptDrops(true);
    setFloatable(true);
    // Set before movableChanged is connected, so OnMovableChanged does not run during
    // construction.
    if ((HmLockUI() & 1) || (m_item && !m_item->IsMovable()))
        setMovable(false);
    connect(this, &QToolBar::movableChanged, this, &CHmToolBarImpl::OnMovableChanged);
    connect(this, &QToolBar::orientationChanged, this, &CHmToolBarImpl::OnOrientationChanged);
    connect(this, &QToolBar::iconSizeChanged, this, &CHmToolBarImpl::OnIconSizeChanged);
    connect(this, &QToolBar::topLevelChanged, this, &CHmToolBarImpl::OnTopLevelChanged);
    m_closeButton = new CHmCloseButton(this, iconSize().height());
    m_closeButton->hide();
    connect(m_closeButton, &QAbstractButton::clicked, this, &QWidget::close);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // A floating bar is a window of its own; it must not count when Qt decides whether the last
    // window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolBar::actionTriggered, this, &CHmToolBarImpl::ChangeDefaultAction);
    QAction* toggle = toggleViewAction();
    // QToolBar's own handling of this action is cut off, so that a click goes through toggleView
    // and the item learns of it.
    toggle->disconnect();
    connect(toggle, &QAction::triggered, this, &CHmToolBarImpl::toggleView);
}

// The action is recognised by the widget it carries, first among the child widget actions, then
// among the bar's actions. Null until setVisible has added the button.
QAction* CHmToolBarImpl::CloseButtonAction() const
{
    for (QWidgetAction* action : findChildren<QWidgetAction*>())
        if (action->defaultWidget() == m_closeButton)
            return action;
    for (QAction* action : actions())
        if (widgetForAction(action) == m_closeButton)
            return action;
    return nullptr;
}

void CHmToolBarImpl::toggleView(bool visible)
{
    // The item is told first, so the choice is kept even when setVisible turns the request down.
    if (m_item)
        m_item->SetShown(visible);
    setVisible(visible);
}

void CHmToolBarImpl::setVisible(bool visible)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    // A request to show before the main window has been shown is dropped, not queued. Hiding
    // passes at any time.
    if (visible && window && !window->WasShown())
        return;
    if (visible && m_item)
        m_item->BeforeShown(*this);
    // The button is added once and its action then reused. A docked bar hides it, whether the bar
    // itself is being shown or hidden.
    if (isFloating() && visible) {
        QAction* action = CloseButtonAction();
        if (!action)
            action = addWidget(m_closeButton);
        action->setVisible(true);
    } else if (!isFloating()) {
        if (QAction* action = CloseButtonAction())
            action->setVisible(false);
    }
    QToolBar::setVisible(visible);
}

void CHmToolBarImpl::OnMovableChanged(bool)
{
    resize(sizeHint());
}

void CHmToolBarImpl::OnIconSizeChanged(const QSize&)
{
    resize(sizeHint());
}

void CHmToolBarImpl::OnOrientationChanged(Qt::Orientation orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    bool changed = false;
    // Combo boxes show only in a horizontal bar, and the close button only in one that also
    // floats. The bar is resized only if one of these was found.
    for (QAction* action : actions())
        if (qobject_cast<QComboBox*>(widgetForAction(action))) {
            action->setVisible(horizontal);
            changed = true;
        }
    if (QAction* action = CloseButtonAction()) {
        action->setVisible(horizontal && isFloating());
        changed = true;
    }
    if (changed)
        resize(sizeHint());
}

void CHmToolBarImpl::OnTopLevelChanged(bool floating)
{
    // 16 is the orientation that PlaceToolBar reads as floating.
    if (floating) {
        if (m_item)
            m_item->SetOrientation(16);
        return;
    }
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    const Qt::ToolBarArea area = window ? window->toolBarArea(this) : Qt::NoToolBarArea;
    // Docking changes the places of the neighbours too, so rows and columns are counted again for
    // the whole area. The area's value then becomes the orientation, 4 for the top, which
    // PlaceToolBar turns back into an area.
    if (window)
        window->RearrangeToolBars(area);
    if (m_item && area != Qt::NoToolBarArea)
        m_item->SetOrientation(int(area));
}

void CHmToolBarImpl::ChangeDefaultAction(QAction* action)
{
    // Concerns only actions whose parent is a menu that itself belongs to a tool button: the
    // chosen entry becomes what the button does next time.
    auto* menu = action ? qobject_cast<QMenu*>(action->parent()) : nullptr;
    if (auto* button = menu ? qobject_cast<QToolButton*>(menu->parent()) : nullptr)
        button->setDefaultAction(action);
}

bool CHmToolBarImpl::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (isFloating())
            raise();
        break;
    case QEvent::StatusTip: {
        CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
        // A tip the main window could not show is ignored, so that it goes on to the parent; a
        // shown one ends here.
        if (!window || !window->ShowStatusTip(static_cast<QStatusTipEvent*>(event)->tip())) {
            event->ignore();
            return false;
        }
        return true;
    }
    default:
        break;
    }
    // The base class handles the release first, so isFloating below tells where the drag has left
    // the bar.
    const bool result = QToolBar::event(event);
    if (event->type() == QEvent::MouseButtonRelease && isFloating() && !(m_item && m_item->IsInToolMatrix()))
        setMovable(!(HmLockUI() & 4) && !(m_item && !m_item->IsMovable()));
    return result;
}

void CHmToolBarImpl::ApplyLock()
{
    const int lock = HmLockUI();
    const bool own = !m_item || m_item->IsMovable();
    if (!isFloating() || (m_item && m_item->IsInToolMatrix())) {
        setMovable(own && !(lock & 1));
        return;
    }
    // For a floating bar, bit 4 decides on moving and bit 1 only on docking. With LOCKUI at 1 it
    // can be dragged but no area takes it; with 4 it stays put while docked bars still move.
    setMovable(own && !(lock & 4));
    setAllowedAreas((lock & 1) ? Qt::NoToolBarArea : Qt::AllToolBarAreas);
}

bool CHmToolBarImpl::IsOverToolMatrix(const QPoint& globalPosition) const
{
    if (HmLockUI() & 1)
        return false;
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    CHmMatrixToolbar* matrix = window ? window->findChild<CHmMatrixToolbar*>() : nullptr;
    if (!matrix || !matrix->IsMatrixShown())
        return false;
    if (matrix->IsOverMatrix(globalPosition))
        return true;
    // Besides answering, the test takes away the drop marker as soon as the pointer is off a
    // matrix that is shown.
    matrix->HideDropMarker();
    return false;
}

void CHmToolBarImpl::HoldAllowedAreas(bool over)
{
    if (over) {
        // -1 means that nothing is held. The test keeps a second call with over set from saving
        // the emptied areas over the real ones: all areas, 15, are saved once and come back as 15.
        if (m_savedAllowedAreas == -1) {
            m_savedAllowedAreas = int(allowedAreas());
            setAllowedAreas(Qt::NoToolBarArea);
        }
    } else if (m_savedAllowedAreas != -1) {
        setAllowedAreas(Qt::ToolBarAreas(m_savedAllowedAreas));
        m_savedAllowedAreas = -1;
    }
}

void CHmToolBarImpl::keyPressEvent(QKeyEvent* event)
{
    QToolBar::keyPressEvent(event);
    event->ignore();
    HmUI::SendKeyToCommandLine(event);
}

void CHmToolBarImpl::moveEvent(QMoveEvent* event)
{
    QToolBar::moveEvent(event);
    // Moves within a dock area are not recorded, so the item keeps the last floating place, which
    // PlaceToolBar uses.
    if (isFloating() && m_item) {
        m_item->SetDefaultX(event->pos().x());
        m_item->SetDefaultY(event->pos().y());
    }
}

void CHmToolBarImpl::closeEvent(QCloseEvent* event)
{
    // The close button arrives here by way of close(), which does not pass through toggleView, so
    // the item is told separately.
    if (m_item)
        m_item->SetShown(false);
    QToolBar::closeEvent(event);
}

void CHmToolBarImpl::showEvent(QShowEvent* event)
{
    // setVisible has often called BeforeShown already, so it can run twice for one showing and
    // must allow for that.
    if (m_item)
        m_item->BeforeShown(*this);
    QToolBar::showEvent(event);
    if (isFloating())
        resize(sizeHint());
}
