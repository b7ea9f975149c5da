#pragma once

// Object snap: the point of a drawing's objects that a pick near them
// stands for, by the snap modes switched on (the OSMODE bits).
//
// Candidates are the objects whose bounds come within the aperture of the
// pick (from the display cache's index); each answers its own snap points
// (end, middle, centre, node, quadrant, insertion, perpendicular and
// tangent from the last point, nearest), and pairs of candidates give the
// intersections (apparent ones as seen from above). Of all points within
// the aperture the nearest wins; "nearest" counts only when no other mode
// found a point. Extension gives the point on a line's or arc's extension
// nearest the pick, when the pick lies beyond the object's end (of objects
// up to forty apertures away).

#include "render/CHmDrawingCache.h"

#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"

#include <vector>

class CHmObjectSnap
{
public:
    // Snap modes, numbered as the input machinery numbers them.
    enum Mode {
        kNone = 0,
        kEnd = 1,
        kMid = 2,
        kCenter = 3,
        kNode = 4,
        kQuadrant = 5,
        kIntersection = 6,
        kInsertion = 7,
        kPerpendicular = 8,
        kTangent = 9,
        kNearest = 10,
        kApparentIntersection = 12,
        kExtension = 13,
        kParallel = 14,
    };

    // The OSMODE bit of a mode; 0 for none and for modes without one.
    static int ModeBit(int mode);

    struct Result
    {
        bool found = false;
        OdGePoint3d point;
        int mode = kNone;
        OdDbObjectId id;       // the object snapped to (the first of two)
        OdDbObjectId otherId;  // the second object of an intersection
    };

    // Candidates Find leaves out: kSkipHatches leaves hatches out (OSNAPHATCH 0).
    enum Filter { kSkipHatches = 8 };

    // The best snap point for the OSMODE bits within aperture (world units)
    // of pick; lastPoint, when given, is where perpendicular and tangent are
    // drawn from; filter holds Filter bits.
    static Result Find(const CHmDrawingCache& cache, int osmode, const OdGePoint3d& pick, double aperture,
                       const OdGePoint3d* lastPoint = nullptr, int filter = 0);

    // Where the two objects, extended beyond their ends (lines as whole
    // lines, arcs as whole circles), meet nearest to pick. Used to complete
    // an intersection whose two objects were picked one after the other.
    static Result ExtendedIntersection(const OdDbObjectId& first, const OdDbObjectId& second,
                                       const OdGePoint3d& pick, bool apparent = false);

    // The objects whose drawing comes within aperture (world units) of pick,
    // in the order of the cache.
    static std::vector<OdDbObjectId> ObjectsNear(const CHmDrawingCache& cache, const OdGePoint3d& pick,
                                                 double aperture);
};
