#pragma once

// A gradient hatch cut into bands of one colour each, fine enough to read as
// a blend. The kinds by their names: LINEAR runs from the first colour on the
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
// The rings are in the hatch's plane; a band's rings are filled even-odd, so
// a ring band of the round kinds holds the disc it leaves out as a ring of
// its own.

#include "drawing/OdDbHatch.h"
#include "drawing/OdGe.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace CHmGradientFill {

using Ring = std::vector<OdGePoint2d>;
// A band's rings and its colour (OdCmEntityColor::color()).
using Band = std::pair<std::vector<Ring>, uint32_t>;

enum class Kind { kLinear, kCylinder, kSpherical, kHemispherical, kCurved };

// The kind of a gradient's name and whether it is an inverse (INV...).
Kind KindOf(const OdString& name, bool& inverse);

// The share of the second colour (0 to 1) where a band lies: at u, from 0
// on the low side (or the centre, for the round kinds) to 1 on the high side
// (the edge), with the middle (or centre) moved by shift.
double SecondShare(Kind kind, bool inverse, double u);

// The bands; the whole in colour when the gradient names no colours that
// can be drawn.
std::vector<Band> Bands(const std::vector<Ring>& rings, const OdDbHatch::Gradient& gradient, uint32_t colour);

} // namespace CHmGradientFill
