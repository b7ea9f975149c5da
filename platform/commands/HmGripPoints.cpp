/*
 * Lists the points by which an entity can be dragged and applies the drag of one of them. The move
 * function first asks the list function for the grips, so an index means the same point in both,
 * and the order of each list is a contract between them. The dragged grip's old position plus the
 * offset is its new place; from there each kind of entity is either reshaped or translated whole.
 * Nothing is cached, so each call reads the geometry as it stands.
 */
#include "commands/HmGripPoints.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbText.h"
#include "drawing/OdGeMatrix3d.h"

#include <cmath>

namespace {

// Curves are reshaped in their own plane only when it is the x-y plane.
bool Planar(const OdGeVector3d& normal)
{
    // isParallelTo also accepts the opposite direction, so the sign of z rules out a normal of (0,
    // 0, -1), where angles run the other way round.
    return normal.isParallelTo(OdGeVector3d::kZAxis) && normal.z > 0.0;
}

OdGePoint3d OnArc(const OdDbArc& arc, double angle)
{
    const OdGePoint3d c = arc.center();
    // Takes the angle from the world x axis, which holds only for arcs that pass Planar.
    return OdGePoint3d(c.x + arc.radius() * std::cos(angle), c.y + arc.radius() * std::sin(angle), c.z);
}

std::vector<OdGePoint3d> ArcGrips(const OdDbArc& arc)
{
    const double start = arc.startAngle();
    // Half the sweep is added to the start because a mean of the two angles fails across zero:
    // from 350 to 10 degrees the mean is 180, but 350 + 20 / 2 is 360, on the arc. The centre must
    // stay last, as HmMoveGripPoint finds it by that place.
    return {OnArc(arc, start), OnArc(arc, start + arc.totalAngle() / 2.0), OnArc(arc, arc.endAngle()), arc.center()};
}

// The arc from a through b to c; false when the three lie on one line.
bool ArcThrough(OdDbArc& arc, const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c)
{
    const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double size = std::max({a.distanceTo(b), b.distanceTo(c), a.distanceTo(c)});
    // d grows with the square of the lengths, so it is measured against size squared and the test
    // works alike at any scale. The negated comparison also turns away a size that is not a
    // number.
    if (!(size > 0.0) || std::fabs(d) <= 1e-12 * size * size)
        return false;
    const double a2 = a.x * a.x + a.y * a.y;
    const double b2 = b.x * b.x + b.y * b.y;
    const double c2 = c.x * c.x + c.y * c.y;
    // The centre of the circle through the three points. For (1,0), (0,1), (-1,0), d is 4 and the
    // centre (0,0).
    const OdGePoint3d centre((a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                             (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d, arc.center().z);
    const double radius = centre.distanceTo(a);
    if (!std::isfinite(radius) || radius <= 0.0)
        return false;
    double first = std::atan2(a.y - centre.y, a.x - centre.x);
    double last = std::atan2(c.y - centre.y, c.x - centre.x);
    // Counter-clockwise from the first point when the middle one lies on that way round.
    const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // An arc runs counter-clockwise from start to end, so a clockwise a, b, c needs its ends
    // exchanged. With b at (0,-1) in the example above, turn is -2 and the arc runs from 180
    // degrees through 270 to 0. Grips 0 and 2 then trade places.
    if (turn < 0.0)
        std::swap(first, last);
    // The arc is written only after all the checks, so a false return leaves it unchanged.
    arc.setCenter(centre);
    arc.setRadius(radius);
    arc.setStartAngle(first);
    arc.setEndAngle(last);
    return true;
}

bool Translate(OdDbEntity* entity, const OdGeVector3d& offset)
{
    return entity->transformBy(OdGeMatrix3d::translation(offset)) == eOk;
}

} // namespace

std::vector<OdGePoint3d> HmGripPointsOf(const OdDbEntity* entity)
{
    if (!entity)
        return {};
    if (const auto* line = dynamic_cast<const OdDbLine*>(entity)) {
        const OdGePoint3d a = line->startPoint();
        const OdGePoint3d b = line->endPoint();
        return {a, a + (b - a) / 2.0, b};
    }
    // Outside the x-y plane the centre is the sole grip, so such an arc can be moved but not
    // reshaped.
    if (const auto* arc = dynamic_cast<const OdDbArc*>(entity))
        return Planar(arc->normal()) ? ArcGrips(*arc) : std::vector<OdGePoint3d>{arc->center()};
    if (const auto* circle = dynamic_cast<const OdDbCircle*>(entity)) {
        const OdGePoint3d c = circle->center();
        if (!Planar(circle->normal()))
            return {c};
        const double r = circle->radius();
        return {c, c + OdGeVector3d(r, 0, 0), c + OdGeVector3d(0, r, 0), c + OdGeVector3d(-r, 0, 0),
                c + OdGeVector3d(0, -r, 0)};
    }
    if (const auto* polyline = dynamic_cast<const OdDbPolyline*>(entity)) {
        std::vector<OdGePoint3d> points;
        for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
            OdGePoint3d point;
            polyline->getPointAt(i, point);
            points.push_back(point);
        }
        return points;
    }
    if (const auto* text = dynamic_cast<const OdDbText*>(entity))
        return {text->position()};
    if (const auto* text = dynamic_cast<const OdDbMText*>(entity))
        return {text->location()};
    if (const auto* reference = dynamic_cast<const OdDbBlockReference*>(entity))
        return {reference->position()};
    return {};
}

bool HmMoveGripPoint(OdDbEntity* entity, size_t index, const OdGeVector3d& offset)
{
    const std::vector<OdGePoint3d> grips = HmGripPointsOf(entity);
    // A null entity has an empty grip list, so this test turns it away too.
    if (index >= grips.size() || !std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
        return false;
    const OdGePoint3d to = grips[index] + offset;
    if (auto* line = dynamic_cast<OdDbLine*>(entity)) {
        if (index == 1)
            return Translate(entity, offset);
        if (index == 0)
            line->setStartPoint(to);
        else
            line->setEndPoint(to);
        return true;
    }
    if (auto* arc = dynamic_cast<OdDbArc*>(entity)) {
        // Also true for the single grip of an arc outside the x-y plane, where index 0 is the
        // centre.
        if (index == grips.size() - 1)
            return Translate(entity, offset);
        std::vector<OdGePoint3d> through = grips;
        through[index] = to;
        return ArcThrough(*arc, through[0], through[1], through[2]);
    }
    if (auto* circle = dynamic_cast<OdDbCircle*>(entity)) {
        if (index == 0)
            return Translate(entity, offset);
        const OdGePoint3d c = circle->center();
        // The radius is a distance, so a drag past the centre stays positive: with radius 5,
        // moving the right quadrant by -7 gives 2, and by -5 gives 0, which is refused.
        const double radius = std::hypot(to.x - c.x, to.y - c.y);
        if (!std::isfinite(radius) || radius <= 0.0)
            return false;
        circle->setRadius(radius);
        return true;
    }
    if (auto* polyline = dynamic_cast<OdDbPolyline*>(entity)) {
        // The vertices are listed for any normal, but setPointAt takes coordinates in the
        // polyline's own plane, which match world x and y only here.
        if (!Planar(polyline->normal()))
            return false;
        polyline->setPointAt(static_cast<unsigned int>(index), OdGePoint2d(to.x, to.y));
        return true;
    }
    // Only texts and block references get this far, with index 0; kinds without grips have left at
    // the index test.
    return Translate(entity, offset);
}
