/*
 * Small value types for plane and space geometry, with double components that callers read and
 * write directly. The operators keep positions and directions apart: a point less a point is a
 * vector, a point plus a vector is a point, and two points cannot be added. Comparisons go through
 * an OdGeTol, and a call that passes none reads OdGeContext::gTol at that moment, so changing gTol
 * shifts those results, == included. normalize(), rotateBy() and set() change the object and
 * return it, while normal(), perpVector() and orthoProject() leave it alone and give a new value.
 */
#pragma once

// Basic geometry of the drawing library: tolerances, 2-D and 3-D points and
// vectors. Matrices, extents and curves build on these in their own headers.

#include <cmath>

// Declaring the names is enough, since they are used here by reference; the headers that build on
// this one need not be included.
class OdGeMatrix2d;
class OdGeMatrix3d;
class OdGePlane;

// Two absolute thresholds: the point one for distances between positions, the vector one for
// lengths and for products of unit vectors, where it acts like a small angle in radians.
class OdGeTol
{
public:
    // Not explicit, so a plain number can stand for a tolerance and sets both thresholds:
    // isZeroLength(1e-6) compares the length with 1e-6.
    OdGeTol(double t = 1.e-10) : m_equalPoint(t), m_equalVector(t) {}
    OdGeTol(double point, double vector) : m_equalPoint(point), m_equalVector(vector) {}

    double equalPoint() const { return m_equalPoint; }
    double equalVector() const { return m_equalVector; }
    void setEqualPoint(double t) { m_equalPoint = t; }
    void setEqualVector(double t) { m_equalVector = t; }

private:
    double m_equalPoint;
    double m_equalVector;
};

struct OdGeContext
{
    // The tolerance used wherever a caller does not pass one.
    static OdGeTol gTol;
    // For telling tiny from zero: with it a 2-D vector of length 1e-200 is still normalized, while
    // gTol's initial 1e-10 would leave it as it is.
    static OdGeTol gZeroTol;
};

class OdGeVector2d
{
public:
    double x = 0.0;
    double y = 0.0;

    OdGeVector2d() = default;
    constexpr OdGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    // hypot avoids overflow in the squares: components of 1e200 still give a finite length, while
    // lengthSqrd() gives infinity.
    double length() const { return std::hypot(x, y); }
    double lengthSqrd() const { return x * x + y * y; }
    double dotProduct(const OdGeVector2d& v) const { return x * v.x + y * v.y; }
    // The z component of the 3-D cross product: positive when v lies counter-clockwise of this
    // vector, negative when clockwise. (1, 0) with (0, 1) gives 1.
    double crossProduct(const OdGeVector2d& v) const { return x * v.y - y * v.x; }
    double angle() const
    {
        // atan2 answers from -pi to pi, so a negative angle is moved up by one turn: (0, -1) gives
        // -pi/2, returned as 3 pi/2.
        const double a = std::atan2(y, x);
        return a < 0.0 ? a + 2.0 * M_PI : a;
    }
    // A vector no longer than the tolerance stays as it was instead of being divided by nearly
    // zero. The result therefore has length 1 only if there was a direction to keep; a caller that
    // depends on it tests isZeroLength() afterwards.
    OdGeVector2d& normalize(const OdGeTol& tol = OdGeContext::gTol)
    {
        const double len = length();
        if (len > tol.equalVector()) {
            x /= len;
            y /= len;
        }
        return *this;
    }
    OdGeVector2d normal(const OdGeTol& tol = OdGeContext::gTol) const
    {
        OdGeVector2d v(*this);
        return v.normalize(tol);
    }
    bool isZeroLength(const OdGeTol& tol = OdGeContext::gTol) const
    {
        return length() <= tol.equalVector();
    }
    bool isEqualTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return std::hypot(x - v.x, y - v.y) <= tol.equalVector();
    }

    // The angle from this vector to v, counter-clockwise, 0 to 2 pi.
    double angleTo(const OdGeVector2d& v) const
    {
        // The lengths cancel inside atan2, so neither vector has to be a unit vector. From (0, 1)
        // to (1, 0) the products are -1 and 0, giving -pi/2, returned as 3 pi/2.
        const double a = std::atan2(crossProduct(v), dotProduct(v));
        return a < 0.0 ? a + 2.0 * M_PI : a;
    }
    // A quarter turn counter-clockwise, length kept: (3, 0) gives (0, 3).
    OdGeVector2d perpVector() const { return {-y, x}; }
    OdGeVector2d& rotateBy(double angle)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        // The new x waits in xx because the line for y still needs the old one.
        const double xx = x * c - y * s;
        y = x * s + y * c;
        x = xx;
        return *this;
    }
    OdGeVector2d& transformBy(const OdGeMatrix2d& m);
    bool isParallelTo(const OdGeVector2d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        // The cross product of unit vectors is the sine of the angle between them, so opposite
        // directions count as parallel too. A vector too short to normalize gives a product within
        // the tolerance and passes as well.
        return std::fabs(normal(tol).crossProduct(v.normal(tol))) <= tol.equalVector();
    }

    OdGeVector2d operator-() const { return {-x, -y}; }
    OdGeVector2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
    OdGeVector2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
    OdGeVector2d operator*(double s) const { return {x * s, y * s}; }
    OdGeVector2d operator/(double s) const { return {x / s, y / s}; }
    OdGeVector2d& operator+=(const OdGeVector2d& v) { x += v.x; y += v.y; return *this; }
    OdGeVector2d& operator-=(const OdGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    OdGeVector2d& operator*=(double s) { x *= s; y *= s; return *this; }
    // Equal within gTol, not bit for bit, and so not transitive: with 1e-10, the x values 0,
    // 0.8e-10 and 1.6e-10 match their neighbours, yet the first and last differ. Don't build
    // hashing or sorting on it.
    bool operator==(const OdGeVector2d& v) const { return isEqualTo(v); }
    bool operator!=(const OdGeVector2d& v) const { return !isEqualTo(v); }

    static const OdGeVector2d kIdentity;
    static const OdGeVector2d kXAxis;
    static const OdGeVector2d kYAxis;
};

