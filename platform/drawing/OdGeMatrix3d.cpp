/*
 * Builds, combines, inverts and classifies 4x4 matrices and applies them to points and vectors.
 * The upper left 3x3 block is the linear part, the last column the translation, and the bottom row
 * differs from 0 0 0 1 only for perspective. Setters with a fixed point compute a linear part and
 * let setLinearAbout add the translation. Plane coordinate systems start from planeAxes, which
 * derives two axes from a normal alone, so plane-to-world and world-to-plane matrices agree. The
 * point and vector methods at the end mostly build a matrix here and apply it.
 */
#include "drawing/OdGeMatrix3d.h"

#include "drawing/OdGeInternal.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGePlane.h"

#include <algorithm>
#include <cstring>
#include <utility>

const OdGeMatrix3d OdGeMatrix3d::kIdentity;

OdGeMatrix3d::OdGeMatrix3d()
{
    setToIdentity();
}

OdGeMatrix3d& OdGeMatrix3d::setToIdentity()
{
    // Copied whole: every default matrix is made so.
    static constexpr double kUnit[4][4] = {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0},
                                           {0.0, 0.0, 0.0, 1.0}};
    std::memcpy(entry, kUnit, sizeof(kUnit));
    return *this;
}

bool OdGeMatrix3d::isEqualTo(const OdGeMatrix3d& m, const OdGeTol& tol) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector())
                return false;
    return true;
}

OdGeMatrix3d OdGeMatrix3d::operator*(const OdGeMatrix3d& m) const
{
    // Filled separately from both operands, so a matrix can be multiplied by itself or assigned
    // its own product.
    OdGeMatrix3d result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += entry[r][k] * m.entry[k][c];
            result.entry[r][c] = sum;
        }
    return result;
}

OdGeMatrix3d& OdGeMatrix3d::operator*=(const OdGeMatrix3d& m)
{
    return *this = *this * m;
}

OdGeMatrix3d& OdGeMatrix3d::preMultBy(const OdGeMatrix3d& left)
{
    // With column vectors, left acts after the transformation already held here.
    return *this = left * *this;
}

OdGeMatrix3d& OdGeMatrix3d::postMultBy(const OdGeMatrix3d& right)
{
    // The mirror case of preMultBy: right acts first, before the transformation already held here.
    return *this = *this * right;
}

OdGeMatrix3d& OdGeMatrix3d::setToProduct(const OdGeMatrix3d& a, const OdGeMatrix3d& b)
{
    return *this = a * b;
}

// Sets the identity beside a copy of the matrix and reduces the left half to the identity; the
// same row operations turn the right half into the inverse. Returns false when some column offers
// no usable pivot.
bool OdGeMatrix3d::inverse(OdGeMatrix3d& result, double tol) const
{
    // Gauss-Jordan with partial pivoting; the singularity test is relative
    // to the size of the entries so that tiny but regular scales invert.
    double a[4][8];
    double largest = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = entry[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
            largest = std::max(largest, std::fabs(entry[r][c]));
        }
    // A matrix of zeros has no scale to measure pivots against, and infinite entries would spoil
    // the elimination.
    if (largest == 0.0 || !std::isfinite(largest))
        return false;
    for (int c = 0; c < 4; ++c) {
        // Taking the largest remaining entry of the column avoids dividing by a zero on the
        // diagonal and limits the growth of rounding errors.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // With tol 1e-10 and a largest entry of 200, a pivot of 2e-8 or less counts as zero.
        if (std::fabs(a[pivot][c]) <= tol * largest)
            return false;
        // Rows are swapped over all eight columns, so the right half follows the exchange and
        // needs no reordering at the end.
        if (pivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[c][k], a[pivot][k]);
        // Held in a variable because the loop overwrites a[c][c] on its way; f below is saved for
        // the same reason.
        const double p = a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] /= p;
        // Clearing the column above the pivot as well as below it makes a back substitution
        // unnecessary.
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0)
                continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    // Written only after every pivot has passed, so a failure leaves result as it was. result may
    // also be this matrix, since the work was done on a copy.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.entry[r][c] = a[r][c + 4];
    return true;
}

