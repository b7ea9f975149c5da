#include "input/CHmMainTracker.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "input/CHmGripOverlay.h"
#include "input/CHmModalEventLoop.h"
#include "input/CHmUserIOImpl.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"
#include "kernel/CHmUI.h"
#include "kernel/CHmUtils.h"
#include "kernel/HmCommandExecution.h"
#include "kernel/HmMouseHook.h"
#include "render/CHmSelectionSet.h"
#include "render/CHmView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGesture>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

namespace {

constexpr int kNotch = 120;
// SHORTCUTMENU: a quick right click is Enter, a long one shows the menu.
constexpr int kTimeSensitiveRightClick = 16;

void Report(const char* text)
{
    std::fprintf(stderr, "Orlix: %s\n", text);
}

// The drawing's current viewport number (CVPORT); 0 when it has none.
int CurrentViewport(OdDbDatabase* db)
{
    try {
        OdResBufPtr number = db ? db->getSysVar(OdString(u"CVPORT")) : OdResBufPtr();
        return number.isNull() ? 0 : int(number->getInt16());
    } catch (const OdError&) {
        return 0;
    }
}

// The number of the sheet's viewport that shows the model at a point of the
// paper; 1 (the paper itself) outside all of them.
int ViewportAt(const CHmView& view, const OdGePoint3d& paper)
{
    OdDbDatabase* db = view.Database();
    if (!db)
        return 1;
    OdDbLayoutPtr layout = OdDbLayout::cast(db->currentLayoutId().openObject());
    if (layout.isNull())
        return 1;
    for (const OdDbObjectId& id : layout->getViewportArray()) {
        OdDbViewportPtr viewport = OdDbViewport::cast(id.openObject());
        if (viewport.isNull() || viewport->number() <= 1 || !viewport->isOn())
            continue;
        const OdGePoint3d centre = viewport->centerPoint();
        if (std::abs(paper.x - centre.x) <= viewport->width() / 2.0
            && std::abs(paper.y - centre.y) <= viewport->height() / 2.0)
            return viewport->number();
    }
    return 1;
}

// Sends a request list to the document through the command parser.
void Send(CHmDocument* document, const OdResBufPtr& request, CHmSystemServices::CHmExpressionParserData& options)
{
    OdResBufPtr result;
    ExecuteResBufList(result, true, document, &options, request.get());
}

OdResBufPtr Text(const char16_t* text)
{
    return OdResBuf::newRb(OdResBuf::kRtString, OdString(text));
}

} // namespace

// ---- wheel accumulator ----------------------------------------------------------------------------

CHmMouseWheelAccumulator& CHmMouseWheelAccumulator::instance()
{
    static CHmMouseWheelAccumulator accumulator;
    return accumulator;
}

int CHmMouseWheelAccumulator::getAccumulatedDelta(int delta, int kind)
{
    const int index = kind == 0 ? 0 : 1;
    // Summed wide and held to the notches one step may use, so that no run
    // of wheel events overflows or zooms without end.
    const int64_t limit = int64_t(kMaxNotches) * kNotch;
    const int64_t sum = std::clamp<int64_t>(int64_t(m_delta[index]) + delta, -limit, limit);
    return int(sum);
}

void CHmMouseWheelAccumulator::setAccumulatedDelta(int delta, int kind)
{
    m_delta[kind == 0 ? 0 : 1] = delta;
}

// ---- tracker ---------------------------------------------------------------------------------------

CHmMainTracker::CHmMainTracker(CHmDocument* document, QWidget* view)
    : QObject(view), m_document(document), m_view(view)
{
    setObjectName(GetName());
    if (CHmUserIOImpl* io = CHmUserIOImpl::Of(document)) {
        m_manager = io;
        io->SetMainTracker(this);
    }
    if (view) {
        view->installEventFilter(this);
        view->grabGesture(Qt::PinchGesture);
        CHmGripOverlay::Attach(document, view);
    }
}

