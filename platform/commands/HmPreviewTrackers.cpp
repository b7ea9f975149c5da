/*
 * Draws the result a command would give for the point under the cursor. setValue stores that
 * point, and the drawable that addDrawables put in the view calls the painter with it at each
 * worldDraw. The painters are closures that hold copies of their starting data and build the
 * geometry anew on each call, so nothing is carried over from one cursor point to the next. Curves
 * go out as short polylines; selected objects are drawn again through a matrix.
 */
#include "commands/HmPreviewTrackers.h"

#include "drawing/OdDbEntity.h"
#include "drawing/OdGeBulge.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGiConveyorGeometry.h"
#include "drawing/OdGiWorldDraw.h"
#include "drawing/OdGsView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kTolerance = 1e-10;
// Short lines a whole circle of a preview is drawn with.
constexpr int kCircleSegments = 128;
// More objects than this are previewed by the first ones only.
constexpr unsigned int kMostObjects = 2000;

void DrawCurve(OdGiWorldDraw& draw, const OdGeCurve3d& curve, double sweep)
{
    OdGiConveyorGeometry* geometry = draw.geometry();
    if (!geometry)
        return;
    // The count follows the sweep, so short and long arcs look equally smooth: a quarter turn
    // gives 128 / 4 = 32. Very small sweeps still get 4.
    const int segments = std::max(4, int(std::ceil(kCircleSegments * std::fabs(sweep) / (2.0 * M_PI))));
    std::vector<OdGePoint3d> points;
    curve.getSamplePoints(segments, points);
    if (points.size() >= 2)
        geometry->polylineProc(int32_t(points.size()), points.data());
}

void DrawLine(OdGiWorldDraw& draw, const OdGePoint3d& from, const OdGePoint3d& to)
{
    if (OdGiConveyorGeometry* geometry = draw.geometry()) {
        const OdGePoint3d points[] = {from, to};
        geometry->polylineProc(2, points);
    }
}

} // namespace

// The drawable keeps a reference to this tracker and reads the painter and the point through it,
// so the tracker must outlive its stay in a view.
CHmPreviewTracker::CHmPreviewTracker(Painter painter) : m_painter(std::move(painter)), m_drawable(*this) {}

void CHmPreviewTracker::setValue(const OdGePoint3d& value)
{
    m_value = value;
}

int CHmPreviewTracker::addDrawables(OdGsView* view)
{
    return view && view->add(&m_drawable) ? 1 : 0;
}

void CHmPreviewTracker::removeDrawables(OdGsView* view)
{
    if (view)
        view->erase(&m_drawable);
}

bool CHmPreviewTracker::Drawable::worldDraw(OdGiWorldDraw* draw) const
{
    if (draw && m_owner.m_painter)
        m_owner.m_painter(*draw, m_owner.m_value);
    return true;
}

// Works in the XY plane. A bulge is the tangent of a quarter of the sweep, hence tan(turn / 2)
// below. With direction (1,0) and the end at (1,1) from the start, turn is 45 degrees, the arc
// sweeps 90, the bulge is 0.414 and the arrival is (0,1). An end to the right of the direction
// gives a negative bulge.
double HmTangentArcBulge(const OdGePoint3d& start, const OdGeVector3d& direction, const OdGePoint3d& end,
                         OdGeVector3d* arrival)
{
    const OdGeVector3d chord = end - start;
    const double length = std::hypot(direction.x, direction.y);
    if (chord.length() <= kTolerance || length <= kTolerance) {
        // Without a chord or a direction there is no angle to measure; the direction is handed
        // back as given, not scaled to unit length as below.
        if (arrival)
            *arrival = direction;
        return 0.0;
    }
    // The arc turns by twice the angle between the direction and the chord.
    const double turn = std::atan2(direction.x * chord.y - direction.y * chord.x,
                                   direction.x * chord.x + direction.y * chord.y);
    if (arrival) {
        const double c = std::cos(2.0 * turn);
        const double s = std::sin(2.0 * turn);
        *arrival = OdGeVector3d(direction.x * c - direction.y * s, direction.x * s + direction.y * c, 0.0) / length;
    }
    return std::tan(turn / 2.0);
}

namespace HmPreview {

CHmPreviewTracker::Painter Circle(const OdGePoint3d& centre, bool diameter)
{
    return [centre, diameter](OdGiWorldDraw& draw, const OdGePoint3d& cursor) {
        const double radius = centre.distanceTo(cursor) / (diameter ? 2.0 : 1.0);
        if (radius > kTolerance)
            DrawCurve(draw, OdGeCircArc3d(centre, OdGeVector3d::kZAxis, radius), 2.0 * M_PI);
    };
}

CHmPreviewTracker::Painter ArcThrough(const OdGePoint3d& start, const OdGePoint3d& second)
{
    return [start, second](OdGiWorldDraw& draw, const OdGePoint3d& cursor) {
        OdGeCircArc3d arc;
        if (arc.set(start, second, cursor))
            DrawCurve(draw, arc, arc.sweep());
        else
            DrawLine(draw, start, cursor);
    };
}

CHmPreviewTracker::Painter TangentArc(const OdGePoint3d& start, const OdGeVector3d& direction)
{
    return [start, direction](OdGiWorldDraw& draw, const OdGePoint3d& cursor) {
        const double bulge = HmTangentArcBulge(start, direction, cursor);
        OdGeCircArc3d arc;
        // The cursor is brought to the height of start, because the arc lies in a plane across the
        // Z axis. The sweep is found back from the bulge: 1 gives 4 * atan(1), a half circle.
        if (odgeArcFromBulge(start, OdGePoint3d(cursor.x, cursor.y, start.z), bulge, OdGeVector3d::kZAxis, arc))
            DrawCurve(draw, arc, 4.0 * std::atan(std::fabs(bulge)));
        else
            DrawLine(draw, start, cursor);
    };
}

namespace {

// The objects (the first few thousand) drawn through the transform.
void DrawTransformed(OdGiWorldDraw& draw, const OdDbObjectIdArray& ids, const OdGeMatrix3d& transform)
{
    // Must be matched by the pop after the loop, or the transform would also act on what is drawn
    // later.
    draw.pushModelTransform(transform);
    const unsigned int count = std::min<unsigned int>(ids.size(), kMostObjects);
    for (unsigned int i = 0; i < count; ++i) {
        OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObject().get());
        if (!entity.isNull())
            draw.draw(entity.get());
    }
    draw.popModelTransform();
}

} // namespace

CHmPreviewTracker::Painter Moved(const OdDbObjectIdArray& ids, const OdGePoint3d& base)
{
    return [ids, base](OdGiWorldDraw& draw, const OdGePoint3d& cursor) {
        DrawTransformed(draw, ids, OdGeMatrix3d::translation(cursor - base));
    };
}

CHmPreviewTracker::Painter Scaled(const OdDbObjectIdArray& ids, const OdGePoint3d& base)
{
    return [ids, base](OdGiWorldDraw& draw, const OdGePoint3d& cursor) {
        // The distance itself is the factor: a cursor 2 units from the base doubles the objects,
        // 0.5 units halves them.
        const double factor = cursor.distanceTo(base);
        if (factor > 1e-12)
            DrawTransformed(draw, ids, OdGeMatrix3d::scaling(factor, base));
    };
}

} // namespace HmPreview
