/*
 * Turns application events into the answer a waiting prompt needs. The installed filter works out
 * which document an event belongs to and passes it to the loop of that document registered last.
 * The loop's handlers store a result and raise m_taken, and exit(0) then lets the waiter's exec()
 * return. Once m_taken is up, later events pass through and cannot change the answer. Loops enter
 * themselves in the filter's list when built and leave it when destroyed, so the filter has to be
 * installed before a loop is built.
 */
#include "input/CHmModalEventLoop.h"

#include "drawing/OdError.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmInputPointManager.h"
#include "render/CHmNoteEditorTracker.h"
#include "render/CHmView.h"

#include "input/CHmUserIOImpl.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>

namespace {

// Not owned: Install sets it and the destructor of that same filter clears it. While it is null, a
// new loop registers nowhere.
CHmEventFilter* g_filter = nullptr;

bool IsCustomEvent(const QEvent* event)
{
    // Both ends of the range count, so the program's own event types have to stay numbered between
    // these two.
    return event->type() >= QEvent::Type(kHmEventOrthoModeChanged)
           && event->type() <= QEvent::Type(kHmEventRebuildUserInterface);
}

bool TouchScreenMode()
{
    // Read afresh on each call, so a change of the variable also reaches a loop that is already
    // waiting. Without services or variables, or when the read throws, the mode counts as off.
    CHmSystemServices* services = GetHmSystemServices();
    CHmAppVariables* variables = services ? services->GetAppVariables() : nullptr;
    try {
        return variables && variables->GetInt(OdString(u"TOUCHSCREENMODE")) != 0;
    } catch (const OdError&) {
        return false;
    }
}

} // namespace

// ---- loop -----------------------------------------------------------------------------------------

CHmModalEventLoop::CHmModalEventLoop(CHmDocument* document, bool acceptPress, bool acceptRelease)
    : m_document(document), m_acceptPress(acceptPress), m_acceptRelease(acceptRelease),
      m_result(OdResBuf::newRb(OdResBuf::kRtNone))
{
    // The counter is raised before it is copied, so the first loop gets 1 and none gets 0.
    static uint64_t serials = 0;
    m_serial = ++serials;
    if (g_filter)
        g_filter->AddLoop(this);
}

CHmModalEventLoop::~CHmModalEventLoop()
{
    if (g_filter)
        g_filter->RemoveLoop(this);
}

void CHmModalEventLoop::Finish(const OdResBufPtr& result)
{
    // The first answer wins: a pick taken just before the document closes is not replaced by the
    // closing result.
    if (m_taken)
        return;
    m_result = result;
    m_taken = true;
    exit(0);
}

bool CHmModalEventLoop::eventFilter(QObject* watched, QEvent* event)
{
    if (m_trackerMode)
        return HandleForEditor(watched, event);
    // Events can still arrive between the answer and the return of exec(); they go on to their
    // targets untouched.
    if (m_taken)
        return QObject::eventFilter(watched, event);
    try {
        // The return value is not needed here: a handler that has an answer has raised m_taken,
        // which is tested below for answers and errors alike.
        Handle(watched, event);
    } catch (...) {
        // Carried out of the loop: the waiter raises it again.
        m_error = std::current_exception();
        m_result = OdResBuf::newRb(OdResBuf::kRtError);
        m_taken = true;
    }
    if (m_taken)
        exit(0);
    // Never consumed: the press, release or typed input also reaches its target.
    return QObject::eventFilter(watched, event);
}

