// The typed entity classes answer getGeomExtents through the installed
// database hook, their own computation without one, and a hook that measures
// an entity by its own computation does not come back to itself.

#include "host/CHmDbExtensionImpl.h"
#include "host/CHmDbExtensionImplHooks.h"

#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDb3dPolyline.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbRay.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbVertex.h"
#include "drawing/OdDbXline.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// None of the test entities has this box, so finding it in an answer shows that the scripted hook
// gave it.
const OdGeExtents3d kHookBox(OdGePoint3d(-7, -7, -7), OdGePoint3d(7, 7, 7));

// A hook whose answer the test chooses; it counts what it is asked.
class ScriptedHook : public CHmDbExtension
{
public:
    // Must be set before an entity is measured, as calling an empty function throws. A test may
    // swap it between two measurements.
    std::function<OdResult(const OdDbEntity*, OdGeExtents3d&)> answer;
    std::vector<const OdDbEntity*> asked;

    OdResult GetEntityExtents(const OdDbEntity* entity, OdGeExtents3d& extents, bool, bool) override
    {
        // Recorded before answering, so when the answer itself leads to other entities being
        // measured, the outer one stands first in the list.
        asked.push_back(entity);
        return answer(entity, extents);
    }
};

bool SameBox(const OdGeExtents3d& a, const OdGeExtents3d& b)
{
    // Corners are compared within the library's default tolerance, not bit by bit.
    return a.minPoint().isEqualTo(b.minPoint()) && a.maxPoint().isEqualTo(b.maxPoint());
}

// Each test begins with no hook and chooses its own: a scripted one through SetHmDbExtension or
// the application's through InstallHmHooks. Most helpers hand back object ids, from which the
// tests open the entities again.
class ExtentsThroughHook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RemoveHmHooks();
        db = oddbCreateDatabase(nullptr, true, OdDb::kMetric);
    }
    void TearDown() override
    {
        // A scripted hook is a local of the test body and is already destroyed here, so the
        // pointer has to be cleared even when an assertion ended the test early. The database is
        // released last, when no hook is left for its entities to reach.
        SetHmDbExtension(nullptr);
        RemoveHmHooks();
        db.release();
    }

    OdDbObjectId Append(OdDbEntity* entity, OdDbObjectId blockId = OdDbObjectId())
    {
        // A null id means model space.
        OdDbBlockTableRecordPtr block
            = (blockId.isNull() ? db->getModelSpaceId() : blockId).safeOpenObject(OdDb::kForWrite);
        return block->appendOdDbEntity(entity);
    }

    OdDbObjectId AddBlock(const char* name)
    {
        OdDbSymbolTablePtr table = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OdString(name));
        return table->add(block);
    }

    OdDbObjectId Circle(const OdGePoint3d& center, double radius, OdDbObjectId blockId = OdDbObjectId())
    {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(center);
        circle->setRadius(radius);
        return Append(circle.get(), blockId);
    }

    // One entity of each class that the hook measures by kind.
    std::vector<std::pair<const char*, OdDbObjectId>> OneOfEach()
    {
        // The pointers made below keep their entities open until the return; callers work from the
        // ids. The block is added under a fixed name, so this is meant to run once per database.
        std::vector<std::pair<const char*, OdDbObjectId>> made;
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(3, 4, 0));
        made.emplace_back("line", Append(line.get()));
        OdDbXlinePtr xline = OdDbXline::createObject();
        xline->setUnitDir(OdGeVector3d(0, 1, 0));
        made.emplace_back("xline", Append(xline.get()));
        OdDbRayPtr ray = OdDbRay::createObject();
        made.emplace_back("ray", Append(ray.get()));
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setRadius(2);
        arc->setEndAngle(M_PI);
        made.emplace_back("arc", Append(arc.get()));
        made.emplace_back("circle", Circle(OdGePoint3d(1, 1, 0), 1));
        OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
        ellipse->set(OdGePoint3d(), OdGeVector3d::kZAxis, OdGeVector3d(4, 0, 0), 0.5);
        made.emplace_back("ellipse", Append(ellipse.get()));
        OdDbPolylinePtr lw = OdDbPolyline::createObject();
        lw->addVertexAt(0, OdGePoint2d(0, 0));
        lw->addVertexAt(1, OdGePoint2d(5, 1));
        made.emplace_back("lightweight polyline", Append(lw.get()));
        OdDb2dPolylinePtr heavy = OdDb2dPolyline::createObject();
        // The polyline joins the block before its vertices are added, so that each vertex gets an
        // owner that is already in the database. The 3-D polyline below is built in the same
        // order.
        const OdDbObjectId heavyId = Append(heavy.get());
        for (double x : {0.0, 2.0}) {
            OdDb2dVertexPtr v = OdDb2dVertex::createObject();
            v->setPosition(OdGePoint3d(x, x, 0));
            heavy->appendVertex(v.get());
        }
        made.emplace_back("2-D polyline", heavyId);
        OdDb3dPolylinePtr poly3d = OdDb3dPolyline::createObject();
        const OdDbObjectId poly3dId = Append(poly3d.get());
        // Both vertices share x and y, so the box has an extent in z alone, from 0 to 6.
        for (double z : {0.0, 6.0}) {
            OdDb3dPolylineVertexPtr v = OdDb3dPolylineVertex::createObject();
            v->setPosition(OdGePoint3d(1, 2, z));
            poly3d->appendVertex(v.get());
        }
        made.emplace_back("3-D polyline", poly3dId);
        OdDbSplinePtr spline = OdDbSpline::createObject();
        OdGePoint3dArray control;
        control.append(OdGePoint3d(0, 0, 0));
        control.append(OdGePoint3d(1, 3, 0));
        control.append(OdGePoint3d(2, 0, 0));
        // Degree 2 with 3 control points needs 3 + 2 + 1 = 6 knots. Repeating each end knot three
        // times makes the curve start at the first control point and end at the last; halfway it
        // reaches y = 1.5, not the 3 of the middle control point.
        OdGeDoubleArray knots;
        for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0})
            knots.append(k);
        spline->setNurbsData(2, false, false, false, control, knots, OdGeDoubleArray());
        made.emplace_back("spline", Append(spline.get()));
        // The circle of radius 1 lies around the block's origin, so the reference placed at x = 10
        // covers (9,-1) to (11,1).
        const OdDbObjectId block = AddBlock("Dot");
        Circle(OdGePoint3d(), 1, block);
        OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
        ref->setBlockTableRecord(block);
        ref->setPosition(OdGePoint3d(10, 0, 0));
        made.emplace_back("block reference", Append(ref.get()));
        return made;
    }

    OdDbDatabasePtr db;
};

