#pragma once

// The geometry of an entity as world-space curves, which the curve queries,
// snaps, intersections and extents of most entities share.
//
// A path is either one curve, whose parameters are the entity's parameters
// (a line, arc, ellipse, spline), or a chain of pieces where the parameter
// runs from i to i + 1 over piece i in proportion to the piece's own
// parameter (polyline segments: an arc segment in proportion to its angle).
// Outlines of entities that are not curves (the edges of a solid, the border
// of a viewport) are chains too.

#include "drawing/OdGeCurve3d.h"
#include "drawing/OdGePlane.h"

#include <memory>
#include <vector>

class OdDbCurvePath
{
public:
    OdDbCurvePath() = default;
    OdDbCurvePath(OdDbCurvePath&&) = default;
    OdDbCurvePath& operator=(OdDbCurvePath&&) = default;

    // One curve; its parameters are the path's.
    void setCurve(std::unique_ptr<OdGeCurve3d> curve);
    // Appends a piece of a chain.
    void appendPiece(std::unique_ptr<OdGeCurve3d> piece);
    // A closed chain ends where it started (closed polylines).
    void setClosed(bool closed) { m_closed = closed; }
    // Appends the pieces of another path to this one as a chain (the parts of
    // a block reference, the edges of a solid).
    void appendPath(OdDbCurvePath&& other);
    // Moves every piece; circular arcs become elliptical under non-uniform
    // scaling.
    void transformBy(const OdGeMatrix3d& m);
    // The plane of a planar entity, used for its area and planarity.
    void setPlane(const OdGePlane& plane) { m_plane = plane; m_hasPlane = true; }

    bool isEmpty() const { return m_pieces.empty(); }
    bool isChain() const { return m_chain; }
    size_t numPieces() const { return m_pieces.size(); }
    const OdGeCurve3d& piece(size_t i) const { return *m_pieces[i]; }
    bool hasPlane() const { return m_hasPlane; }
    const OdGePlane& plane() const { return m_plane; }

    double startParam() const;
    double endParam() const;
    bool isClosed() const;
    bool isPeriodic() const;
    bool isBounded() const;

    // False for a parameter outside the path (beyond a small tolerance).
    bool pointAt(double param, OdGePoint3d& point) const;
    // order 1 or 2, with respect to the path's parameter.
    bool derivAt(double param, int order, OdGeVector3d& deriv) const;
    // False when the point is not on the path.
    bool paramAt(const OdGePoint3d& point, double& param, const OdGeTol& tol = OdGeContext::gTol) const;
    // The length from the start to the parameter; false outside the path.
    bool distAt(double param, double& dist) const;
    // False for a distance below 0 or beyond the length.
    bool paramAtDist(double dist, double& param) const;
    double length() const;

    // The nearest point on the path; extend continues a single curve past
    // its ends (a chain's first and last pieces are continued outwards).
    OdGePoint3d closestPoint(const OdGePoint3d& p, bool extend, double* param = nullptr) const;
    OdGePoint3d closestPoint(const OdGePoint3d& p, const OdGeVector3d& direction, bool extend) const;

    // The area enclosed by the path closed by the chord from its end to its
    // start; false for an unbounded or non-planar path.
    bool area(double& value) const;

    OdGeExtents3d extents() const;

    // Points where this path meets other (on this path). Extension applies to
    // single curves, never to chains. With a projection direction the paths
    // are compared as seen along it.
    void intersectWith(const OdDbCurvePath& other, int extend, std::vector<OdGePoint3d>& points,
                       const OdGeVector3d* projectionDir = nullptr) const;

    // The snap points of each piece for a snap mode of odgeSnapPoints;
    // nearest gives the one nearest point of the whole path.
    void snapPoints(int mode, const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                    const OdGeVector3d* viewDir, std::vector<OdGePoint3d>& points) const;

private:
    // The piece and its own parameter at a path parameter.
    size_t pieceAt(double param, double& local) const;
    double toPath(size_t piece, double local) const;
    double pieceScale(size_t piece) const;

    std::vector<std::unique_ptr<OdGeCurve3d>> m_pieces;
    bool m_chain = false;
    bool m_closed = false;
    bool m_hasPlane = false;
    OdGePlane m_plane;
};

// Appends p to points unless a point within tol is there.
void oddbAddUniquePoint(std::vector<OdGePoint3d>& points, const OdGePoint3d& p, double tol = 1e-9);
