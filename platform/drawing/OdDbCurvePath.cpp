/*
 * Answers geometric queries on a path that is either one curve with its own parameters or a chain,
 * in which piece i covers the parameters i to i + 1. The path owns its pieces, and m_chain decides
 * which of the two readings applies. pieceAt turns a path parameter into a piece and a local
 * parameter, and toPath goes the other way; the point, derivative and distance queries rest on
 * this pair. Searches, intersections and snaps ask the pieces in turn and merge their answers.
 */
#include "drawing/OdDbCurvePath.h"

#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeEllipArc3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGeOsnap.h"

#include <cmath>
#include <limits>

namespace {

// Parameters and points a little outside still count (rounding of callers).
double paramSlack(double from, double to)
{
    // An unbounded curve has no finite span, so 1 stands in for it. A span of 5000 gives a slack
    // of 5e-6; spans up to 1 get 1e-9.
    const double span = std::isfinite(to - from) ? std::fabs(to - from) : 1.0;
    return 1e-9 * std::max(1.0, span);
}

// The tolerance grows with the distance from the origin, where doubles get coarser: a point a
// million units out is allowed at least about 0.001.
double pointTol(const OdGePoint3d& p)
{
    return std::max(OdGeContext::gTol.equalPoint(), 1e-9 * (1.0 + p.asVector().length()));
}

// The part of v at right angles to unitDir, which must have length 1 for the subtraction to work.
// For v = (3, 4, 12) seen along Z the result is 5; without a direction it is the full length, 13.
double distanceAcross(const OdGeVector3d& v, const OdGeVector3d* unitDir)
{
    if (!unitDir)
        return v.length();
    return (v - *unitDir * v.dotProduct(*unitDir)).length();
}

} // namespace

// The first of several coinciding points is the one kept. tol is relative: for a point 999 units
// from the origin it is multiplied by 1000.
void oddbAddUniquePoint(std::vector<OdGePoint3d>& points, const OdGePoint3d& p, double tol)
{
    for (const OdGePoint3d& q : points)
        if (q.distanceTo(p) <= tol * (1.0 + p.asVector().length()))
            return;
    points.push_back(p);
}

void OdDbCurvePath::setCurve(std::unique_ptr<OdGeCurve3d> curve)
{
    m_pieces.clear();
    m_pieces.push_back(std::move(curve));
    m_chain = false;
}

void OdDbCurvePath::appendPiece(std::unique_ptr<OdGeCurve3d> piece)
{
    // A single curve set earlier is dropped here and does not become the first link.
    if (!m_chain)
        m_pieces.clear();
    m_chain = true;
    m_pieces.push_back(std::move(piece));
}

void OdDbCurvePath::appendPath(OdDbCurvePath&& other)
{
    // Unlike appendPiece, this keeps a single curve already held as the first piece; its
    // parameters then run from 0 to 1 instead of over its own range.
    if (!m_chain) {
        m_chain = true;
        m_closed = false;
    }
    for (auto& piece : other.m_pieces)
        m_pieces.push_back(std::move(piece));
    other.m_pieces.clear();
}

void OdDbCurvePath::transformBy(const OdGeMatrix3d& m)
{
    // Uneven scaling turns a circle into an ellipse, which a circular arc cannot hold: radius 1
    // stretched by 2 along X needs half axes 2 and 1. Such arcs become elliptical ones before they
    // are transformed.
    const bool conformal = m.isUniScaledOrtho();
    for (auto& piece : m_pieces) {
        if (!conformal && piece->type() == OdGeCurve3d::kCircArc)
            piece = std::make_unique<OdGeEllipArc3d>(static_cast<const OdGeCircArc3d&>(*piece));
        piece->transformBy(m);
    }
    // area takes its normal from this plane, so it has to move with the pieces.
    if (m_hasPlane)
        m_plane.transformBy(m);
}

double OdDbCurvePath::startParam() const
{
    if (m_pieces.empty())
        return 0.0;
    return m_chain ? 0.0 : m_pieces.front()->startParam();
}

double OdDbCurvePath::endParam() const
{
    if (m_pieces.empty())
        return 0.0;
    // Three pieces end at 3, however long each of them is.
    return m_chain ? double(m_pieces.size()) : m_pieces.front()->endParam();
}

bool OdDbCurvePath::isBounded() const
{
    if (m_pieces.empty())
        return false;
    // A chain is taken as bounded without a look at its pieces, so pieces added to it need both a
    // start and an end.
    return m_chain || (m_pieces.front()->hasStartPoint() && m_pieces.front()->hasEndPoint());
}

