/*
 * Keeps the cursor state of a document and turns the cursor's world point into the point a pick
 * yields. UpdateTrackers reads an event into the hit-test information, which sets the primary
 * point for moves, presses and releases and drops the old snap, and then tells the registered
 * trackers. GetFinalPoint works on that primary point later, searching for a snap only when asked.
 * Snapping, tracking lines and polar rays need a view, because the aperture is kept in device
 * pixels and must be converted. Painting finds the managers of a view through a shared set of live
 * ones, and a timer sends long presses to the default tracker alone.
 */
#include "render/CHmInputPointManager.h"

#include "render/CHmView.h"

#include "kernel/CHmTracker.h"

#include "drawing/OdError.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

namespace {

// The managers alive, for the views to find the trackers they show.
std::set<CHmInputPointManagerImpl*>& LiveManagers()
{
    // Built on first use, so the set exists however early a manager is constructed. It holds plain
    // pointers and owns none of them; the constructor and destructor keep it current.
    static std::set<CHmInputPointManagerImpl*> managers;
    return managers;
}

} // namespace

CHmInputContext::~CHmInputContext() = default;

CHmSelectionSetImplPrivate* CHmInputContext::SelectEntities()
{
    return nullptr;
}

void CHmInputContext::FinalRelease() {}

CHmInputPointManager::~CHmInputPointManager() = default;

CHmInputPointManagerImpl::CHmInputPointManagerImpl(CHmDocument* document, QObject* parent)
    : QObject(parent), m_document(document)
{
    m_hitTest.SetDocument(document);
    LiveManagers().insert(this);
    connect(&m_continuous, &QTimer::timeout, this, &CHmInputPointManagerImpl::SendContinuousEvent);
}

CHmInputPointManagerImpl::~CHmInputPointManagerImpl()
{
    // Leaves the set before the members are destroyed, so that DrawTrackersOn never meets a dead
    // manager.
    LiveManagers().erase(this);
}

void CHmInputPointManagerImpl::DrawTrackersOn(const CHmView& view, QPainter& painter)
{
    for (CHmInputPointManagerImpl* manager : LiveManagers()) {
        if (manager->m_view != &view)
            continue;
        for (CHmTracker* tracker : manager->Trackers()) {
            // Save and restore stand outside the try block, so pen, transform or clip changes of a
            // tracker that throws do not leak into the next one. If DrawTracker throws,
            // DrawNBTracker of the same tracker is skipped.
            painter.save();
            try {
                tracker->DrawTracker(painter, manager->m_hitTest);
                tracker->DrawNBTracker(painter, manager->m_hitTest);
            } catch (const OdError&) {
                // A tracker that cannot draw leaves the picture as it is.
            } catch (const std::exception&) {
            }
            painter.restore();
        }
    }
}

bool CHmInputPointManagerImpl::CheckRegenAbort()
{
    return m_defaultTracker && m_defaultTracker->CheckRegenAbort(this);
}

void CHmInputPointManagerImpl::SetGripPoint(const CHmGripPoint* grip)
{
    m_hasGrip = grip != nullptr;
    // The grip is copied, so the caller's need not outlive the call. Null resets the copy, and
    // m_hasGrip makes GetGripPoint return null.
    m_grip = grip ? *grip : CHmGripPoint();
}

void CHmInputPointManagerImpl::StartContinuousEventTimer(Qt::MouseButton button, const QPointF& device, int interval)
{
    // Without a positive interval the platform's press-and-hold time applies, or 800 ms when there
    // are no style hints.
    if (interval <= 0)
        interval = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->mousePressAndHoldInterval() : 800;
    m_continuousButton = button;
    m_continuousAt = device;
    // The timer repeats until stopped, and starting it again restarts the wait. At least 1 ms is
    // used because a QTimer with interval 0 fires on every pass of the event loop.
    m_continuous.start(std::max(1, interval));
}

void CHmInputPointManagerImpl::StopContinuousEventTimer()
{
    m_continuous.stop();
    m_continuousButton = Qt::NoButton;
}

void CHmInputPointManagerImpl::SendContinuousEvent()
{
    // The button came up without the view hearing of it (a window took the
    // release): no long press.
    if (!m_defaultTracker || !(QGuiApplication::mouseButtons() & m_continuousButton)) {
        StopContinuousEventTimer();
        return;
    }
    CHmContinuousEvent held(m_continuousButton, m_continuousAt);
    // A separate hit-test object carries the long press, so m_hitTest still describes the last
    // real event, its move count included.
    CHmHitTestInfoImpl info;
    info.SetDocument(m_document);
    info.Initialize(m_view, &held);
    try {
        m_defaultTracker->DoAction(info);
    } catch (const OdError&) {
        // An exception must not travel out into Qt's event loop, so it ends here and the repeats
        // end with it.
        StopContinuousEventTimer();
    } catch (const std::exception&) {
        StopContinuousEventTimer();
    }
}

