/*
 * Implements the shared behaviour of the palette shells, the docking shell and the top-level
 * shell. The Qt event handlers and setVisible of each shell lead into the shared Impl methods,
 * which reach the widget through GetWidget. Showing a docking palette pins sizes by making minimum
 * and maximum equal; a posted restore event later gives all palettes their remembered limits back.
 * The stored size, the on-top flag and the restoring flag carry state between hiding, showing,
 * saving and restoring. Visibility changes that are carried out are also passed to the workspace
 * of the customization.
 */
#include "ui/CHmDockWidget.h"

#include "kernel/CHmCommandContext.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "ui/CHmMainWindow.h"
#include "ui/CHmUIServices.h"
#include "ui/CHmWindowPlacement.h"
#include "ui/customization/CHmUIImpl.h"
#include "ui/live/CHmLiveUI.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMessageBox>
#include <QVariant>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CHmDockWidgetImpl", text);
}

bool IsNamed(const CHmString& name, const char* expected)
{
    return name.qstring().compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// Empty when there is no main window, so loops over it then do nothing.
QList<CHmDockWidgetImpl*> Palettes()
{
    QList<CHmDockWidgetImpl*> palettes;
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance())
        window->GetDockWidgets(palettes);
    return palettes;
}

// 0 also when there is no main window; callers take 0 as being in no dock area.
int AreaOf(CHmDockWidgetImpl* palette)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    return window ? window->GetDockArea(palette) : 0;
}

// The workspace keeps what the user made of the palette.
void SyncWorkspace(const CHmString& objectName, bool visible)
{
    if (CHmUIImpl* ui = HmLiveUI::Manager())
        ui->SyncDockWidgetVisibility(objectName, visible);
}

// The other docked, visible palettes in the same dock area.
QList<CHmDockWidgetImpl*> Neighbours(CHmDockWidgetImpl* palette)
{
    // Floating palettes are windows and drop out here, as does the palette itself, so an empty
    // result means it has nobody to share a tab group with.
    QList<CHmDockWidgetImpl*> found;
    const int area = AreaOf(palette);
    if (area == 0)
        return found;
    for (CHmDockWidgetImpl* other : Palettes())
        if (other != palette && !other->GetWidget()->isWindow() && other->GetWidget()->isVisible()
            && AreaOf(other) == area)
            found.append(other);
    return found;
}

void EmitTabified(CHmDockWidgetImpl* palette, bool tabbed)
{
    // Only the docking shell is told; for the other shell this does nothing.
    if (auto* win = dynamic_cast<CHmDockWidgetWin*>(palette))
        emit win->tabified(tabbed);
}

// A tool window becomes a dialog window, keeping its hints.
void MakeDialog(QWidget* widget)
{
    // Low bits 0xB become 0x3, so bit 0x8 goes and the hint bits above stay. Changing the flags
    // hides a visible widget in Qt, so callers have to show it again afterwards.
    const Qt::WindowFlags flags = widget->windowFlags();
    widget->setWindowFlags((flags & ~Qt::WindowFlags(0xB)) | Qt::WindowFlags(0x3));
}

} // namespace

// ---- shared part ----------------------------------------------------------------------------

CHmDockWidgetImpl::~CHmDockWidgetImpl() = default;

void CHmDockWidgetImpl::SetObjectName(const CHmString& name)
{
    m_objectName = name;
    GetWidget()->setObjectName(name.qstring());
}

void CHmDockWidgetImpl::SetMinimumSize(int width, int height)
{
    // A size is valid when neither side is negative: 0 by 0 is taken, -1 by 200 leaves both the
    // widget and the remembered limits as they were.
    if (!QSize(width, height).isValid())
        return;
    GetWidget()->setMinimumSize(width, height);
    m_minimumWidth = width;
    m_minimumHeight = height;
}

