#pragma once

// Axis-aligned boxes. A new box is empty: its minimum is (1e20, ...) and its
// maximum (-1e20, ...), so the first added point sets both corners. A box is
// valid when its minimum is not above its maximum on any axis; a NaN
// coordinate makes it invalid.

#include "drawing/OdGe.h"

#include <vector>

class OdGeExtents3d
{
public:
    OdGeExtents3d() : m_min(1e20, 1e20, 1e20), m_max(-1e20, -1e20, -1e20) {}
    OdGeExtents3d(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint) : m_min(minPoint), m_max(maxPoint) {}

    static const OdGeExtents3d kInvalid;

    const OdGePoint3d& minPoint() const { return m_min; }
    const OdGePoint3d& maxPoint() const { return m_max; }
    void set(const OdGePoint3d& minPoint, const OdGePoint3d& maxPoint)
    {
        m_min = minPoint;
        m_max = maxPoint;
    }
    // The box spanned by two opposite corners in any order.
    void comparingSet(const OdGePoint3d& p1, const OdGePoint3d& p2)
    {
        m_min.set(std::fmin(p1.x, p2.x), std::fmin(p1.y, p2.y), std::fmin(p1.z, p2.z));
        m_max.set(std::fmax(p1.x, p2.x), std::fmax(p1.y, p2.y), std::fmax(p1.z, p2.z));
    }
    void reset() { *this = OdGeExtents3d(); }

    bool isValidExtents() const { return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z; }

    OdGeExtents3d& addPoint(const OdGePoint3d& p)
    {
        if (p.x < m_min.x) m_min.x = p.x;
        if (p.y < m_min.y) m_min.y = p.y;
        if (p.z < m_min.z) m_min.z = p.z;
        if (p.x > m_max.x) m_max.x = p.x;
        if (p.y > m_max.y) m_max.y = p.y;
        if (p.z > m_max.z) m_max.z = p.z;
        return *this;
    }
    OdGeExtents3d& addPoints(const std::vector<OdGePoint3d>& points)
    {
        for (const OdGePoint3d& p : points)
            addPoint(p);
        return *this;
    }
    // Adding an invalid box changes nothing.
    OdGeExtents3d& addExt(const OdGeExtents3d& e)
    {
        if (e.isValidExtents()) {
            addPoint(e.m_min);
            addPoint(e.m_max);
        }
        return *this;
    }

    OdGePoint3d center() const
    {
        return {(m_min.x + m_max.x) / 2, (m_min.y + m_max.y) / 2, (m_min.z + m_max.z) / 2};
    }
    OdGeVector3d diagonal() const { return m_max - m_min; }

    bool contains(const OdGePoint3d& p, const OdGeTol& tol = OdGeContext::gTol) const
    {
        const double t = tol.equalPoint();
        return p.x >= m_min.x - t && p.x <= m_max.x + t && p.y >= m_min.y - t && p.y <= m_max.y + t
               && p.z >= m_min.z - t && p.z <= m_max.z + t;
    }
    bool contains(const OdGeExtents3d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return isValidExtents() && e.isValidExtents() && contains(e.m_min, tol) && contains(e.m_max, tol);
    }
    // True when the boxes share at least a point (touching counts).
    bool intersects(const OdGeExtents3d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        const double t = tol.equalPoint();
        return isValidExtents() && e.isValidExtents() && m_min.x <= e.m_max.x + t && e.m_min.x <= m_max.x + t
               && m_min.y <= e.m_max.y + t && e.m_min.y <= m_max.y + t && m_min.z <= e.m_max.z + t
               && e.m_min.z <= m_max.z + t;
    }
    bool isDisjoint(const OdGeExtents3d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return !intersects(e, tol);
    }
    bool isEqualTo(const OdGeExtents3d& e, const OdGeTol& tol = OdGeContext::gTol) const
    {
        return m_min.isEqualTo(e.m_min, tol) && m_max.isEqualTo(e.m_max, tol);
    }

    // Adds the box moved by v: the space the box sweeps when it is moved.
    OdGeExtents3d& expandBy(const OdGeVector3d& v)
    {
        if (isValidExtents()) {
            const OdGePoint3d a = m_min + v, b = m_max + v;
            addPoint(a);
            addPoint(b);
        }
        return *this;
    }
    // Widens by d on every side.
    OdGeExtents3d& inflate(double d)
    {
        if (isValidExtents()) {
            m_min -= OdGeVector3d(d, d, d);
            m_max += OdGeVector3d(d, d, d);
        }
        return *this;
    }
    OdGeExtents3d& translate(const OdGeVector3d& v)
    {
        if (isValidExtents()) {
            m_min += v;
            m_max += v;
        }
        return *this;
    }
    // The box around the eight transformed corners.
    OdGeExtents3d& transformBy(const OdGeMatrix3d& m);

private:
    OdGePoint3d m_min;
    OdGePoint3d m_max;
};
