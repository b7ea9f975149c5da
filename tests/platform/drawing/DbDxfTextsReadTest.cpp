// A read lists the texts, attribute definitions and references with
// attributes it made, in the file's order, and hands the list over once.

#include "DbTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDxfParallelSection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DbTest;

namespace {

std::vector<std::string> handlesOf(const std::vector<OdDbObjectId>& ids)
{
    std::vector<std::string> handles;
    for (const OdDbObjectId& id : ids)
        handles.push_back(id.getHandle().ascii().qString().toStdString());
    return handles;
}

TEST(DbDxfTextsRead, AReadListsItsTextsAndReferencesWithAttributesOnce)
{
    OdDbDatabasePtr db = readDxf(readAll(dataPath(QStringLiteral("dxf/rich_2013.dxf"))));
    std::vector<OdDbObjectId> ids;
    ASSERT_TRUE(oddbTakeTextsRead(db.get(), ids));
    // The block's two attribute definitions, then model space's text and the
    // reference that carries attributes; lines, circles and the rest are not
    // listed.
    EXPECT_EQ(handlesOf(ids), (std::vector<std::string>{"97", "98", "91", "99"}));
    EXPECT_FALSE(oddbTakeTextsRead(db.get(), ids)) << "handed over once";

    OdDbDatabasePtr made = oddbCreateDatabase(nullptr, true);
    EXPECT_FALSE(oddbTakeTextsRead(made.get(), ids)) << "a database not read from a file has no list";
}

// The list is handed over as the database holds it as well: the same
// records, once, whichever way it is taken.
TEST(DbDxfTextsRead, TheListIsHandedOverWithoutACopyToo)
{
    const QByteArray dxf = readAll(dataPath(QStringLiteral("dxf/rich_2013.dxf")));
    OdDbDatabasePtr byIds = readDxf(dxf);
    OdDbDatabasePtr byStubs = readDxf(dxf);
    std::vector<OdDbObjectId> ids;
    ASSERT_TRUE(oddbTakeTextsRead(byIds.get(), ids));
    std::vector<OdDbStub*> stubs{nullptr};
    ASSERT_TRUE(oddbTakeTextsRead(byStubs.get(), stubs));
    EXPECT_EQ(handlesOf(ids), (std::vector<std::string>{"97", "98", "91", "99"}));
    std::vector<std::string> stubHandles;
    for (const OdDbStub* stub : stubs)
        stubHandles.push_back(OdDbObjectId(const_cast<OdDbStub*>(stub)).getHandle().ascii().qString().toStdString());
    EXPECT_EQ(stubHandles, handlesOf(ids)) << "what the caller held before is gone";
    EXPECT_FALSE(oddbTakeTextsRead(byStubs.get(), stubs)) << "handed over once";
    EXPECT_FALSE(oddbTakeTextsRead(byStubs.get(), ids)) << "handed over once, either way";
}

// A drawing of count entities in model space, a text every third and lines
// between, handles from 0x100 up; what it holds in model space and among the
// texts goes into entities and texts (handles in hexadecimal).
QByteArray manyEntities(int count, std::vector<std::string>& entities, std::vector<std::string>& texts)
{
    QByteArray dxf = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                     "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray handle = QByteArray::number(0x100 + i, 16).toUpper();
        entities.push_back(handle.toStdString());
        if (i % 3 == 0) {
            texts.push_back(handle.toStdString());
            dxf += "  0\nTEXT\n  5\n" + handle + "\n  8\n0\n 10\n" + QByteArray::number(i)
                + "\n 20\n0\n 30\n0\n 40\n1\n  1\nT\n";
        } else {
            dxf += "  0\nLINE\n  5\n" + handle + "\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n"
                + QByteArray::number(i) + "\n 21\n1\n 31\n0\n";
        }
    }
    return dxf + "  0\nENDSEC\n  0\nEOF\n";
}

std::vector<std::string> handlesOf(const std::vector<OdDbStub*>& stubs)
{
    std::vector<std::string> handles;
    for (const OdDbStub* stub : stubs)
        handles.push_back(OdDbHandle(stub->m_handle).ascii().qString().toStdString());
    return handles;
}

// Sets how sections are read for the life of the guard.
class PieceBytes
{
public:
    explicit PieceBytes(std::size_t bytes) { OdDxfParallelSection::setPieceBytesForTests(bytes); }
    ~PieceBytes() { OdDxfParallelSection::setPieceBytesForTests(0); }
};

// Lists that grow long during a read make room for the rest of the file at
// once: every entity is still listed once, in the file's order, around the
// lengths where the room is made, read on one thread and on several.
TEST(DbDxfTextsRead, AReadOfManyEntitiesListsEachInTheFilesOrder)
{
    for (const int count : {16383, 16385, 49153, 100000}) {
        for (const std::size_t pieceBytes : {SIZE_MAX, std::size_t(1) << 16}) {
            SCOPED_TRACE(testing::Message() << count << " entities, pieces of " << pieceBytes);
            std::vector<std::string> entities;
            std::vector<std::string> texts;
            const QByteArray dxf = manyEntities(count, entities, texts);
            const PieceBytes pieces(pieceBytes);
            OdDbDatabasePtr db = readDxf(dxf);
            OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
            EXPECT_TRUE(handlesOf(ms->entityStubs()) == entities);
            std::vector<OdDbObjectId> ids;
            ASSERT_TRUE(oddbTakeTextsRead(db.get(), ids));
            EXPECT_TRUE(handlesOf(ids) == texts);
        }
    }
}

} // namespace
