/*
 * Keeps a plane rectangle as a minimum and a maximum corner and grows it point by point. Emptiness
 * has no flag: it is the state where the minimum lies above the maximum, so adding points needs no
 * first-point case, while expandBy, inflate, translate and addExt test validity before using the
 * corners. set and the two-point constructor store corners as given, so corners in unknown order
 * belong in comparingSet.
 */
#pragma once

// Axis-aligned rectangles; the same rules as OdGeExtents3d.

#include "drawing/OdGe.h"

#include <vector>

class OdGeExtents2d
{
public:
    OdGeExtents2d() : m_min(1e20, 1e20), m_max(-1e20, -1e20) {}
    OdGeExtents2d(const OdGePoint2d& minPoint, const OdGePoint2d& maxPoint) : m_min(minPoint), m_max(maxPoint) {}

    static const OdGeExtents2d kInvalid;

    const OdGePoint2d& minPoint() const { return m_min; }
    const OdGePoint2d& maxPoint() const { return m_max; }
    void set(const OdGePoint2d& minPoint, const OdGePoint2d& maxPoint)
    {
        m_min = minPoint;
        m_max = maxPoint;
    }
    void comparingSet(const OdGePoint2d& p1, const OdGePoint2d& p2)
    {
        m_min.set(std::fmin(p1.x, p2.x), std::fmin(p1.y, p2.y));
        m_max.set(std::fmax(p1.x, p2.x), std::fmax(p1.y, p2.y));
    }
    void reset() { *this = OdGeExtents2d(); }

    // A single point is valid, since equal corners pass the test.
    bool isValidExtents() const { return m_min.x <= m_max.x && m_min.y <= m_max.y; }

    OdGeExtents2d& addPoint(const OdGePoint2d& p)
    {
        // The tests are independent, not if/else, because one point may move both corners: adding
        // (3, 4) to an empty box sets minimum and maximum to (3, 4). A NaN coordinate fails both
        // of its tests and changes nothing.
        if (p.x < m_min.x) m_min.x = p.x;
        if (p.y < m_min.y) m_min.y = p.y;
        if (p.x > m_max.x) m_max.x = p.x;
        if (p.y > m_max.y) m_max.y = p.y;
        return *this;
    }
    OdGeExtents2d& addPoints(const std::vector<OdGePoint2d>& points)
    {
        for (const OdGePoint2d& p : points)
            addPoint(p);
        return *this;
    }
    OdGeExtents2d& addExt(const OdGeExtents2d& e)
    {
        // Without this test the corners of an empty box would count as real points and stretch
        // this one to 1e20 both ways.
        if (e.isValidExtents()) {
            addPoint(e.m_min);
            addPoint(e.m_max);
        }
        return *this;
    }

    // For an empty box the sums cancel and this gives (0, 0), so test validity first where that
    // matters.
    OdGePoint2d center() const { return {(m_min.x + m_max.x) / 2, (m_min.y + m_max.y) / 2}; }
    OdGeVector2d diagonal() const { return m_max - m_min; }

    bool contains(const OdGePoint2d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        const double t = tol.equalPoint();
        return p.x >= m_min.x - t && p.x <= m_max.x + t && p.y >= m_min.y - t && p.y <= m_max.y + t;
    }
    bool contains(const OdGeExtents2d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return isValidExtents() && e.isValidExtents() && contains(e.m_min, tol) && contains(e.m_max, tol);
    }
    bool intersects(const OdGeExtents2d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        const double t = tol.equalPoint();
        // Two ranges overlap when each begins no later than the other ends: [0, 2] and [2, 5]
        // pass, so touching counts.
        return isValidExtents() && e.isValidExtents() && m_min.x <= e.m_max.x + t && e.m_min.x <= m_max.x + t
               && m_min.y <= e.m_max.y + t && e.m_min.y <= m_max.y + t;
    }
    bool isDisjoint(const OdGeExtents2d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return !intersects(e, tol);
    }
    bool isEqualTo(const OdGeExtents2d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return m_min.isEqualTo(e.m_min, tol) && m_max.isEqualTo(e.m_max, tol);
    }

    // Adds the box moved by v: the space the box sweeps when it is moved.
    OdGeExtents2d& expandBy(const OdGeVector2d& v)
    {
        if (isValidExtents()) {
            // Both moved corners are taken before either is added. For (0, 0)-(2, 2) and v = (5,
            // 0) they are (5, 0) and (7, 2); taking b after adding a would give (10, 2).
            const OdGePoint2d a = m_min + v, b = m_max + v;
            addPoint(a);
            addPoint(b);
        }
        return *this;
    }
    // Widens by d on every side.
    OdGeExtents2d& inflate(double d)
    {
        if (isValidExtents()) {
            // A negative d shrinks the box. Past half a side the corners cross and it turns
            // invalid: 0 to 4 with d = -3 becomes 3 to 1.
            m_min -= OdGeVector2d(d, d);
            m_max += OdGeVector2d(d, d);
        }
        return *this;
    }
    OdGeExtents2d& translate(const OdGeVector2d& v)
    {
        if (isValidExtents()) {
            m_min += v;
            m_max += v;
        }
        return *this;
    }
    // The rectangle around the four transformed corners.
    OdGeExtents2d& transformBy(const OdGeMatrix2d& m);

private:
    OdGePoint2d m_min;
    OdGePoint2d m_max;
};