void CHmDockWidgetImpl::SetMaximumSize(int width, int height)
{
    if (!QSize(width, height).isValid())
        return;
    GetWidget()->setMaximumSize(width, height);
    m_maximumWidth = width;
    m_maximumHeight = height;
}

// Equal minimum and maximum leave the layout no room to change the shell. The event is posted
// rather than sent, so the limits stay in force until control is back in the event loop, and the
// remembered limits are not touched. A size with a negative side is ignored and posts nothing.
void CHmDockWidgetImpl::HoldSize(int width, int height)
{
    if (!QSize(width, height).isValid())
        return;
    QWidget* shell = GetWidget();
    shell->resize(width, height);
    m_storedWidth = width;
    m_storedHeight = height;
    shell->setMinimumHeight(height);
    shell->setMinimumWidth(width);
    shell->setMaximumHeight(height);
    shell->setMaximumWidth(width);
    QCoreApplication::postEvent(shell, new QEvent(QEvent::Type(kHmEventRestorePaletteSize)));
}

void CHmDockWidgetImpl::ToggleFromAction(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    if (!action)
        return;
    // Qt switches a checkable action before it emits triggered, so the check mark already states
    // what the user wants. Hiding goes through close, so that the close handling runs with its
    // question and message.
    if (action->isChecked()) {
        GetWidget()->show();
        GetWidget()->raise();
    } else {
        GetWidget()->close();
    }
}

// Without earlier calls to SetMinimumSize or SetMaximumSize the limits are 0 and QWIDGETSIZE_MAX,
// which leaves the shell freely resizable.
void CHmDockWidgetImpl::ReleaseHeldSize()
{
    QWidget* shell = GetWidget();
    shell->setMinimumHeight(m_minimumHeight);
    shell->setMinimumWidth(m_minimumWidth);
    shell->setMaximumHeight(m_maximumHeight);
    shell->setMaximumWidth(m_maximumWidth);
}

void CHmDockWidgetImpl::ShowPending(const QList<CHmDockWidgetImpl*>& palettes)
{
    // Guarded pointers, since showing one palette runs handlers that could destroy another before
    // the second pass.
    QList<QPointer<QWidget>> inFront;
    for (CHmDockWidgetImpl* palette : palettes) {
        if (!palette->IsShowPending())
            continue;
        // Showing changes what is in front: ask first.
        const bool wasOnTop = palette->IsOnTop();
        // Cleared before show, because setVisible sets the flag again when the main window is
        // still not visible; clearing it afterwards would lose that request.
        palette->SetShowPending(false);
        palette->GetWidget()->show();
        palette->GetWidget()->raise();
        if (wasOnTop)
            inFront.append(palette->GetWidget());
    }
    for (const QPointer<QWidget>& shell : inFront)
        if (shell)
            shell->raise();
}

QByteArray CHmDockWidgetImpl::SaveState()
{
    QWidget* shell = GetWidget();
    HmPlacement::PaletteState state;
    state.visible = shell->isVisible();
    state.floating = shell->isWindow();
    state.x = shell->x();
    state.y = shell->y();
    state.width = shell->width();
    state.height = shell->height();
    // The remembered flag is saved, not the present stacking, so it holds what the last visibility
    // signal or restored state left in it.
    state.onTop = m_onTop;
    return HmPlacement::EncodePaletteState(state);
}

