/*
 * Turns a pick into the object point it stands for. Find collects the objects around the pick from
 * the display cache, asks them for points mode by mode and offers each point to one Best, which
 * holds the winner so far. The passes over single points, extensions and intersections therefore
 * compete on distance alone, while the pass for the nearest point runs last and only if nothing
 * was found. ExtendedIntersection and ObjectsNear do without Best: the first compares the
 * crossings of two given objects, the second only tests what is drawn.
 */
#include "render/CHmObjectSnap.h"

#include "render/CHmPrimitiveTests.h"

#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGeOsnap.h"
#include "drawing/OdGePlane.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Candidate
{
    OdDbObjectId id;
    // Opened once when the candidates are collected and shared by the point, intersection and
    // nearest passes.
    OdDbEntityPtr entity;
    bool touched = false; // the pick lies within the aperture of what is drawn
};

// How many apertures away an object's extension is still looked for.
constexpr double kExtensionReach = 40.0;

// Modes whose point may lie away from the pick: the pick names the object
// (a circle's rim for its centre, a line for the foot of a perpendicular).
bool snapsFromAfar(int mode)
{
    return mode == CHmObjectSnap::kCenter || mode == CHmObjectSnap::kInsertion
        || mode == CHmObjectSnap::kPerpendicular || mode == CHmObjectSnap::kTangent;
}

// Of those, the modes whose point belongs to one part of an object made of
// parts (a block reference, a polyline): the part the pick names.
bool snapsFromPart(int mode)
{
    // Insertion snaps from afar too but is not listed here, so its points are never narrowed to
    // the parts near the pick.
    return mode == CHmObjectSnap::kCenter || mode == CHmObjectSnap::kPerpendicular
        || mode == CHmObjectSnap::kTangent;
}

// Leaves z out, as seen from above: (3, 4, 100) is 5 away from the origin.
double planeDistance(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Keeps of points those that a part of the object within the aperture of
// the pick gives for the mode: a pick on a block's outline never snaps to
// the centre of a small circle elsewhere in the block. An object of one
// part keeps its points.
void keepPointsOfPartsNear(const OdDbEntity& entity, int mode, const OdGePoint3d& pick, const OdGePoint3d& from,
                           double aperture, OdGePoint3dArray& points)
{
    OdDbCurvePath path;
    try {
        if (!entity.getCurvePath(path) || path.numPieces() < 2)
            return;
    } catch (const OdError&) {
        // An object that cannot give its path keeps its points, just like one made of a single
        // piece.
        return;
    }
    // Points of all pieces near the pick. If no piece is near, this stays empty and the object
    // loses its points for the mode.
    std::vector<OdGePoint3d> ofNearParts;
    for (size_t i = 0; i < path.numPieces(); ++i) {
        const OdGeCurve3d& piece = path.piece(i);
        if (planeDistance(piece.closestPointTo(pick, OdGeVector3d::kZAxis), pick) > aperture)
            continue;
        odgeSnapPoints(piece, OdGeSnapMode(mode), pick, from, ofNearParts);
    }
    // Parts are the object's own geometry moved into place: the same points
    // up to rounding.
    const double same = std::max(aperture * 1e-6, 1e-9);
    // The tolerance follows the aperture: 5 gives 0.000005, and below an aperture of 0.001 the
    // floor of 1e-9 takes over.
    OdGePoint3dArray kept;
    for (const OdGePoint3d& p : points)
        for (const OdGePoint3d& q : ofNearParts)
            if (p.distanceTo(q) <= same) {
                kept.append(p);
                // Two near parts may give the same point, such as arcs sharing a centre; stopping
                // at the first match keeps it from being added twice.
                break;
            }
    points = kept;
}

// Keeps the nearest point within the aperture.
struct Best
{
    CHmObjectSnap::Result result;
    // Infinity lets the first point within the aperture win.
    double distance = std::numeric_limits<double>::infinity();
    double aperture = 0.0;
    // The pick as the view shows it, in the cache's coordinates.
    OdGePoint2d pick;
    const CHmDrawingCache* cache = nullptr;

    // Takes the point if it beats the best so far. A far point's distance is capped at the
    // aperture, so it passes the limit but ranks last: with an aperture of 10, a centre 200 away
    // counts as 10 and gives way to an end point at 4.
    void Offer(const OdGePoint3d& point, int mode, const OdDbObjectId& id, const OdDbObjectId& other = {},
               bool fromAfar = false)
    {
        double d = cache->ToPlane(point).distanceTo(pick);
        // A point away from the pick ranks behind every point near it.
        if (fromAfar)
            d = std::min(d, aperture);
        // Written as a negation so that a distance that is not a number is refused too. On equal
        // distances the earlier offer stays, which makes the order of modes and candidates the
        // tie-break.
        if (!(d <= aperture) || d >= distance)
            return;
        distance = d;
        result.found = true;
        result.point = point;
        result.mode = mode;
        result.id = id;
        result.otherId = other;
    }
};

// The plane through the origin facing up, onto which apparent intersections are projected; built
// on first use and shared afterwards.
const OdGePlane& topPlane()
{
    static const OdGePlane plane(OdGePoint3d(0.0, 0.0, 0.0), OdGeVector3d(0.0, 0.0, 1.0));
    return plane;
}

// Collects the crossings of two objects. An error is swallowed here, so a pair that cannot be
// intersected does not end the search through the other pairs.
void intersections(const OdDbEntity& a, const OdDbEntity& b, OdDb::Intersect extend, bool apparent,
                   OdGePoint3dArray& points)
{
    try {
        if (apparent)
            a.intersectWith(&b, extend, topPlane(), points);
        else
            a.intersectWith(&b, extend, points);
    } catch (const OdError&) {
    }
}

} // namespace

