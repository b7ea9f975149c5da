// Reference cycles: blocks that hold references to themselves and external
// references that lead back to the drawing that attaches them.
#include "host/CHmDbExtensionImpl.h"
#include "host/CHmReferenceCycles.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh drawing. Blocks are built by name and filled with references to one
// another, then the hook is asked about containment.
class ReferenceCycles : public ::testing::Test
{
protected:
    OdDbObjectId AddBlock(const char* name)
    {
        OdDbSymbolTablePtr table = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OdString(name));
        return table->add(block);
    }
    // Places a reference to the named block into another block. The link is only the name in group
    // 2 and is not looked up here, so a block can refer to itself or take part in a cycle.
    void AddReference(const OdDbObjectId& into, const char* to)
    {
        OdDbProxyEntityPtr entity = OdDbProxyEntity::createObject();
        entity->setOriginalDxfName(QStringLiteral("INSERT"));
        // The groups are read, extended and written back as a whole, which keeps those the entity
        // already had.
        OdDxfGroupList groups = entity->groups();
        groups.push_back(OdDxfGroup::fromString(2, QString::fromLatin1(to)));
        groups.push_back(OdDxfGroup::fromPoint(10, 0, 0, 0));
        entity->setGroups(groups);
        OdDbBlockTableRecordPtr block = into.safeOpenObject(OdDb::kForWrite);
        block->appendOdDbEntity(entity);
    }

    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true, OdDb::kMetric);
    CHmDbExtensionImpl hook;
};

TEST_F(ReferenceCycles, BlockContainment)
{
    const OdDbObjectId door = AddBlock("Door");
    const OdDbObjectId self = AddBlock("Self");
    AddReference(self, "Self");
    // A and B hold each other; C holds A: a cycle that the name sought is not on.
    const OdDbObjectId a = AddBlock("A");
    const OdDbObjectId b = AddBlock("B");
    const OdDbObjectId c = AddBlock("C");
    AddReference(a, "B");
    AddReference(b, "A");
    AddReference(c, "A");
    // A deep chain of nesting that ends in Door.
    OdDbObjectId previous = door;
    // Level0 holds Door, Level1 holds Level0, and so on. After the loop previous is Level1999, so
    // reaching Door from it means following 2000 references.
    std::string previousName = "Door";
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "Level" + std::to_string(i);
        const OdDbObjectId level = AddBlock(name.c_str());
        AddReference(level, previousName.c_str());
        previous = level;
        previousName = name;
    }

    // A block that lies on a cycle answers true whatever name is asked: A leads to B and back to
    // A. C only leads into that cycle without being on it, so there the name decides: "b" is
    // found, "Other" is not, and the search still has to end.
    struct Case
    {
        const char* what;
        OdDbObjectId block;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"the named block itself, other case", door, "DOOR", true},
        {"a block without references", door, "Window", false},
        {"a block that refers to itself", self, "Other", true},
        {"a cycle of two, asked from inside", a, "Other", true},
        {"a cycle below, the name not on it", c, "Other", false},
        {"the name found through the cycle", c, "b", true},
        {"deep nesting reaches the name", previous, "Door", true},
        {"deep nesting, the name nowhere", previous, "Window", false},
        {"a null id", OdDbObjectId(), "Door", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(hook.IsOrContainsBlock(k.block, OdString(k.name)), k.expected);
    }
}

TEST_F(ReferenceCycles, AnIdOfAnotherKindIsRefused)
{
    // Caught by hand because the error code matters, not just that something is thrown. A layer's
    // id is valid but of the wrong class and raises an error, whereas a null id in the test above
    // simply answers false.
    try {
        hook.IsOrContainsBlock(db->getLayerZeroId(), OdString("0"));
        FAIL() << "expected an error";
    } catch (const OdError& e) {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
    }
}

TEST(ReferenceCycleGraph, WalksUpToTheHostAndEndsOnCycles)
{
    using CHmReferenceCycles::XrefNode;
    // The caller decides when two file names are equal. Here case is ignored, so "HOST.dwg"
    // matches node 0.
    const auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    // 0 host.dwg attaches 1 b.dwg, which attaches 2 a.dwg; 3 and 4 refer to
    // each other (a damaged graph) and lead nowhere else.
    const std::vector<XrefNode> graph = {
        {QStringLiteral("host.dwg"), {}},
        {QStringLiteral("b.dwg"), {0}},
        {QStringLiteral("a.dwg"), {1}},
        {QStringLiteral("x.dwg"), {4}},
        {QStringLiteral("y.dwg"), {3}},
    };
    // Each node lists the indexes of the nodes that attach it, and the walk follows these upwards.
    // From node 1 it reaches the host at 0, but not a.dwg at 2, which lies below.
    EXPECT_TRUE(CHmReferenceCycles::NodeRefersToFile(graph, 1, QStringLiteral("HOST.dwg"), same));
    EXPECT_FALSE(CHmReferenceCycles::NodeRefersToFile(graph, 1, QStringLiteral("a.dwg"), same));
    // From 3 the walk goes to 4 and back to 3. It must notice the repeat and stop with false, yet
    // still find y.dwg on the way.
    EXPECT_FALSE(CHmReferenceCycles::NodeRefersToFile(graph, 3, QStringLiteral("host.dwg"), same));
    EXPECT_TRUE(CHmReferenceCycles::NodeRefersToFile(graph, 3, QStringLiteral("y.dwg"), same));
}

TEST(ReferenceCycleGraph, MessageEscapesTheBlockName)
{
    // Only the block name is escaped. The quotation marks around it belong to the message and stay
    // as they are.
    EXPECT_EQ(CHmReferenceCycles::CycleMessage(OdString("<b>Door&Co</b>")),
              QStringLiteral("Error: Xref \"&lt;b&gt;Door&amp;Co&lt;/b&gt;\" contains circular reference"));
}

} // namespace
