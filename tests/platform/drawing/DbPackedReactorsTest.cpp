// The persistent reactors of entities read from a file: a closed entity
// bound to its packed groups tells them (or that it has none) as it does
// with its groups unpacked, for plain entities, group members, entities
// with an extension dictionary and dimensions; a change of each is told to
// the database's reactor once.

#include "DbTestSupport.h"

#include "drawing/OdDbDatabaseReactor.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbStub.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace DbTest;

namespace {

const char* const kScript = R"(
import sys, ezdxf
doc = ezdxf.new('R2018', setup=True)
msp = doc.modelspace()
msp.add_line((0, 0), (1, 1))
members = [msp.add_line((0, 2), (1, 3)), msp.add_circle((5, 5), 1)]
first = doc.groups.new('FIRST')
first.extend(members)
second = doc.groups.new('SECOND')
second.extend([members[1]])
# As other programs write group members: the group among their reactors.
for group, entities in ((first, members), (second, [members[1]])):
    for e in entities:
        e.append_reactor_handle(group.dxf.handle)
with_dictionary = msp.add_circle((9, 9), 2)
with_dictionary.new_extension_dict()
msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(4, 0)).render()
msp.add_text('plain', dxfattribs={'insert': (0, 8)})
doc.saveas(sys.argv[1])
)";

std::set<OdUInt64> handlesOf(const OdDbObjectIdArray& ids)
{
    std::set<OdUInt64> handles;
    for (const OdDbObjectId& id : ids)
        handles.insert(id.getHandle().value());
    return handles;
}

} // namespace

TEST(DbPackedReactorsTest, PackedEntitiesTellTheirReactorsAsTheirGroupsDo)
{
    std::string why;
    const QByteArray dxf = ezdxfDrawing(kScript, QStringLiteral("packed-reactors"), why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    OdDbDatabasePtr db = readDxf(dxf);
    std::map<QString, int> withReactors;
    int packed = 0;
    for (const OdDbObjectId& id : modelSpace(db)) {
        const bool bound = id.stub()->m_packedGroups != nullptr;
        OdDbObjectPtr object = id.safeOpenObject();
        SCOPED_TRACE(object->dxfName().qString().toStdString());
        const OdDbObjectIdArray fromPacked = object->getPersistentReactors();
        // The groups unpacked into the object, as a change would have them.
        ASSERT_FALSE(object->groups().empty());
        const OdDbObjectIdArray fromGroups = object->getPersistentReactors();
        EXPECT_EQ(fromPacked, fromGroups);
        packed += bound ? 1 : 0;
        if (!fromGroups.empty())
            withReactors[object->dxfName().qString()] += int(fromGroups.size());
    }
    EXPECT_GT(packed, 3) << "the plain entities wait packed";
    // The line and the circle of the groups, the circle in both.
    EXPECT_EQ(withReactors[QStringLiteral("LINE")], 1);
    EXPECT_EQ(withReactors[QStringLiteral("CIRCLE")], 2);
}

namespace {

struct ModifiedNotices : OdDbDatabaseReactor
{
    std::map<OdUInt64, int> modified;
    void objectModified(const OdDbDatabase*, const OdDbObject* object) override
    {
        ++modified[object->getDbHandle().value()];
    }
};

} // namespace

TEST(DbPackedReactorsTest, EachChangedEntityIsToldOnceWhateverItsReactors)
{
    std::string why;
    const QByteArray dxf = ezdxfDrawing(kScript, QStringLiteral("packed-reactors-notices"), why);
    ASSERT_FALSE(dxf.isEmpty()) << why;
    OdDbDatabasePtr db = readDxf(dxf);
    OdStaticRxObject<ModifiedNotices> notices;
    db->addReactor(&notices);
    std::map<OdUInt64, std::set<OdUInt64>> reactorsOf;
    OdDbObjectIdArray ids;
    for (const OdDbObjectId& id : modelSpace(db)) {
        ids.push_back(id);
        reactorsOf[id.getHandle().value()] = handlesOf(id.safeOpenObject()->getPersistentReactors());
    }
    // As MOVE changes them: bound to their packed groups, on threads.
    odDbTransformEntities(ids, OdGeMatrix3d::translation(OdGeVector3d(1.0, 2.0, 0.0)));
    db->removeReactor(&notices);
    // Each entity once, the group members among them.
    int members = 0;
    for (const auto& [handle, reactors] : reactorsOf) {
        EXPECT_EQ(notices.modified[handle], 1) << std::hex << handle;
        members += reactors.empty() ? 0 : 1;
    }
    EXPECT_EQ(members, 2);
}
