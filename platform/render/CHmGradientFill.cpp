/*
 * Turns a hatch's gradient settings into a Blend, and a Blend into the colour at a point. BlendOf
 * picks the two colours and lays a frame of origin, along and across over the hatch's extent; Kept
 * rebuilds a Blend from five stored points. ColourAt then finds a point's place in that frame,
 * ShareAt and SecondShare turn the place into a share of the second colour, and ColourOf mixes the
 * two.
 */
#include "render/CHmGradientFill.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CHmGradientFill {

namespace {

// The RGB of a colour that names one; false for "by layer" and the like.
bool rgbOf(const OdCmEntityColor& colour, double rgb[3])
{
    if (colour.isByColor()) {
        rgb[0] = colour.red();
        rgb[1] = colour.green();
        rgb[2] = colour.blue();
        return true;
    }
    // Only indexes 1 to 255 are looked up; any other falls through to false.
    if (colour.isByACI() && colour.colorIndex() >= 1 && colour.colorIndex() <= 255) {
        const OdUInt32 value = OdCmEntityColor::lookUpRGB(OdUInt8(colour.colorIndex()));
        rgb[0] = (value >> 16) & 0xFF;
        rgb[1] = (value >> 8) & 0xFF;
        rgb[2] = value & 0xFF;
        return true;
    }
    return false;
}

// u from 0 to 1 with its middle at centre, back to a middle at a half.
double centred(double u, double centre)
{
    // With centre 0.25, u 0.25 gives 0.5 and u 0.625 gives 0.75. Centre must lie strictly between
    // 0 and 1, or an end of the range divides by zero.
    return u < centre ? 0.5 * u / centre : 0.5 + 0.5 * (u - centre) / (1.0 - centre);
}

} // namespace

Kind KindOf(const OdString& name, bool& inverse)
{
    QString kind = QString(name).trimmed().toUpper();
    inverse = kind.startsWith(QLatin1String("INV"));
    if (inverse)
        kind.remove(0, 3);
    if (kind == QLatin1String("CYLINDER"))
        return Kind::kCylinder;
    if (kind == QLatin1String("SPHERICAL"))
        return Kind::kSpherical;
    if (kind == QLatin1String("HEMISPHERICAL"))
        return Kind::kHemispherical;
    if (kind == QLatin1String("CURVED"))
        return Kind::kCurved;
    // Linear and unknown names both land here, and the INV prefix is dropped for them.
    inverse = false;
    return Kind::kLinear;
}

double SecondShare(Kind kind, bool inverse, double u)
{
    u = std::clamp(u, 0.0, 1.0);
    double t = u;
    switch (kind) {
    case Kind::kLinear:
        return u;
    case Kind::kCylinder:
        // Rises from 0 at either edge to 1 in the middle: u 0.25 gives 0.5.
        t = 1.0 - std::abs(2.0 * u - 1.0);
        break;
    case Kind::kSpherical:
    case Kind::kHemispherical:
        // Both kinds are all second colour at the centre and all first at the rim; they differ
        // only in where BlendOf puts the centre.
        t = 1.0 - u;
        break;
    case Kind::kCurved:
        t = (1.0 - u) * (1.0 - u);
        break;
    }
    return inverse ? 1.0 - t : t;
}

double Blend::ShareAt(double s, double t) const
{
    // Round kinds go by distance from the origin, so both coordinates count; the others use s
    // alone.
    if (Round())
        return SecondShare(kind, inverse, std::hypot(s, t));
    return SecondShare(kind, inverse, centred(std::clamp(s, 0.0, 1.0), middle));
}

uint32_t Blend::ColourOf(double share) const
{
    share = std::clamp(share, 0.0, 1.0);
    uint32_t colour = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const double a = (first >> shift) & 0xFF;
        const double b = (second >> shift) & 0xFF;
        // Each channel is rounded by itself: 0 to 255 at share 0.5 is 127.5, stored as 128. The
        // top byte stays 0, so the result carries no alpha.
        colour |= uint32_t(std::lround(a + (b - a) * share)) << shift;
    }
    return colour;
}

uint32_t Blend::ColourAt(const OdGePoint2d& point) const
{
    const OdGeVector2d a = along - origin;
    const OdGeVector2d b = across - origin;
    const OdGeVector2d p = point - origin;
    const double det = a.x * b.y - a.y * b.x;
    // A flat frame has no solution, so the first colour stands in; written this way, the test
    // catches NaN too.
    if (!(std::abs(det) > 0.0))
        return first;
    // Solves p = s * a + t * b by Cramer's rule.
    return ColourOf(ShareAt((p.x * b.y - p.y * b.x) / det, (a.x * p.y - a.y * p.x) / det));
}