// Bytes that can't be decoded, or a shell that is neither kind, return false before anything is
// changed. The top-level shell gets its position, size and visibility here, while a dock widget
// gets floating state, position and a held size.
bool CHmDockWidgetImpl::RestoreState(const QByteArray& bytes)
{
    HmPlacement::PaletteState state;
    if (!HmPlacement::DecodePaletteState(bytes, state))
        return false;
    QWidget* shell = GetWidget();
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    const bool topLevel = dynamic_cast<CHmDockWidgetMac*>(this) != nullptr;
    auto* dock = qobject_cast<QDockWidget*>(shell);
    if (!topLevel && !dock)
        return false;
    // While this is set, a setVisible call reached through setFloating skips ApplyVisibility, so
    // restoring does not regroup the tabs. Both ways out below must clear it.
    m_restoring = true;
    m_onTop = state.onTop;
    // For a docked palette a negative side is raised to 0, so -1 by 200 becomes 0 by 200; HoldSize
    // would otherwise reject the size.
    QRect placed(state.x, state.y, state.width, state.height);
    // A window of its own must land on a screen that is present.
    if (state.floating || topLevel)
        placed = HmPlacement::ClampToScreens(placed);
    else if (!QSize(state.width, state.height).isValid())
        placed.setSize(QSize(qMax(0, state.width), qMax(0, state.height)));
    if (dock)
        dock->setFloating(state.floating);
    shell->move(placed.topLeft());
    if (topLevel) {
        shell->resize(placed.size());
        setVisible(state.visible && (!window || window->WasShown()));
        m_restoring = false;
        return true;
    }
    // Docked or floating in the main window, the palette shows as the main
    // window's own saved dock layout says, restored before the palettes.
    HoldSize(placed.width(), placed.height());
    if (m_onTop)
        shell->raise();
    shell->setProperty("on_top", m_onTop ? 1 : 0);
    m_restoring = false;
    return true;
}

// The docking shell uses this size again when it is next shown.
void CHmDockWidgetImpl::ImplHideEvent()
{
    m_storedHeight = GetWidget()->height();
    m_storedWidth = GetWidget()->width();
}

void CHmDockWidgetImpl::ImplCloseEvent(QCloseEvent* event)
{
    QWidget* shell = GetWidget();
    // A shell that is already hidden gets neither the question nor the message, but its size is
    // still recorded at the end.
    if (!shell->isHidden()) {
        CHmDocument* active = HmUI::ActiveDocument();
        CHmCommandContext* context = active ? active->GetHmCommandContext() : nullptr;
        // Asked only for the command window, with a document open and no LISP running in it; a
        // document without a command context counts as not running LISP.
        if (IsNamed(m_objectName, "CommandWindow") && active && !(context && context->IsLISPActive())) {
            CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
            QMessageBox question(QMessageBox::Warning, Tr("Close Command Window"),
                                 Tr("Closing the command window means you will no longer see command line feedback. "
                                    "\nOnce closed, pressing %1 will display the command window again.\nDo you want "
                                    "to proceed?")
                                     .arg(QKeySequence(QStringLiteral("CTRL+9")).toString(QKeySequence::NativeText)),
                                 QMessageBox::Yes | QMessageBox::No, window,
                                 Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
            if (question.exec() == QMessageBox::No)
                event->ignore();
        }
        // After a refusal the event is ignored, and no message claims that the palette closed.
        if (event->isAccepted()) {
            QWidget* content = GetContentWidget();
            // The content's own title comes first; the shell's title stands in when there is no
            // content or its title is empty.
            QString title = content ? content->windowTitle() : QString();
            if (title.isEmpty())
                title = shell->windowTitle();
            if (CHmSystemServices* services = GetHmSystemServices())
                services->Print(CHmString(Tr("\"%1\" palette closed ").arg(title)), active);
        }
    }
    m_storedHeight = shell->height();
    m_storedWidth = shell->width();
}

void CHmDockWidgetImpl::ImplResizeEvent(QResizeEvent* event)
{
    // Spontaneous events come from the window system and are passed over. When the program resizes
    // a floating shell from 300 by 200 to 400 by 250, 300 by 200 is kept, and setVisible uses it
    // for the next floating show.
    if (GetWidget()->isWindow() && !event->spontaneous())
        m_lastFloatingSize = event->oldSize();
}

void CHmDockWidgetImpl::ImplKeyPressEvent(QKeyEvent* event)
{
    // A floating palette is a window, so Qt does not pass its unhandled keys up to a parent. They
    // are handed to the main window here, which is activated first.
    if (!GetWidget()->isWindow())
        return;
    if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance()) {
        window->activateWindow();
        QCoreApplication::sendEvent(window, event);
    }
}

