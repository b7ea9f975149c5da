/*
 * Draws feedback over a view while input is awaited, and turns mouse and key events into selection
 * state or add-on reports. The rubber band and the selection frame keep no cursor of their own:
 * they ask the input manager for the final point at each draw. The snap marker and the add-on
 * image work in two steps instead, where Update prepares the state and a later DrawTracker shows
 * it. Managers, wrapped trackers and documents are held as plain pointers and are not freed here,
 * so they must outlive their use.
 */
#include "input/CHmInputTrackers.h"

#include "render/CHmSelectionSet.h"

#include "drawing/OdEdUserIO.h"
#include "drawing/OdResBuf.h"
#include "input/CHmPointModifiers.h"
#include "kernel/CHmCustomEvent.h"
#include "kernel/CHmDocument.h"
#include "kernel/HmCommandExecution.h"
#include "render/CHmHitTestInfo.h"
#include "render/CHmInputPointManager.h"
#include "render/CHmView.h"

#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTolerance = 1e-10;

// World distance within which a cursor move counts as standing still, so that the raw read does
// not report it again.
OdGePoint3d Unreported()
{
    // A point so far away that the next cursor position lies beyond the tolerance from it. Stored
    // as the last reported point, it lets the next move be reported even if the cursor has not
    // left its place.
    const double far = std::numeric_limits<double>::max();
    return OdGePoint3d(far, far, far);
}

} // namespace

// ---- rubber bands ---------------------------------------------------------------------------------

std::vector<QPointF> CHmRubberBandTracker::Outline(const CHmView& view) const
{
    std::vector<QPointF> outline;
    if (!m_manager)
        return outline;
    // Read at draw time, so the band ends where the cursor stands for now without this tracker
    // handling any event.
    const OdGePoint3d cursor = m_manager->GetFinalPoint();
    OdGePoint3d base;
    switch (m_shape) {
    case kLine:
        if (m_manager->GetBasePoint(base)) {
            outline.push_back(view.InputToDevice(base));
            outline.push_back(view.InputToDevice(cursor));
        }
        break;
    case kBox:
        if (m_manager->GetBasePoint(base)) {
            // The corners are laid out in input coordinates and converted one by one, with the
            // base repeated to close the frame. Base (0,0) and cursor (4,3) give (0,0), (4,0),
            // (4,3), (0,3), (0,0).
            const OdGePoint3d corners[] = {base, OdGePoint3d(cursor.x, base.y, base.z), cursor,
                                           OdGePoint3d(base.x, cursor.y, base.z), base};
            for (const OdGePoint3d& corner : corners)
                outline.push_back(view.InputToDevice(corner));
        }
        break;
    case kPolygon:
    case kChain:
        // These shapes start from the points given to SetPolygon and ignore the manager's base
        // point. Points A and B with cursor C give A, B, C for a fence and A, B, C, A for a
        // polygon.
        if (!m_points.empty()) {
            for (const OdGePoint3d& point : m_points)
                outline.push_back(view.InputToDevice(point));
            outline.push_back(view.InputToDevice(cursor));
            if (m_shape == kPolygon)
                outline.push_back(outline.front());
        }
        break;
    }
    return outline;
}

void CHmRubberBandTracker::DrawTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    const CHmView* view = info.View();
    if (!view)
        return;
    const std::vector<QPointF> outline = Outline(*view);
    // The outline is empty without a manager, a base point or polygon points, and then nothing is
    // drawn.
    if (outline.size() < 2)
        return;
    // Width 0 makes a cosmetic pen, one pixel wide whatever the painter's scale.
    QPen pen(QColor::fromRgb(view->Foreground()), 0);
    if (m_dashed)
        pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(outline.data(), int(outline.size()));
}

// ---- big cross ------------------------------------------------------------------------------------

