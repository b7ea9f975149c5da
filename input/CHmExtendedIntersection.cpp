/*
 * Finds the point where two curves would meet if extended, working in two stages that m_firstFixed
 * separates. In the first stage UpdateIntersection looks for an ordinary snap point and, failing
 * that, remembers the single curve under the cursor and where it was picked. Once the first curve
 * is fixed, each update takes the curve now under the cursor, intersects the two and hands the
 * chosen point to the input-point manager. Curves are kept as object ids and opened again on each
 * use, so a curve erased in between drops out. Drawing marks the candidate first curve only, on
 * top of whatever the wrapped line tracker draws.
 */
#include "input/CHmExtendedIntersection.h"

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGePlane.h"
#include "render/CHmInputPointManager.h"
#include "render/CHmObjectSnap.h"
#include "render/CHmView.h"

#include <QtGui/QPainter>

#include <cmath>
#include <limits>

namespace {

// Serves both as a distance and, in SegmentDistance, as a squared length, where it means segments
// shorter than about 1e-5.
constexpr double kTolerance = 1e-10;

OdDbEntityPtr OpenCurve(const OdDbObjectId& id)
{
    if (id.isNull() || id.isErased())
        return OdDbEntityPtr();
    return OdDbEntity::cast(id.openObject().get());
}

// Projects p onto the line through a and b and limits the foot to the segment. With a (0,0), b
// (10,0) and p (13,4), t is 130/100 = 1.3, cut to 1, so the distance is measured to b and comes to
// 5. A segment of almost no length uses t = 0, which avoids dividing by zero and measures to a.
double SegmentDistance(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& p)
{
    const OdGeVector3d ab = b - a;
    const double length2 = ab.dotProduct(ab);
    double t = length2 > kTolerance ? (p - a).dotProduct(ab) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return p.distanceTo(a + ab * t);
}

// A polyline stands for its straight segment nearest the pick (an arc
// segment keeps the whole polyline); other curves stand for themselves.
OdDbEntityPtr SegmentNear(const OdDbEntityPtr& entity, const OdGePoint3d& pick)
{
    OdDbPolylinePtr polyline = OdDbPolyline::cast(entity.get());
    if (polyline.isNull())
        return entity;
    const unsigned int count = polyline->numVerts();
    // A closed polyline has one more segment, from the last vertex back to the first: four
    // vertices give four segments when closed and three when open. The modulo below turns vertex 4
    // into vertex 0 for that closing segment.
    const unsigned int segments = polyline->isClosed() ? count : (count > 0 ? count - 1 : 0);
    double best = std::numeric_limits<double>::infinity();
    // The value segments is one past the last valid index, so it still means "none found" after
    // the loop, as for a polyline with fewer than two vertices.
    unsigned int nearest = segments;
    for (unsigned int i = 0; i < segments; ++i) {
        OdGePoint3d a;
        OdGePoint3d b;
        polyline->getPointAt(i, a);
        polyline->getPointAt((i + 1) % count, b);
        const double d = SegmentDistance(a, b, pick);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // Arc segments took part in the search by their chords; a bulge other than zero marks the
    // winner as an arc, which a line cannot replace.
    if (nearest == segments || polyline->getBulgeAt(nearest) != 0.0)
        return entity;
    OdGePoint3d a;
    OdGePoint3d b;
    polyline->getPointAt(nearest, a);
    polyline->getPointAt((nearest + 1) % count, b);
    // This line is never added to a drawing; it lives only as long as the smart pointers to it. It
    // lets the intersection extend the picked segment itself.
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(a);
    line->setEndPoint(b);
    return OdDbEntityPtr(line.get());
}

} // namespace

CHmUserIOExtendedIntersectionTracker::CHmUserIOExtendedIntersectionTracker(CHmTracker* lineTracker, int mode,
                                                                           CHmInputPointManagerImpl* manager)
    : m_mode(mode), m_lineTracker(lineTracker), m_manager(manager)
{
}

OdDbObjectId CHmUserIOExtendedIntersectionTracker::CurveUnderCursor(CHmInputPointManagerImpl* manager,
                                                                    CHmView* view, const OdGePoint3d& point)
{
    if (!manager || !view || !view->Cache())
        return OdDbObjectId();
    // The aperture is a size on screen, so it is converted through the view to cover the same
    // number of pixels at any zoom.
    const double aperture = view->DeviceToWorldLength(manager->GetApertureSize());
    OdDbObjectId curve;
    for (const OdDbObjectId& id : CHmObjectSnap::ObjectsNear(*view->Cache(), point, aperture)) {
        // The same curve listed twice must not count as two different curves, which would make the
        // result null.
        if (id == curve)
            continue;
        OdDbEntityPtr entity = OpenCurve(id);
        if (entity.isNull() || !entity->isKindOf(OdDbCurve::desc()))
            continue;
        // The curve under the cursor must be the only one.
        if (!curve.isNull())
            return OdDbObjectId();
        curve = id;
    }
    return curve;
}

void CHmUserIOExtendedIntersectionTracker::UpdateIntersection(CHmInputPointManagerImpl* manager, CHmView* view)
{
    if (!manager)
        return;
    // Until the first curve is fixed, each update starts afresh, so a curve or snap point from an
    // earlier cursor position does not linger.
    if (!m_firstFixed) {
        m_firstPath = OdDbObjectId();
        m_found = false;
        const CHmObjectSnap::Result snap = manager->GetOsnapPoint(false);
        // An ordinary snap point wins over the extended search. m_firstPath stays null here, so
        // DrawTracker shows no marker.
        if (snap.found) {
            m_found = true;
            m_snapPoint = snap.point;
            return;
        }
    }
    const OdGePoint3d cursor = manager->GetPrimaryPoint();
    if (!m_firstFixed) {
        m_firstPath = CurveUnderCursor(manager, view, cursor);
        // The pick is kept because SegmentNear later needs it to tell which segment of a polyline
        // was meant.
        m_firstPick = cursor;
        return;
    }
    // Once a point is found, an unmoved cursor would only repeat the same intersection. Without a
    // found point the search runs again even at the same place.
    if (m_found && cursor.distanceTo(m_lastPoint) <= kTolerance)
        return;
    m_secondPath = CurveUnderCursor(manager, view, cursor);
    m_lastPoint = cursor;
    if (m_secondPath.isNull())
        return;
    OdDbEntityPtr first = OpenCurve(m_firstPath);
    OdDbEntityPtr second = OpenCurve(m_secondPath);
    if (first.isNull() || second.isNull())
        return;
    // Each curve is reduced with its own pick point: the first with the stored pick, the second
    // with the present cursor.
    first = SegmentNear(first, m_firstPick);
    second = SegmentNear(second, m_lastPoint);
    OdGePoint3dArray points;
    try {
        OdResult status;
        if (m_mode == CHmObjectSnap::kApparentIntersection) {
            // Seen along the view's direction: the plan view looks down z.
            const OdGePlane plane(OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d(0.0, 0.0, 1.0));
            status = first->intersectWith(second.get(), OdDb::kExtendBoth, plane, points);
        } else {
            status = first->intersectWith(second.get(), OdDb::kExtendBoth, points);
        }
        if (status != eOk)
            return;
    } catch (const OdError&) {
        return;
    }
    if (points.isEmpty())
        return;
    // Of several points the one nearest the cursor on screen.
    const QPointF at = view ? view->WorldToDevice(cursor) : QPointF(cursor.x, cursor.y);
    double best = std::numeric_limits<double>::infinity();
    for (const OdGePoint3d& p : points) {
        // Distance is the sum of the horizontal and vertical offsets in device units: with the
        // cursor at (100,100), a point at (103,104) scores 7 and beats one at (110,100), which
        // scores 10. On a tie the earlier point stays.
        const QPointF device = view ? view->WorldToDevice(p) : QPointF(p.x, p.y);
        const double d = std::abs(device.x() - at.x()) + std::abs(device.y() - at.y());
        if (d < best) {
            best = d;
            m_snapPoint = p;
        }
    }
    m_found = true;
    CHmObjectSnap::Result snap;
    snap.found = true;
    snap.point = m_snapPoint;
    snap.mode = m_mode;
    // The result names both curves, so whoever receives the snap can tell which pair produced it.
    snap.id = m_firstPath;
    snap.otherId = m_secondPath;
    manager->SetOsnapPoint(snap);
}

void CHmUserIOExtendedIntersectionTracker::Update(CHmHitTestInfo& info)
{
    if (!info.View())
        return;
    if (m_lineTracker)
        m_lineTracker->Update(info);
    UpdateIntersection(m_manager, info.View());
}

void CHmUserIOExtendedIntersectionTracker::DrawTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    if (m_lineTracker)
        m_lineTracker->DrawTracker(painter, info);
    CHmView* view = info.View();
    // The marker belongs to the first stage; after the curve is fixed only the line tracker draws.
    if (!view || m_firstFixed || m_firstPath.isNull() || !m_manager)
        return;
    OdDbEntityPtr curve = OpenCurve(m_firstPath);
    if (curve.isNull())
        return;
    OdGePoint3dArray points;
    try {
        // The marker sits on the curve itself, at the near-snap point for the cursor, not at the
        // cursor.
        curve->getOsnapPoints(OdDb::kOsModeNear, 0, m_manager->GetPrimaryPoint(), OdGePoint3d(), OdGeMatrix3d(),
                              points);
    } catch (const OdError&) {
        return;
    }
    if (points.isEmpty())
        return;
    // The marker: an hourglass-like cross in a box for intersection, the
    // same with a dashed box for the apparent one.
    const QPointF at = view->WorldToDevice(points[0]);
    const double half = 5.0;
    QPen pen(QColor(255, 200, 0), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(at + QPointF(-half, -half), at + QPointF(half, half));
    painter.drawLine(at + QPointF(-half, half), at + QPointF(half, -half));
    if (m_mode == CHmObjectSnap::kApparentIntersection) {
        pen.setStyle(Qt::DashLine);
        // The painter holds its own copy of the pen, so the dashed style takes effect only when
        // the pen is set again.
        painter.setPen(pen);
        painter.drawRect(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
    }
}

void CHmUserIOExtendedIntersectionTracker::DrawNBTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    if (m_lineTracker)
        m_lineTracker->DrawNBTracker(painter, info);
}