TEST_F(ExtentsThroughHook, EveryMeasuredClassAsksTheHookAndFallsBackToItsOwn)
{
    const auto made = OneOfEach();
    ScriptedHook hook;
    for (const auto& [name, id] : made) {
        SCOPED_TRACE(name);
        OdDbEntityPtr entity = id.safeOpenObject();
        OdGeExtents3d own;
        // Taken while no hook is installed, as the baseline. The result code is kept as well,
        // because an unbounded kind may have no extents by its own computation.
        const OdResult ownResult = entity->getGeomExtents(own);

        SetHmDbExtension(&hook);
        // The fallback pass of the previous entity has left its requests here; without clearing,
        // front() would be an entity from an earlier round.
        hook.asked.clear();
        hook.answer = [](const OdDbEntity*, OdGeExtents3d& e) {
            e = kHookBox;
            return eOk;
        };
        OdGeExtents3d answered;
        EXPECT_EQ(entity->getGeomExtents(answered), eOk);
        EXPECT_TRUE(SameBox(answered, kHookBox));
        ASSERT_FALSE(hook.asked.empty());
        EXPECT_EQ(hook.asked.front(), entity.get());

        // A hook that does not know the entity leaves it to its own computation.
        hook.answer = [](const OdDbEntity*, OdGeExtents3d&) { return eNotImplementedYet; };
        OdGeExtents3d fallback;
        // The same result code is required, a failure included; the boxes are compared only where
        // there is one.
        EXPECT_EQ(entity->getGeomExtents(fallback), ownResult);
        if (ownResult == eOk) {
            EXPECT_TRUE(SameBox(fallback, own));
        }
        // Taken out again so that the next entity's baseline is computed without it.
        SetHmDbExtension(nullptr);
    }
}

TEST_F(ExtentsThroughHook, OwnComputationSkipsTheHookForThatEntityAlone)
{
    // A ray has no bounded curve, so the reference asks it for its extents.
    const OdDbObjectId block = AddBlock("Dot");
    // The circle gives the block a bounded part beside the ray. It does not show up in the list of
    // requests checked below.
    Circle(OdGePoint3d(), 1, block);
    OdDbRayPtr ray = OdDbRay::createObject();
    const OdDbObjectId partId = Append(ray.get(), block);
    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    ref->setBlockTableRecord(block);
    ref->setPosition(OdGePoint3d(10, 0, 0));
    Append(ref.get());
    OdGeExtents3d withoutHook;
    ASSERT_EQ(ref->getGeomExtents(withoutHook), eOk);

    // Measures everything by the entity itself, as a fast calculation would.
    ScriptedHook hook;
    // odDbOwnGeomExtents has to pass the hook by for this entity. Calling getGeomExtents here
    // instead would lead back into this function without end.
    hook.answer = [](const OdDbEntity* entity, OdGeExtents3d& e) { return odDbOwnGeomExtents(entity, e); };
    SetHmDbExtension(&hook);
    OdGeExtents3d extents;
    ASSERT_EQ(ref->getGeomExtents(extents), eOk);
    EXPECT_TRUE(SameBox(extents, withoutHook));
    // Asked once for the reference, and once more for its part: the bypass
    // covers the reference, not what is inside it.
    ASSERT_EQ(hook.asked.size(), 2u);
    EXPECT_EQ(hook.asked[0], ref.get());
    EXPECT_EQ(hook.asked[1]->objectId(), partId);
}