void CHmBigCrossCursor::DrawNBTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    const CHmView* view = info.View();
    if (!view || !info.IsInView() || !painter.device())
        return;
    // Moves the lines to the middle of a pixel, for example 100.7 to 100.5, so that each one falls
    // on a single row or column.
    const QPointF at(std::floor(info.DevicePosition().x()) + 0.5, std::floor(info.DevicePosition().y()) + 0.5);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgb(view->Foreground()), 0));
    painter.drawLine(QPointF(0, at.y()), QPointF(painter.device()->width(), at.y()));
    painter.drawLine(QPointF(at.x(), 0), QPointF(at.x(), painter.device()->height()));
}

// ---- object-snap marker ---------------------------------------------------------------------------

namespace {

// The snap mode's name beside the cursor, shown inside the drawing's own
// widget rather than as a window of its own: a pick that lands on it (the
// pointer jumped and clicked before the tip followed) reaches the view it
// stands on, and showing it never takes the focus from the view or the
// command line. A window of its own would stand above the view for the
// window system, whatever it asked, and take the click.
class CHmSnapTip : public QLabel
{
public:
    explicit CHmSnapTip(QWidget* drawing) : QLabel(drawing)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setForegroundRole(QPalette::ToolTipText);
        setBackgroundRole(QPalette::ToolTipBase);
        // A child widget does not paint its own background by default, so without this the drawing
        // would show through the text.
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(2);
    }

    // Below and right of the cursor (global), kept inside the drawing.
    static void Show(QWidget* drawing, const QString& text, const QPoint& cursor)
    {
        if (!drawing)
            return;
        // One tip serves all drawings and moves to the one that needs it. Changing the parent
        // hides a widget, which is why show() below is called each time and not just after
        // creation.
        if (!s_tip)
            s_tip = new CHmSnapTip(drawing);
        else if (s_tip->parentWidget() != drawing)
            s_tip->setParent(drawing);
        s_tip->setText(text);
        // The size must follow the new text before the position is worked out, since the clamping
        // below uses it.
        s_tip->adjustSize();
        QPoint at = drawing->mapFromGlobal(cursor) + QPoint(16, 20);
        // In a drawing 800 wide, a tip 60 wide wanted at 780 is moved to 740. The outer max keeps
        // the left edge at 0 when the tip is wider than the drawing.
        at.setX(std::max(0, std::min(at.x(), drawing->width() - s_tip->width())));
        at.setY(std::max(0, std::min(at.y(), drawing->height() - s_tip->height())));
        s_tip->move(at);
        s_tip->show();
        s_tip->raise();
    }

    static void Hide()
    {
        if (s_tip)
            s_tip->hide();
    }

private:
    // The drawing widget owns the tip as its child and deletes it with itself. The QPointer then
    // turns null, and the next Show makes a new tip instead of using a dangling pointer.
    static QPointer<CHmSnapTip> s_tip;
};

QPointer<CHmSnapTip> CHmSnapTip::s_tip;

} // namespace

// The tip belongs to the drawing's widget and would stay on screen after the tracker is gone, so
// it is taken away here.
CHmOsnapMarkerTracker::~CHmOsnapMarkerTracker()
{
    Hide();
}

QColor CHmOsnapMarkerTracker::Colour()
{
    return QColor(255, 192, 0);
}

void CHmOsnapMarkerTracker::Hide()
{
    m_shown = CHmObjectSnap::Result();
    // The tip is shared, so it is hidden only when this tracker has a text in it; a tracker with
    // nothing shown leaves another one's tip alone.
    if (!m_tip.isEmpty()) {
        m_tip.clear();
        CHmSnapTip::Hide();
    }
}