OdGeMatrix3d OdGeMatrix3d::inverse(const OdGeTol& tol) const
{
    OdGeMatrix3d result;
    // The vector tolerance becomes the relative pivot limit, and a singular matrix is raised as
    // invalid input instead of being reported by a flag.
    if (!inverse(result, tol.equalVector()))
        OdGeInternal::raiseInvalidInput("singular matrix");
    return result;
}

OdGeMatrix3d& OdGeMatrix3d::invert(const OdGeTol& tol)
{
    return *this = inverse(tol);
}

bool OdGeMatrix3d::isSingular(const OdGeTol& tol) const
{
    OdGeMatrix3d unused;
    // Runs the full elimination, so the answer agrees with what inverse does at the same
    // tolerance.
    return !inverse(unused, tol.equalVector());
}

// Swaps all four rows and columns, which carries a translation into the bottom row. It equals the
// inverse only for a pure rotation or reflection without translation.
OdGeMatrix3d OdGeMatrix3d::transpose() const
{
    OdGeMatrix3d result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.entry[r][c] = entry[c][r];
    return result;
}

OdGeMatrix3d& OdGeMatrix3d::transposeIt()
{
    return *this = transpose();
}

double OdGeMatrix3d::det() const
{
    const auto& e = entry;
    // Expands the linear part along its first row; scales of 2, 3 and 4 give 24, and a reflection
    // makes the sign negative.
    return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0])
           + e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

namespace {

OdGeVector3d column(const OdGeMatrix3d& m, int c)
{
    return {m.entry[0][c], m.entry[1][c], m.entry[2][c]};
}

void setColumn(OdGeMatrix3d& m, int c, const OdGeVector3d& v)
{
    m.entry[0][c] = v.x;
    m.entry[1][c] = v.y;
    m.entry[2][c] = v.z;
}

}  // namespace

double OdGeMatrix3d::scale() const
{
    // Each column is the image of a unit axis, so this is the greatest stretch among the three
    // axes.
    return std::max({column(*this, 0).length(), column(*this, 1).length(), column(*this, 2).length()});
}

bool OdGeMatrix3d::isPerspective(const OdGeTol& tol) const
{
    return std::fabs(entry[3][0]) > tol.equalVector() || std::fabs(entry[3][1]) > tol.equalVector()
           || std::fabs(entry[3][2]) > tol.equalVector() || std::fabs(entry[3][3] - 1.0) > tol.equalVector();
}

// True when the transformed axes are non-zero and mutually perpendicular. Their lengths may
// differ, and a mirrored system passes as well.
bool OdGeMatrix3d::isScaledOrtho(const OdGeTol& tol) const
{
    if (isPerspective(tol))
        return false;
    const OdGeVector3d x = column(*this, 0), y = column(*this, 1), z = column(*this, 2);
    if (x.isZeroLength(tol) || y.isZeroLength(tol) || z.isZeroLength(tol))
        return false;
    return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) && z.isPerpendicularTo(x, tol);
}

bool OdGeMatrix3d::isUniScaledOrtho(const OdGeTol& tol) const
{
    if (!isScaledOrtho(tol))
        return false;
    const double lx = column(*this, 0).length(), ly = column(*this, 1).length(), lz = column(*this, 2).length();
    // The allowance grows with the scale but never falls below the plain tolerance: with lengths
    // near 100 and a tolerance of 1e-10 it is 1e-8.
    const double t = tol.equalVector() * std::max({lx, ly, lz, 1.0});
    return std::fabs(lx - ly) <= t && std::fabs(ly - lz) <= t;
}

