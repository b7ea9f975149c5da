#include "render/CHmGradientFill.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CHmGradientFill {

namespace {

// Sides of the polygon that stands for a circle of a round gradient: its
// steps are under a pixel for any ring band a view shows.
constexpr int kDiscSides = 64;

// The part of a ring on the near side of a line: the points p with
// p . n at most limit (Sutherland and Hodgman).
Ring clipBelow(const Ring& ring, const OdGeVector2d& n, double limit)
{
    Ring next;
    for (size_t i = 0; i < ring.size(); ++i) {
        const OdGePoint2d& a = ring[i];
        const OdGePoint2d& b = ring[(i + 1) % ring.size()];
        const double sa = a.x * n.x + a.y * n.y;
        const double sb = b.x * n.x + b.y * n.y;
        const bool aIn = sa <= limit;
        const bool bIn = sb <= limit;
        if (aIn)
            next.push_back(a);
        if (aIn != bIn) {
            const double f = (limit - sa) / (sb - sa);
            next.emplace_back(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
        }
    }
    return next.size() >= 3 ? next : Ring();
}

// The part of a ring between two lines across it: low <= p . n <= high.
Ring clipToStrip(const Ring& ring, const OdGeVector2d& n, double low, double high)
{
    const Ring above = clipBelow(ring, -n, -low);
    return above.empty() ? above : clipBelow(above, n, high);
}

// The parts of the rings inside a circle (a polygon round it).
std::vector<Ring> clipToDisc(const std::vector<Ring>& rings, const OdGePoint2d& centre, double radius)
{
    std::vector<Ring> parts;
    for (const Ring& ring : rings) {
        Ring part = ring;
        for (int side = 0; side < kDiscSides && !part.empty(); ++side) {
            const double a = 2.0 * M_PI * side / kDiscSides;
            const OdGeVector2d n(std::cos(a), std::sin(a));
            part = clipBelow(part, n, centre.x * n.x + centre.y * n.y + radius);
        }
        if (!part.empty())
            parts.push_back(std::move(part));
    }
    return parts;
}

// The RGB of a colour that names one; false for "by layer" and the like.
bool rgbOf(const OdCmEntityColor& colour, double rgb[3])
{
    if (colour.isByColor()) {
        rgb[0] = colour.red();
        rgb[1] = colour.green();
        rgb[2] = colour.blue();
        return true;
    }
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
        t = 1.0 - std::abs(2.0 * u - 1.0);
        break;
    case Kind::kSpherical:
    case Kind::kHemispherical:
        t = 1.0 - u;
        break;
    case Kind::kCurved:
        t = (1.0 - u) * (1.0 - u);
        break;
    }
    return inverse ? 1.0 - t : t;
}

std::vector<Band> Bands(const std::vector<Ring>& rings, const OdDbHatch::Gradient& gradient, uint32_t colour)
{
    std::vector<Band> bands;
    double from[3], to[3];
    if (gradient.colours.empty() || !rgbOf(gradient.colours[0], from)) {
        bands.emplace_back(rings, colour);
        return bands;
    }
    if (gradient.oneColour || gradient.colours.size() < 2) {
        // One colour and its tint: towards black below the middle, white above.
        const double tint = std::clamp(gradient.tint, 0.0, 1.0);
        const double target = tint >= 0.5 ? 255.0 : 0.0;
        const double share = std::abs(tint - 0.5) * 2.0;
        for (int c = 0; c < 3; ++c)
            to[c] = from[c] + (target - from[c]) * share;
    } else if (!rgbOf(gradient.colours[1], to)) {
        bands.emplace_back(rings, colour);
        return bands;
    }
    const auto look = [&](double t) {
        return OdCmEntityColor(OdUInt8(std::lround(from[0] + (to[0] - from[0]) * t)),
                               OdUInt8(std::lround(from[1] + (to[1] - from[1]) * t)),
                               OdUInt8(std::lround(from[2] + (to[2] - from[2]) * t)))
            .color();
    };
    bool inverse = false;
    const Kind kind = KindOf(gradient.name, inverse);
    const double shift = std::isfinite(gradient.shift) ? std::clamp(gradient.shift, 0.0, 1.0) : 0.0;

    // The hatch's extent across the angle (n) and along it (m, to the left).
    const OdGeVector2d n(std::cos(gradient.angle), std::sin(gradient.angle));
    const OdGeVector2d m(-n.y, n.x);
    double lowN = std::numeric_limits<double>::infinity(), highN = -lowN, lowM = lowN, highM = -lowN;
    size_t points = 0;
    for (const Ring& ring : rings) {
        points += ring.size();
        for (const OdGePoint2d& p : ring) {
            const double sn = p.x * n.x + p.y * n.y;
            const double sm = p.x * m.x + p.y * m.y;
            lowN = std::min(lowN, sn);
            highN = std::max(highN, sn);
            lowM = std::min(lowM, sm);
            highM = std::max(highM, sm);
        }
    }
    if (!(highN > lowN) || !(highM > lowM) || !std::isfinite(highN - lowN) || !std::isfinite(highM - lowM)) {
        bands.emplace_back(rings, colour);
        return bands;
    }
    // Bands fine enough to read as a blend, fewer for long boundaries.
    const int count = int(std::clamp(8192.0 / double(std::max<size_t>(points, 1)), 8.0, 48.0));

    if (kind == Kind::kSpherical || kind == Kind::kHemispherical) {
        // Ring bands round the centre, out to the farthest corner.
        const double sizeN = highN - lowN;
        const double sizeM = highM - lowM;
        double cn = (lowN + highN) / 2.0 - 0.25 * shift * sizeN;
        double cm = kind == Kind::kSpherical ? (lowM + highM) / 2.0 + 0.25 * shift * sizeM : lowM;
        const OdGePoint2d centre(cn * n.x + cm * m.x, cn * n.y + cm * m.y);
        double reach = 0.0;
        for (const Ring& ring : rings)
            for (const OdGePoint2d& p : ring)
                reach = std::max(reach, p.distanceTo(centre));
        if (!(reach > 0.0)) {
            bands.emplace_back(rings, colour);
            return bands;
        }
        std::vector<Ring> inner;
        for (int k = 0; k < count; ++k) {
            // The last band reaches every corner: the rings themselves.
            std::vector<Ring> outer = k + 1 < count ? clipToDisc(rings, centre, reach * (k + 1) / count) : rings;
            std::vector<Ring> parts = outer;
            parts.insert(parts.end(), inner.begin(), inner.end());
            if (!outer.empty())
                bands.emplace_back(std::move(parts), look(SecondShare(kind, inverse, (k + 0.5) / count)));
            inner.swap(outer);
        }
        return bands;
    }

    // Straight bands: across the angle, or for the curved kind up from the
    // bottom side.
    const bool upward = kind == Kind::kCurved;
    const OdGeVector2d across = upward ? m : n;
    const double low = upward ? lowM : lowN;
    const double high = upward ? highM : highN;
    const double middle = 0.5 - 0.25 * shift;
    std::vector<Ring> parts;
    for (int k = 0; k < count; ++k) {
        const double a = low + (high - low) * k / count;
        const double b = low + (high - low) * (k + 1) / count;
        parts.clear();
        for (const Ring& ring : rings) {
            Ring part = clipToStrip(ring, across, a, b);
            if (!part.empty())
                parts.push_back(std::move(part));
        }
        bands.emplace_back(parts, look(SecondShare(kind, inverse, centred((k + 0.5) / count, middle))));
    }
    return bands;
}

} // namespace CHmGradientFill
