#pragma once

// A gradient hatch blended smoothly, each point in its own colour. The kinds
// by their names: LINEAR runs from the first colour on the
// low side to the second on the high side, at the gradient's angle;
// CYLINDER has the second colour down the middle, INVCYLINDER at the sides;
// SPHERICAL has the second colour at the centre and the first round the
// edge, INVSPHERICAL the other way round; HEMISPHERICAL is the same sphere
// with its centre on the middle of the bottom side (the side to the right
// of the angle), INVHEMISPHERICAL its inverse; CURVED has the second colour
// along the bottom side fading faster than linear towards the first at the
// top, INVCURVED the other way round. A name not known is LINEAR.
//
// The shift (0 centred to 1 shifted) moves the gradient's middle, or its
// centre, a quarter of the hatch's size towards the low side, and a round
// kind's centre as far up (to the left of the angle): light from one side.
//
// A blend is placed by three points in the hatch's plane: its origin and
// the ends of its two axes. A point origin + s (along - origin) + t (across
// - origin) lies at s across a straight kind (0 low side, 1 high side) and
// at the distance hypot(s, t) from a round kind's centre (1: its farthest
// corner). Being points, they go wherever the hatch is placed, turned,
// scaled or slanted, and the blend with them.

#include "drawing/OdDbHatch.h"
#include "drawing/OdGe.h"

#include <cstdint>
#include <vector>

namespace CHmGradientFill {

using Ring = std::vector<OdGePoint2d>;

enum class Kind { kLinear, kCylinder, kSpherical, kHemispherical, kCurved };

// The kind of a gradient's name and whether it is an inverse (INV...).
Kind KindOf(const OdString& name, bool& inverse);

// The share of the second colour (0 to 1) where a band lies: at u, from 0
// on the low side (or the centre, for the round kinds) to 1 on the high side
// (the edge), with the middle (or centre) moved by shift.
double SecondShare(Kind kind, bool inverse, double u);

struct Blend
{
    OdGePoint2d origin;
    OdGePoint2d along;
    OdGePoint2d across;
    Kind kind = Kind::kLinear;
    bool inverse = false;
    // Where a straight kind's middle lies across it (a half unshifted).
    double middle = 0.5;
    // 0xRRGGBB of the colour at share 0 and at share 1.
    uint32_t first = 0;
    uint32_t second = 0;

    bool Round() const { return kind == Kind::kSpherical || kind == Kind::kHemispherical; }
    // The share of the second colour at (s, t) on the axes.
    double ShareAt(double s, double t) const;
    // 0xRRGGBB of a share.
    uint32_t ColourOf(double share) const;
    // The colour at a point of the hatch's plane.
    uint32_t ColourAt(const OdGePoint2d& point) const;
};

// The blend of a gradient over the rings; false when the gradient names no
// colours that can be drawn (the hatch is then filled in its own colour) or
// the rings have no area.
bool BlendOf(const std::vector<Ring>& rings, const OdDbHatch::Gradient& gradient, Blend& blend);

// A blend kept after its fill's outline in the points of a drawing cache:
// its origin and axis ends (placed as the outline is), then two points that
// hold its colours and kind.
constexpr uint32_t kKeptPoints = 5;
template <class Place, class Points>
void Keep(const Blend& blend, const Place& place, Points& points)
{
    points.push_back(place(blend.origin));
    points.push_back(place(blend.along));
    points.push_back(place(blend.across));
    points.emplace_back(double(blend.first), double(blend.second));
    points.emplace_back(double(int(blend.kind) * 2 + (blend.inverse ? 1 : 0)), blend.middle);
}
// The blend kept at kept (the kKeptPoints points after the outline).
Blend Kept(const OdGePoint2d* kept);

} // namespace CHmGradientFill