// Replaces only the translation and keeps the linear part, whereas setToTranslation resets
// everything first.
OdGeMatrix3d& OdGeMatrix3d::setTranslation(const OdGeVector3d& v)
{
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

OdGeMatrix3d& OdGeMatrix3d::setToTranslation(const OdGeVector3d& v)
{
    setToIdentity();
    return setTranslation(v);
}

OdGeMatrix3d& OdGeMatrix3d::setToScaling(double scale, const OdGePoint3d& center)
{
    return setToScaling(OdGeVector3d(scale, scale, scale), center);
}

OdGeMatrix3d& OdGeMatrix3d::setToScaling(const OdGeVector3d& scales, const OdGePoint3d& center)
{
    setToIdentity();
    entry[0][0] = scales.x;
    entry[1][1] = scales.y;
    entry[2][2] = scales.z;
    // Keeps center fixed: scaling x by 0.5 about x = 10 gives a translation of 5, and 10 * 0.5 + 5
    // is 10 again.
    return setTranslation({center.x * (1.0 - scales.x), center.y * (1.0 - scales.y), center.z * (1.0 - scales.z)});
}

// Sets the linear part to r and the translation so that center stays fixed.
static OdGeMatrix3d& setLinearAbout(OdGeMatrix3d& m, const double r[3][3], const OdGePoint3d& center)
{
    m.setToIdentity();
    const double c[3] = {center.x, center.y, center.z};
    for (int i = 0; i < 3; ++i) {
        double moved = 0.0;
        for (int k = 0; k < 3; ++k) {
            m.entry[i][k] = r[i][k];
            moved += r[i][k] * c[k];
        }
        // The difference between the centre and its image under r is exactly what brings it back.
        m.entry[i][3] = c[i] - moved;
    }
    return m;
}

OdGeMatrix3d& OdGeMatrix3d::setToRotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
    // The formula below holds only for a unit axis. A positive angle follows the right-hand rule:
    // for the z axis the upper left block becomes c, -s, s, c, which turns x towards y.
    const OdGeVector3d k = axis.normal();
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double r[3][3] = {{t * k.x * k.x + c, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y},
                            {t * k.x * k.y + s * k.z, t * k.y * k.y + c, t * k.y * k.z - s * k.x},
                            {t * k.x * k.z - s * k.y, t * k.y * k.z + s * k.x, t * k.z * k.z + c}};
    return setLinearAbout(*this, r, center);
}

OdGeMatrix3d& OdGeMatrix3d::setToMirroring(const OdGePlane& plane)
{
    const OdGeVector3d& n = plane.normal();
    const double nv[3] = {n.x, n.y, n.z};
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            r[i][k] = (i == k ? 1.0 : 0.0) - 2.0 * nv[i] * nv[k];
    return setLinearAbout(*this, r, plane.pointOnPlane());
}

OdGeMatrix3d& OdGeMatrix3d::setToMirroring(const OdGePoint3d& point)
{
    // Negating three axes reverses the orientation, unlike the same operation in the plane.
    const double r[3][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    return setLinearAbout(*this, r, point);
}

OdGeMatrix3d& OdGeMatrix3d::setToMirroring(const OdGeLine3d& line)
{
    // Mirroring in a line in space is a half turn about it, so the orientation is preserved.
    return setToRotation(M_PI, line.direction(), line.pointOnLine());
}

// Slides each point along dir until it meets the plane. For the plane z = 0 and dir (1, 0, 1), the
// point (0, 0, 2) goes to (-2, 0, 0). The resulting matrix flattens space and so has no inverse.
OdGeMatrix3d& OdGeMatrix3d::setToProjection(const OdGePlane& plane, const OdGeVector3d& dir)
{
    const OdGeVector3d& n = plane.normal();
    const double dn = dir.dotProduct(n);
    // Scaling the limit by the length of dir makes this a test of angle alone. A zero direction is
    // caught here too, before the division by dn.
    if (std::fabs(dn) <= OdGeContext::gTol.equalVector() * dir.length())
        OdGeInternal::raiseInvalidInput("projection direction lies in the plane");
    // Dividing by dn makes the step along the normal equal to 1, so neither the length nor the
    // sign of dir affects the result.
    const double d[3] = {dir.x / dn, dir.y / dn, dir.z / dn};
    const double nv[3] = {n.x, n.y, n.z};
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            r[i][k] = (i == k ? 1.0 : 0.0) - d[i] * nv[k];
    return setLinearAbout(*this, r, plane.pointOnPlane());
}

OdGeMatrix3d& OdGeMatrix3d::setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                           const OdGeVector3d& yAxis, const OdGeVector3d& zAxis)
{
    setToIdentity();
    // The axes go in unchanged, so any scale or skew in them becomes part of the matrix, which
    // maps local coordinates to the outer system.
    setColumn(*this, 0, xAxis);
    setColumn(*this, 1, yAxis);
    setColumn(*this, 2, zAxis);
    return setTranslation(origin.asVector());
}