bool CHmModalEventLoop::HandleForEditor(QObject* watched, QEvent* event)
{
    // In tracker mode without an editor, events simply pass through and the loop goes on waiting.
    if (!m_editor || m_taken)
        return QObject::eventFilter(watched, event);
    // While the separate text window is the active window, it keeps its
    // mouse; keys still go to the editor.
    const QWidget* active = QApplication::activeWindow();
    if (active && active->objectName() == QLatin1String("CHmTextWindow") && event->type() != QEvent::KeyPress
        && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    bool consumed = false;
    try {
        // The editor gives its answer through m_taken and m_result, which is why m_taken is tested
        // again after the call.
        consumed = m_editor->eventFilter(watched, event, m_taken, m_result);
    } catch (...) {
        m_error = std::current_exception();
        m_result = OdResBuf::newRb(OdResBuf::kRtError);
        m_taken = true;
        // Counted as consumed so that the error passes the next test and reaches exit(0);
        // otherwise the loop would go on waiting with an error stored.
        consumed = true;
    }
    if (!consumed)
        return QObject::eventFilter(watched, event);
    if (m_taken)
        exit(0);
    // Unlike the ordinary path, an event the editor has used does not reach its target.
    return true;
}

// Expects a mouse press or release, since the event is cast without a test of its type. On false,
// the result and m_taken are unchanged.
bool CHmModalEventLoop::TakePick(QObject* watched, QEvent* event, bool checkWidgetUnderCursor)
{
    CHmDocument* target = CHmEventFilter::TargetDocument(event);
    QWidget* drawing = target ? target->GetWidget() : nullptr;
    if (!drawing || watched != drawing)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    CHmUserIOImpl* own = CHmUserIOImpl::Of(m_document);
    CHmUserIOImpl* targetIO = CHmUserIOImpl::Of(target);
    if (!own || !targetIO)
        return false;
    // Asked for by the press path: the topmost widget under the cursor must be the drawing widget,
    // and the point must lie inside the view. A press over something that covers the drawing is
    // therefore no pick.
    if (checkWidgetUnderCursor) {
        if (QApplication::widgetAt(mouse->globalPosition().toPoint()) != m_document->GetWidget())
            return false;
        CHmView* view = targetIO->GetDocumentView();
        if (!view || !view->ContainsDevicePoint(drawing->mapFromGlobal(mouse->globalPosition())))
            return false;
    }
    // The trackers must see this event before the final point is read, or the answer would be the
    // point of the last mouse move.
    targetIO->UpdateTrackers(event);
    m_result = OdResBuf::newRb(OdResBuf::kRtPoint3d, own->GetFinalPoint());
    m_taken = true;
    return true;
}

bool CHmModalEventLoop::Handle(QObject* watched, QEvent* event)
{
    // The cast to int lets Qt's event types and the program's own event numbers share one switch.
    switch (int(event->type())) {
    case QEvent::MouseButtonPress:
        if (m_acceptPress && !TouchScreenMode())
            return TakePick(watched, event, true);
        return false;
    case QEvent::MouseButtonRelease:
        // In touch-screen mode the release stands in for the press. A loop built with acceptPress
        // true and acceptRelease false answers on the press with a mouse, but on the release in
        // this mode.
        if ((TouchScreenMode() && m_acceptPress) || m_acceptRelease)
            return TakePick(watched, event, false);
        return false;
    case QEvent::MouseMove: {
        // The cursor's point follows the mouse: trackers, rubber lines and
        // direct distances read it.
        CHmDocument* target = CHmEventFilter::TargetDocument(event);
        CHmUserIOImpl* io = CHmUserIOImpl::Of(target);
        if (io && target->GetWidget() && watched == target->GetWidget())
            io->UpdateTrackers(event);
        return false;
    }
    case QEvent::KeyPress: {
        // Escape in the document's windows cancels the prompt; a dialog
        // keeps its own Escape, and so does a pop-up (the prompt's shortcut
        // menu closes and the prompt goes on waiting).
        auto* widget = qobject_cast<QWidget*>(watched);
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || !widget || !widget->isWindow()
            || qobject_cast<QDialog*>(widget) || widget->windowType() == Qt::Popup)
            return false;
        m_result = OdResBuf::newRb(OdResBuf::kRtCancel);
        m_taken = true;
        return true;
    }
    case kHmEventTypedInputQueued: {
        CHmDocument* target = CHmEventFilter::TargetDocument(event);
        CHmUserIOImpl* io = CHmUserIOImpl::Of(target);
        // Input queued while this loop hands a token to its prompt (a
        // command request of the LISP expression given there) stays queued:
        // the prompt takes it after that token's answer.
        if (!io || m_takingQueued)
            return false;
        OdResBufPtr result;
        // The flag drops back on return and on a throw alike.
        const QScopedValueRollback<bool> taking(m_takingQueued, true);
        if (io->TakeQueuedResult(result)) {
            m_result = result;
            m_taken = true;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// ---- application filter ---------------------------------------------------------------------------

CHmEventFilter::CHmEventFilter() = default;

CHmEventFilter::~CHmEventFilter()
{
    if (g_filter == this)
        g_filter = nullptr;
}

CHmEventFilter* CHmEventFilter::Instance()
{
    return g_filter;
}

void CHmEventFilter::Install()
{
    if (g_filter == this)
        return;
    g_filter = this;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void CHmEventFilter::RemoveLoop(CHmModalEventLoop* loop)
{
    // A loop that is not in the list is ignored, as happens when it was built before the filter
    // was installed.
    auto found = std::find(m_loops.begin(), m_loops.end(), loop);
    if (found != m_loops.end())
        m_loops.erase(found);
}

void CHmEventFilter::FinishLoops(const CHmDocument* document, const OdResBufPtr& result)
{
    // Walks a copy, so a change to m_loops on the way cannot upset the iteration.
    const std::vector<CHmModalEventLoop*> loops = m_loops;
    for (CHmModalEventLoop* loop : loops)
        if (loop->GetDocument() == document)
            loop->Finish(result);
}

CHmDocument* CHmEventFilter::TargetDocument(QEvent* event)
{
    CHmDocument* active = HmActiveDocument();
    if (!IsCustomEvent(event))
        return active;
    // Some of the program's own types are posted as plain events: only a
    // custom event carries a document.
    auto* custom = dynamic_cast<CHmCustomEvent*>(event);
    // A posted event can arrive after its document has closed, so the pointer is used only once
    // the manager confirms that the document is open.
    CHmDocument* carried = custom ? custom->GetDocument() : nullptr;
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    if (carried && manager && manager->IsOpen(carried))
        return carried;
    return active;
}

bool CHmEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Qt would otherwise replay the press that closes a pop-up to the widget beneath it, where it
    // could count as a pick.
    if (event->type() == QEvent::MouseButtonPress)
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->setAttribute(Qt::WA_NoMouseReplay);
    if (m_loops.empty())
        return QObject::eventFilter(watched, event);
    CHmDocument* target = TargetDocument(event);
    if (!target)
        return false;
    // Newest first, and one loop per event. With loops A1, B1, A2 and document A concerned, A2
    // gets the event while A1 and B1 go on waiting.
    for (auto it = m_loops.rbegin(); it != m_loops.rend(); ++it)
        if ((*it)->GetDocument() == target)
            return (*it)->eventFilter(watched, event);
    return false;
}
