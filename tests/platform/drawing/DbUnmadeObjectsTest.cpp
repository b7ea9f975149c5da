// Entities read from a file are made when first opened: until then their
// record keeps their class and packed groups. Whatever reads a drawing sees
// the same whether an object is made or not: handles, owners, classes,
// groups, the saved bytes, undo and redo.

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbDxfWriteThreads.h"
#include "drawing/OdDbEntities.h"
#include "drawing/OdDbRecordReader.h"
#include "drawing/OdDxfParallelSection.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using namespace DbTest;

namespace {

// A multiple of 15, so that kLines / 3 and kLines / 5 are the exact numbers of circles and texts,
// 1000 and 600. With 3001 lines, i = 3000 would add one more of each and the rounded-down
// divisions would miss them.
constexpr int kLines = 3000;

// A drawing of lines, circles and texts with handles, a polyline with
// vertices and a block reference with attributes, as another program writes.
QByteArray mixedDrawing()
{
    QByteArray entities;
    // Handles count up from 100 hex in file order. 4605 are handed out, the last being 12FC, which
    // keeps them clear of the table handles 1 and 1F and below the $HANDSEED of 20000 hex.
    int handle = 0x100;
    auto next = [&handle] { return QByteArray::number(handle++, 16).toUpper(); };
    for (int i = 0; i < kLines; ++i) {
        const QByteArray n = QByteArray::number(i);
        // Line i runs from (i, 0) to (i, 1), so its end point tells which line was read. Group 330
        // names 1F as owner, the *Model_Space block record declared in the TABLES section below.
        entities += "  0\nLINE\n  5\n" + next() + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n" + n
            + "\n 20\n0\n 30\n0\n 11\n" + n + "\n 21\n1\n 31\n0\n";
        if (i % 3 == 0)
            entities += "  0\nCIRCLE\n  5\n" + next() + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n 62\n1\n100\nAcDbCircle\n 10\n"
                + n + "\n 20\n5\n 30\n0\n 40\n0.5\n";
        if (i % 5 == 0)
            entities += "  0\nTEXT\n  5\n" + next() + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbText\n 10\n" + n
                + "\n 20\n9\n 30\n0\n 40\n1\n  1\nT" + n + "\n100\nAcDbText\n";
    }
    // Group 66 with value 1 says that vertices follow, up to the SEQEND. That ties the polyline to
    // the records after it, and it is the one entity here that does not wait unmade.
    entities += "  0\nPOLYLINE\n  5\n" + next() + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDb2dPolyline\n 66\n1\n 10\n0\n"
        " 20\n0\n 30\n0\n";
    for (int k = 0; k < 3; ++k)
        entities += "  0\nVERTEX\n  5\n" + next() + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\n"
            "AcDb2dVertex\n 10\n" + QByteArray::number(k) + "\n 20\n0\n 30\n0\n";
    entities += "  0\nSEQEND\n  5\n" + next() + "\n330\n1F\n100\nAcDbEntity\n  8\n0\n";
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n20000\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n  0\nBLOCK_RECORD\n  5\n1F\n330\n1\n"
           "100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n  2\n*Model_Space\n  0\nENDTAB\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nENTITIES\n"
        + entities + "  0\nENDSEC\n  0\nEOF\n";
}

std::vector<OdDbStub*> modelSpaceRecords(OdDbDatabase* db)
{
    // Opening the block record makes none of its entities. The tests rely on that when they count
    // unmade records after calling this.
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    return ms->entityStubs();
}

// Counts over every record of the database, not only those of model space, so a table, dictionary
// or vertex left unmade would show up in the total as well.
size_t unmadeCount(OdDbDatabase* db)
{
    size_t count = 0;
    for (const OdDbStub& stub : OdDbDatabaseImpl::get(db)->m_stubs)
        count += stub.isUnmade() ? 1 : 0;
    return count;
}

// Makes every object of the drawing by opening it for read.
void openEverything(OdDbDatabase* db)
{
    // Records without an object are skipped. The second argument of openObject lets erased objects
    // be opened too, so that none is left out.
    for (OdDbStub& stub : OdDbDatabaseImpl::get(db)->m_stubs)
        if (stub.hasObject())
            OdDbObjectId(&stub).openObject(OdDb::kForRead, true);
}

// The saved text without the editing timers, written on that many threads.
QByteArray savedTextOn(OdDbDatabase* db, unsigned threads = 1)
{
    // The setter returns the earlier thread count, which is put back after the save so that later
    // saves in the process are not affected.
    const unsigned was = oddbSetDxfWriteThreads(threads);
    const QByteArray text = savedText(db);
    oddbSetDxfWriteThreads(was);
    return text;
}

} // namespace