CHmMainTracker::~CHmMainTracker()
{
    if (auto* io = dynamic_cast<CHmUserIOImpl*>(m_manager.data()))
        if (io->GetMainTracker() == this) {
            io->StopContinuousEventTimer();
            io->SetMainTracker(nullptr);
        }
}

CHmMainTracker* CHmMainTracker::Of(QWidget* view)
{
    return view ? view->findChild<CHmMainTracker*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

CHmMainTracker* CHmMainTracker::Attach(CHmDocument* document, QWidget* view)
{
    if (!document || !view)
        return nullptr;
    if (CHmMainTracker* existing = Of(view))
        return existing;
    return new CHmMainTracker(document, view);
}

double CHmMainTracker::WheelZoomFactor(int delta)
{
    // ZOOMFACTOR is kept within 3 to 100; held there here as well, so a
    // notch never zooms by nothing or by an infinite factor.
    const double z = std::clamp(HmInputAppInt(u"ZOOMFACTOR", 60), 3, 100) / 300.0;
    if (HmInputAppInt(u"ZOOMWHEEL", 0) == 1)
        delta = -delta;
    CHmMouseWheelAccumulator& accumulator = CHmMouseWheelAccumulator::instance();
    int accumulated = accumulator.getAccumulatedDelta(delta, 0);
    double factor = 1.0;
    while (std::abs(accumulated) >= kNotch) {
        if (accumulated > 0) {
            factor *= 1.0 / (1.0 - z);
            accumulated -= kNotch;
        } else {
            factor *= 1.0 - z;
            accumulated += kNotch;
        }
    }
    accumulator.setAccumulatedDelta(accumulated, 0);
    return factor;
}

bool CHmMainTracker::IsDocumentIdle(CHmDocument* document)
{
    CHmCommandContext* context = document ? document->GetHmCommandContext() : nullptr;
    if (!context || !context->IsIdle())
        return false;
    if (CHmEventFilter* filter = CHmEventFilter::Instance())
        for (CHmModalEventLoop* loop : filter->Loops())
            if (loop->GetDocument() == document)
                return false;
    return true;
}

bool CHmMainTracker::LetGoOfSelectionAtIdle(CHmDocument* document)
{
    if (!IsDocumentIdle(document))
        return false;
    CHmDocumentImpl* own = CHmDocumentImpl::From(document);
    CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr;
    if (main)
        main->Clear();
    if (QWidget* view = document->GetWidget())
        view->update();
    return true;
}

bool CHmMainTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    try {
        switch (event->type()) {
        case QEvent::Wheel:
            return OnWheel(static_cast<QWheelEvent*>(event));
        case QEvent::NativeGesture:
            return OnNativeGesture(static_cast<QNativeGestureEvent*>(event));
        case QEvent::Gesture:
            return OnGesture(static_cast<QGestureEvent*>(event));
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton)
                return OnRightPress(mouse);
            if (m_manager)
                m_manager->StopContinuousEventTimer();
            if (mouse->button() == Qt::LeftButton && !(mouse->modifiers() & Qt::ControlModifier))
                return OnLeftPress(mouse);
            // The middle button pans in the view unless MBUTTONPAN gives it
            // to the customization's button action.
            if (mouse->button() == Qt::MiddleButton)
                return (IsIdle() && SendToMouseHook(4, mouse->position())) || HmInputAppInt(u"MBUTTONPAN", 1) == 0;
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_pressAt.reset();
                EndGripDrag(mouse);
            } else if (mouse->button() == Qt::RightButton) {
                // Up again: no long press.
                if (m_manager)
                    m_manager->StopContinuousEventTimer();
                if (IsIdle())
                    return SendToMouseHook(2, mouse->position());
            }
            break;
        }
        case QEvent::MouseMove:
            return OnMouseMove(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonDblClick:
            return OnDoubleClick(static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                return OnEscape();
            break;
        default:
            break;
        }
    } catch (const OdError& error) {
        Report(error.description().qString().toUtf8().constData());
    } catch (const std::exception& error) {
        Report(error.what());
    }
    return QObject::eventFilter(watched, event);
}