void CHmInputPointManagerImpl::SetActiveView(CHmView* view)
{
    m_view = view;
    if (!view) {
        m_hitTest.Uninit();
        m_selection.SetSpace(nullptr);
        return;
    }
    // The selection works on the cache of the active view, so it has to follow each change of view
    // made here.
    m_selection.SetSpace(view->Cache());
}

void CHmInputPointManagerImpl::SetApertureSize(int pixels)
{
    m_aperture = std::clamp(pixels, 1, 50);
}

std::vector<CHmTracker*> CHmInputPointManagerImpl::Trackers() const
{
    std::vector<CHmTracker*> trackers;
    // The first pass collects the eager trackers, the second the others, both in the order they
    // were added: A, eager B, C gives B, A, C.
    for (int pass = 0; pass < 2; ++pass)
        for (const Entry& entry : m_trackers)
            if (entry.eager == (pass == 0))
                trackers.push_back(entry.tracker);
    return trackers;
}

void CHmInputPointManagerImpl::AddTracker(CHmTracker* tracker, bool eager)
{
    if (!tracker)
        return;
    // Adding a tracker again changes nothing, not even its eager flag.
    for (const Entry& entry : m_trackers)
        if (entry.tracker == tracker)
            return;
    // IsEager is asked once, here; a tracker that changes its answer later keeps its place.
    m_trackers.push_back(Entry{tracker, eager || tracker->IsEager()});
}

void CHmInputPointManagerImpl::RemoveTracker(CHmTracker* tracker)
{
    m_trackers.erase(std::remove_if(m_trackers.begin(), m_trackers.end(),
                                    [tracker](const Entry& entry) { return entry.tracker == tracker; }),
                     m_trackers.end());
}

void CHmInputPointManagerImpl::UpdateTrackers(QEvent* event)
{
    InitializeHitTestInfo(m_view, event);
    // A snapshot: a tracker may remove itself (or another) while told.
    for (CHmTracker* tracker : Trackers()) {
        // Membership is tested by comparing pointers before the tracker is used, since one removed
        // earlier in this loop may already be destroyed. A tracker added during the loop is first
        // told of the next event.
        const bool present = std::any_of(m_trackers.begin(), m_trackers.end(),
                                         [tracker](const Entry& entry) { return entry.tracker == tracker; });
        if (present)
            tracker->Update(m_hitTest);
    }
}

void CHmInputPointManagerImpl::InitializeHitTestInfo(CHmView* view, QEvent* event)
{
    if (view)
        m_view = view;
    // A null view means the current one stays in use.
    m_hitTest.Initialize(view ? view : m_view, event);
    if (m_hitTest.View() && event
        && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease))
        SetPrimaryPoint(m_hitTest.WorldPoint(), false);
}

void CHmInputPointManagerImpl::SetPrimaryPoint(const OdGePoint3d& point, bool computeSnap)
{
    m_primary = point;
    // A snap belongs to one primary point, so the old one is dropped even when no new one is
    // computed. GetFinalPoint then searches when it needs it.
    m_snap = CHmObjectSnap::Result();
    if (computeSnap)
        GetOsnapPoint(true);
}

bool CHmInputPointManagerImpl::GetBasePoint(OdGePoint3d& point) const
{
    if (m_hasBase)
        point = m_base;
    return m_hasBase;
}

void CHmInputPointManagerImpl::SetBasePoint(const OdGePoint3d* point)
{
    m_hasBase = point != nullptr;
    if (point)
        m_base = *point;
}

OdGePoint3d CHmInputPointManagerImpl::GetRubberLinePoint() const
{
    // GetFinalPoint may store a fresh snap in m_snap, so this const method can change the snap
    // state.
    return const_cast<CHmInputPointManagerImpl*>(this)->GetFinalPoint();
}

