/*
 * Turns bulges into arcs and arcs back into bulges. Both builders start from the chord, set the
 * center off its middle, and sweep four times the arctangent of the bulge; they differ in that the
 * 3-D one flips the normal for a clockwise arc, while the plane one returns a signed sweep.
 */
#include "drawing/OdGeBulge.h"

#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeMatrix3d.h"

namespace {

// At this bulge the radius, about c / 4b, is already 2.5e11 chords.
constexpr double kStraight = 1e-12;

}  // namespace

bool odgeArcFromBulge(const OdGePoint3d& start, const OdGePoint3d& end, double bulge, const OdGeVector3d& normal,
                      OdGeCircArc3d& arc)
{
    const OdGeVector3d n = normal.normal();
    const OdGeVector3d chord = (end - start).orthoProject(n);
    const double c = chord.length();
    // Comes before the divisions by c and the bulge; arc is left untouched.
    if (std::fabs(bulge) < kStraight || c <= 0.0 || n.isZeroLength())
        return false;
    // The center sits off the chord's middle by c (1 - b^2) / 4b to the left
    // of the chord; the sign of b takes care of both turning senses and of
    // arcs of more than half a turn.
    const OdGePoint3d mid = start + (end - start) * 0.5;
    const OdGePoint3d center = mid + n.crossProduct(chord / c) * (c * (1.0 - bulge * bulge) / (4.0 * bulge));
    // Chord 2 with bulge 1 gives radius 1, centered on the chord's middle.
    const double radius = c * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    const OdGeVector3d arcNormal = bulge > 0.0 ? n : -n;
    OdGeVector3d x, y;
    OdGeMatrix3d::planeAxes(arcNormal, x, y);
    const OdGeVector3d toStart = start - center;
    const double startAngle = std::atan2(toStart.dotProduct(y), toStart.dotProduct(x));
    // The flipped normal already carries the turning sense, hence the absolute value.
    arc.set(center, arcNormal, x, radius, startAngle, startAngle + 4.0 * std::atan(std::fabs(bulge)));
    return true;
}

double odgeBulgeFromArc(const OdGeCircArc3d& arc, const OdGeVector3d& normal)
{
    const double b = std::tan(arc.sweep() / 4.0);
    // A half circle gives tan(pi / 4) = 1, or -1 seen from behind.
    return arc.normal().dotProduct(normal) < 0.0 ? -b : b;
}

bool odgeArcFromBulge(const OdGePoint2d& start, const OdGePoint2d& end, double bulge, OdGePoint2d& center,
                      double& radius, double& startAngle, double& endAngle)
{
    const OdGeVector2d chord = end - start;
    const double c = chord.length();
    if (std::fabs(bulge) < kStraight || c <= 0.0)
        return false;
    const OdGeVector2d left = chord.perpVector() / c;
    center = start + chord * 0.5 + left * (c * (1.0 - bulge * bulge) / (4.0 * bulge));
    radius = c * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    startAngle = std::atan2(start.y - center.y, start.x - center.x);
    endAngle = startAngle + 4.0 * std::atan(bulge);
    return true;
}