bool CHmMainTracker::OnWheel(QWheelEvent* event)
{
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    CHmView* view = io ? io->GetDocumentView() : nullptr;
    if (!view)
        return false;
    event->accept();
    const double factor = WheelZoomFactor(event->angleDelta().y());
    if (factor == 1.0)
        return true;
    // Outside a command the zoom is a step of its own for undo; a run of
    // wheel zooms shares one (the database's grouping of zoom markers).
    if (IsIdle())
        if (CHmDatabase* database = HmDatabaseOf(m_document->GetHmDatabase()))
            database->WriteCommandUndoMarker(CHmString(QStringLiteral("INTELLIZOOM")));
    const OdGePoint3d about = view->DeviceToWorld(event->position());
    // The notches of one turn of the wheel come in quick succession: the
    // turn is one step back for ZOOM Previous, unless something else moved
    // the view in between.
    const bool sameTurn = m_wheelTurn.isValid() && m_wheelTurn.elapsed() < kWheelTurnMilliseconds
        && view->Center().x == m_afterWheel.x && view->Center().y == m_afterWheel.y
        && view->FieldHeight() == m_afterWheelField;
    if (!sameTurn)
        view->RememberView();
    view->Zoom(factor, view->ToPlane(about));
    m_wheelTurn.restart();
    m_afterWheel = view->Center();
    m_afterWheelField = view->FieldHeight();
    return true;
}

bool CHmMainTracker::OnNativeGesture(QNativeGestureEvent* event)
{
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        return GestureStep(1.0, event->position(), QPointF(), true);
    case Qt::ZoomNativeGesture:
        // The change of scale (0: none), tempered as a wheel notch is.
        return GestureStep(1.0 + event->value() * std::clamp(HmInputAppInt(u"ZOOMFACTOR", 60), 3, 100) / 300.0,
                           event->position(), QPointF(), false);
    case Qt::PanNativeGesture:
        return GestureStep(1.0, event->position(), event->delta(), false);
    default:
        return false;
    }
}

bool CHmMainTracker::OnGesture(QGestureEvent* event)
{
    auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return false;
    event->accept(pinch);
    const QPointF centre = m_view ? m_view->mapFromGlobal(pinch->centerPoint()) : pinch->centerPoint();
    const QPointF moved = pinch->centerPoint() - pinch->lastCenterPoint();
    const double z = std::clamp(HmInputAppInt(u"ZOOMFACTOR", 60), 3, 100) / 300.0;
    const bool begins = pinch->state() == Qt::GestureStarted;
    return GestureStep(1.0 + (pinch->scaleFactor() - 1.0) * z, centre, begins ? QPointF() : moved, begins);
}

bool CHmMainTracker::GestureStep(double factor, const QPointF& about, const QPointF& pan, bool begins)
{
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    CHmView* view = io ? io->GetDocumentView() : nullptr;
    if (!view)
        return false;
    // The view as the gesture found it is the step back for ZOOM Previous.
    if (begins)
        view->RememberView();
    // Outside a command each change is marked for undo as a wheel zoom is.
    CHmDatabase* database = IsIdle() ? HmDatabaseOf(m_document->GetHmDatabase()) : nullptr;
    constexpr double kNoChange = 1e-10;
    if (std::isfinite(factor) && factor > 0.0 && std::abs(factor - 1.0) > kNoChange) {
        if (database)
            database->WriteCommandUndoMarker(CHmString(QStringLiteral("INTELLIZOOM")));
        const OdGePoint3d at = view->DeviceToWorld(about);
        view->Zoom(factor, view->ToPlane(at));
    }
    // Whole pixels, as the middle button pans.
    const double dx = std::trunc(pan.x());
    const double dy = std::trunc(pan.y());
    if (dx != 0.0 || dy != 0.0) {
        if (database)
            database->WriteCommandUndoMarker(CHmString(QStringLiteral("PAN")));
        view->PanPixels(dx, dy);
    }
    return true;
}