TEST(DbUnmadeObjectsTest, PlainEntitiesWaitUnmadeAndAreFoundByHandleOwnerAndClass)
{
    // Both rounds must give the same records. A LINE here takes about 100 bytes, so pieces of 700
    // bytes hold only a few entities each, while SIZE_MAX leaves the section in one piece.
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded);
        // The same drawing read on one thread and in small pieces on several.
        OdDxfParallelSection::setPieceBytesForTests(threaded ? 700 : SIZE_MAX);
        OdDbDatabasePtr db = readDxf(mixedDrawing());
        // Put back before the first ASSERT: a failing ASSERT returns from the test at once and
        // would leave the small piece size in force for the tests after it.
        OdDxfParallelSection::setPieceBytesForTests(0);
        const std::vector<OdDbStub*> records = modelSpaceRecords(db);
        // 3000 lines, 1000 circles, 600 texts and the polyline make 4601. Its vertices and SEQEND
        // are not listed among the entities of model space.
        ASSERT_EQ(records.size(), size_t(kLines + kLines / 3 + kLines / 5 + 1));
        // All but the polyline (with its vertices and end) wait.
        EXPECT_EQ(unmadeCount(db), records.size() - 1);
        std::map<QString, int> kinds;
        for (OdDbStub* stub : records) {
            ASSERT_TRUE(stub->hasObject());
            // Adds 1 only for a record that waits, so the polyline gets an entry of 0 although one
            // was read. The class comes from the record, as asking the object would make it.
            kinds[stub->objectClass()->dxfName().qString()] += stub->isUnmade() ? 1 : 0;
            // Found by its handle without being made.
            EXPECT_EQ(db->getOdDbObjectId(OdDbHandle(stub->m_handle)).stub(), stub);
        }
        EXPECT_EQ(kinds[QStringLiteral("LINE")], kLines);
        // Rounded up because i = 0 also adds a circle and a text: 3002 / 3 gives 1000 and 3004 / 5
        // gives 600.
        EXPECT_EQ(kinds[QStringLiteral("CIRCLE")], (kLines + 2) / 3);
        EXPECT_EQ(kinds[QStringLiteral("TEXT")], (kLines + 4) / 5);
        EXPECT_EQ(kinds[QStringLiteral("POLYLINE")], 0);

        // Opened, it is made once, with its handle, owner and groups.
        OdDbStub* line = records.front();
        OdDbLinePtr opened = OdDbObjectId(line).safeOpenObject();
        EXPECT_FALSE(line->isUnmade());
        EXPECT_EQ(line->madeObject(), opened.get());
        EXPECT_EQ(opened->objectId().stub(), line);
        EXPECT_EQ(opened->ownerId(), db->getModelSpaceId());
        EXPECT_EQ(opened->endPoint(), OdGePoint3d(0, 1, 0));
        // Making an object on opening is no edit: it must look neither newly added nor changed.
        EXPECT_FALSE(opened->isNewObject());
        EXPECT_FALSE(opened->isModified());
        EXPECT_EQ(opened->leadingHandleCode(), 5);
        // Let go before the next open, which must still find the same object: the record keeps
        // what was made, and a second open does not make another.
        opened.release();
        EXPECT_EQ(OdDbObjectId(line).safeOpenObject().get(), line->madeObject());
    }
}

TEST(DbUnmadeObjectsTest, AReaderStandsInWithoutMakingAndReadsAsTheObjectWould)
{
    OdDbDatabasePtr db = readDxf(mixedDrawing());
    const std::vector<OdDbStub*> records = modelSpaceRecords(db);
    // The same bytes read a second time, with everything made, serve as the reference: record i
    // here matches record i of the drawing left unmade.
    OdDbDatabasePtr made = readDxf(mixedDrawing());
    openEverything(made);
    const std::vector<OdDbStub*> madeRecords = modelSpaceRecords(made);
    ASSERT_EQ(records.size(), madeRecords.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // Noted before the reader exists, so that the last check of the loop can show that reading
        // left the record as it was.
        const bool unmade = records[i]->isUnmade();
        const OdDbRecordReader reader(records[i]);
        const OdDbRecordReader madeReader(madeRecords[i]);
        ASSERT_NE(reader.object(), nullptr);
        EXPECT_EQ(reader.standsIn(), unmade);
        EXPECT_FALSE(madeReader.standsIn());
        EXPECT_EQ(reader.object()->isA(), madeReader.object()->isA());
        EXPECT_EQ(reader.object()->objectId().stub(), records[i]);
        EXPECT_EQ(reader.object()->ownerId(), db->getModelSpaceId());
        EXPECT_TRUE(reader.object()->groups() == madeReader.object()->groups());
        EXPECT_EQ(records[i]->isUnmade(), unmade);
    }
    // A reader of a record read within another of its class (two lines)
    // still reads: the object is made.
    ASSERT_EQ(records[3]->objectClass(), OdDbLine::desc());
    // Record 0 is the line of i = 0, and its circle and text come next, so record 3 is the line of
    // i = 1. Both are still unmade after the loop.
    const OdDbRecordReader outer(records[0]);
    const OdDbRecordReader inner(records[3]);
    EXPECT_TRUE(outer.standsIn());
    EXPECT_FALSE(inner.standsIn());
    EXPECT_EQ(inner.object(), records[3]->madeObject());
    EXPECT_EQ(static_cast<const OdDbLine*>(outer.object())->endPoint(), OdGePoint3d(0, 1, 0));
}