// The return value says whether the event was dealt with here, and result is what the event
// handler should then report. The two shells weigh the pair differently, so a change here has to
// be checked against both event methods.
bool CHmDockWidgetImpl::ImplEvent(QEvent* event, bool& result)
{
    switch (int(event->type())) {
    case QEvent::ShortcutOverride:
        if (GetWidget()->isWindow())
            if (CHmMainWindowImpl* window = CHmMainWindowImpl::Instance()) {
                // A floating palette offers the key to the main window first, so that the main
                // window's handling of it also applies while the palette has the focus.
                window->activateWindow();
                result = QCoreApplication::sendEvent(window, event);
                return true;
            }
        result = false;
        return false;
    case kHmEventRestorePaletteSize:
        // One shell's event releases all palettes, because setVisible also pins the others when
        // one is shown. With an empty list the receiving shell releases at least itself.
        for (CHmDockWidgetImpl* palette : Palettes())
            palette->ReleaseHeldSize();
        if (Palettes().isEmpty())
            ReleaseHeldSize();
        result = true;
        return true;
    case kHmEventRepaintPalette:
        GetWidget()->repaint();
        result = true;
        return true;
    default:
        result = false;
        return false;
    }
}

// ---- docking shell --------------------------------------------------------------------------

CHmDockWidgetWin::CHmDockWidgetWin(QWidget* parent, Qt::WindowFlags flags) : QDockWidget(parent, flags)
{
    connect(this, &QDockWidget::topLevelChanged, this, &CHmDockWidgetWin::OnTopLevelChanged);
    // Qt emits this signal for tab changes as well as for hiding, which is how m_onTop follows the
    // tab in front.
    connect(this, &QDockWidget::visibilityChanged, this, &CHmDockWidgetWin::OnVisibilityChanged);
    QAction* toggle = toggleViewAction();
    // Drops Qt's own connection, which would show or hide the dock as well; OnToggleViewAction
    // then handles the action alone.
    toggle->disconnect();
    connect(toggle, &QAction::triggered, this, &CHmDockWidgetWin::OnToggleViewAction);
    QDockWidget::setMinimumSize(0, 0);
    QDockWidget::setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void CHmDockWidgetWin::setVisible(bool visible)
{
    // While the main window reports the left button down, requests to show and to hide are both
    // dropped, and the workspace is not told.
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (window && window->IsLeftButtonDown())
        return;
    // Shown before the main window is: it shows with the main window
    // (SetWindowShown) rather than not at all.
    if (visible && (!window || !window->isVisible())) {
        SetShowPending(true);
        return;
    }
    const bool wasVisible = isVisible();
    if (visible && !wasVisible) {
        // The other palettes in the window are pinned at their present size so that the arriving
        // one can't squeeze them. The restore event posted by showEvent frees them again.
        for (CHmDockWidgetImpl* other : Palettes())
            if (other != this && !other->GetWidget()->isWindow() && other->GetWidget()->size().isValid()) {
                other->GetWidget()->setMinimumSize(other->GetWidget()->size());
                other->GetWidget()->setMaximumSize(other->GetWidget()->size());
            }
        if (!m_restoring)
            ApplyVisibility();
        if (isFloating()) {
            // Stays invalid until a floating resize has been recorded; the stored size is then
            // used as it is.
            if (m_lastFloatingSize.isValid()) {
                m_storedWidth = m_lastFloatingSize.width();
                m_storedHeight = m_lastFloatingSize.height();
            }
        } else if (window) {
            const Qt::DockWidgetArea area = window->dockWidgetArea(this);
            // A palette at the left or right side takes the height of the workspace in place of
            // its stored height.
            if ((area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) && window->GetWorkspace())
                m_storedHeight = window->GetWorkspace()->height();
            // ApplyVisibility, which reports tabbing otherwise, was skipped because of the
            // restore, so this palette reports it here.
            if (IsNamed(m_objectName, "MatrixToolbarWindow") && m_restoring)
                emit tabified(!Neighbours(this).isEmpty());
        }
        // The stored size starts as -1 by -1, so a palette without one is not pinned. A docked
        // OptionToolBar gets only the minimum and may still grow.
        if (QSize(m_storedWidth, m_storedHeight).isValid()) {
            QDockWidget::setMinimumSize(m_storedWidth, m_storedHeight);
            if (!isFloating() && IsNamed(m_objectName, "OptionToolBar"))
                QDockWidget::setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            else
                QDockWidget::setMaximumSize(m_storedWidth, m_storedHeight);
        }
    }
    // Has to come before the base call at the end, since changing the flags can hide the window
    // that is about to be shown.
    if (visible && isWindow())
        MakeDialog(this);
    if (!visible && wasVisible) {
        m_storedWidth = width();
        m_storedHeight = height();
        if (size().isValid()) {
            QDockWidget::setMinimumSize(size());
            QDockWidget::setMaximumSize(size());
        }
        CHmDocumentManager* manager = HmUI::DocumentManager();
        if (window && manager && (manager->GetDocumentCount() & 0xFFFF) != 0 && AreaOf(this) != 0) {
            // The list leaves out this palette. Of two sharing an area, the one left behind is
            // told that it is no longer tabbed; of three, the remaining two still share and hear
            // nothing.
            const QList<CHmDockWidgetImpl*> neighbours = Neighbours(this);
            if (neighbours.size() == 1)
                EmitTabified(neighbours.first(), false);
            emit tabified(false);
        }
    }
    QDockWidget::setVisible(visible);
    SyncWorkspace(m_objectName, visible);
}

// Called from setVisible before the palette appears, to join it to the palettes already visible in
// its area and to emit tabified. Outside a dock area it does nothing.
void CHmDockWidgetWin::ApplyVisibility()
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    if (!window || AreaOf(this) == 0)
        return;
    if (isFloating()) {
        const QList<CHmDockWidgetImpl*> neighbours = Neighbours(this);
        if (neighbours.size() == 1)
            EmitTabified(neighbours.first(), false);
        emit tabified(false);
        return;
    }
    bool tabbed = false;
    const int area = AreaOf(this);
    for (CHmDockWidgetImpl* other : Palettes()) {
        const int otherArea = AreaOf(other);
        if (otherArea == 0)
            return;
        auto* dock = qobject_cast<QDockWidget*>(other->GetWidget());
        if (other != this && dock && !dock->isFloating() && dock->isVisible() && otherArea == area) {
            // Takes the size of the palette it joins, so the area keeps its extent when the tab is
            // added. With several in the area, the size of the last one joined holds.
            HoldSize(dock->width(), dock->height());
            window->tabifyDockWidget(dock, this);
            EmitTabified(other, true);
            tabbed = true;
        }
    }
    emit tabified(tabbed);
}

