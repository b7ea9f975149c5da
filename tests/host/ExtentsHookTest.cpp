// Entity extents answered through the database hook: per kind of geometry,
// cached per object and forgotten when the object changes.
#include "host/CHmDbExtensionImpl.h"
#include "host/CHmDbExtensionImplHooks.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

OdDxfGroup Pt(int code, double x, double y, double z = 0.0)
{
    return OdDxfGroup::fromPoint(code, x, y, z);
}

OdDxfGroup Real(int code, double v)
{
    return OdDxfGroup::fromDouble(code, v);
}

// Each test gets a fresh metric database, created after the application's hooks are installed.
// Entities go in through Add, which returns an id, and Measure opens them again from that id. The
// hook pointer is borrowed from the installation and is not deleted here.
class ExtentsHook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallHmHooks();
        hook = GetHmDbExtensionImpl();
        db = oddbCreateDatabase(nullptr, true, OdDb::kMetric);
    }
    void TearDown() override
    {
        // The database goes first, so its entities are destroyed while the hook is still there to
        // drop their cached boxes. A test that has released db itself arrives here with nothing
        // left to release.
        db.release();
        RemoveHmHooks();
    }

    // An entity of the given type kept generically, appended to a block.
    OdDbObjectId Add(const char* type, const std::vector<OdDxfGroup>& data, OdDbObjectId blockId = OdDbObjectId())
    {
        OdDbProxyEntityPtr entity = OdDbProxyEntity::createObject();
        entity->setOriginalDxfName(QString::fromLatin1(type));
        // This is a copy: the proxy's existing groups stay in front, the test's data follows, and
        // nothing changes in the entity until setGroups.
        OdDxfGroupList groups = entity->groups();
        groups.insert(groups.end(), data.begin(), data.end());
        entity->setGroups(groups);
        // A null block id stands for model space.
        OdDbBlockTableRecordPtr block
            = (blockId.isNull() ? db->getModelSpaceId() : blockId).safeOpenObject(OdDb::kForWrite);
        return block->appendOdDbEntity(entity);
    }

    // The id returned here is what Add needs to fill the block, while an INSERT refers to the
    // block by name in its group 2.
    OdDbObjectId AddBlock(const char* name)
    {
        OdDbSymbolTablePtr table = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OdString(name));
        return table->add(block);
    }

    OdResult Measure(const OdDbObjectId& id, OdGeExtents3d& extents, bool exact = false)
    {
        OdDbEntityPtr entity = id.safeOpenObject();
        return hook->GetEntityExtents(entity.get(), extents, exact, true);
    }

    CHmDbExtensionImpl* hook = nullptr;
    OdDbDatabasePtr db;
};

void ExpectBox(const OdGeExtents3d& e, const OdGePoint3d& lo, const OdGePoint3d& hi)
{
    const double tol = 1e-9;
    EXPECT_NEAR(e.minPoint().x, lo.x, tol);
    EXPECT_NEAR(e.minPoint().y, lo.y, tol);
    EXPECT_NEAR(e.minPoint().z, lo.z, tol);
    EXPECT_NEAR(e.maxPoint().x, hi.x, tol);
    EXPECT_NEAR(e.maxPoint().y, hi.y, tol);
    EXPECT_NEAR(e.maxPoint().z, hi.z, tol);
}

// lo and hi are read only when result is eOk; the failing cases leave them at their defaults.
struct KindCase
{
    const char* name;
    const char* type;
    std::vector<OdDxfGroup> data;
    bool exact;
    OdResult result;
    OdGePoint3d lo, hi;
};

