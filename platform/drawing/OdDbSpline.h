#pragma once

// SPLINE: a NURBS curve (degree, knots, control points, weights) and, when it
// was drawn through points, its fit data (fit points, tolerance, end
// tangents). Setting fit data computes the curve through the points. The
// parameter is the knot value.
//
// Indices out of range give eInvalidIndex.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbGroupView.h"

#include <vector>

class OdGeNurbCurve3d;

class OdDbSpline : public OdDbGroupView<OdDbCurve>
{
    ODRX_DECLARE_MEMBERS(OdDbSpline);

public:
    static constexpr const char* kMarker = "AcDbSpline";
    GroupOrder groupOrder(const QString& marker) const override;

    // The cubic curve drawing programs make through fit points that come
    // without control points (end tangents estimated where not given);
    // false when the points make no curve.
    static bool curveThroughFitPoints(const std::vector<OdGePoint3d>& fitPoints, const OdGeVector3d& startTangent,
                                      const OdGeVector3d& endTangent, OdGeNurbCurve3d& curve);

    int degree() const;
    bool isRational() const;
    bool isClosed() const override;
    bool isPeriodic() const override;
    bool isPlanar() const override;

    int numControlPoints() const;
    OdResult getControlPointAt(int index, OdGePoint3d& point) const;
    OdResult setControlPointAt(int index, const OdGePoint3d& point);
    // 1 for a spline without weights.
    double weightAt(int index) const;
    OdResult setWeightAt(int index, double weight);
    int numKnots() const;

    int numFitPoints() const;
    OdResult getFitPointAt(int index, OdGePoint3d& point) const;
    // Refits the curve.
    OdResult setFitPointAt(int index, const OdGePoint3d& point);
    bool hasFitData() const;
    // Drops the fit data and keeps the curve.
    void purgeFitData();

    void getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic, OdGePoint3dArray& controlPoints,
                      OdGeDoubleArray& knots, OdGeDoubleArray& weights, double& controlPtTol,
                      double& knotTol) const;
    // eInvalidInput (OdError) when the counts do not make a curve (knots =
    // control points + degree + 1, weights none or one per control point,
    // knots not decreasing). The fit data are dropped.
    void setNurbsData(int degree, bool rational, bool closed, bool periodic, const OdGePoint3dArray& controlPoints,
                      const OdGeDoubleArray& knots, const OdGeDoubleArray& weights, double controlPtTol = 1e-10,
                      double knotTol = 1e-10);
    // eNotApplicable when the spline has no fit data.
    OdResult getFitData(OdGePoint3dArray& fitPoints, int& degree, double& fitTolerance, bool& tangentsExist,
                        OdGeVector3d& startTangent, OdGeVector3d& endTangent) const;
    // Interpolates the points (chord-length parameters; zero tangents leave
    // the ends free). eInvalidInput (OdError) for fewer than two points.
    void setFitData(const OdGePoint3dArray& fitPoints, int degree, double fitTolerance,
                    const OdGeVector3d& startTangent, const OdGeVector3d& endTangent);

    // The curve as geometry; false when it has none.
    bool getGeNurbs(OdGeNurbCurve3d& curve) const;

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // Any affine transformation.
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    bool getCurvePath(OdDbCurvePath& path) const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

    // Everything the section holds.
    struct Data
    {
        int flags = 0;
        int degree = 3;
        std::vector<double> knots;
        std::vector<OdGePoint3d> controlPoints;
        std::vector<double> weights;
        std::vector<OdGePoint3d> fitPoints;
        OdGeVector3d startTangent;
        OdGeVector3d endTangent;
        double knotTol = 1e-10;
        double controlPtTol = 1e-10;
        double fitTol = 1e-10;
        OdGeVector3d normal;
    };
    Data data() const;
    // Rewrites the section from the data (counts and planarity follow).
    void setData(Data data);
};
typedef OdSmartPtr<OdDbSpline> OdDbSplinePtr;