void CHmDockWidgetWin::OnTopLevelChanged(bool floating)
{
    if (floating) {
        // Read before MakeDialog, which hides the window when it changes the flags; setVisible
        // then brings back the earlier state.
        const bool visible = isVisible();
        MakeDialog(this);
        setVisible(visible);
    } else {
        raise();
    }
}

bool CHmDockWidgetWin::event(QEvent* event)
{
    bool result = false;
    // A shortcut override goes on to QDockWidget even after the main window has had it; the other
    // events dealt with in ImplEvent end here.
    if (ImplEvent(event, result) && int(event->type()) != QEvent::ShortcutOverride)
        return result;
    return QDockWidget::event(event);
}

void CHmDockWidgetWin::hideEvent(QHideEvent* event)
{
    QDockWidget::hideEvent(event);
    ImplHideEvent();
}

void CHmDockWidgetWin::showEvent(QShowEvent* event)
{
    QDockWidget::showEvent(event);
    // Posted, so that the layout can first work with the pinned sizes. Events of equal priority
    // arrive in the order posted, so the repaint follows the release.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kHmEventRestorePaletteSize)));
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(kHmEventRepaintPalette)));
}

void CHmDockWidgetWin::closeEvent(QCloseEvent* event)
{
    // The base handler accepts the event, so the shared part must run after it; in the opposite
    // order a refusal at the question would be overwritten.
    QDockWidget::closeEvent(event);
    ImplCloseEvent(event);
}