bool CHmMainTracker::OnLeftPress(QMouseEvent* event)
{
    m_pressAt.reset();
    if (HmActiveDocument() != m_document || !IsIdle())
        return false;
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    CHmView* view = io ? io->GetDocumentView() : nullptr;
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    if (!view || !own || !own->GetMainSelectionSet())
        return false;
    if (!view->ContainsDevicePoint(event->position()))
        return false;
    // Working in the model through one of the sheet's viewports, a click in
    // another viewport makes that one current and does nothing else.
    if (view->IsSheetView()) {
        const int current = CurrentViewport(view->Database());
        const int clicked = ViewportAt(*view, view->DeviceToWorld(event->position()));
        if (current > 1 && clicked > 1 && clicked != current) {
            SetViewport(clicked, false);
            return true;
        }
    }
    // With PICKFIRST on, left clicks never reach the mouse hook.
    if (HmInputAppInt(u"PICKFIRST", 1) == 0 && SendToMouseHook(1, event->position()))
        return true;
    if (OnGripPress(event))
        return true;
    m_selectionChangedByClick = false;
    // Shift-click on a member takes what it picks out of the set: the pick
    // runs in the set's remove mode, which the pick's end turns off again.
    CHmMainSelectionSet* main = own->GetMainSelectionSet();
    if ((event->modifiers() & Qt::ShiftModifier) && PicksMember(*view, event->position()))
        main->SetRemoveMode(true);
    const size_t before = main->GetIds().size();
    const OdGePoint3d at = view->DeviceToWorld(event->position());
    OdResBufPtr request = Text(u"._MAINSELECT ");
    request->setNext(OdResBuf::newRb(OdResBuf::kRtPoint3d, at).get());
    CHmSystemServices::CHmExpressionParserData defaults;
    Send(m_document, request, defaults);
    if ((main = own->GetMainSelectionSet())) {
        m_selectionChangedByClick = main->GetIds().size() != before;
        // Held on a selection that the click left as it was: a drag may follow.
        if (!m_selectionChangedByClick && !main->GetIds().empty())
            m_pressAt = event->position();
    }
    m_view->update();
    return true;
}

bool CHmMainTracker::PicksMember(CHmView& view, const QPointF& device)
{
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr;
    if (!main || main->GetIds().empty())
        return false;
    CHmSelectionSetImplPrivate found(view.Cache());
    const double aperture = view.DeviceToWorldLength(std::max(1, HmInputAppInt(u"PICKBOX", 3)));
    if (!found.SelectByPoint(view.DeviceToWorld(device), aperture, &view, nullptr))
        return false;
    for (const OdDbObjectId& id : found.GetIdArray())
        if (main->IsMember(id))
            return true;
    return false;
}

bool CHmMainTracker::OnGripPress(QMouseEvent* event)
{
    // The grip under the cursor, looked up at the press: the only time the
    // input-point manager's grip point is read.
    CHmGripOverlay* overlay = CHmGripOverlay::Of(m_view);
    NoteGripUnder(overlay, event->position());
    const CHmGripPoint* hot = m_manager ? m_manager->GetGripPoint() : nullptr;
    if (!hot || !overlay)
        return false;
    const CHmGripPoint grip = *hot;
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    io->FireEndQuiescentState();
    // Shift on a grip only tells the reactors.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        OdResBufPtr request = Text(u"._SNAPGRIP ");
        request->setNext(OdResBuf::newRb(OdResBuf::kRtPoint3d, grip.point).get());
        overlay->SetHotGrip(grip.point);
        m_gripPressAt = event->position();
        CHmSystemServices::CHmExpressionParserData defaults;
        Send(m_document, request, defaults);
        m_gripPressAt.reset();
        if (CHmGripOverlay* still = CHmGripOverlay::Of(m_view))
            still->SetHotGrip(std::nullopt);
    }
    io->FireBeginQuiescentState();
    if (m_view)
        m_view->update();
    return true;
}

