// Large drawings, whose ENTITIES and BLOCKS sections are read ahead on a
// second thread: the drawing, its order and the faults named are those of
// a reading on one thread.

#include "DbTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

// Enough entities of padding to make a section worth reading ahead.
constexpr int kPadding = 14000;

QByteArray points(int count, OdUInt64 firstHandle, const char* owner)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += "  0\nPOINT\n  5\n" + QByteArray::number(firstHandle + OdUInt64(i), 16).toUpper() + "\n330\n" + owner
            + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbPoint\n 10\n" + QByteArray::number(i) + ".5\n 20\n-2.25\n 30\n0.0\n";
    }
    return text;
}

// The rich fixture with padding after its first entity and inside its first
// block, and the handle seed moved past the handles added.
QByteArray padded()
{
    QByteArray dxf = readAll(dataPath(QStringLiteral("dxf/rich_2013.dxf")));
    const OdUInt64 seed = 0xA6;
    const QByteArray seedText = "$HANDSEED\n  5\nA6\n";
    if (!dxf.contains(seedText))
        return QByteArray();
    dxf.replace(seedText, "$HANDSEED\n  5\n" + QByteArray::number(seed + 2 * kPadding, 16).toUpper() + "\n");
    // After the first entity of ENTITIES (the line owned by model space, 17).
    const qsizetype entities = dxf.indexOf("\nENTITIES\n");
    const qsizetype second = dxf.indexOf("\n  0\n", dxf.indexOf("\n  0\n", entities) + 1);
    if (entities < 0 || second < 0)
        return QByteArray();
    dxf.insert(second + 1, points(kPadding, seed, "17"));
    // Into the DOOR block (record 93), between its line and its attribute
    // definitions.
    const qsizetype door = dxf.indexOf("\n  2\nDOOR\n", dxf.indexOf("\nBLOCKS\n"));
    const qsizetype afterLine = dxf.indexOf("\n  0\n", dxf.indexOf("\n  0\n", door) + 1);
    if (door < 0 || afterLine < 0 || afterLine > entities)
        return QByteArray();
    dxf.insert(afterLine + 1, points(kPadding, seed + kPadding, "93"));
    return dxf;
}

} // namespace

TEST(DbDxfLargeReadTest, WritesBackWhatItRead)
{
    const QByteArray original = padded();
    ASSERT_GT(original.size(), 2 << 20);
    OdDbDatabasePtr db = readDxf(original);
    EXPECT_EQ(compareDxf(original, writeDxf(db)), std::string());

    // Model space lists its entities in file order, the padding included.
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    int points = 0;
    OdUInt64 last = 0;
    bool ordered = true;
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
        if (it->entity()->dxfName() != OdString("POINT"))
            continue;
        const OdUInt64 handle = it->objectId().getHandle().value();
        ordered = ordered && handle > last;
        last = handle;
        ++points;
    }
    EXPECT_EQ(points, kPadding);
    EXPECT_TRUE(ordered);
}

TEST(DbDxfLargeReadTest, FaultsNameTheirLine)
{
    const QByteArray good = padded();
    ASSERT_FALSE(good.isEmpty());
    const QByteArray entitiesMark = "\nENTITIES\n";
    struct Case
    {
        const char* name;
        QByteArray dxf;
        qsizetype faultAt;  // the byte where the faulty line starts
        const char* message;
    };
    std::vector<Case> cases;
    {
        // A coordinate that is no number, deep in the padding of ENTITIES.
        QByteArray dxf = good;
        const qsizetype at = dxf.indexOf("\n10000.5\n", dxf.indexOf(entitiesMark)) + 1;
        dxf.replace(at, 7, "1x000.5");
        cases.push_back({"bad number in ENTITIES", dxf, at, "needs a real value"});
    }
    {
        // The same in the padding of the block.
        QByteArray dxf = good;
        const qsizetype at = dxf.indexOf("\n9000.5\n", dxf.indexOf("\nBLOCKS\n")) + 1;
        dxf.replace(at, 6, "9z00.5");
        cases.push_back({"bad number in BLOCKS", dxf, at, "needs a real value"});
    }
    {
        // The file cut in the middle of ENTITIES.
        QByteArray dxf = good.left(good.indexOf("\n12000.5\n", good.indexOf(entitiesMark)) + 1);
        cases.push_back({"cut in ENTITIES", dxf, -1, "ends"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            readDxf(c.dxf);
            ADD_FAILURE() << "read without a fault";
        } catch (const OdError& e) {
            const QString text = e.description().qString();
            EXPECT_TRUE(text.contains(QLatin1String(c.message))) << text.toStdString();
            if (c.faultAt >= 0) {
                const int line = int(c.dxf.left(c.faultAt).count('\n')) + 1;
                EXPECT_TRUE(text.startsWith(QStringLiteral("line %1:").arg(line))) << text.toStdString();
            }
        }
    }
}
