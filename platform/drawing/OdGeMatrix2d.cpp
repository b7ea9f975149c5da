/*
 * Builds, combines and inverts affine matrices of the plane and applies them to points, vectors
 * and extents. The upper left 2x2 block holds the linear part and the third column the
 * translation; the setters leave the bottom row as 0 0 1, and inversion and application rely on
 * that. Rotation, scaling and mirroring all pass through setLinearAbout, which works out the
 * translation that holds a chosen point still. Points take the translation, vectors do not.
 */
#include "drawing/OdGeMatrix2d.h"

#include "drawing/OdGeExtents2d.h"
#include "drawing/OdGeInternal.h"

#include <algorithm>

const OdGeMatrix2d OdGeMatrix2d::kIdentity;

OdGeMatrix2d::OdGeMatrix2d()
{
    setToIdentity();
}

OdGeMatrix2d& OdGeMatrix2d::setToIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

// Compares entry by entry with one absolute tolerance, so the translation gets no extra allowance
// for its size.
bool OdGeMatrix2d::isEqualTo(const OdGeMatrix2d& m, const OdGeTol& tol) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector())
                return false;
    return true;
}

OdGeMatrix2d OdGeMatrix2d::operator*(const OdGeMatrix2d& m) const
{
    OdGeMatrix2d result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k)
                sum += entry[r][k] * m.entry[k][c];
            result.entry[r][c] = sum;
        }
    return result;
}

OdGeMatrix2d& OdGeMatrix2d::operator*=(const OdGeMatrix2d& m)
{
    // The product is complete in a temporary before the assignment, so m may be this same matrix.
    return *this = *this * m;
}

double OdGeMatrix2d::det() const
{
    // Covers the linear part only, which equals the full determinant when the bottom row is 0 0 1.
    // A negative value means the orientation is reversed.
    return entry[0][0] * entry[1][1] - entry[0][1] * entry[1][0];
}

bool OdGeMatrix2d::inverse(OdGeMatrix2d& result, double tol) const
{
    // Affine only: the bottom row is taken as 0 0 1.
    const double largest = std::max({std::fabs(entry[0][0]), std::fabs(entry[0][1]), std::fabs(entry[1][0]),
                                     std::fabs(entry[1][1])});
    const double d = det();
    // The determinant grows with the square of the entries, so the limit does too. A uniform scale
    // of 0.001 has determinant 1e-6 and, with tol 1e-10, a limit of 1e-16, so it still inverts.
    if (largest == 0.0 || std::fabs(d) <= tol * largest * largest)
        return false;
    // Working in a separate matrix lets result be this same object, and a failure above leaves
    // result untouched.
    OdGeMatrix2d inv;
    inv.entry[0][0] = entry[1][1] / d;
    inv.entry[0][1] = -entry[0][1] / d;
    inv.entry[1][0] = -entry[1][0] / d;
    inv.entry[1][1] = entry[0][0] / d;
    // The new translation is minus the inverted linear part applied to the old one: scale 2 with
    // translation 6 becomes scale 0.5 with translation -3.
    inv.entry[0][2] = -(inv.entry[0][0] * entry[0][2] + inv.entry[0][1] * entry[1][2]);
    inv.entry[1][2] = -(inv.entry[1][0] * entry[0][2] + inv.entry[1][1] * entry[1][2]);
    result = inv;
    return true;
}

OdGeMatrix2d OdGeMatrix2d::inverse(const OdGeTol& tol) const
{
    OdGeMatrix2d result;
    if (!inverse(result, tol.equalVector()))
        OdGeInternal::raiseInvalidInput("singular matrix");
    return result;
}

OdGeMatrix2d& OdGeMatrix2d::invert(const OdGeTol& tol)
{
    return *this = inverse(tol);
}

double OdGeMatrix2d::scale() const
{
    // Takes the longer of the two transformed unit axes, so scales of 3 and 5 give 5. With skew,
    // some other direction may stretch further.
    return std::max(std::hypot(entry[0][0], entry[1][0]), std::hypot(entry[0][1], entry[1][1]));
}

OdGeMatrix2d& OdGeMatrix2d::setToTranslation(const OdGeVector2d& v)
{
    setToIdentity();
    entry[0][2] = v.x;
    entry[1][2] = v.y;
    return *this;
}