void CHmMainTracker::EndGripDrag(QMouseEvent* release)
{
    if (!m_gripPressAt || !m_view)
        return;
    const bool dragged =
        (release->position() - *m_gripPressAt).manhattanLength() >= QApplication::startDragDistance();
    m_gripPressAt.reset();
    if (!dragged)
        return;
    // A grip dragged with the button held lands where the button comes up:
    // the stretch point is picked there.
    QMouseEvent pick(QEvent::MouseButtonPress, release->position(), release->globalPosition(), Qt::LeftButton,
                     Qt::LeftButton, release->modifiers());
    QCoreApplication::sendEvent(m_view, &pick);
}

void CHmMainTracker::NoteGripUnder(CHmGripOverlay* overlay, const QPointF& device)
{
    const std::optional<CHmGripOverlay::Grip> grip = overlay ? overlay->GripAt(device) : std::nullopt;
    if (!m_manager)
        return;
    if (!grip) {
        m_manager->SetGripPoint(nullptr);
        return;
    }
    CHmGripPoint point;
    point.id = grip->id;
    point.index = grip->index;
    point.point = grip->point;
    m_manager->SetGripPoint(&point);
}

bool CHmMainTracker::OnMouseMove(QMouseEvent* event)
{
    if (CHmGripOverlay* overlay = CHmGripOverlay::Of(m_view))
        overlay->SetCursor(event->position());
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton) || m_selectionChangedByClick)
        return false;
    if ((event->position() - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return false;
    const QPointF from = *m_pressAt;
    m_pressAt.reset();
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    CHmView* view = io ? io->GetDocumentView() : nullptr;
    if (!view || !IsIdle())
        return false;
    DragSelectionOut(view->DeviceToWorld(from));
    return true;
}

bool CHmMainTracker::OnDoubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // On a sheet: a double click inside a viewport enters the model through
    // it, one outside every viewport returns to the paper. Whatever the
    // first click started (a selection box waiting for its corner) is
    // cancelled first.
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    CHmView* view = io ? io->GetDocumentView() : nullptr;
    if (HmActiveDocument() == m_document && view && view->IsSheetView()
        && view->ContainsDevicePoint(event->position())) {
        const int current = CurrentViewport(view->Database());
        const int clicked = ViewportAt(*view, view->DeviceToWorld(event->position()));
        if (clicked != current && (clicked == 1 || current <= 1)) {
            SetViewport(clicked, true);
            return true;
        }
    }
    if (!IsIdle())
        return false;
    if (HmInputAppInt(u"DBLCLKEDIT", 1) == 0)
        return true;
    CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
    CHmMainSelectionSet* main = own ? own->GetMainSelectionSet() : nullptr;
    CHmSystemServices* services = GetHmSystemServices();
    if (main && main->GetIds().size() == 1 && services && services->GetUI())
        services->GetUI()->ExecuteDoubleClickAction();
    return true;
}

void CHmMainTracker::SetViewport(int number, bool cancelFirst)
{
    // What the first click of a double click started (a selection box
    // waiting for its other corner) is cancelled first.
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    if (cancelFirst && io && io->IsInputPending()) {
        OdResBufPtr cancels = OdResBuf::newRb(OdResBuf::kRtCancel);
        cancels->setNext(OdResBuf::newRb(OdResBuf::kRtCancel).get());
        CHmSystemServices::CHmExpressionParserData defaults;
        Send(m_document, cancels, defaults);
    }
    CHmView* view = io ? io->GetDocumentView() : nullptr;
    OdDbDatabase* db = view ? view->Database() : nullptr;
    if (!db)
        return;
    try {
        OdResBufPtr value = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(number));
        db->setSysVar(OdString(u"CVPORT"), value.get());
    } catch (const OdError& error) {
        Report(error.description().qString().toUtf8().constData());
    }
    if (m_view)
        m_view->update();
}