// The bit of a listed mode n is 1 shifted left by n - 1: perpendicular, 8, gives 128. No mode is
// numbered 11, so 1024 is never returned. The 0 for other values matches no OSMODE setting when
// masked.
int CHmObjectSnap::ModeBit(int mode)
{
    switch (mode) {
    case kEnd: return 1;
    case kMid: return 2;
    case kCenter: return 4;
    case kNode: return 8;
    case kQuadrant: return 16;
    case kIntersection: return 32;
    case kInsertion: return 64;
    case kPerpendicular: return 128;
    case kTangent: return 256;
    case kNearest: return 512;
    case kApparentIntersection: return 2048;
    case kExtension: return 4096;
    case kParallel: return 8192;
    default: return 0;
    }
}

CHmObjectSnap::Result CHmObjectSnap::Find(const CHmDrawingCache& cache, int osmode, const OdGePoint3d& pick,
                                          double aperture, const OdGePoint3d* lastPoint, int filter)
{
    Best best;
    best.aperture = aperture;
    const OdGePoint2d at = cache.ToPlane(pick);
    best.pick = at;
    best.cache = &cache;
    // OSMODE 16384 switches running snaps off.
    if (osmode <= 0 || (osmode & 16384) || !std::isfinite(aperture) || aperture < 0.0)
        return best.result;
    // The square only preselects: with an aperture of 10 its corners lie about 14.1 from the pick.
    // The exact distance is checked per primitive below and per point in Offer.
    const CHmBox box = CHmBox::Around(OdGePoint2d(at.x - aperture, at.y - aperture),
                                      OdGePoint2d(at.x + aperture, at.y + aperture));
    std::vector<uint32_t> items;
    cache.QueryWithRays(box, items);
    std::vector<Candidate> candidates;
    for (uint32_t index : items) {
        Candidate candidate;
        candidate.id = cache.ItemAt(index).id;
        candidate.entity = OdDbEntity::cast(candidate.id.openObject().get());
        if ((filter & kSkipHatches) && !OdDbHatch::cast(candidate.entity.get()).isNull())
            continue;
        const CHmDrawingCache::Item& item = cache.ItemAt(index);
        // Measured on the drawn primitives rather than on the bounds; one primitive within the
        // aperture is enough to stop.
        for (uint32_t p = 0; p < item.primitiveCount && !candidate.touched; ++p)
            candidate.touched
                = CHmPrimitiveTests::Distance(cache, cache.PrimitiveAt(item.firstPrimitive + p), at) <= aperture;
        // Ids that did not open as an entity are dropped here, so the later passes use the
        // candidates' entities without a null check.
        if (!candidate.entity.isNull())
            candidates.push_back(candidate);
    }
    const OdGeMatrix3d topView;
    // The pick stands in when there is no last point; perpendicular and tangent, which depend on a
    // real one, are skipped below in that case.
    const OdGePoint3d from = lastPoint ? *lastPoint : pick;
    const int pointModes[] = {kEnd, kMid, kCenter, kNode, kQuadrant, kInsertion, kPerpendicular, kTangent};
    for (const Candidate& candidate : candidates) {
        for (int mode : pointModes) {
            if (!(osmode & ModeBit(mode)))
                continue;
            if ((mode == kPerpendicular || mode == kTangent) && !lastPoint)
                continue;
            OdGePoint3dArray points;
            try {
                candidate.entity->getOsnapPoints(OdDb::OsnapMode(mode), 0, pick, from, topView, points);
            } catch (const OdError&) {
                // Only this mode of this object is lost; its other modes are still asked.
                continue;
            }
            const bool fromAfar = snapsFromAfar(mode);
            // Offer does not hold far points to the aperture, so the pick must touch the object
            // itself. A pick in the empty middle of a large circle meets its bounds but names no
            // centre.
            if (fromAfar && !candidate.touched)
                continue;
            // Must come before the offers, since Best cannot take back a point from a part the
            // pick did not name.
            if (snapsFromPart(mode))
                keepPointsOfPartsNear(*candidate.entity, mode, pick, from, aperture, points);
            for (const OdGePoint3d& p : points)
                best.Offer(p, mode, candidate.id, OdDbObjectId(), fromAfar);
        }
    }
    if (osmode & ModeBit(kExtension)) {
        // Extensions reach from objects further off than the aperture.
        const double reach = aperture * kExtensionReach;
        const CHmBox wide = CHmBox::Around(OdGePoint2d(at.x - reach, at.y - reach),
                                           OdGePoint2d(at.x + reach, at.y + reach));
        std::vector<uint32_t> near;
        cache.QueryWithRays(wide, near);
        for (uint32_t index : near) {
            const OdDbObjectId id = cache.ItemAt(index).id;
            OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
            OdDbCurvePath path;
            // Only an object with a single curve is extended; chains of pieces are passed over.
            if (entity.isNull() || !entity->getCurvePath(path) || path.isEmpty() || path.isChain())
                continue;
            // For a line from (0, 0) to (100, 0), a pick at (150, 2) and an aperture of 5, the
            // extended line gives (150, 0) and the line itself (100, 0). They are 50 apart, so the
            // pick is beyond the end and (150, 0) is offered at distance 2.
            const OdGePoint3d on = path.closestPoint(pick, true);
            const OdGePoint3d within = path.closestPoint(pick, false);
            // Only beyond the ends: on the object itself it is "nearest".
            if (planeDistance(on, within) > aperture)
                best.Offer(on, kExtension, id);
        }
    }
    const bool intersection = osmode & ModeBit(kIntersection);
    const bool apparent = osmode & ModeBit(kApparentIntersection);
    if (intersection || apparent) {
        // Starting k after i meets each pair once and never an object with itself. The work grows
        // with the square of the number of candidates.
        for (size_t i = 0; i < candidates.size(); ++i)
            for (size_t k = i + 1; k < candidates.size(); ++k) {
                if (intersection) {
                    OdGePoint3dArray points;
                    intersections(*candidates[i].entity, *candidates[k].entity, OdDb::kOnBothOperands, false,
                                  points);
                    // Two objects may also cross far from the pick; Offer discards those crossings
                    // by the aperture.
                    for (const OdGePoint3d& p : points)
                        best.Offer(p, kIntersection, candidates[i].id, candidates[k].id);
                }
                if (apparent) {
                    OdGePoint3dArray points;
                    intersections(*candidates[i].entity, *candidates[k].entity, OdDb::kOnBothOperands, true,
                                  points);
                    for (const OdGePoint3d& p : points)
                        best.Offer(p, kApparentIntersection, candidates[i].id, candidates[k].id);
                }
            }
    }
    // Held back until the others have failed, because the closest point of a curve is never
    // farther from the pick than its end or middle and would hide them.
    if (!best.result.found && (osmode & ModeBit(kNearest))) {
        for (const Candidate& candidate : candidates) {
            OdGePoint3dArray points;
            try {
                candidate.entity->getOsnapPoints(OdDb::kOsModeNear, 0, pick, from, topView, points);
            } catch (const OdError&) {
                continue;
            }
            for (const OdGePoint3d& p : points)
                best.Offer(p, kNearest, candidate.id);
        }
    }
    return best.result;
}