Blend Kept(const OdGePoint2d* kept)
{
    // Reads kept[0] to kept[4], so the caller must pass at least five points.
    Blend blend;
    blend.origin = kept[0];
    blend.along = kept[1];
    blend.across = kept[2];
    blend.first = uint32_t(kept[3].x);
    blend.second = uint32_t(kept[3].y);
    const int code = int(kept[4].x);
    // The code is twice the kind plus one when inverse: 5 is kind 2, inverse. The clamp keeps a
    // stray code within the known kinds.
    blend.kind = Kind(std::clamp(code / 2, 0, int(Kind::kCurved)));
    blend.inverse = (code % 2) != 0;
    blend.middle = kept[4].y;
    return blend;
}

bool BlendOf(const std::vector<Ring>& rings, const OdDbHatch::Gradient& gradient, Blend& blend)
{
    double from[3], to[3];
    if (gradient.colours.empty() || !rgbOf(gradient.colours[0], from))
        return false;
    if (gradient.oneColour || gradient.colours.size() < 2) {
        // One colour and its tint: towards black below the middle, white above.
        const double tint = std::clamp(std::isfinite(gradient.tint) ? gradient.tint : 0.5, 0.0, 1.0);
        const double target = tint >= 0.5 ? 255.0 : 0.0;
        // Tint 0.5 leaves the colour as it is, and 0 or 1 reaches black or white. At 0.75 the
        // share is 0.5, taking a channel of 100 to 177.5.
        const double share = std::abs(tint - 0.5) * 2.0;
        for (int c = 0; c < 3; ++c)
            to[c] = from[c] + (target - from[c]) * share;
    } else if (!rgbOf(gradient.colours[1], to)) {
        return false;
    }
    const auto rgb = [](const double c[3]) {
        return (uint32_t(std::lround(c[0])) << 16) | (uint32_t(std::lround(c[1])) << 8) | uint32_t(std::lround(c[2]));
    };
    blend.first = rgb(from);
    blend.second = rgb(to);
    blend.kind = KindOf(gradient.name, blend.inverse);
    const double shift = std::isfinite(gradient.shift) ? std::clamp(gradient.shift, 0.0, 1.0) : 0.0;
    const double angle = std::isfinite(gradient.angle) ? gradient.angle : 0.0;

    // The hatch's extent across the angle (n) and along it (m, to the left).
    const OdGeVector2d n(std::cos(angle), std::sin(angle));
    const OdGeVector2d m(-n.y, n.x);
    double lowN = std::numeric_limits<double>::infinity(), highN = -lowN, lowM = lowN, highM = -lowN;
    for (const Ring& ring : rings)
        for (const OdGePoint2d& p : ring) {
            const double sn = p.x * n.x + p.y * n.y;
            const double sm = p.x * m.x + p.y * m.y;
            lowN = std::min(lowN, sn);
            highN = std::max(highN, sn);
            lowM = std::min(lowM, sm);
            highM = std::max(highM, sm);
        }
    // With no points the lows stay above the highs, so this also turns away empty rings. The blend
    // is partly filled by now and counts only when the result is true.
    if (!(highN > lowN) || !(highM > lowM) || !std::isfinite(highN - lowN) || !std::isfinite(highM - lowM))
        return false;
    // n and m are perpendicular unit vectors, so this turns a pair of projections back into a
    // point.
    const auto at = [&](double sn, double sm) { return OdGePoint2d(sn * n.x + sm * m.x, sn * n.y + sm * m.y); };
    if (blend.Round()) {
        // Round the centre, out to the farthest corner.
        const double sizeN = highN - lowN;
        const double sizeM = highM - lowM;
        // A full shift moves the centre a quarter of the extent: over 0 to 100 it goes from 50 to
        // 25.
        const double cn = (lowN + highN) / 2.0 - 0.25 * shift * sizeN;
        // Only the spherical kind is centred along m as well; the hemispherical one sits on the
        // low side.
        const double cm = blend.kind == Kind::kSpherical ? (lowM + highM) / 2.0 + 0.25 * shift * sizeM : lowM;
        blend.origin = at(cn, cm);
        double reach = 0.0;
        for (const Ring& ring : rings)
            for (const OdGePoint2d& p : ring)
                reach = std::max(reach, p.distanceTo(blend.origin));
        if (!(reach > 0.0) || !std::isfinite(reach))
            return false;
        // Both axes are reach long and at right angles, so the length of (s, t) is the distance
        // over reach, 1 at the farthest corner.
        blend.along = at(cn + reach, cm);
        blend.across = at(cn, cm + reach);
        return true;
    }
    // Straight: across the angle, or for the curved kind up from the
    // bottom side.
    blend.middle = 0.5 - 0.25 * shift;
    // ShareAt reads only s here, so swapping along and across is what turns the blend's direction.
    if (blend.kind == Kind::kCurved) {
        blend.origin = at(lowN, lowM);
        blend.along = at(lowN, highM);
        blend.across = at(highN, lowM);
    } else {
        blend.origin = at(lowN, lowM);
        blend.along = at(highN, lowM);
        blend.across = at(lowN, highM);
    }
    return true;
}

} // namespace CHmGradientFill