void CHmDockWidgetWin::resizeEvent(QResizeEvent* event)
{
    ImplResizeEvent(event);
    QDockWidget::resizeEvent(event);
    // Only the palette in front passes its size on. The neighbours behind it return here when
    // their own resize arrives, so the sizes don't go back and forth.
    if (!m_onTop || isFloating() || AreaOf(this) == 0)
        return;
    for (CHmDockWidgetImpl* other : Neighbours(this))
        other->GetWidget()->resize(event->size());
}

void CHmDockWidgetWin::keyPressEvent(QKeyEvent* event)
{
    QDockWidget::keyPressEvent(event);
    ImplKeyPressEvent(event);
}

void CHmDockWidgetWin::moveEvent(QMoveEvent* event)
{
    QDockWidget::moveEvent(event);
    emit positionChanged(event->oldPos(), event->pos());
}

// ---- top-level shell ------------------------------------------------------------------------

CHmDockWidgetMac::CHmDockWidgetMac(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    m_toggleAction = new QAction(this);
    m_toggleAction->setCheckable(true);
    connect(m_toggleAction, &QAction::triggered, this, &CHmDockWidgetMac::OnToggleViewAction);
    // Closing this window is not counted when Qt decides whether the last window has closed and
    // the application should quit.
    setAttribute(Qt::WA_QuitOnClose, false);
}

// QMainWindow has no such action of its own. Text and check mark are brought up to date on
// request, so after a change of title or visibility the action must be fetched again.
QAction* CHmDockWidgetMac::GetToggleViewAction()
{
    m_toggleAction->setText(windowTitle());
    m_toggleAction->setChecked(isVisible());
    return m_toggleAction;
}

void CHmDockWidgetMac::setVisible(bool visible)
{
    CHmMainWindowImpl* window = CHmMainWindowImpl::Instance();
    // Unlike in the docking shell, a request that comes too early is dropped and not marked as
    // pending. The test is whether the main window has been shown, not whether it is visible now.
    if (visible && (!window || !window->WasShown()))
        return;
    const bool before = isVisible();
    QMainWindow::setVisible(visible);
    // Emitted by hand, since QMainWindow has no such signal, and only when the visibility really
    // changed.
    if (before != isVisible())
        emit visibilityChanged(visible);
    SyncWorkspace(m_objectName, visible);
}

bool CHmDockWidgetMac::event(QEvent* event)
{
    bool result = false;
    // An event counts as finished only when its result is true, so a shortcut override the main
    // window did not take still reaches QMainWindow.
    if (ImplEvent(event, result) && result)
        return true;
    return QMainWindow::event(event);
}

void CHmDockWidgetMac::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    ImplHideEvent();
}

void CHmDockWidgetMac::closeEvent(QCloseEvent* event)
{
    // The same order as in the docking shell: a refusal must come after the base handler has
    // accepted.
    QMainWindow::closeEvent(event);
    ImplCloseEvent(event);
}

void CHmDockWidgetMac::resizeEvent(QResizeEvent* event)
{
    ImplResizeEvent(event);
    QMainWindow::resizeEvent(event);
}

void CHmDockWidgetMac::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
    ImplKeyPressEvent(event);
}

void CHmDockWidgetMac::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    emit positionChanged(event->oldPos(), event->pos());
}
