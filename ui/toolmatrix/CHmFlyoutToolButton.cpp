/*
 * Implements a button that opens a pop-up bar of linked tools when held and takes the chosen tool
 * as its default action. While the bar is open it gets the mouse: it imitates hovering for its
 * children, notes the action under the release and passes the release to its owner button. The
 * button then adopts the action and runs it or, when it sits in a flyout bar itself, hands action
 * and release to that bar's owner. Choices so climb from bar to bar until the outermost button
 * triggers them.
 */
#include "ui/toolmatrix/CHmFlyoutToolButton.h"

#include "ui/toolmatrix/CHmToolMatrixSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QStyle>
#include <QWidgetAction>

namespace {

// The flyout bar a widget sits in, or null.
CHmFlyoutToolBar* FlyoutBarOf(const QWidget* widget)
{
    return widget ? qobject_cast<CHmFlyoutToolBar*>(widget->parentWidget()) : nullptr;
}

// A release handed on to another widget, at the same place on the screen.
void SendRelease(QWidget* target, const QMouseEvent& event)
{
    const QPointF global = event.globalPosition();
    // The position is mapped again for the target, whose release handler tests it against its own
    // rectangle.
    QMouseEvent copy(QEvent::MouseButtonRelease, target->mapFromGlobal(global), global, event.button(),
                     event.buttons(), event.modifiers());
    QCoreApplication::sendEvent(target, &copy);
}

} // namespace

// ---- the button ----------------------------------------------------------------------------

CHmFlyoutToolButton::CHmFlyoutToolButton(const std::shared_ptr<CHmUIToolbarItemImpl>& item, bool large,
                                         QWidget* parent)
    : QToolButton(parent)
{
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    // A tool bar sizes only the buttons of its own actions; this one follows it.
    if (auto* toolbar = qobject_cast<QToolBar*>(parent)) {
        setIconSize(toolbar->iconSize());
        connect(toolbar, &QToolBar::iconSizeChanged, this, &QToolButton::setIconSize);
    }
    if (!item)
        return;
    // Set before Fill, because nested buttons built there compare their links with it.
    m_linkedUid = item->GetLinkedToolbar();
    const auto linked = HmToolMatrix::FindLinkedToolbar(*item);
    // Without a usable linked tool bar the button has neither menu nor flyout, and its press and
    // release handlers return early.
    if (!linked || linked->IsObsolete())
        return;
    m_flyout = new CHmFlyoutToolBar(this);
    m_flyout->setOrientation(Qt::Vertical);
    // The popup flag makes the bar a window that receives the mouse while it is open, so a drag
    // begun on the button continues in the bar.
    m_flyout->setWindowFlags(m_flyout->windowFlags() | Qt::Popup);
    m_flyout->setAttribute(Qt::WA_AlwaysShowToolTips);
    m_flyout->hide();
    Fill(*linked, large);
    // An empty menu makes the button draw its menu indicator.
    setMenu(new QMenu(this));
}

CHmFlyoutToolButton::~CHmFlyoutToolButton() = default;

// Walks from this button through the bars that hold it. If A links to B and B back to A, the
// button for A gets one for B, but the link to A inside B is found above and left out.
bool CHmFlyoutToolButton::IsOpenAbove(const QString& uid) const
{
    for (const CHmFlyoutToolButton* button = this; button;) {
        if (button->m_linkedUid == uid)
            return true;
        CHmFlyoutToolBar* bar = FlyoutBarOf(button);
        button = bar ? bar->GetOwner() : nullptr;
    }
    return false;
}

void CHmFlyoutToolButton::Fill(const CHmUIToolbarItemImpl& linked, bool large)
{
    for (const auto& sub : linked.GetSubItems().Items()) {
        if (!sub || sub->IsObsolete())
            continue;
        if (sub->IsSeparator()) {
            m_flyout->addSeparator();
        } else if (sub->GetType() == 2) {
            // A link back to a tool bar open above would nest without end.
            if (!IsOpenAbove(sub->GetLinkedToolbar()))
                m_flyout->addWidget(new CHmFlyoutToolButton(sub, large, m_flyout));
        } else if (sub->GetType() == 0) {
            QAction* action = HmToolMatrix::NewButtonAction(sub, large, m_flyout);
            if (!action)
                continue;
            m_flyout->addAction(action);
            // The first plain tool is the face until another is chosen; nested flyouts do not
            // count.
            if (!defaultAction())
                setDefaultAction(action);
        }
    }
}

void CHmFlyoutToolButton::showMenu()
{
    if (menu())
        showFlyout();
}

void CHmFlyoutToolButton::hideMenu()
{
    if (menu() && m_flyout)
        m_flyout->hide();
}

void CHmFlyoutToolButton::showFlyout()
{
    // A basic timer repeats until stopped, so it is stopped even when there is nothing to open.
    m_popupTimer.stop();
    if (!m_flyout)
        return;
    // The flyout runs across its bar: below a button in a horizontal bar, to the right of one in a
    // vertical bar. Nested flyouts therefore alternate in direction.
    if (auto* bar = qobject_cast<QToolBar*>(parentWidget()))
        m_flyout->setOrientation(bar->orientation() == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal);
    QPoint place = mapToGlobal(QPoint(0, 0));
    if (m_flyout->orientation() == Qt::Horizontal)
        place.rx() += width();
    else
        place.ry() += height();
    m_flyout->adjustSize();
    m_flyout->move(place);
    m_flyout->show();
}