void CHmOsnapMarkerTracker::Update(CHmHitTestInfo& info)
{
    // Held as int so that it can be compared with the kHmEvent constants as well as with Qt's own
    // event types.
    const int type = int(info.EventType());
    if (type == kHmEventInputEnded) {
        Hide();
        return;
    }
    // The start of an input counts like a move, so a snap under a resting cursor shows before the
    // mouse is touched. Other events leave the marker as it is.
    if (type != QEvent::MouseMove && type != kHmEventInputStarted)
        return;
    CHmObjectSnap::Result found;
    if (m_manager && m_manager->IsOsnapCalculationEnabled() && m_manager->GetCurrentOSMODE() > 0 && info.IsInView())
        found = m_manager->GetOsnapPoint(true);
    if (!found.found) {
        Hide();
        return;
    }
    m_shown = found;
    m_tip = CHmGetPointModifier::GetSnapModeDisplayName(found.mode);
    // Beside the cursor, where it hides neither the marker nor the pick.
    const auto* manager = dynamic_cast<const CHmInputPointManagerImpl*>(m_manager);
    // A manager of another class yields no document. Show then returns at once, while the marker
    // itself is still drawn from m_shown.
    CHmDocument* document = manager ? manager->GetDocument() : nullptr;
    CHmSnapTip::Show(document ? document->GetWidget() : nullptr, m_tip, QCursor::pos());
}

void CHmOsnapMarkerTracker::DrawTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    const CHmView* view = info.View();
    if (!view || !m_shown.found)
        return;
    // The snap point is kept in drawing coordinates and converted at each draw, so the marker
    // stays on it when the view changes between cursor moves.
    DrawMarker(painter, m_shown.mode, view->InputToDevice(m_shown.point));
}

void CHmOsnapMarkerTracker::DrawMarker(QPainter& painter, int mode, const QPointF& at)
{
    const double h = kHalfSize;
    // With a half size of 6, a marker at (100,50) fills the square from (94,44) to (106,56).
    // Device y grows downwards, so subtracting h goes up.
    const QRectF box(at.x() - h, at.y() - h, 2 * h, 2 * h);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Colour(), 2));
    painter.setBrush(Qt::NoBrush);
    // Two diagonals through the centre; size is half their extent along each axis, so h * 0.7
    // keeps the cross 4.2 pixels from the centre, inside the surrounding shape.
    const auto cross = [&](double size) {
        painter.drawLine(QPointF(at.x() - size, at.y() - size), QPointF(at.x() + size, at.y() + size));
        painter.drawLine(QPointF(at.x() - size, at.y() + size), QPointF(at.x() + size, at.y() - size));
    };
    switch (mode) {
    case CHmObjectSnap::kEnd:
        painter.drawRect(box);
        break;
    case CHmObjectSnap::kMid:
        painter.drawPolygon(QPolygonF({QPointF(at.x(), at.y() - h), QPointF(at.x() + h, at.y() + h),
                                       QPointF(at.x() - h, at.y() + h)}));
        break;
    case CHmObjectSnap::kCenter:
        painter.drawEllipse(box);
        break;
    case CHmObjectSnap::kNode:
        painter.drawEllipse(box);
        cross(h * 0.7);
        break;
    case CHmObjectSnap::kQuadrant:
        painter.drawPolygon(QPolygonF({QPointF(at.x(), at.y() - h), QPointF(at.x() + h, at.y()),
                                       QPointF(at.x(), at.y() + h), QPointF(at.x() - h, at.y())}));
        break;
    case CHmObjectSnap::kInsertion:
        // Two squares of half the marker's size that touch at the snap point.
        painter.drawRect(QRectF(at.x() - h, at.y() - h, h, h));
        painter.drawRect(QRectF(at.x(), at.y(), h, h));
        break;
    case CHmObjectSnap::kPerpendicular:
        painter.drawLine(QPointF(at.x() - h, at.y() + h), QPointF(at.x() + h, at.y() + h));
        painter.drawLine(QPointF(at.x() - h, at.y() + h), QPointF(at.x() - h, at.y() - h));
        painter.drawRect(QRectF(at.x() - h, at.y(), h, h));
        break;
    case CHmObjectSnap::kTangent:
        painter.drawEllipse(box);
        painter.drawLine(QPointF(at.x() - h, at.y() - h), QPointF(at.x() + h, at.y() - h));
        break;
    case CHmObjectSnap::kNearest:
        // The corners are taken top left, top right, bottom left, bottom right, so the sides cross
        // at the centre and form an hourglass.
        painter.drawPolygon(QPolygonF({QPointF(at.x() - h, at.y() - h), QPointF(at.x() + h, at.y() - h),
                                       QPointF(at.x() - h, at.y() + h), QPointF(at.x() + h, at.y() + h)}));
        break;
    case CHmObjectSnap::kApparentIntersection:
        painter.drawRect(box);
        cross(h * 0.7);
        break;
    case CHmObjectSnap::kExtension:
        for (int i = -1; i <= 1; ++i)
            painter.drawPoint(QPointF(at.x() + i * h, at.y()));
        cross(h * 0.5);
        break;
    case CHmObjectSnap::kParallel:
        painter.drawLine(QPointF(at.x() - h, at.y() + h * 0.3), QPointF(at.x() + h * 0.3, at.y() - h));
        painter.drawLine(QPointF(at.x() - h * 0.3, at.y() + h), QPointF(at.x() + h, at.y() - h * 0.3));
        break;
    default: // an intersection and any other
        cross(h);
        break;
    }
}