void OdGeMatrix3d::getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                                  OdGeVector3d& zAxis) const
{
    // Undoes setCoordSystem; the bottom row is ignored.
    xAxis = column(*this, 0);
    yAxis = column(*this, 1);
    zAxis = column(*this, 2);
    const OdGeVector3d t = translation();
    origin.set(t.x, t.y, t.z);
}

OdGeMatrix3d& OdGeMatrix3d::setToAlignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                               const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                               const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                               const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis)
{
    OdGeMatrix3d from, to;
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
    to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
    // The inverse takes a point into local coordinates of the first system, and to places those
    // coordinates in the second. The first system's axes must be independent, or inverse raises an
    // error.
    return *this = to * from.inverse();
}

// Gives the same axes for the same normal every time, so coordinates stored relative to a plane
// depend on this choice. The normal (0, 0, 1) yields the world x and y axes, while (1, 0, 0)
// yields world y and z.
void OdGeMatrix3d::planeAxes(const OdGeVector3d& normal, OdGeVector3d& xAxis, OdGeVector3d& yAxis)
{
    const OdGeVector3d n = normal.normal();
    constexpr double kLimit = 1.0 / 64.0;
    // Crossing with z would be ill conditioned for a normal close to the z axis, so y takes its
    // place there. Changing the limit would turn the axes for normals near it.
    const OdGeVector3d& world = std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit ? OdGeVector3d::kYAxis
                                                                                     : OdGeVector3d::kZAxis;
    // This order of the factors makes xAxis, yAxis and n a right-handed system.
    xAxis = world.crossProduct(n).normal();
    yAxis = n.crossProduct(xAxis).normal();
}

OdGeMatrix3d& OdGeMatrix3d::setToPlaneToWorld(const OdGeVector3d& normal)
{
    OdGeVector3d x, y;
    planeAxes(normal, x, y);
    return setCoordSystem(OdGePoint3d::kOrigin, x, y, normal.normal());
}

OdGeMatrix3d& OdGeMatrix3d::setToPlaneToWorld(const OdGePlane& plane)
{
    OdGeVector3d x, y;
    planeAxes(plane.normal(), x, y);
    // The plane's own point is the origin, so local (0, 0, 0) maps to it.
    return setCoordSystem(plane.pointOnPlane(), x, y, plane.normal());
}

OdGeMatrix3d& OdGeMatrix3d::setToWorldToPlane(const OdGeVector3d& normal)
{
    // The plane-to-world matrix is a rotation: its inverse is its transpose.
    setToPlaneToWorld(normal);
    return transposeIt();
}

OdGeMatrix3d& OdGeMatrix3d::setToWorldToPlane(const OdGePlane& plane)
{
    setToPlaneToWorld(plane);
    // Save and clear the translation before transposing, or it would end up in the bottom row.
    const OdGeVector3d t = translation();
    setTranslation(OdGeVector3d());
    transposeIt();
    // The matrix is now the inverse rotation, so this completes the inverse. For a horizontal
    // plane through (0, 0, 5) with normal (0, 0, 1) the translation becomes (0, 0, -5), and height
    // 5 maps to 0.
    return setTranslation(-(*this * t));
}