TEST_F(ExtentsHook, EachKindOfGeometryHasItsBox)
{
    // Sine and cosine of 45 degrees, about 0.7071. The arc from 315 to 45 degrees ends at (r2,
    // -r2) and (r2, r2), while its box reaches x = 1 where the arc crosses 0 degrees.
    const double r2 = std::sqrt(0.5);
    // A thickness of 5 in group 39 raises the flat line's box to z = 5. A bulge of 1 from (0,0) to
    // (2,0) is a counter-clockwise half circle about (1,0), so it dips to y = -1. The text counts
    // as 3 characters, each 2 wide and 2 high, from (1,1) to (7,3). An unbounded line has a box
    // only when exact is asked: its base point plus one unit of direction, so the ray along
    // (0,-3,0) ends at y = -1.
    const std::vector<KindCase> cases = {
        {"line", "LINE", {Pt(10, 1, 5, 0), Pt(11, 4, 2, 0)}, false, eOk, {1, 2, 0}, {4, 5, 0}},
        {"thick line", "LINE", {Pt(10, 0, 0, 0), Pt(11, 2, 1, 0), Real(39, 5)}, false, eOk, {0, 0, 0}, {2, 1, 5}},
        {"circle", "CIRCLE", {Pt(10, 2, 3, 0), Real(40, 1.5)}, false, eOk, {0.5, 1.5, 0}, {3.5, 4.5, 0}},
        {"quarter arc", "ARC", {Pt(10, 0, 0, 0), Real(40, 2), Real(50, 0), Real(51, 90)}, false, eOk,
         {0, 0, 0}, {2, 2, 0}},
        {"arc over 0 degrees", "ARC", {Pt(10, 0, 0, 0), Real(40, 1), Real(50, 315), Real(51, 45)}, false, eOk,
         {r2, -r2, 0}, {1, r2, 0}},
        {"polyline with a half-circle bulge", "LWPOLYLINE",
         {OdDxfGroup::fromInt32(90, 2), Pt(10, 0, 0), Real(42, 1.0), Pt(10, 2, 0)}, false, eOk, {0, -1, 0},
         {2, 0, 0}},
        {"closed straight polyline", "LWPOLYLINE",
         {OdDxfGroup::fromInt16(70, 1), Pt(10, 0, 0), Pt(10, 3, 0), Pt(10, 3, 4)}, false, eOk, {0, 0, 0}, {3, 4, 0}},
        {"text estimate", "TEXT", {Pt(10, 1, 1, 0), Real(40, 2), OdDxfGroup::fromString(1, QStringLiteral("abc"))},
         false, eOk, {1, 1, 0}, {7, 3, 0}},
        {"construction line, not exact", "XLINE", {Pt(10, 1, 1, 0), Pt(11, 1, 0, 0)}, false, eInvalidExtents, {}, {}},
        {"construction line, exact", "XLINE", {Pt(10, 1, 1, 0), Pt(11, 1, 0, 0)}, true, eOk, {1, 1, 0}, {2, 1, 0}},
        {"ray, exact", "RAY", {Pt(10, 0, 0, 0), Pt(11, 0, -3, 0)}, true, eOk, {0, -1, 0}, {0, 0, 0}},
        {"circle without radius", "CIRCLE", {Pt(10, 0, 0, 0)}, false, eNotApplicable, {}, {}},
        {"unknown kind", "WIDGET", {Pt(10, 0, 0, 0)}, false, eInvalidExtents, {}, {}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case starts out invalid, so the check on the failing cases shows that
        // a failure put nothing valid into it.
        OdGeExtents3d extents;
        ASSERT_EQ(Measure(Add(c.type, c.data), extents, c.exact), c.result);
        if (c.result == eOk)
            ExpectBox(extents, c.lo, c.hi);
        else
            EXPECT_FALSE(extents.isValidExtents());
    }
}

TEST_F(ExtentsHook, TypedLineAndTheLibraryEntryAgree)
{
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(OdGePoint3d(-1, 0, 0));
    line->setEndPoint(OdGePoint3d(1, 2, 3));
    ms->appendOdDbEntity(line);
    OdGeExtents3d viaLibrary;
    ASSERT_EQ(odDbGetEntityExtents(line.get(), viaLibrary), eOk);
    ExpectBox(viaLibrary, {-1, 0, 0}, {1, 2, 3});

    // A generic entity, which has no geometry of its own, is measured by the
    // hook when the library asks it.
    const OdDbObjectId circle = Add("CIRCLE", {Pt(10, 0, 0, 0), Real(40, 1)});
    OdDbEntityPtr entity = circle.safeOpenObject();
    OdGeExtents3d own;
    ASSERT_EQ(entity->getGeomExtents(own), eOk);
    ExpectBox(own, {-1, -1, 0}, {1, 1, 0});
}

TEST_F(ExtentsHook, CachedUntilTheObjectChangesWhoeverAsks)
{
    const OdDbObjectId id = Add("CIRCLE", {Pt(10, 0, 0, 0), Real(40, 1)});
    OdGeExtents3d extents;
    ASSERT_EQ(Measure(id, extents), eOk);
    EXPECT_EQ(hook->ExtentsCache().Size(), 1u);

    {
        // Data changed behind the object's back: the cache still answers,
        // which shows that the second answer does not recompute.
        OdDbEntityPtr entity = id.safeOpenObject();
        for (OdDxfGroup& g : entity->groupsForWrite())
            if (g.code() == 40)
                g = Real(40, 9);
        // The method for circles is called directly with the cache allowed; it answers with radius
        // 1 although the group now says 9.
        ASSERT_EQ(hook->GetCircleExtents(entity.get(), extents, true), eOk);
        ExpectBox(extents, {-1, -1, 0}, {1, 1, 0});
    }
    {
        // A proper change forgets the cached box at once, even when a caller
        // that asks directly says the cache may be used.
        OdDbEntityPtr entity = id.safeOpenObject(OdDb::kForWrite);
        // This announces the change before the groups are edited, a step the block above leaves
        // out. The entry is gone while the object is still open.
        entity->assertWriteEnabled();
        for (OdDxfGroup& g : entity->groupsForWrite())
            if (g.code() == 40)
                g = Real(40, 2);
        EXPECT_EQ(hook->ExtentsCache().Size(), 0u);
        ASSERT_EQ(hook->GetCircleExtents(entity.get(), extents, true), eOk);
        ExpectBox(extents, {-2, -2, 0}, {2, 2, 0});
        EXPECT_EQ(hook->ExtentsCache().Size(), 0u) << "a modified object must not fill the cache";
    }
    // The scope above has closed the entity and ended its modification, so this measurement may be
    // stored and the size goes from 0 back to 1.
    ASSERT_EQ(Measure(id, extents), eOk);
    ExpectBox(extents, {-2, -2, 0}, {2, 2, 0});
    EXPECT_EQ(hook->ExtentsCache().Size(), 1u);
}

TEST_F(ExtentsHook, ExactAndPlainSettingsAreCachedApart)
{
    const OdDbObjectId id = Add("ARC", {Pt(10, 0, 0, 0), Real(40, 1), Real(50, 0), Real(51, 180)});
    OdDbEntityPtr arc = id.safeOpenObject();
    OdGeExtents3d plain, exact;
    ASSERT_EQ(hook->GetArcExtents(arc.get(), exact, true, true), eOk);
    ASSERT_EQ(hook->GetArcExtents(arc.get(), plain, false, true), eOk);
    ExpectBox(exact, {-1, 0, 0}, {1, 1, 0});
    ExpectBox(plain, {-1, 0, 0}, {1, 1, 0});
    // Asking with exact on and then off leaves one entry for the arc, not two.
    EXPECT_EQ(hook->ExtentsCache().Size(), 1u);
}

TEST_F(ExtentsHook, ObjectThatGoesAwayLeavesNoCacheEntry)
{
    // The entity is never appended to a database, so this pointer is its sole owner and releasing
    // it destroys the entity.
    OdDbProxyEntityPtr loose = OdDbProxyEntity::createObject();
    loose->setOriginalDxfName(QStringLiteral("CIRCLE"));
    OdDxfGroupList groups = loose->groups();
    groups.push_back(Pt(10, 0, 0, 0));
    groups.push_back(Real(40, 1));
    loose->setGroups(groups);
    OdGeExtents3d extents;
    ASSERT_EQ(hook->GetEntityExtents(loose.get(), extents, false, true), eOk);
    ASSERT_EQ(hook->ExtentsCache().Size(), 1u);
    // Another object may later be made at the same address: the entry must go.
    loose.release();
    EXPECT_EQ(hook->ExtentsCache().Size(), 0u);

    const OdDbObjectId id = Add("CIRCLE", {Pt(10, 0, 0, 0), Real(40, 1)});
    ASSERT_EQ(Measure(id, extents), eOk);
    ASSERT_EQ(hook->ExtentsCache().Size(), 1u);
    // Here the entity is destroyed along with its database instead of by its own last pointer.
    // Measure has already closed the pointer it used, so nothing else keeps the entity alive.
    db.release();
    EXPECT_EQ(hook->ExtentsCache().Size(), 0u);
}

TEST_F(ExtentsHook, BlockReferenceIsTheTransformedBoxOfItsBlock)
{
    const OdDbObjectId door = AddBlock("Door");
    Add("LINE", {Pt(10, 0, 0, 0), Pt(11, 1, 2, 0)}, door);
    // Door's line ends at (1,2): doubled that is (2,4), turned 90 degrees (-4,2), moved (6,22).
    // The other end lands on (10,20), which gives the box from (6,20) to (10,22).
    const OdDbObjectId ref = Add("INSERT", {OdDxfGroup::fromString(2, QStringLiteral("Door")), Pt(10, 10, 20, 0),
                                            Real(41, 2), Real(42, 2), Real(43, 1), Real(50, 90)});
    OdGeExtents3d extents;
    ASSERT_EQ(Measure(ref, extents), eOk);
    // Scaled by 2, turned a quarter counter-clockwise, moved to (10, 20).
    ExpectBox(extents, {6, 20, 0}, {10, 22, 0});

    // Nested: a block holding a reference to Door, inserted unchanged.
    const OdDbObjectId frame = AddBlock("Frame");
    Add("INSERT", {OdDxfGroup::fromString(2, QStringLiteral("Door")), Pt(10, 5, 0, 0)}, frame);
    // No insertion point, scale or rotation is given, so the reference has to fall back to the
    // origin, scale 1 and no turn. The box is then that of the inner reference: Door's (0,0) to
    // (1,2), moved by 5 in x.
    const OdDbObjectId outer = Add("INSERT", {OdDxfGroup::fromString(2, QStringLiteral("Frame"))});
    ASSERT_EQ(Measure(outer, extents), eOk);
    ExpectBox(extents, {5, 0, 0}, {6, 2, 0});
}

TEST_F(ExtentsHook, BlockThatHoldsItselfIsMeasuredOnce)
{
    const OdDbObjectId loop = AddBlock("Loop");
    Add("LINE", {Pt(10, 0, 0, 0), Pt(11, 1, 1, 0)}, loop);
    // The inner reference stands at x = 100, so following it even once would stretch the box to x
    // = 101. The expected maximum of 1 shows that a block already being measured is not entered
    // again.
    Add("INSERT", {OdDxfGroup::fromString(2, QStringLiteral("Loop")), Pt(10, 100, 0, 0)}, loop);
    const OdDbObjectId ref = Add("INSERT", {OdDxfGroup::fromString(2, QStringLiteral("Loop"))});
    OdGeExtents3d extents;
    ASSERT_EQ(Measure(ref, extents), eOk);
    ExpectBox(extents, {0, 0, 0}, {1, 1, 0});
}

} // namespace