TEST(DbUnmadeObjectsTest, ASaveIsTheSameBytesWhetherObjectsAreMadeOrNot)
{
    OdDbDatabasePtr db = readDxf(mixedDrawing());
    // Compared again after both saves, and before openEverything, which brings the count to zero.
    const size_t unmade = unmadeCount(db);
    const QByteArray alone = savedTextOn(db, 1);
    const QByteArray onThreads = savedTextOn(db, 4);
    // Saving makes nothing.
    EXPECT_EQ(unmadeCount(db), unmade);
    openEverything(db);
    EXPECT_EQ(unmadeCount(db), 0u);
    // An empty answer means no difference. On a failure this prints what compareDxf returned,
    // whereas the byte comparison after it only says that the texts differ.
    EXPECT_EQ(compareDxf(alone, savedTextOn(db, 1)), std::string());
    EXPECT_TRUE(alone == savedTextOn(db, 1));
    EXPECT_TRUE(onThreads == alone);
    EXPECT_TRUE(savedTextOn(db, 4) == alone);
}

TEST(DbUnmadeObjectsTest, ObjectsMadeOnOpenAreChangedErasedUndoneAndRedone)
{
    OdDbDatabasePtr db = readDxf(mixedDrawing());
    const std::vector<OdDbStub*> records = modelSpaceRecords(db);
    const QByteArray before = savedTextOn(db);
    // Starts one step that holds the moved line, the erased circle and the text opened for write,
    // so that a single undo takes all of it back.
    db->startUndoRecord();
    {
        // Records 0, 1 and 2 are the line, circle and text of i = 0. Each is handled in a block of
        // its own, so its pointer is gone before the next one and before the save.
        OdDbLinePtr line = OdDbObjectId(records[0]).safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(7, 8, 0));
    }
    {
        OdDbEntityPtr erased = OdDbObjectId(records[1]).safeOpenObject(OdDb::kForWrite);
        EXPECT_EQ(erased->erase(), eOk);
    }
    {
        // Opened for notify after a read-only open made it.
        OdDbObjectPtr read = OdDbObjectId(records[2]).safeOpenObject(OdDb::kForRead);
        read->upgradeOpen();
        EXPECT_TRUE(read->isWriteEnabled());
    }
    const QByteArray after = savedTextOn(db);
    EXPECT_FALSE(after == before);
    EXPECT_TRUE(OdDbObjectId(records[1]).isErased());
    db->undo();
    EXPECT_FALSE(OdDbObjectId(records[1]).isErased());
    EXPECT_EQ(compareDxf(before, savedTextOn(db)), std::string());
    db->redo();
    EXPECT_TRUE(OdDbObjectId(records[1]).isErased());
    EXPECT_TRUE(savedTextOn(db) == after);
    OdDbLinePtr line = OdDbObjectId(records[0]).safeOpenObject();
    EXPECT_EQ(line->endPoint(), OdGePoint3d(7, 8, 0));
    // Undone a second time, to show that the redo left the step ready to be taken back again. The
    // line is still held open for read meanwhile.
    db->undo();
    EXPECT_TRUE(savedTextOn(db) == before);
}

TEST(DbUnmadeObjectsTest, ThreadsAskingForTheSameObjectsGetOneObjectEach)
{
    OdDbDatabasePtr db = readDxf(mixedDrawing());
    const std::vector<OdDbStub*> records = modelSpaceRecords(db);
    constexpr int kThreads = 4;
    // One list for each thread, sized before they start, so that no two threads write to the same
    // list and no lock is needed.
    std::vector<std::vector<const OdDbObject*>> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing it; everything else
    // is shared by reference and outlives the threads, which are joined below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            // Spins until all the threads have started, so that they ask for the objects at the
            // same time and not one thread after another.
            while (ready < kThreads) {
            }
            // Each thread reads its own share through readers (stand-ins, as
            // the fill does) and asks for every object, all at once.
            for (size_t i = t; i < records.size(); i += kThreads) {
                // Thread 1 reads records 1, 5, 9 and so on. Whether the reader stands in is not
                // checked, since another thread may already have made the object.
                const OdDbRecordReader reader(records[i]);
                EXPECT_NE(reader.object(), nullptr);
            }
            for (OdDbStub* stub : records)
                seen[t].push_back(stub->object());
        });
    // Joined before the lists are read; until then the threads may still be adding to them.
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < records.size(); ++i)
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][i], records[i]->madeObject());
    EXPECT_EQ(unmadeCount(db), 0u);
    // Each made once: the record's reference alone holds it.
    for (OdDbStub* stub : records)
        EXPECT_EQ(stub->madeObject()->numRefs(), 1u);
}

