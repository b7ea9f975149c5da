/*
 * Repeats a one-block pick level by level. Each round carries the world point and aperture into
 * the block of the last entity found, picks there and appends the hit to the path. The walk ends
 * at an entity that is no block reference, a miss, a transform that cannot be used or the depth
 * limit, and keeps what it has found.
 */
#include "render/CHmNestedPick.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmSelectionSet.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbEntity.h"

#include <cmath>
#include <memory>

namespace {

// References inside references deeper than this are not entered (a block
// that contains itself cannot loop).
constexpr int kMaximumDepth = 16;

} // namespace

OdDbObjectIdArray CHmNestedPick::Containers() const
{
    OdDbObjectIdArray containers = path;
    if (!containers.empty())
        containers.removeLast();
    return containers;
}

bool HmPickNested(const OdDbObjectId& topLevel, const OdGePoint3d& point, double aperture, CHmNestedPick& out)
{
    out.path.clear();
    out.transform.setToIdentity();
    if (topLevel.isNull() || topLevel.openObject().isNull())
        return false;
    out.path.push_back(topLevel);
    OdDbObjectId current = topLevel;
    for (int depth = 0; depth < kMaximumDepth; ++depth) {
        OdDbBlockReferencePtr reference = OdDbBlockReference::cast(current.openObject().get());
        if (reference.isNull())
            break;
        const OdGeMatrix3d toWorld = out.transform * reference->blockTransform();
        OdGeMatrix3d toBlock;
        if (!toWorld.inverse(toBlock, 1e-12))
            break;
        OdGePoint3d local = point;
        local.transformBy(toBlock);
        // The aperture measured in the block: the world aperture carried
        // through the inverse transform.
        OdGeVector3d reach(aperture, 0.0, 0.0);
        // With a block inserted at scale 2, a world aperture of 10 becomes 5 block units.
        reach.transformBy(toBlock);
        const double localAperture = reach.length();
        if (!std::isfinite(localAperture))
            break;
        auto cache = std::make_shared<CHmDrawingCache>(reference->database(), reference->blockTableRecord());
        CHmSelectionSetImplPrivate engine(cache);
        if (!engine.SelectByPoint(local, localAperture, nullptr, nullptr) || engine.GetLength() == 0)
            break;
        current = engine.GetId(0);
        out.path.push_back(current);
        // Taken over only after a hit: when the reference itself ends the path, the transform must
        // still lead from the block that holds it.
        out.transform = toWorld;
    }
    return true;
}
