#pragma once

// A non-uniform rational B-spline: degree, control points, a knot vector of
// control points + degree + 1 values that never decrease, and optional
// weights (none means all 1). The parameter runs from knot[degree] to
// knot[count], where count is the number of control points.

#include "drawing/OdGeCurve3d.h"

class OdGeNurbCurve3d : public OdGeCurve3d
{
public:
    OdGeNurbCurve3d() = default;  // invalid until set
    OdGeNurbCurve3d(int degree, const std::vector<double>& knots, const std::vector<OdGePoint3d>& controlPoints,
                    const std::vector<double>& weights = {});

    // False (and the curve invalid) when the counts do not fit, the knots
    // decrease, the parameter range is empty or a weight is not positive.
    bool set(int degree, const std::vector<double>& knots, const std::vector<OdGePoint3d>& controlPoints,
             const std::vector<double>& weights = {});
    bool isValid() const { return m_valid; }

    int degree() const { return m_degree; }
    int numControlPoints() const { return static_cast<int>(m_points.size()); }
    const std::vector<OdGePoint3d>& controlPoints() const { return m_points; }
    const std::vector<double>& knots() const { return m_knots; }
    const std::vector<double>& weights() const { return m_weights; }
    bool isRational() const;

    Type type() const override { return kNurbCurve; }
    std::unique_ptr<OdGeCurve3d> copy() const override { return std::make_unique<OdGeNurbCurve3d>(*this); }
    double startParam() const override;
    double endParam() const override;
    // de Boor's algorithm on the weighted control points; parameters
    // outside the range clamp to it.
    OdGePoint3d evalPoint(double param) const override;
    OdGeVector3d firstDeriv(double param) const override;
    OdGeVector3d secondDeriv(double param) const override;
    using OdGeCurve3d::isPeriodic;
    bool isPeriodic(double& period) const override;
    bool isPlanar(OdGePlane& plane, const OdGeTol& tol = OdGeContext::gTol) const override;
    OdGeCurve3d& transformBy(const OdGeMatrix3d& m) override;
    std::vector<double> sampleParams(double from, double to) const override;

private:
    int span(double t) const;
    // Derivatives 0..2 of the weighted curve and of the weight at t.
    void homogeneousDerivs(double t, OdGeVector3d d[3], double w[3]) const;

    int m_degree = 0;
    std::vector<double> m_knots;
    std::vector<OdGePoint3d> m_points;
    std::vector<double> m_weights;
    bool m_valid = false;
};