// One entity of each kind, as ezdxf writes them: which wait unmade, and that
// each, made on opening, is of its kind, owned by model space and saved as
// when everything was made.
TEST(DbUnmadeObjectsTest, EntityKindsEzdxfWritesWaitOrAreMadeAsTheyNeed)
{
    // Without ezdxf the test fails instead of being skipped, so a missing package cannot pass
    // unnoticed.
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString path = OrlixTest::MakeFolder(QStringLiteral("unmade-kinds")) + QStringLiteral("/kinds.dxf");
    const char* script = R"(
import sys, ezdxf
doc = ezdxf.new('R2018')
msp = doc.modelspace()
block = doc.blocks.new('B')
block.add_line((0, 0), (1, 1))
block.add_attdef('TAG', (0, 0))
msp.add_line((0, 0), (1, 1))
msp.add_circle((0, 0), 2)
msp.add_arc((0, 0), 3, 10, 80)
msp.add_lwpolyline([(0, 0), (1, 0), (1, 1)])
msp.add_polyline2d([(0, 0), (2, 0), (2, 2)])
msp.add_text('hello')
msp.add_mtext('multi')
msp.add_point((4, 4))
msp.add_ellipse((0, 0), (3, 0), 0.5)
msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])
msp.add_solid([(0, 0), (1, 0), (0, 1)])
msp.add_blockref('B', (5, 5))
msp.add_blockref('B', (6, 6)).add_auto_attribs({'TAG': 'v'})
hatch = msp.add_hatch(color=3)
hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
doc.saveas(sys.argv[1])
)";
    QProcess make;
    // Python writes its traceback to the error channel. Merged with the output, it appears in the
    // message of the ASSERT below.
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // Waits at most two minutes. The exit code is looked at only once the process has finished.
    ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0) << make.readAll().toStdString();
    const QByteArray dxf = readAll(path);
    OdDbDatabasePtr db = readDxf(dxf);
    // What waits unmade: all but those linked to what follows them.
    const std::map<QString, std::vector<bool>> expected = {
        {"LINE", {true}},   {"CIRCLE", {true}}, {"ARC", {true}},    {"LWPOLYLINE", {true}}, {"POLYLINE", {false}},
        {"TEXT", {true}},   {"MTEXT", {true}},  {"POINT", {true}},  {"ELLIPSE", {true}},    {"SPLINE", {true}},
        {"SOLID", {true}},  {"INSERT", {true, false}}, {"HATCH", {true}},
    };
    // Filled in model space order, so the two INSERT entries come as the script adds them: first
    // the plain reference, which waits, then the one with attributes, which is made at once.
    std::map<QString, std::vector<bool>> actual;
    const std::vector<OdDbStub*> records = modelSpaceRecords(db);
    for (OdDbStub* stub : records)
        actual[stub->objectClass()->dxfName().qString()].push_back(stub->isUnmade());
    // Catches a kind that was read but not expected. The loop finds the opposite case, because a
    // kind that is absent gives an empty list, which equals none of the expected ones.
    EXPECT_EQ(actual.size(), expected.size());
    for (const auto& [kind, unmade] : expected) {
        SCOPED_TRACE(kind.toStdString());
        EXPECT_EQ(actual[kind], unmade);
    }
    // Saved while most entities are still unmade, then compared with a save after the loop has
    // opened each of them.
    const QByteArray saved = savedTextOn(db);
    for (OdDbStub* stub : records) {
        const bool unmade = stub->isUnmade();
        const QString kind = stub->objectClass()->dxfName().qString();
        SCOPED_TRACE(kind.toStdString());
        OdDbEntityPtr entity = OdDbObjectId(stub).safeOpenObject();
        EXPECT_EQ(entity->dxfName().qString(), kind);
        EXPECT_EQ(entity->ownerId(), db->getModelSpaceId());
        EXPECT_EQ(entity->layer(), OdString("0"));
        EXPECT_FALSE(entity->isNewObject());
        EXPECT_EQ(stub->isUnmade(), false) << "was unmade: " << unmade;
    }
    EXPECT_EQ(compareDxf(saved, savedTextOn(db)), std::string());
    EXPECT_TRUE(savedTextOn(db) == saved);
}