class OdGePoint2d
{
public:
    double x = 0.0;
    double y = 0.0;

    OdGePoint2d() = default;
    constexpr OdGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    OdGePoint2d& set(double xx, double yy) { x = xx; y = yy; return *this; }
    double distanceTo(const OdGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    OdGeVector2d asVector() const { return {x, y}; }
    bool isEqualTo(const OdGePoint2d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }

    OdGePoint2d& transformBy(const OdGeMatrix2d& m);
    // Turns the offset from center and adds it back: (3, 1) about (1, 1) by pi/2 has offset (2,
    // 0), which becomes (0, 2), so the point lands on (1, 3).
    OdGePoint2d& rotateBy(double angle, const OdGePoint2d& center = kOrigin)
    {
        *this = center + (*this - center).rotateBy(angle);
        return *this;
    }

    OdGePoint2d operator+(const OdGeVector2d& v) const { return {x + v.x, y + v.y}; }
    OdGePoint2d operator-(const OdGeVector2d& v) const { return {x - v.x, y - v.y}; }
    OdGeVector2d operator-(const OdGePoint2d& p) const { return {x - p.x, y - p.y}; }
    OdGePoint2d& operator+=(const OdGeVector2d& v) { x += v.x; y += v.y; return *this; }
    OdGePoint2d& operator-=(const OdGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    bool operator==(const OdGePoint2d& p) const { return isEqualTo(p); }
    bool operator!=(const OdGePoint2d& p) const { return !isEqualTo(p); }

    static const OdGePoint2d kOrigin;
};

class OdGeVector3d
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    OdGeVector3d() = default;
    constexpr OdGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    OdGeVector3d& set(double xx, double yy, double zz) { x = xx; y = yy; z = zz; return *this; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const OdGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed, so the order matters: kXAxis with kYAxis gives kZAxis, and swapping them gives
    // its opposite.
    OdGeVector3d crossProduct(const OdGeVector3d& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    OdGeVector3d& normalize(const OdGeTol& tol = OdGeContext::gTol)
    {
        const double len = length();
        if (len > tol.equalVector()) {
            x /= len;
            y /= len;
            z /= len;
        }
        return *this;
    }
    OdGeVector3d normal(const OdGeTol& tol = OdGeContext::gTol) const
    {
        OdGeVector3d v(*this);
        return v.normalize(tol);
    }
    bool isZeroLength(const OdGeTol& tol = OdGeContext::gTol) const
    {
        return length() <= tol.equalVector();
    }
    bool isEqualTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return (*this - v).length() <= tol.equalVector();
    }
    bool isParallelTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return normal(tol).crossProduct(v.normal(tol)).length() <= tol.equalVector();
    }
    bool isPerpendicularTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        // The cosine of the angle between the directions, near 0 at a right angle. A vector too
        // short to normalize passes here just as it does in isParallelTo().
        return std::fabs(normal(tol).dotProduct(v.normal(tol))) <= tol.equalVector();
    }
    // The angle between the two vectors, 0 to pi.
    double angleTo(const OdGeVector3d& v) const
    {
        // Sine and cosine parts together stay accurate near 0 and pi, where an arc cosine of the
        // dot product would lose digits, and no unit vectors are needed.
        return std::atan2(crossProduct(v).length(), dotProduct(v));
    }
    // The angle from this vector to v, 0 to 2 pi, measured counter-clockwise
    // when looking down the reference vector.
    double angleTo(const OdGeVector3d& v, const OdGeVector3d& reference) const
    {
        double a = angleTo(v);
        // A cross product pointing against reference means the turn goes the long way round: from
        // X to -Y about Z, pi/2 becomes 3 pi/2. Exactly opposite vectors have a zero cross product
        // and stay at pi.
        if (crossProduct(v).dotProduct(reference) < 0.0)
            a = 2.0 * M_PI - a;
        return a;
    }
    // A vector perpendicular to this one.
    OdGeVector3d perpVector() const
    {
        // The cross product with Z vanishes for a vector along Z, so one with small x and y is
        // crossed with Y instead: (0, 0, 1) gives (1, 0, 0).
        OdGeVector3d axis = std::fabs(x) < 1.0 / 64 && std::fabs(y) < 1.0 / 64 ? kYAxis : kZAxis;
        return axis.crossProduct(*this).normal();
    }