OdGeMatrix3d OdGeMatrix3d::planeToWorld(const OdGeVector3d& normal)
{
    // The setter returns a reference to the temporary, which is copied into the return value
    // before the temporary ends. The static helpers below work alike.
    return OdGeMatrix3d().setToPlaneToWorld(normal);
}

OdGeMatrix3d OdGeMatrix3d::worldToPlane(const OdGeVector3d& normal)
{
    return OdGeMatrix3d().setToWorldToPlane(normal);
}

OdGeMatrix3d OdGeMatrix3d::translation(const OdGeVector3d& v)
{
    return OdGeMatrix3d().setToTranslation(v);
}

OdGeMatrix3d OdGeMatrix3d::scaling(double scale, const OdGePoint3d& center)
{
    return OdGeMatrix3d().setToScaling(scale, center);
}

OdGeMatrix3d OdGeMatrix3d::rotation(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
    return OdGeMatrix3d().setToRotation(angle, axis, center);
}

OdGeMatrix3d OdGeMatrix3d::mirroring(const OdGePlane& plane)
{
    return OdGeMatrix3d().setToMirroring(plane);
}

OdGePoint3d operator*(const OdGeMatrix3d& m, const OdGePoint3d& p)
{
    const auto& e = m.entry;
    const double x = e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3];
    const double y = e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3];
    const double z = e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3];
    const double w = e[3][0] * p.x + e[3][1] * p.y + e[3][2] * p.z + e[3][3];
    // An affine matrix gives w = 1 and needs no division. With w = 0 the point has no finite
    // image, and the undivided coordinates are returned instead.
    if (w != 1.0 && w != 0.0)
        return {x / w, y / w, z / w};
    return {x, y, z};
}

// Uses the linear part only, so translation and perspective have no effect. Under uneven scaling a
// transformed normal is in general no longer perpendicular to its transformed plane.
OdGeVector3d operator*(const OdGeMatrix3d& m, const OdGeVector3d& v)
{
    const auto& e = m.entry;
    return {e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z, e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z,
            e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z};
}

OdGePoint3d& OdGePoint3d::transformBy(const OdGeMatrix3d& m)
{
    return *this = m * *this;
}

OdGePoint3d& OdGePoint3d::rotateBy(double angle, const OdGeVector3d& axis, const OdGePoint3d& center)
{
    return transformBy(OdGeMatrix3d::rotation(angle, axis, center));
}

OdGePoint3d& OdGePoint3d::mirror(const OdGePlane& plane)
{
    return transformBy(OdGeMatrix3d::mirroring(plane));
}

OdGePoint3d OdGePoint3d::orthoProject(const OdGePlane& plane) const
{
    return plane.closestPointTo(*this);
}

OdGePoint3d OdGePoint3d::project(const OdGePlane& plane, const OdGeVector3d& dir) const
{
    OdGePoint3d result;
    // When the plane reports no projection, the point comes back unchanged, which a caller cannot
    // tell from a point already in the plane.
    if (!plane.project(*this, dir, result))
        return *this;
    return result;
}

OdGeVector3d& OdGeVector3d::transformBy(const OdGeMatrix3d& m)
{
    return *this = m * *this;
}

OdGeVector3d& OdGeVector3d::rotateBy(double angle, const OdGeVector3d& axis)
{
    return transformBy(OdGeMatrix3d::rotation(angle, axis));
}

OdGeVector3d& OdGeVector3d::mirror(const OdGeVector3d& planeNormal)
{
    const OdGeVector3d n = planeNormal.normal();
    // Takes away twice the part along the normal, without building a matrix: (1, 2, 3) mirrored
    // with normal (0, 0, 1) becomes (1, 2, -3). The dot product is evaluated before the vector
    // changes.
    return *this -= n * (2.0 * dotProduct(n));
}