// ---- selection frames -----------------------------------------------------------------------------

QColor CHmSelectionFrameTracker::WindowColour()
{
    return QColor(64, 128, 255);
}

QColor CHmSelectionFrameTracker::CrossingColour()
{
    return QColor(48, 200, 96);
}

// A fixed kind answers for itself. By direction, a first corner at x 10 gives a crossing with the
// cursor at 4 and a window at 15; equal x counts as a window. Without a manager the answer is a
// crossing.
bool CHmSelectionFrameTracker::IsCrossing() const
{
    if (m_kind != kByDirection)
        return m_kind == kCrossing;
    // The selection's own rule: a window when the first corner is left of
    // the second.
    return !m_manager || m_manager->GetFinalPoint().x < m_first.x;
}

QRectF CHmSelectionFrameTracker::Frame(const CHmView& view) const
{
    if (!m_manager)
        return QRectF();
    // Dragging left or up gives a negative width or height, which isEmpty() would take for no
    // frame; normalized() swaps the edges so that these drags are drawn too.
    return QRectF(view.InputToDevice(m_first), view.InputToDevice(m_manager->GetFinalPoint())).normalized();
}

void CHmSelectionFrameTracker::DrawTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    const CHmView* view = info.View();
    if (!view)
        return;
    const QRectF frame = Frame(*view);
    if (frame.isEmpty())
        return;
    const bool crossing = IsCrossing();
    const QColor colour = crossing ? CrossingColour() : WindowColour();
    QColor tint = colour;
    // Applied to a copy, so the fill lets the drawing show through while the border keeps the full
    // colour.
    tint.setAlpha(56);
    painter.fillRect(frame, tint);
    QPen pen(colour, 0);
    if (crossing)
        pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
}

// An inactive scope stores a null manager, so the destructor's single test matches what was done
// here and removes no tracker that was not added. Manager and tracker must both outlive the scope.
CHmScopedTracker::CHmScopedTracker(CHmInputPointManager* manager, CHmTracker* tracker, bool active)
    : m_manager(active ? manager : nullptr), m_tracker(tracker)
{
    if (m_manager)
        m_manager->AddTracker(m_tracker, false);
}

CHmScopedTracker::~CHmScopedTracker()
{
    if (m_manager)
        m_manager->RemoveTracker(m_tracker);
}

// ---- Shift while selecting -------------------------------------------------------------------------

void CHmShiftTracker::Update(CHmHitTestInfo& info)
{
    const QEvent::Type type = info.EventType();
    // Other events are skipped, so the last known Shift state stands until one of these arrives.
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return;
    m_shift = (info.Modifiers() & Qt::ShiftModifier) != 0;
    // A key event of Shift itself tells the state before it.
    if (info.Key() == Qt::Key_Shift && (type == QEvent::KeyPress || type == QEvent::KeyRelease))
        m_shift = type == QEvent::KeyPress;
    // Set on each of these events, even when Shift has not changed, so that a switch into or out
    // of remove mode takes effect at the next one.
    m_set.SetToggleMode(m_shift && !m_set.IsRemoveMode());
}

