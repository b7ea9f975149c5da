// Object snap with hatches left out (OSNAPHATCH 0) and taken in: a hatch's
// boundary gives snap points only when hatches are taken in, and other
// objects snap the same either way.

#include "RenderTestDrawing.h"

#include "drawing/OdDbHatch.h"
#include "render/CHmDrawingCache.h"
#include "render/CHmObjectSnap.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

OdGePoint3d P(double x, double y)
{
    return OdGePoint3d(x, y, 0.0);
}

TEST(ObjectSnapHatches, AHatchSnapsOnlyWhenHatchesAreTakenIn)
{
    RenderTest::Drawing d;
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setPattern(OdDbHatch::kPreDefined, OdString("SOLID"));
    OdGePoint2dArray square;
    for (const OdGePoint2d& corner : {OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)})
        square.append(corner);
    // The empty array gives no bulges, so the sides are straight. The first corner is not repeated
    // at the end, and the third and fourth corners make the top side, whose middle is (5, 10).
    hatch->appendLoop(OdDbHatch::kExternal, square, OdGeDoubleArray());
    const OdDbObjectId hatchId = d.Append(hatch.get());
    const OdDbObjectId lineId = d.Line(P(20, 0), P(30, 0));
    CHmDrawingCache cache(d.db.get());

    // Both hatch picks lie about 0.22 from their point, well inside the 0.5 aperture, so a miss
    // under kSkipHatches comes from the filter and not from distance. The line's end is 20 away
    // from the hatch, so neither object can answer for the other.
    const struct
    {
        OdGePoint3d pick;
        int filter;
        bool found;
        OdGePoint3d point;
        OdDbObjectId id;
    } cases[] = {
        {P(9.8, 0.1), 0, true, P(10, 0), hatchId},
        {P(9.8, 0.1), CHmObjectSnap::kSkipHatches, false, P(0, 0), OdDbObjectId()},
        {P(5.2, 9.9), 0, true, P(5, 10), hatchId},
        {P(5.2, 9.9), CHmObjectSnap::kSkipHatches, false, P(0, 0), OdDbObjectId()},
        {P(29.8, 0.1), 0, true, P(30, 0), lineId},
        {P(29.8, 0.1), CHmObjectSnap::kSkipHatches, true, P(30, 0), lineId},
    };
    const int osmode = CHmObjectSnap::ModeBit(CHmObjectSnap::kEnd) | CHmObjectSnap::ModeBit(CHmObjectSnap::kMid);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pick " << c.pick.x << "," << c.pick.y << " filter " << c.filter);
        const CHmObjectSnap::Result result = CHmObjectSnap::Find(cache, osmode, c.pick, 0.5, nullptr, c.filter);
        EXPECT_EQ(result.found, c.found);
        // Rows that expect nothing carry a placeholder point and id, which are not compared.
        if (c.found) {
            EXPECT_TRUE(result.point.isEqualTo(c.point));
            EXPECT_EQ(result.id, c.id);
        }
    }
}

} // namespace