bool CHmMainTracker::SendToMouseHook(int button, const QPointF& device)
{
    if (!GetMouseHookCallback() || !(GetMouseHookFlags() & button))
        return false;
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    CHmView* view = io ? io->GetDocumentView() : nullptr;
    if (!view)
        return false;
    const OdGePoint3d world = view->DeviceToWorld(device);
    // The eye system of a plan view: the view's centre at the origin.
    const OdGePoint2d centre = view->Center();
    const OdGePoint3d eye(world.x - centre.x, world.y - centre.y, world.z);
    OdResBufPtr request = Text(u"._MOUSEHOOK ");
    request->setNext(OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(button)).get())
        ->setNext(OdResBuf::newRb(OdResBuf::kRtPoint3d, world).get())
        ->setNext(OdResBuf::newRb(OdResBuf::kRtPoint3d, eye).get());
    CHmSystemServices::CHmExpressionParserData options;
    options.prohibitSelectionSetModifications = true;
    Send(m_document, request, options);
    return true;
}

bool CHmMainTracker::OnRightPress(QMouseEvent* event)
{
    m_rightClickHandled = false;
    if (!m_manager)
        return false;
    // Shift or Ctrl with the right button is that click's button action
    // (run as the button comes up): no long press follows.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        m_manager->StopContinuousEventTimer();
    else
        m_manager->StartContinuousEventTimer(Qt::RightButton, event->position());
    return false;
}

void CHmMainTracker::OnRightHeld()
{
    if (m_manager)
        m_manager->StopContinuousEventTimer();
    if (!(HmInputAppInt(u"SHORTCUTMENU", 11) & kTimeSensitiveRightClick))
        return;
    CHmSystemServices* services = GetHmSystemServices();
    CHmUI* ui = services ? services->GetUI() : nullptr;
    if (!ui)
        return;
    m_rightClickHandled = true;
    if (!ui->ShowShortcutMenu())
        ui->ExecuteButtonAction(2, 0);
}

bool CHmMainTracker::OnRightRelease(QMouseEvent* event)
{
    if (m_manager)
        m_manager->StopContinuousEventTimer();
    if (std::exchange(m_rightClickHandled, false))
        return true;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (!(HmInputAppInt(u"SHORTCUTMENU", 11) & kTimeSensitiveRightClick))
        return false;
    // A quick right click is Enter.
    CHmSystemServices::CHmExpressionParserData defaults;
    Send(HmActiveDocument(), Text(u" "), defaults);
    return true;
}

bool CHmMainTracker::DoAction(CHmHitTestInfo& info)
{
    if (info.IsContinuousEvent() && info.Button() == Qt::RightButton)
        OnRightHeld();
    return true;
}

bool CHmMainTracker::CheckRegenAbort(CHmInputPointManager*)
{
    CHmUserIOImpl* io = CHmUserIOImpl::Of(HmActiveDocument());
    CHmDisplayDevice* device = io ? io->GetDisplayDevice() : nullptr;
    if (!device)
        return false;
    CHmSystemServices* services = GetHmSystemServices();
    CHmUI* ui = services ? services->GetUI() : nullptr;
    if (!ui)
        return false;
    // While the user drags the view the pointer and the button are the drag
    // itself: only the wheel asks for another picture. Otherwise a key, a
    // button or the pointer moved since the regeneration began stops it.
    if (device->IsInteractiveUpdate())
        return ui->IsUserInputPending(false, true, false, false);
    return ui->IsUserInputPending(true, false, false, true);
}

bool CHmMainTracker::OnEscape()
{
    if (m_manager)
        m_manager->StopContinuousEventTimer();
    if (!IsIdle())
        return false;
    CHmSystemServices* services = GetHmSystemServices();
    if (services) {
        const QString cancel = QCoreApplication::translate("CHmMainTracker", "Cancel");
        services->Print(CHmString(CHmUtils::quoteString(CHmString(cancel), true).qstring() + QLatin1Char('\n')));
    }
    CHmUserIOImpl* io = CHmUserIOImpl::Of(m_document);
    if (io) {
        io->FireEndQuiescentState();
        io->FireBeginQuiescentState();
    }
    LetGoOfSelectionAtIdle(m_document);
    if (m_view)
        m_view->update();
    return true;
}