CHmObjectSnap::Result CHmObjectSnap::ExtendedIntersection(const OdDbObjectId& first, const OdDbObjectId& second,
                                                          const OdGePoint3d& pick, bool apparent)
{
    Result result;
    OdDbEntityPtr a = OdDbEntity::cast(first.openObject().get());
    OdDbEntityPtr b = OdDbEntity::cast(second.openObject().get());
    // An object picked twice has no intersection to complete, so the result stays not found.
    if (a.isNull() || b.isNull() || first == second)
        return result;
    OdGePoint3dArray points;
    intersections(*a, *b, OdDb::kExtendBoth, apparent, points);
    double nearest = std::numeric_limits<double>::infinity();
    for (const OdGePoint3d& p : points) {
        // No aperture applies: the crossing nearest the pick as seen from above wins, however far
        // away it is.
        const double d = planeDistance(p, pick);
        if (d < nearest) {
            nearest = d;
            result.found = true;
            result.point = p;
            result.mode = apparent ? kApparentIntersection : kIntersection;
            result.id = first;
            result.otherId = second;
        }
    }
    return result;
}

std::vector<OdDbObjectId> CHmObjectSnap::ObjectsNear(const CHmDrawingCache& cache, const OdGePoint3d& pick,
                                                     double aperture)
{
    std::vector<OdDbObjectId> found;
    if (!std::isfinite(aperture) || aperture < 0.0)
        return found;
    const OdGePoint2d at = cache.ToPlane(pick);
    const CHmBox box = CHmBox::Around(OdGePoint2d(at.x - aperture, at.y - aperture),
                                      OdGePoint2d(at.x + aperture, at.y + aperture));
    std::vector<uint32_t> items;
    cache.QueryWithRays(box, items);
    // Works from the cache alone and opens no object. Unlike Find, it lists an item only if
    // something drawn lies within the aperture.
    for (uint32_t index : items) {
        const CHmDrawingCache::Item& item = cache.ItemAt(index);
        for (uint32_t p = 0; p < item.primitiveCount; ++p)
            if (CHmPrimitiveTests::Distance(cache, cache.PrimitiveAt(item.firstPrimitive + p), at) <= aperture) {
                found.push_back(item.id);
                // One near primitive is enough; going on would list the item once per primitive.
                break;
            }
    }
    return found;
}