// ---- the command's trackers -----------------------------------------------------------------------

int CHmNBUserTracker::AddDrawables(OdGsView* view)
{
    return m_tracker ? m_tracker->addDrawables(view) : 0;
}

void CHmNBUserTracker::RemoveDrawables(OdGsView* view)
{
    if (m_tracker)
        m_tracker->removeDrawables(view);
}

// The same pointer is kept twice: the base uses it for drawables, and m_points keeps the derived
// type that setValue needs.
CHmNBPointTracker::CHmNBPointTracker(OdEdPointTracker* tracker) : CHmNBUserTracker(tracker), m_points(tracker) {}

void CHmNBPointTracker::PointUpdate(const OdGePoint3d& point)
{
    if (m_points)
        m_points->setValue(point);
}

// ---- the add-on interface's tracked input and raw read --------------------------------------------

void CHmZEBInputTracker::Update(CHmHitTestInfo& info)
{
    // The key is counted but not consumed. Flags 0x21 contain kLeaveKeys and count nothing; flags
    // 0x01 count each press.
    if (info.EventType() == QEvent::KeyPress && !(m_flags & kLeaveKeys))
        ++m_consumed;
}

// The value is copied here, so the pointer need not stay valid afterwards. Flags 5 with a pointer
// to 2 store 2; flags 1, or a null pointer, store 0.
CHmZEBGrReadTracker::CHmZEBGrReadTracker(int32_t flags, bool trackMotion, const int32_t* cursorValue)
    : m_flags(flags), m_trackMotion(trackMotion), m_cursorValue((flags & 4) && cursorValue ? *cursorValue : 0)
{
}

void CHmZEBGrReadTracker::Report(CHmDocument* document, OdResBuf* list)
{
    // Disarmed before the report goes out: events arriving while it is handled are not reported
    // again, and a sink that calls Rearm keeps its effect.
    m_armed = false;
    if (m_sink) {
        m_sink(document, list);
        return;
    }
    OdResBufPtr result;
    ExecuteResBufList(result, true, document, nullptr, list);
}

void CHmZEBGrReadTracker::Update(CHmHitTestInfo& info)
{
    if (!m_armed)
        return;
    auto* impl = dynamic_cast<CHmHitTestInfoImpl*>(&info);
    // Stays null for a hit-test info of another class, and the report then goes out with a null
    // document.
    CHmDocument* document = impl ? impl->GetDocument() : nullptr;
    const QEvent::Type type = info.EventType();
    if (type == QEvent::KeyPress) {
        // A modifier alone gives no character, and Escape stays the cancel
        // of the wait.
        if (info.KeyText().isEmpty() || info.Key() == Qt::Key_Escape)
            return;
        info.ConsumeKey();
        // Forgets the last cursor position, so that after a key the next tracked move is reported
        // even from the same place.
        m_lastReported = Unreported();
        m_keyText = info.KeyText();
        m_keyReported = true;
        OdResBufPtr list = OdResBuf::newRb(OdResBuf::kRtString, OdString(m_keyText));
        Report(document, list.get());
        return;
    }
    const bool pressed = type == QEvent::MouseButtonPress
                         && (info.Button() == Qt::LeftButton || info.Button() == Qt::RightButton
                             || info.Button() == Qt::MiddleButton);
    if (type != QEvent::MouseMove && !pressed)
        return;
    const OdGePoint3d cursor = info.WorldPoint();
    // A press is reported even when motion is not tracked. Both cases send the same kind of point
    // list, so MoveReported() is what tells a move from a press.
    if (pressed) {
        m_moveReported = false;
        m_lastReported = Unreported();
    } else {
        // Returning here leaves the tracker armed: a move that is not wanted, or that stays on the
        // last reported point, does not use up the one report.
        if (!m_trackMotion || cursor.distanceTo(m_lastReported) <= kTolerance)
            return;
        m_moveReported = true;
        m_lastReported = cursor;
    }
    OdResBufPtr list = OdResBuf::newRb(OdResBuf::kRtPoint3d, cursor);
    Report(document, list.get());
}