void CHmFlyoutToolButton::mousePressEvent(QMouseEvent* event)
{
    // No menu means that the constructor found no linked tool bar.
    if (!menu() || popupMode() == QToolButton::MenuButtonPopup)
        return;
    const int delay = style()->styleHint(QStyle::SH_ToolButton_PopupDelay, nullptr, this);
    // In delayed mode a press starts the timer and the flyout opens when it runs out; a style
    // delay of zero or instant mode opens it at once.
    if (delay < 1 || m_popupTimer.isActive() || popupMode() != QToolButton::DelayedPopup) {
        if (delay == 0 || popupMode() == QToolButton::InstantPopup)
            showFlyout();
    } else {
        m_popupTimer.start(delay, this);
    }
    // The tool button's own menu handling is not wanted here: it would open
    // the empty indicator menu on its own timer, which it starts on a press
    // in delayed mode only.
    const QToolButton::ToolButtonPopupMode mode = popupMode();
    setPopupMode(QToolButton::MenuButtonPopup);
    QAbstractButton::mousePressEvent(event);
    setPopupMode(mode);
}

void CHmFlyoutToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release before the delay has passed is a quick click, so the flyout must not open
    // afterwards.
    m_popupTimer.stop();
    if (!m_flyout)
        return;
    m_flyout->hide();
    QAction* chosen = m_flyout->TakeChosenAction();
    if (!chosen) {
        // Released outside without a choice, the button just comes up and no tool runs. Inside,
        // the present face counts as the choice.
        if (!rect().contains(event->position().toPoint())) {
            QAbstractButton::mouseReleaseEvent(event);
            return;
        }
        chosen = defaultAction();
    }
    // The click must not run the old face as well.
    setDefaultAction(nullptr);
    QAbstractButton::mouseReleaseEvent(event);
    if (!chosen)
        return;
    // Restores the face after a quick click, or shows the newly chosen tool.
    setDefaultAction(chosen);
    if (CHmFlyoutToolBar* bar = FlyoutBarOf(this)) {
        // The choice travels up: the outermost button runs it once.
        bar->SetChosenAction(chosen);
        // Runs the owner's release handler at once; that takes the choice out of the bar, so the
        // choice has to be set first.
        if (CHmFlyoutToolButton* owner = bar->GetOwner())
            SendRelease(owner, *event);
        return;
    }
    // Reached only by a button outside any flyout bar, so a tool chosen at any depth is triggered
    // here once.
    chosen->trigger();
}

void CHmFlyoutToolButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_popupTimer.timerId()) {
        showFlyout();
        return;
    }
    QToolButton::timerEvent(event);
}

// ---- the pop-up bar ------------------------------------------------------------------------

CHmFlyoutToolBar::CHmFlyoutToolBar(CHmFlyoutToolButton* owner) : QToolBar(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("flyoutToolbar"));
}

QAction* CHmFlyoutToolBar::TakeChosenAction()
{
    // Reading clears the choice, so a later release cannot run it again.
    QAction* chosen = m_chosen;
    m_chosen = nullptr;
    m_hovered = nullptr;
    return chosen;
}

bool CHmFlyoutToolBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        if (HmToolMatrix::ShowStatusTip(static_cast<QStatusTipEvent*>(event)->tip()))
            return true;
        event->ignore();
        return false;
    // Each opening starts clean, without a choice or hovered child left from the last one.
    case QEvent::Show:
        m_hovered = nullptr;
        m_chosen = nullptr;
        break;
    default:
        break;
    }
    return QToolBar::event(event);
}

void CHmFlyoutToolBar::mouseMoveEvent(QMouseEvent* event)
{
    // The bar holds the mouse during a drag, so its children get their leave and enter events from
    // here; without them no tool would light up under the pointer.
    QWidget* child = childAt(event->position().toPoint());
    if (m_hovered && child != m_hovered) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_hovered, &leave);
    }
    if (child) {
        m_hovered = child;
        const QPointF local = child->mapFromGlobal(event->globalPosition());
        QEnterEvent enter(local, local, event->globalPosition());
        QCoreApplication::sendEvent(child, &enter);
        auto* nested = qobject_cast<CHmFlyoutToolButton*>(child);
        // Inside an open flyout, pointing at a nested button is enough to open its bar; no hold is
        // needed.
        if (nested && nested != m_owner && nested->menu())
            nested->showFlyout();
    } else {
        // Moving onto another button of a different flyout bar closes this one. The owner is
        // exempt, since it sits in the bar above and this flyout belongs to it.
        QWidget* under = QApplication::widgetAt(event->globalPosition().toPoint());
        if (under && under != m_owner && FlyoutBarOf(under) && FlyoutBarOf(under) != this)
            hide();
    }
    QToolBar::mouseMoveEvent(event);
}

void CHmFlyoutToolBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_hovered) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_hovered, &leave);
        m_hovered = nullptr;
    }
    if (!m_chosen) {
        // A nested flyout button is no tool of its own.
        QAction* action = actionAt(event->position().toPoint());
        // addWidget wraps a nested button in a QWidgetAction. A release on it, on a separator or
        // on empty space leaves no choice.
        if (action && !qobject_cast<QWidgetAction*>(action) && !action->isSeparator())
            m_chosen = action;
    }
    // Sent even without a choice, because the owner's handler is what hides this bar.
    if (m_owner)
        SendRelease(m_owner, *event);
}