CHmObjectSnap::Result CHmInputPointManagerImpl::GetOsnapPoint(bool compute)
{
    if (compute) {
        // Cleared first, so that with snapping off, no modes set or no objects the result reads as
        // not found.
        m_snap = CHmObjectSnap::Result();
        // The objects the points are among: through a sheet's viewport the
        // model's, not the sheet's.
        const std::shared_ptr<CHmDrawingCache> objects = m_view ? m_view->InputCache() : nullptr;
        if (m_osnapEnabled && m_osmode > 0 && objects) {
            // The aperture is measured in the same input space as the objects searched, which
            // through a viewport can differ from the sheet's.
            const double aperture = m_view->DeviceToInputLength(m_aperture);
            m_snap = CHmObjectSnap::Find(*objects, m_osmode, m_primary, aperture,
                                         m_hasBase ? &m_base : nullptr);
        }
    }
    return m_snap;
}

bool CHmInputPointManagerImpl::GetOtrackPoint(OdGePoint3d& point) const
{
    CHmTrackingCurve first;
    CHmTrackingCurve second;
    return GetOtrackPointAndCurves(point, first, second) > 0;
}

int CHmInputPointManagerImpl::GetOtrackPointAndCurves(OdGePoint3d& point, CHmTrackingCurve& first,
                                                      CHmTrackingCurve& second) const
{
    if (!m_otrackEnabled || m_otrackBases.empty() || !m_view)
        return 0;
    // Tracking lines run horizontally and vertically through the acquired
    // points, the newest first; the cursor near one of them lands on it, and
    // near a horizontal and a vertical one at once, on their crossing.
    const double aperture = m_view->DeviceToWorldLength(m_aperture);
    // These are the drawing's axes, not those of the working plane.
    const OdGeVector3d directions[2] = {OdGeVector3d(1.0, 0.0, 0.0), OdGeVector3d(0.0, 1.0, 0.0)};
    auto horizontal = [](const CHmTrackingCurve& curve) { return curve.direction.x != 0.0; };
    int found = 0;
    for (auto it = m_otrackBases.rbegin(); it != m_otrackBases.rend() && found < 2; ++it) {
        for (const OdGeVector3d& direction : directions) {
            const CHmTrackingCurve curve{*it, direction};
            // The distance from a horizontal line is measured in y, from a vertical one in x.
            const double aside = horizontal(curve) ? m_primary.y - it->y : m_primary.x - it->x;
            if (std::abs(aside) > aperture)
                continue;
            if (found == 0) {
                first = curve;
                found = 1;
            } else if (horizontal(curve) != horizontal(first)) {
                // Only a line at right angles to the first can be second; parallel ones are passed
                // over. With points (0,0) and then (10,5), cursor (0.2,4.9) and aperture 0.5, the
                // newer point gives y = 5, the older x = 0, and the result is (0,5).
                second = curve;
                found = 2;
                break;
            }
        }
    }
    if (found == 0)
        return 0;
    // Starting from the primary point keeps its z and, with one line, the coordinate along that
    // line. With no line the caller's point is left untouched.
    point = m_primary;
    for (const CHmTrackingCurve* curve : {&first, &second}) {
        if (curve == &second && found < 2)
            break;
        if (horizontal(*curve))
            point.y = curve->point.y;
        else
            point.x = curve->point.x;
    }
    return found;
}

void CHmInputPointManagerImpl::AddOtrackBasePoint(const OdGePoint3d& point)
{
    // A point acquired again becomes the newest; a few acquired points are
    // enough to track from, and the oldest goes.
    m_otrackBases.erase(std::remove(m_otrackBases.begin(), m_otrackBases.end(), point), m_otrackBases.end());
    if (m_otrackBases.size() >= 7)
        m_otrackBases.erase(m_otrackBases.begin());
    // The newest stays at the back, which the reverse walk in GetOtrackPointAndCurves relies on.
    m_otrackBases.push_back(point);
}

bool CHmInputPointManagerImpl::SetWorkingPlane(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                               const OdGeVector3d& yAxis)
{
    const OdGeVector3d z = xAxis.crossProduct(yAxis);
    // Written as negated comparisons so that NaN lengths are refused too. Nothing is stored before
    // this check, so a refused plane leaves the old one whole.
    if (!(xAxis.length() > 0.0) || !(z.length() > 1e-12))
        return false;
    m_planeOrigin = origin;
    m_planeX = xAxis.normal();
    // Squares y to x within the same plane: x (2,0,0) and y (1,1,0) give z (0,0,1) and y (0,1,0).
    m_planeY = z.normal().crossProduct(m_planeX);
    return true;
}

