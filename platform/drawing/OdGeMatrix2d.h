/*
 * Declares a plain value type whose entries callers may read and write directly. The setTo
 * functions overwrite the whole matrix and return it, so calls can be chained. Operators at the
 * end apply a matrix to points and vectors as two separate overloads, because only points are
 * moved by the translation.
 */
#pragma once

// Affine transformations of the plane as 3x3 matrices acting on column
// vectors; A * B applies B first.

#include "drawing/OdGe.h"

class OdGeMatrix2d
{
public:
    // Indexed by row, then column; the translation sits in entry[0][2] and entry[1][2].
    double entry[3][3];

    OdGeMatrix2d();  // identity

    static const OdGeMatrix2d kIdentity;

    OdGeMatrix2d& setToIdentity();
    bool isEqualTo(const OdGeMatrix2d& m, const OdGeTol& tol = OdGeContext::gTol) const;
    // Tolerant rather than exact, so two matrices that each equal a third need not equal one
    // another.
    bool operator==(const OdGeMatrix2d& m) const { return isEqualTo(m); }
    bool operator!=(const OdGeMatrix2d& m) const { return !isEqualTo(m); }

    OdGeMatrix2d operator*(const OdGeMatrix2d& m) const;
    OdGeMatrix2d& operator*=(const OdGeMatrix2d& m);

    // See OdGeMatrix3d::inverse.
    bool inverse(OdGeMatrix2d& result, double tol) const;
    // Raises an error for a singular matrix, where the overload above returns false.
    OdGeMatrix2d inverse(const OdGeTol& tol = OdGeContext::gTol) const;
    OdGeMatrix2d& invert(const OdGeTol& tol = OdGeContext::gTol);
    double det() const;
    double scale() const;

    OdGeVector2d translation() const { return {entry[0][2], entry[1][2]}; }
    OdGeMatrix2d& setToTranslation(const OdGeVector2d& v);
    OdGeMatrix2d& setToRotation(double angle, const OdGePoint2d& center = OdGePoint2d::kOrigin);
    OdGeMatrix2d& setToScaling(double scale, const OdGePoint2d& center = OdGePoint2d::kOrigin);
    OdGeMatrix2d& setToMirroring(const OdGePoint2d& point);
    // Reflection in the line through point along direction.
    OdGeMatrix2d& setToMirroring(const OdGePoint2d& point, const OdGeVector2d& direction);
    OdGeMatrix2d& setCoordSystem(const OdGePoint2d& origin, const OdGeVector2d& xAxis, const OdGeVector2d& yAxis);
    // Reads back what setCoordSystem stored, so the axes carry any scale or skew in the matrix.
    void getCoordSystem(OdGePoint2d& origin, OdGeVector2d& xAxis, OdGeVector2d& yAxis) const;
};

OdGePoint2d operator*(const OdGeMatrix2d& m, const OdGePoint2d& p);
OdGeVector2d operator*(const OdGeMatrix2d& m, const OdGeVector2d& v);