bool OdDbCurvePath::isClosed() const
{
    if (m_pieces.empty())
        return false;
    if (!m_chain)
        return m_pieces.front()->isClosed();
    return m_closed || m_pieces.front()->startPoint().isEqualTo(m_pieces.back()->endPoint());
}

bool OdDbCurvePath::isPeriodic() const
{
    return !m_pieces.empty() && !m_chain && m_pieces.front()->isPeriodic();
}

// How far the local parameter moves for one unit of path parameter; derivAt needs it as the chain
// rule's factor.
double OdDbCurvePath::pieceScale(size_t piece) const
{
    const OdGeCurve3d& c = *m_pieces[piece];
    return c.endParam() - c.startParam();
}

// With three pieces, 2.25 gives piece 2 a quarter of the way through its local range. The end, 3,
// has no piece of its own: the index is held at 2 and the fraction becomes 1. Callers rule out an
// empty path first, since size() - 1 would wrap. A single curve gets its parameter unclamped.
size_t OdDbCurvePath::pieceAt(double param, double& local) const
{
    if (!m_chain) {
        local = param;
        return 0;
    }
    const double last = double(m_pieces.size() - 1);
    const double index = std::min(std::max(std::floor(param), 0.0), last);
    const size_t i = size_t(index);
    const OdGeCurve3d& c = *m_pieces[i];
    const double fraction = std::min(std::max(param - index, 0.0), 1.0);
    local = c.startParam() + fraction * (c.endParam() - c.startParam());
    return i;
}

// The result is not clamped: a local parameter on an extended end piece maps below 0 or above the
// piece count.
double OdDbCurvePath::toPath(size_t piece, double local) const
{
    if (!m_chain)
        return local;
    const OdGeCurve3d& c = *m_pieces[piece];
    const double span = c.endParam() - c.startParam();
    // A piece with an empty parameter range would divide by zero, so it maps to its start.
    if (span == 0.0)
        return double(piece);
    return double(piece) + (local - c.startParam()) / span;
}

bool OdDbCurvePath::pointAt(double param, OdGePoint3d& point) const
{
    const double from = startParam(), to = endParam();
    const double slack = paramSlack(from, to);
    // There is no wrapping for periodic curves: a parameter past the end by more than the slack is
    // refused. On an unbounded curve every finite parameter passes.
    if (m_pieces.empty() || !std::isfinite(param) || !(param >= from - slack && param <= to + slack))
        return false;
    double local = 0.0;
    const size_t i = pieceAt(param, local);
    point = m_pieces[i]->evalPoint(local);
    return true;
}

bool OdDbCurvePath::derivAt(double param, int order, OdGeVector3d& deriv) const
{
    const double from = startParam(), to = endParam();
    const double slack = paramSlack(from, to);
    if (m_pieces.empty() || !std::isfinite(param) || !(param >= from - slack && param <= to + slack))
        return false;
    double local = 0.0;
    const size_t i = pieceAt(param, local);
    // A chain piece with local range 0 to 4 has scale 4, so its first derivative grows by 4 and
    // its second by 16. At a joint the piece that starts there answers.
    const double scale = m_chain ? pieceScale(i) : 1.0;
    if (order == 1)
        deriv = m_pieces[i]->firstDeriv(local) * scale;
    else
        deriv = m_pieces[i]->secondDeriv(local) * (scale * scale);
    return true;
}

bool OdDbCurvePath::paramAt(const OdGePoint3d& point, double& param, const OdGeTol& tol) const
{
    const double limit = std::max(tol.equalPoint(), pointTol(point));
    bool found = false;
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        double local = 0.0;
        const OdGePoint3d q = m_pieces[i]->closestPointTo(point, &local);
        const double d = q.distanceTo(point);
        // On equal distances the earlier piece wins, so the point where a closed chain meets
        // itself then gives 0 and not the end parameter.
        if (d <= limit && d < best) {
            best = d;
            param = toPath(i, local);
            found = true;
        }
    }
    return found;
}

double OdDbCurvePath::length() const
{
    double sum = 0.0;
    for (const auto& piece : m_pieces)
        sum += piece->length();
    return sum;
}

bool OdDbCurvePath::distAt(double param, double& dist) const
{
    const double from = startParam(), to = endParam();
    const double slack = paramSlack(from, to);
    // Distances count from the start, which must therefore be finite; the end may be infinite, as
    // on a ray.
    if (m_pieces.empty() || !std::isfinite(from) || !std::isfinite(param)
        || !(param >= from - slack && param <= to + slack))
        return false;
    // A parameter let through by the slack is pulled back into range, so no length is measured
    // beyond the ends. For straight pieces of length 3 and 4, parameter 1.5 then gives 3 + 2 = 5.
    param = std::min(std::max(param, from), to);
    double local = 0.0;
    const size_t i = pieceAt(param, local);
    double sum = 0.0;
    for (size_t k = 0; k < i; ++k)
        sum += m_pieces[k]->length();
    sum += m_pieces[i]->length(m_pieces[i]->startParam(), local);
    dist = sum;
    return true;
}