void CHmInputPointManagerImpl::GetWorkingPlaneSystem(OdGePoint3d& origin, OdGeVector3d& xAxis,
                                                     OdGeVector3d& yAxis, OdGeVector3d& zAxis) const
{
    origin = m_planeOrigin;
    xAxis = m_planeX;
    yAxis = m_planeY;
    zAxis = m_planeX.crossProduct(m_planeY);
}

OdGeMatrix3d CHmInputPointManagerImpl::WorldToWorkingPlaneMatrix() const
{
    // Rows are the plane's axes: a world point becomes plane coordinates.
    const OdGeVector3d z = m_planeX.crossProduct(m_planeY);
    const OdGeVector3d axes[3] = {m_planeX, m_planeY, z};
    OdGeMatrix3d m;
    for (int row = 0; row < 3; ++row) {
        m.entry[row][0] = axes[row].x;
        m.entry[row][1] = axes[row].y;
        m.entry[row][2] = axes[row].z;
        // Moves the plane's origin to zero: with default axes and origin (5,0,0) the first row
        // ends in -5, so world x 5 becomes 0.
        m.entry[row][3] = -(axes[row].x * m_planeOrigin.x + axes[row].y * m_planeOrigin.y
                            + axes[row].z * m_planeOrigin.z);
    }
    return m;
}

void CHmInputPointManagerImpl::AddInputContextReactor(CHmInputContextReactor* reactor)
{
    if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end())
        m_reactors.push_back(reactor);
}

void CHmInputPointManagerImpl::RemoveInputContextReactor(CHmInputContextReactor* reactor)
{
    m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

OdGePoint3d CHmInputPointManagerImpl::GetFinalPoint()
{
    if (m_osnapEnabled && m_osmode > 0) {
        // A snap already found, or set through SetOsnapPoint, is used as it is until the primary
        // point changes.
        if (!m_snap.found)
            GetOsnapPoint(true);
        if (m_snap.found)
            return m_snap.point;
    }
    OdGePoint3d tracked;
    if (GetOtrackPoint(tracked))
        return tracked;
    if (m_orthoEnabled && m_hasBase) {
        // Held along the working plane's axes from the base point.
        const OdGeVector3d offset = m_primary - m_base;
        const double alongX = offset.dotProduct(m_planeX);
        const double alongY = offset.dotProduct(m_planeY);
        // The larger offset wins and a tie goes to x: offset (7,3) lands 7 along x. Ortho returns
        // here whenever there is a base point, so polar rays count only while it is off.
        return std::abs(alongX) >= std::abs(alongY) ? m_base + m_planeX * alongX : m_base + m_planeY * alongY;
    }
    OdGePoint3d polar;
    if (GetPolarPoint(polar))
        return polar;
    return m_primary;
}

bool CHmInputPointManagerImpl::GetPolarPoint(OdGePoint3d& point) const
{
    if (!m_polarEnabled || !m_hasBase || !m_view || !(m_polarIncrement > 1e-9))
        return false;
    const OdGeVector3d offset = m_primary - m_base;
    const double x = offset.dotProduct(m_planeX);
    const double y = offset.dotProduct(m_planeY);
    // On the base point itself there is no direction to compare with the rays.
    if (std::hypot(x, y) <= 0.0)
        return false;
    double angle = std::atan2(y, x);
    if (angle < 0.0)
        angle += 2.0 * M_PI;
    // The rays are the multiples of the increment below a full turn, and
    // the full turn itself (the x axis); the nearer of the two around the
    // cursor's direction is tried.
    const double below = std::floor(angle / m_polarIncrement) * m_polarIncrement;
    // Capped at the full turn when the increment does not divide it: at 50 degrees and a cursor at
    // 358, below is 350 and above is 360, so the x axis is chosen.
    const double above = std::min(below + m_polarIncrement, 2.0 * M_PI);
    const double ray = angle - below <= above - angle ? below : above;
    const double c = std::cos(ray);
    const double sn = std::sin(ray);
    const double along = x * c + y * sn;
    // The offset is split into a part along the ray and a part square to it. Offset (10,1) with 90
    // degree steps picks ray 0, giving along 10 and aside 1, and is taken if the aperture spans at
    // least 1 unit.
    const double aside = std::abs(y * c - x * sn);
    // With increments above 180 degrees the nearer ray can still point away from the cursor, which
    // the sign of along detects.
    if (along <= 0.0 || aside > m_view->DeviceToWorldLength(m_aperture))
        return false;
    point = m_base + (m_planeX * c + m_planeY * sn) * along;
    return true;
}
