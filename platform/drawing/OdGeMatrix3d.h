#pragma once

// Affine transformations of 3-D space as 4x4 matrices acting on column
// vectors: a point p maps to M * p, and A * B applies B first.

#include "drawing/OdGe.h"

class OdGeLine3d;

class OdGeMatrix3d
{
public:
    double entry[4][4];

    OdGeMatrix3d();  // identity

    static const OdGeMatrix3d kIdentity;

    double operator()(int row, int column) const { return entry[row][column]; }
    double& operator()(int row, int column) { return entry[row][column]; }

    OdGeMatrix3d& setToIdentity();
    bool isEqualTo(const OdGeMatrix3d& m, const OdGeTol& tol = OdGeContext::gTol) const;
    bool operator==(const OdGeMatrix3d& m) const { return isEqualTo(m); }
    bool operator!=(const OdGeMatrix3d& m) const { return !isEqualTo(m); }

    OdGeMatrix3d operator*(const OdGeMatrix3d& m) const;
    OdGeMatrix3d& operator*=(const OdGeMatrix3d& m);
    OdGeMatrix3d& preMultBy(const OdGeMatrix3d& left);    // this = left * this
    OdGeMatrix3d& postMultBy(const OdGeMatrix3d& right);  // this = this * right
    OdGeMatrix3d& setToProduct(const OdGeMatrix3d& a, const OdGeMatrix3d& b);

    // Inversion of the full 4x4 matrix. The checked form answers false and
    // leaves the result alone when the matrix is singular under tol; the
    // others raise the library's invalid-input error in that case.
    bool inverse(OdGeMatrix3d& result, double tol) const;
    OdGeMatrix3d inverse(const OdGeTol& tol = OdGeContext::gTol) const;
    OdGeMatrix3d& invert(const OdGeTol& tol = OdGeContext::gTol);
    bool isSingular(const OdGeTol& tol = OdGeContext::gTol) const;

    OdGeMatrix3d transpose() const;
    OdGeMatrix3d& transposeIt();

    // Determinant of the linear (upper-left 3x3) part.
    double det() const;
    // The largest factor by which the matrix stretches a unit vector along
    // a coordinate axis.
    double scale() const;
    // Orthogonal axes all scaled by the same factor (mirroring allowed).
    bool isUniScaledOrtho(const OdGeTol& tol = OdGeContext::gTol) const;
    // Orthogonal axes, each with its own scale.
    bool isScaledOrtho(const OdGeTol& tol = OdGeContext::gTol) const;
    bool isPerspective(const OdGeTol& tol = OdGeContext::gTol) const;

    OdGeVector3d translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    OdGeMatrix3d& setTranslation(const OdGeVector3d& v);

    OdGeMatrix3d& setToTranslation(const OdGeVector3d& v);
    OdGeMatrix3d& setToScaling(double scale, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    OdGeMatrix3d& setToScaling(const OdGeVector3d& scales, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    // Counter-clockwise when looking down the axis towards the center.
    OdGeMatrix3d& setToRotation(double angle, const OdGeVector3d& axis,
                                const OdGePoint3d& center = OdGePoint3d::kOrigin);
    OdGeMatrix3d& setToMirroring(const OdGePlane& plane);
    OdGeMatrix3d& setToMirroring(const OdGePoint3d& point);
    // Reflection in a line in space: a half turn about it.
    OdGeMatrix3d& setToMirroring(const OdGeLine3d& line);
    // Parallel projection along dir onto the plane.
    OdGeMatrix3d& setToProjection(const OdGePlane& plane, const OdGeVector3d& dir);

    // Columns are the axes, the last column the origin: maps coordinates in
    // that system to world coordinates.
    OdGeMatrix3d& setCoordSystem(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                                 const OdGeVector3d& yAxis, const OdGeVector3d& zAxis);
    void getCoordSystem(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis,
                        OdGeVector3d& zAxis) const;
    // Maps the "from" system onto the "to" system.
    OdGeMatrix3d& setToAlignCoordSys(const OdGePoint3d& fromOrigin, const OdGeVector3d& fromXAxis,
                                     const OdGeVector3d& fromYAxis, const OdGeVector3d& fromZAxis,
                                     const OdGePoint3d& toOrigin, const OdGeVector3d& toXAxis,
                                     const OdGeVector3d& toYAxis, const OdGeVector3d& toZAxis);

    // The object coordinate system of a planar entity: its x axis follows
    // the arbitrary-axis rule of the drawing format (see planeAxes), its z
    // axis is the normal, its origin the world origin or the plane's point.
    OdGeMatrix3d& setToPlaneToWorld(const OdGeVector3d& normal);
    OdGeMatrix3d& setToPlaneToWorld(const OdGePlane& plane);
    OdGeMatrix3d& setToWorldToPlane(const OdGeVector3d& normal);
    OdGeMatrix3d& setToWorldToPlane(const OdGePlane& plane);
    static OdGeMatrix3d planeToWorld(const OdGeVector3d& normal);
    static OdGeMatrix3d worldToPlane(const OdGeVector3d& normal);
    static OdGeMatrix3d translation(const OdGeVector3d& v);
    static OdGeMatrix3d scaling(double scale, const OdGePoint3d& center = OdGePoint3d::kOrigin);
    static OdGeMatrix3d rotation(double angle, const OdGeVector3d& axis,
                                 const OdGePoint3d& center = OdGePoint3d::kOrigin);
    static OdGeMatrix3d mirroring(const OdGePlane& plane);

    // The unit x and y axes of the arbitrary-axis rule for a normal: when
    // the normal lies within 1/64 of the world z axis in both x and y, the
    // x axis is world y cross normal, otherwise world z cross normal.
    static void planeAxes(const OdGeVector3d& normal, OdGeVector3d& xAxis, OdGeVector3d& yAxis);
};

OdGePoint3d operator*(const OdGeMatrix3d& m, const OdGePoint3d& p);
OdGeVector3d operator*(const OdGeMatrix3d& m, const OdGeVector3d& v);