bool OdDbCurvePath::paramAtDist(double dist, double& param) const
{
    if (m_pieces.empty() || !std::isfinite(startParam()))
        return false;
    // length is asked only of a bounded path; otherwise any distance from the start onwards is
    // accepted.
    const double total = isBounded() ? length() : std::numeric_limits<double>::infinity();
    const double slack = 1e-9 * std::max(1.0, std::isfinite(total) ? total : 1.0);
    if (!(dist >= -slack && dist <= total + slack))
        return false;
    dist = std::max(dist, 0.0);
    if (!m_chain) {
        param = m_pieces.front()->paramAtDist(dist);
        return true;
    }
    double before = 0.0;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        const double len = m_pieces[i]->length();
        // With lengths 3 and 4, distance 5 skips the first piece and leaves 2 for the second. The
        // last piece takes whatever remains, so a rounding excess ends at its end and is not lost.
        if (dist <= before + len || i + 1 == m_pieces.size()) {
            const double local = m_pieces[i]->paramAtDist(std::min(dist - before, len));
            param = toPath(i, local);
            return true;
        }
        before += len;
    }
    return false;
}

OdGePoint3d OdDbCurvePath::closestPoint(const OdGePoint3d& p, bool extend, double* param) const
{
    OdGePoint3d best;
    double bestDist = std::numeric_limits<double>::infinity();
    double bestParam = 0.0;
    // A closed chain has no loose ends to extend, and a single curve is extended by its own search
    // below.
    const bool open = m_chain && !isClosed();
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        const OdGeCurve3d& c = *m_pieces[i];
        double local = 0.0;
        OdGePoint3d q = c.closestPointTo(p, &local, extend && !m_chain);
        if (extend && open && (i == 0 || i + 1 == m_pieces.size())) {
            // The open ends of a chain continue outwards only.
            double t = 0.0;
            const OdGePoint3d e = c.closestPointTo(p, &t, true);
            // A foot on the extended curve counts only before the first piece's start or after the
            // last piece's end. On the inner side the neighbouring piece takes over. A chain of
            // one piece may extend both ways.
            if ((i == 0 && t < c.startParam()) || (i + 1 == m_pieces.size() && t > c.endParam())) {
                q = e;
                local = t;
            }
        }
        const double d = q.distanceTo(p);
        if (d < bestDist) {
            bestDist = d;
            best = q;
            bestParam = toPath(i, local);
        }
    }
    if (param)
        *param = bestParam;
    return best;
}

// Nearness is judged across the direction, so depth along it does not count. Chains are not
// extended here, unlike in the overload without a direction.
OdGePoint3d OdDbCurvePath::closestPoint(const OdGePoint3d& p, const OdGeVector3d& direction, bool extend) const
{
    const OdGeVector3d dir = direction.normal();
    if (dir.isZeroLength())
        return closestPoint(p, extend);
    OdGePoint3d best;
    double bestDist = std::numeric_limits<double>::infinity();
    for (const auto& piece : m_pieces) {
        const OdGePoint3d q = piece->closestPointTo(p, dir, nullptr, extend && !m_chain);
        const double d = distanceAcross(q - p, &dir);
        if (d < bestDist) {
            bestDist = d;
            best = q;
        }
    }
    return best;
}