// Sets the linear part and keeps center fixed.
static OdGeMatrix2d& setLinearAbout(OdGeMatrix2d& m, double a, double b, double c, double d, const OdGePoint2d& center)
{
    m.setToIdentity();
    m.entry[0][0] = a;
    m.entry[0][1] = b;
    m.entry[1][0] = c;
    m.entry[1][1] = d;
    // The translation is center minus its image under the linear part. Scaling by 3 about (2, 0)
    // gives 2 - 6 = -4, and x = 2 then maps to 3 * 2 - 4 = 2.
    m.entry[0][2] = center.x - (a * center.x + b * center.y);
    m.entry[1][2] = center.y - (c * center.x + d * center.y);
    return m;
}

OdGeMatrix2d& OdGeMatrix2d::setToRotation(double angle, const OdGePoint2d& center)
{
    // The angle is in radians, and a positive one turns the x axis towards the y axis.
    const double c = std::cos(angle), s = std::sin(angle);
    return setLinearAbout(*this, c, -s, s, c, center);
}

OdGeMatrix2d& OdGeMatrix2d::setToScaling(double scale, const OdGePoint2d& center)
{
    return setLinearAbout(*this, scale, 0.0, 0.0, scale, center);
}

OdGeMatrix2d& OdGeMatrix2d::setToMirroring(const OdGePoint2d& point)
{
    // In the plane this equals a half turn, so the orientation is kept, unlike mirroring in a
    // line.
    return setLinearAbout(*this, -1.0, 0.0, 0.0, -1.0, point);
}

OdGeMatrix2d& OdGeMatrix2d::setToMirroring(const OdGePoint2d& point, const OdGeVector2d& direction)
{
    const OdGeVector2d d = direction.normal();
    // Keeps the part of a vector along d and negates the part across it: for d = (1, 0) the
    // entries are 1, 0, 0, -1, which flips y. The formula needs d at unit length.
    return setLinearAbout(*this, 2 * d.x * d.x - 1, 2 * d.x * d.y, 2 * d.x * d.y, 2 * d.y * d.y - 1, point);
}

OdGeMatrix2d& OdGeMatrix2d::setCoordSystem(const OdGePoint2d& origin, const OdGeVector2d& xAxis,
                                           const OdGeVector2d& yAxis)
{
    setToIdentity();
    // The axes become the columns as given, neither normalised nor checked for being
    // perpendicular. Local (1, 0) therefore lands on origin + xAxis.
    entry[0][0] = xAxis.x;
    entry[1][0] = xAxis.y;
    entry[0][1] = yAxis.x;
    entry[1][1] = yAxis.y;
    entry[0][2] = origin.x;
    entry[1][2] = origin.y;
    return *this;
}

void OdGeMatrix2d::getCoordSystem(OdGePoint2d& origin, OdGeVector2d& xAxis, OdGeVector2d& yAxis) const
{
    origin.set(entry[0][2], entry[1][2]);
    xAxis = {entry[0][0], entry[1][0]};
    yAxis = {entry[0][1], entry[1][1]};
}

OdGePoint2d operator*(const OdGeMatrix2d& m, const OdGePoint2d& p)
{
    return {m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2],
            m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2]};
}

OdGeVector2d operator*(const OdGeMatrix2d& m, const OdGeVector2d& v)
{
    // A vector is a difference of two points, in which the translation cancels.
    return {m.entry[0][0] * v.x + m.entry[0][1] * v.y, m.entry[1][0] * v.x + m.entry[1][1] * v.y};
}

OdGePoint2d& OdGePoint2d::transformBy(const OdGeMatrix2d& m)
{
    return *this = m * *this;
}

OdGeVector2d& OdGeVector2d::transformBy(const OdGeMatrix2d& m)
{
    return *this = m * *this;
}

const OdGeExtents2d OdGeExtents2d::kInvalid;

OdGeExtents2d& OdGeExtents2d::transformBy(const OdGeMatrix2d& m)
{
    // An empty box has no real corners, and adding their images would make it look filled.
    if (!isValidExtents())
        return *this;
    // Copy the corners first, because reset clears them. All four are needed since a rotation can
    // make any of them the extreme one. The result encloses the transformed box and may be larger:
    // a unit square turned by 45 degrees grows to about 1.414 on each side.
    const OdGePoint2d a = m_min, b = m_max;
    reset();
    addPoint(m * a);
    addPoint(m * OdGePoint2d(b.x, a.y));
    addPoint(m * OdGePoint2d(a.x, b.y));
    addPoint(m * b);
    return *this;
}