    bool isCodirectionalTo(const OdGeVector3d& v, const OdGeTol& tol = OdGeContext::gTol) const
    {
        // Lengths don't matter but the sense does: (1, 0, 0) and (-1, 0, 0) are parallel, yet fail
        // here because their difference has length 2.
        return normal(tol).isEqualTo(v.normal(tol), tol);
    }
    OdGeVector3d& transformBy(const OdGeMatrix3d& m);
    // Rotation about an axis through the origin, counter-clockwise when
    // looking down the axis.
    OdGeVector3d& rotateBy(double angle, const OdGeVector3d& axis);
    // Reflection in the plane through the origin with the given normal.
    OdGeVector3d& mirror(const OdGeVector3d& planeNormal);
    // The part of this vector that lies in the plane with the given normal.
    OdGeVector3d orthoProject(const OdGeVector3d& planeNormal) const
    {
        // With a unit normal, n times the dot product is exactly the part along it: (1, 2, 3) with
        // the normal (0, 0, 5) leaves (1, 2, 0).
        const OdGeVector3d n = planeNormal.normal();
        return *this - n * dotProduct(n);
    }
    OdGeVector2d convert2d() const { return {x, y}; }

    OdGeVector3d operator-() const { return {-x, -y, -z}; }
    OdGeVector3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    OdGeVector3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    OdGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    OdGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    OdGeVector3d& operator+=(const OdGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    OdGeVector3d& operator-=(const OdGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    OdGeVector3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const OdGeVector3d& v) const { return isEqualTo(v); }
    bool operator!=(const OdGeVector3d& v) const { return !isEqualTo(v); }

    static const OdGeVector3d kIdentity;
    static const OdGeVector3d kXAxis;
    static const OdGeVector3d kYAxis;
    static const OdGeVector3d kZAxis;
};

inline OdGeVector3d operator*(double s, const OdGeVector3d& v) { return v * s; }
inline OdGeVector2d operator*(double s, const OdGeVector2d& v) { return v * s; }

class OdGePoint3d
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    OdGePoint3d() = default;
    constexpr OdGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    OdGePoint3d& set(double xx, double yy, double zz) { x = xx; y = yy; z = zz; return *this; }
    double distanceTo(const OdGePoint3d& p) const { return (*this - p).length(); }
    OdGeVector3d asVector() const { return {x, y, z}; }
    OdGePoint2d convert2d() const { return {x, y}; }
    // Positions are held against equalPoint(), so setEqualPoint() on gTol loosens this test
    // without touching the vector comparisons.
    bool isEqualTo(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }

    OdGePoint3d& transformBy(const OdGeMatrix3d& m);
    OdGePoint3d& rotateBy(double angle, const OdGeVector3d& axis, const OdGePoint3d& center = kOrigin);
    OdGePoint3d& mirror(const OdGePlane& plane);
    // The foot of the perpendicular from this point on the plane.
    OdGePoint3d orthoProject(const OdGePlane& plane) const;
    // This point moved along dir until it meets the plane; itself when dir
    // lies in the plane.
    OdGePoint3d project(const OdGePlane& plane, const OdGeVector3d& dir) const;

    OdGePoint3d operator+(const OdGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    OdGePoint3d operator-(const OdGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    OdGeVector3d operator-(const OdGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    OdGePoint3d& operator+=(const OdGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    OdGePoint3d& operator-=(const OdGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    bool operator==(const OdGePoint3d& p) const { return isEqualTo(p); }
    bool operator!=(const OdGePoint3d& p) const { return !isEqualTo(p); }

    static const OdGePoint3d kOrigin;
};