TEST_F(ExtentsThroughHook, ApplicationHookMeasuresTypedEntities)
{
    InstallHmHooks();
    CHmDbExtensionImpl* hook = GetHmDbExtensionImpl();
    ASSERT_NE(hook, nullptr);

    // Unbounded lines have exact extents through the hook: the base point
    // and one unit along the direction.
    OdDbXlinePtr xline = OdDbXline::createObject();
    xline->setBasePoint(OdGePoint3d(1, 1, 0));
    // The length of 2 does not count, only the direction: the box runs from (1,1) down to (1,0),
    // not to (1,-1).
    xline->setUnitDir(OdGeVector3d(0, -2, 0));
    Append(xline.get());
    OdGeExtents3d extents;
    ASSERT_EQ(xline->getGeomExtents(extents), eOk);
    EXPECT_TRUE(SameBox(extents, OdGeExtents3d(OdGePoint3d(1, 0, 0), OdGePoint3d(1, 1, 0))));

    // A text class keeps its own glyph box rather than the hook's estimate.
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OdString("Wide text"));
    text->setHeight(2.5);
    Append(text.get());
    OdGeExtents3d viaHook;
    ASSERT_EQ(text->getGeomExtents(viaHook), eOk);
    OdGeExtents3d own;
    // The hook is still installed; this call goes round it and gives the text class's own box to
    // compare with.
    ASSERT_EQ(odDbOwnGeomExtents(text.get(), own), eOk);
    EXPECT_TRUE(SameBox(viaHook, own));
}

// For bounded geometry the application's hook and the classes' own
// computations agree.
TEST_F(ExtentsThroughHook, ApplicationHookAgreesWithTheClassesForBoundedGeometry)
{
    InstallHmHooks();
    for (const auto& [name, id] : OneOfEach()) {
        // Made a string because == on two character pointers would compare addresses, not the
        // words.
        const std::string kind = name;
        // For these the hook answers with the base point and one unit of direction, a box that the
        // classes' own computation need not share.
        if (kind == "xline" || kind == "ray")
            continue;
        SCOPED_TRACE(kind);
        OdDbEntityPtr entity = id.safeOpenObject();
        OdGeExtents3d viaHook;
        OdGeExtents3d own;
        ASSERT_EQ(entity->getGeomExtents(viaHook), eOk);
        ASSERT_EQ(odDbOwnGeomExtents(entity.get(), own), eOk);
        EXPECT_TRUE(SameBox(viaHook, own)) << viaHook.minPoint().x << "," << viaHook.minPoint().y << " "
                                           << viaHook.maxPoint().x << "," << viaHook.maxPoint().y << " vs "
                                           << own.minPoint().x << "," << own.minPoint().y << " "
                                           << own.maxPoint().x << "," << own.maxPoint().y;
    }
}

TEST_F(ExtentsThroughHook, TypedCircleIsCachedUntilItChanges)
{
    InstallHmHooks();
    CHmDbExtensionImpl* hook = GetHmDbExtensionImpl();
    const OdDbObjectId id = Circle(OdGePoint3d(), 1);
    // Counted after the circle is made, so the check below is for exactly one new entry, whatever
    // the cache held before.
    const size_t before = hook->ExtentsCache().Size();
    {
        OdDbCirclePtr circle = id.safeOpenObject();
        OdGeExtents3d extents;
        ASSERT_EQ(circle->getGeomExtents(extents), eOk);
        EXPECT_TRUE(SameBox(extents, OdGeExtents3d(OdGePoint3d(-1, -1, 0), OdGePoint3d(1, 1, 0))));
        EXPECT_EQ(hook->ExtentsCache().Size(), before + 1);
    }
    {
        OdDbCirclePtr circle = id.safeOpenObject(OdDb::kForWrite);
        // The setter alone has to make the cached box go; unlike an edit of raw groups, the test
        // announces no change itself.
        circle->setRadius(3);
    }
    // Opened after the scope above has closed the write pointer. A box left over in the cache
    // would still show radius 1.
    OdDbCirclePtr circle = id.safeOpenObject();
    OdGeExtents3d extents;
    ASSERT_EQ(circle->getGeomExtents(extents), eOk);
    EXPECT_TRUE(SameBox(extents, OdGeExtents3d(OdGePoint3d(-3, -3, 0), OdGePoint3d(3, 3, 0))));
}

} // namespace
