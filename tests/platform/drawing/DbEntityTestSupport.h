/*
 * Builds drawings for entity tests and checks the geometry of what is put in them. Points travel
 * as std::vector: sampled from one entity's curve path, mapped by a matrix if the test moves the
 * shape, then measured against the path of the same or another entity. The checks return gtest
 * assertion results, so a failure reports the measured values.
 */
#pragma once

// Helpers of the entity tests: point arrays as vectors, entities appended to
// a new drawing, the points an entity's curves pass through.

#include "GeometryTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"

#include <cmath>
#include <vector>

namespace DbEntityTest {

inline std::vector<OdGePoint3d> toVector(const OdGePoint3dArray& points)
{
    return std::vector<OdGePoint3d>(points.begin(), points.end());
}

// A new drawing and its model space, open for write.
struct Drawing
{
    // Must stay declared before modelSpace, whose initializer reads db; members are initialized in
    // declaration order.
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    OdDbBlockTableRecordPtr modelSpace = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);

    OdDbObjectId append(OdDbEntity* entity) { return modelSpace->appendOdDbEntity(entity); }
};

// Points spread along every curve of the entity.
inline std::vector<OdGePoint3d> samplePoints(const OdDbEntity* entity, int perPiece = 16)
{
    std::vector<OdGePoint3d> points;
    OdDbCurvePath path;
    // An entity without a curve path gives an empty vector, not a failure, and AllOnEntity accepts
    // an empty vector for any entity that has curves.
    if (!entity->getCurvePath(path))
        return points;
    for (size_t i = 0; i < path.numPieces(); ++i) {
        std::vector<OdGePoint3d> some;
        path.piece(i).getSamplePoints(perPiece, some);
        points.insert(points.end(), some.begin(), some.end());
    }
    return points;
}

// Every point lies on the entity's curves.
inline ::testing::AssertionResult AllOnEntity(const OdDbEntity* entity, const std::vector<OdGePoint3d>& points,
                                              double eps = 1e-7)
{
    OdDbCurvePath path;
    if (!entity->getCurvePath(path))
        return ::testing::AssertionFailure() << "the entity has no curves";
    for (const OdGePoint3d& p : points) {
        const OdGePoint3d q = path.closestPoint(p, false);
        // Stops at the first point farther than eps; a distance of exactly eps still passes.
        if (q.distanceTo(p) > eps)
            return ::testing::AssertionFailure() << p << " is " << q.distanceTo(p) << " away from the entity";
    }
    return ::testing::AssertionSuccess();
}

inline std::vector<OdGePoint3d> transformed(const std::vector<OdGePoint3d>& points, const OdGeMatrix3d& m)
{
    // Order and count are kept, so result[i] is the image of points[i].
    std::vector<OdGePoint3d> result;
    for (const OdGePoint3d& p : points)
        result.push_back(m * p);
    return result;
}

inline ::testing::AssertionResult SameExtents(const OdGeExtents3d& actual, const OdGePoint3d& min,
                                              const OdGePoint3d& max, double eps = 1e-9)
{
    // Corners are compared by distance, not by coordinate: with eps 1e-9, a corner off by 1e-9 in
    // both x and y is about 1.4e-9 away and fails.
    if (actual.minPoint().distanceTo(min) <= eps && actual.maxPoint().distanceTo(max) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "extents " << actual.minPoint() << " - " << actual.maxPoint()
                                         << ", expected " << min << " - " << max;
}

} // namespace DbEntityTest
