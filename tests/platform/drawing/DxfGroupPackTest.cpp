// Entities read from a file keep their groups packed in the database's
// blocks: every kind of value comes back unchanged, an entity changed while
// open keeps its change, one only looked at gives its list back, and one
// that outlives its database keeps its groups.

#include "DbTestSupport.h"

#include "drawing/OdDbLine.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDxfGroupPack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::vector<OdDxfGroup> everyKind()
{
    std::vector<OdDxfGroup> groups = {
        OdDxfGroup::fromHandle(330, 0x1F),
        OdDxfGroup::fromString(100, QStringLiteral("AcDbEntity")),
        OdDxfGroup::fromString(1, QString::fromUtf8("Grüße \xE2\x9C\x93")),
        OdDxfGroup::fromString(3, QString()),
        OdDxfGroup::fromBool(290, true),
        OdDxfGroup::fromInt8(280, -5),
        OdDxfGroup::fromInt16(62, -256),
        OdDxfGroup::fromInt32(90, std::numeric_limits<int32_t>::min()),
        OdDxfGroup::fromInt64(160, std::numeric_limits<int64_t>::max()),
        OdDxfGroup::fromDouble(40, -0.0),
        OdDxfGroup::fromDouble(41, std::numeric_limits<double>::quiet_NaN()),
        OdDxfGroup::fromHandle(5, std::numeric_limits<uint64_t>::max()),
        OdDxfGroup::fromBinary(310, QByteArray("\x00\x01\xFF", 3)),
        OdDxfGroup::fromPoint(10, 1.5, -2.25, 1e300),
        OdDxfGroup::fromPoint2d(11, 3.0, 4.0),
    };
    // Lines as a file gives them, going up and (for groups made in code) down.
    uint32_t line = 100000;
    for (OdDxfGroup& g : groups) {
        g.setLine(line);
        line = line == 7 ? 4000000000u : line + 2;
    }
    groups[5].setLine(7);
    groups[9].setLine(0);
    return groups;
}

TEST(DxfGroupPack, EveryKindOfValueComesBackAsItWas)
{
    const std::vector<OdDxfGroup> groups = everyKind();
    OdDxfGroupPack pack;
    const unsigned char* all = pack.pack(groups.data(), groups.size());
    const unsigned char* withoutThird = pack.pack(groups.data(), groups.size(), 2);
    std::vector<OdDxfGroup> back;
    pack.unpack(all, back);
    ASSERT_EQ(back.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(back[i], groups[i]) << i;
        EXPECT_EQ(back[i].line(), groups[i].line()) << i;
    }
    std::vector<OdDxfGroup> shorter;
    pack.unpack(withoutThird, shorter);
    ASSERT_EQ(shorter.size(), groups.size() - 1);
    EXPECT_EQ(shorter[2], groups[3]);

    // Many objects fill several blocks; the first ones stay readable.
    std::vector<const unsigned char*> packed;
    for (int i = 0; i < 20000; ++i)
        packed.push_back(pack.pack(groups.data(), groups.size()));
    std::vector<OdDxfGroup> first;
    pack.unpack(packed.front(), first);
    std::vector<OdDxfGroup> last;
    pack.unpack(packed.back(), last);
    EXPECT_EQ(first, groups);
    EXPECT_EQ(last, groups);
}

TEST(DxfGroupPack, EachLaneKeepsItsOwnTexts)
{
    // Texts and byte chunks of many objects, packed in turn in every lane:
    // each list unpacks from its own lane's tables, across their blocks.
    OdDxfGroupPack pack;
    struct Packed
    {
        const unsigned char* at;
        std::vector<OdDxfGroup> groups;
    };
    std::vector<Packed> packed;
    for (int i = 0; i < 3000; ++i) {
        for (std::size_t lane = 0; lane < OdDxfGroupPack::kLanes; ++lane) {
            const QString text = QStringLiteral("text %1 of lane %2").arg(i).arg(lane);
            std::vector<OdDxfGroup> groups = {OdDxfGroup::fromString(1, text),
                                              OdDxfGroup::fromBinary(310, text.toUtf8()),
                                              OdDxfGroup::fromDouble(40, i + lane / 10.0)};
            packed.push_back({pack.packInLane(lane, groups.data(), groups.size()), groups});
        }
    }
    std::size_t wrong = 0;
    for (const Packed& p : packed) {
        std::vector<OdDxfGroup> back;
        pack.unpack(p.at, back);
        wrong += back == p.groups ? 0 : 1;
    }
    EXPECT_EQ(wrong, 0u);
}

QByteArray drawing()
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(i, 0, 0));
            line->setEndPoint(OdGePoint3d(i, 10, 0));
            ms->appendOdDbEntity(line);
        }
    }
    return DbTest::writeDxf(db);
}

OdDbObjectId firstEntity(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    return ms->newIterator()->objectId();
}

TEST(DxfGroupPack, ReadEntitiesChangeLookAndOutliveTheirDrawing)
{
    const QByteArray dxf = drawing();
    OdDbDatabasePtr db = DbTest::readDxf(dxf);
    const OdDbObjectId id = firstEntity(db);
    OdDxfGroupList asRead;
    {
        OdDbLinePtr line = id.safeOpenObject();
        asRead = line->groups();
        EXPECT_EQ(line->endPoint(), OdGePoint3d(0, 10, 0));
    }
    // Looked at and closed: the same groups again, and the drawing writes
    // back as it was read.
    {
        OdDbLinePtr line = id.safeOpenObject();
        EXPECT_EQ(line->groups(), asRead);
    }
    EXPECT_EQ(DbTest::compareDxf(dxf, DbTest::writeDxf(db)), "");

    // A change made while open for write stays once closed.
    {
        OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(7, 8, 9));
    }
    {
        OdDbLinePtr line = id.safeOpenObject();
        EXPECT_EQ(line->endPoint(), OdGePoint3d(7, 8, 9));
    }
    EXPECT_NE(DbTest::writeDxf(db).indexOf("\n 11\n7.0\n 21\n8.0\n 31\n9.0\n"), -1);

    // An entity held past its drawing's end keeps its groups.
    OdDbObjectPtr kept;
    {
        OdDbDatabasePtr other = DbTest::readDxf(dxf);
        kept = firstEntity(other).safeOpenObject();
    }
    EXPECT_EQ(kept->groups(), asRead);
}

} // namespace