bool OdDbCurvePath::area(double& value) const
{
    if (m_pieces.empty() || !isBounded())
        return false;
    if (!m_chain)
        return m_pieces.front()->area(value);
    OdGeVector3d n;
    if (m_hasPlane) {
        n = m_plane.normal();
    } else {
        // Newell's normal of the piece ends; every end must lie in that plane.
        std::vector<OdGePoint3d> ends;
        for (const auto& piece : m_pieces)
            ends.push_back(piece->startPoint());
        // For the unit square taken counterclockwise in XY the sum is (0, 0, 2): its direction is
        // the normal, its length twice the area. The modulo joins the last end to the first.
        for (size_t i = 0; i < ends.size(); ++i) {
            const OdGePoint3d& a = ends[i];
            const OdGePoint3d& b = ends[(i + 1) % ends.size()];
            n += OdGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
        }
        if (n.isZeroLength()) {
            value = 0.0;
            return true;
        }
        n.normalize();
        const OdGePlane plane(ends.front(), n);
        for (const auto& piece : m_pieces) {
            OdGePlane own;
            if (!plane.isOn(piece->endPoint(), OdGeTol(1e-9)))
                return false;
            // An arc can have both ends in the plane and still bulge out of it, so its own plane
            // is compared as well.
            if (piece->type() == OdGeCurve3d::kCircArc && piece->isPlanar(own) && !own.isParallelTo(plane))
                return false;
        }
    }
    // Triangles fan out from the first start point, each adding twice its signed area. A closing
    // chord back to that point would add zero, so an open chain is measured as if a straight line
    // closed it.
    const OdGePoint3d origin = m_pieces.front()->startPoint();
    double twice = 0.0;
    for (const auto& piece : m_pieces) {
        twice += (piece->startPoint() - origin).crossProduct(piece->endPoint() - origin).dotProduct(n);
        if (piece->type() == OdGeCurve3d::kCircArc) {
            const auto& arc = static_cast<const OdGeCircArc3d&>(*piece);
            const double theta = arc.sweep();
            // Twice the area between the arc and its chord. A half circle of radius 2 gives 4 *
            // pi, which the final halving makes 2 * pi, the half disc. Arcs turning against the
            // normal subtract theirs.
            const double segment = arc.radius() * arc.radius() * (theta - std::sin(theta));
            twice += arc.normal().dotProduct(n) >= 0.0 ? segment : -segment;
        }
    }
    // The sign only tells which way the chain runs round the normal.
    value = std::fabs(twice) / 2.0;
    return true;
}

OdGeExtents3d OdDbCurvePath::extents() const
{
    OdGeExtents3d ext;
    for (const auto& piece : m_pieces)
        ext.addExt(piece->extents());
    return ext;
}

void OdDbCurvePath::intersectWith(const OdDbCurvePath& other, int extend, std::vector<OdGePoint3d>& points,
                                  const OdGeVector3d* projectionDir) const
{
    // Bit 1 of extend lengthens this path and bit 2 the other one, but a chain is never
    // lengthened.
    int ge = OdGeCurve3d::kExtendNone;
    if ((extend & 1) && !m_chain)
        ge |= OdGeCurve3d::kExtendThis;
    if ((extend & 2) && !other.m_chain)
        ge |= OdGeCurve3d::kExtendArg;
    for (const auto& a : m_pieces) {
        for (const auto& b : other.m_pieces) {
            std::vector<OdGePoint3d> found;
            if (projectionDir)
                a->intersectWith(*b, *projectionDir, found, OdGeCurve3d::Extend(ge));
            else
                a->intersectWith(*b, found, OdGeCurve3d::Extend(ge));
            // A crossing at a joint is found by both neighbouring pieces and kept once. Points the
            // caller already had in the list are compared too.
            for (const OdGePoint3d& p : found)
                oddbAddUniquePoint(points, p);
        }
    }
}

void OdDbCurvePath::snapPoints(int mode, const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                               const OdGeVector3d* viewDir, std::vector<OdGePoint3d>& points) const
{
    OdGeVector3d dir;
    if (viewDir)
        dir = viewDir->normal();
    // A view direction of zero length is treated as none, and distances are then measured in full.
    const OdGeVector3d* unitDir = viewDir && !dir.isZeroLength() ? &dir : nullptr;
    // Each piece offers its own nearest point, but the path has just one, so the offers compete by
    // their distance across the view.
    if (mode == kSnapNearest) {
        bool found = false;
        OdGePoint3d best;
        double bestDist = std::numeric_limits<double>::infinity();
        for (const auto& piece : m_pieces) {
            std::vector<OdGePoint3d> near;
            odgeSnapPoints(*piece, kSnapNearest, pickPoint, lastPoint, near, unitDir);
            for (const OdGePoint3d& q : near) {
                const double d = distanceAcross(q - pickPoint, unitDir);
                if (d < bestDist) {
                    bestDist = d;
                    best = q;
                    found = true;
                }
            }
        }
        if (found)
            points.push_back(best);
        return;
    }
    // Duplicates are removed within this path only; the points are added without a comparison
    // against those already in the caller's list.
    std::vector<OdGePoint3d> all;
    for (const auto& piece : m_pieces) {
        std::vector<OdGePoint3d> found;
        odgeSnapPoints(*piece, OdGeSnapMode(mode), pickPoint, lastPoint, found, unitDir);
        for (const OdGePoint3d& q : found)
            oddbAddUniquePoint(all, q);
    }
    points.insert(points.end(), all.begin(), all.end());
}