// ---- the add-on's image -------------------------------------------------------------------------

CHmUserImageTracker::CHmUserImageTracker(CHmDocument* document) : m_document(document) {}

CHmUserImageTracker::~CHmUserImageTracker()
{
    Release();
}

// Takes first as the lower left and second as the upper right corner, since the image is later
// placed from (x1, y2). Nothing is allocated yet; the buffer comes with the next Update.
void CHmUserImageTracker::Init(const OdGePoint3d& first, const OdGePoint3d& second, Callback callback,
                               int32_t userData)
{
    m_first = first;
    m_second = second;
    m_callback = callback;
    m_userData = userData;
    m_enabled = true;
}

void CHmUserImageTracker::DocumentToBeDestroyed(CHmDocument* document)
{
    // The notice names the document being closed, which may be a different one. For its own
    // document the tracker drops the pointer and disables itself, so later updates and draws do
    // nothing.
    if (document != m_document)
        return;
    m_document = nullptr;
    m_enabled = false;
    Release();
}

void CHmUserImageTracker::Release()
{
    // Drops the buffer and the mark that an update has prepared a draw. The computed width and
    // height stay as they were.
    m_image.reset();
    m_context = false;
}

void CHmUserImageTracker::ComputeImageSize(const CHmView& view)
{
    // Reset first, so that the early return below leaves -1 for both and not the size from an
    // earlier view.
    m_width = -1;
    m_height = -1;
    // The view shows the drawing from above, so the rectangle's edges run
    // along the screen's axes; only its size on screen is left to check.
    const QPointF a = view.WorldToDevice(OdGePoint3d(m_first.x, m_first.y, 0.0));
    const QPointF b = view.WorldToDevice(OdGePoint3d(m_second.x, m_second.y, 0.0));
    const double w = std::abs(b.x() - a.x());
    const double h = std::abs(b.y() - a.y());
    // The finite test also guards the conversion to int. A rectangle of 9.6 by 300 pixels gets no
    // image, and one of 3000 by 50 gets 2048 by 50.
    if (!std::isfinite(w) || !std::isfinite(h) || w < kMinimumPixels || h < kMinimumPixels)
        return;
    m_width = int(std::min<double>(w, kMaximumPixels));
    m_height = int(std::min<double>(h, kMaximumPixels));
}

void CHmUserImageTracker::Update(CHmHitTestInfo& info)
{
    Release();
    if (!m_enabled || !info.View())
        return;
    ComputeImageSize(*info.View());
    // Set even when the rectangle is too small for a buffer, so that DrawTracker still calls the
    // add-on, then with a null image and sizes of -1.
    m_context = true;
    if (m_width > 0 && m_height > 0) {
        // Each update makes a fresh buffer, so what the add-on painted before is lost. QImage
        // leaves new pixels uninitialised, hence the fill.
        m_image = std::make_unique<QImage>(m_width, m_height, QImage::Format_RGB32);
        m_image->fill(Qt::black);
    }
}

void CHmUserImageTracker::DrawTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    CHmView* view = info.View();
    if (!m_context || !m_enabled || !view)
        return;
    // Called at each draw and before the image test, so the add-on must accept a null buffer.
    // Draws between two updates share one buffer, and its pointer must not be kept, because the
    // next Update frees it.
    if (m_callback)
        m_callback(this, m_image.get(), 0, m_height, m_width, 0, m_first.x, m_first.y, m_second.x, m_second.y,
                   m_first.x, m_first.y, m_second.x, m_second.y, 0, 0, m_userData);
    if (!m_image)
        return;
    // The buffer's top left corner at the rectangle's corner (x1, y2).
    painter.drawImage(view->WorldToDevice(OdGePoint3d(m_first.x, m_second.y, 0.0)), *m_image);
}
