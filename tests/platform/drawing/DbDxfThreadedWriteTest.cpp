// Saving with the entities formatted on several threads writes the very
// bytes that formatting them on one thread writes, for our own drawings and
// for large ones ezdxf writes (skipped where ezdxf is not installed), in
// every version and as binary DXF; what is written reads back the same; and a
// save that fails part way stops and reports, leaving no thread behind.

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDate.h"
#include "drawing/OdDbDxfWriteThreads.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbVertex.h"
#include "drawing/OdStreamBuf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace DbTest;

namespace {

// Sets the write threads for the scope and puts the setting back after it.
class WriteThreads
{
public:
    explicit WriteThreads(unsigned threads) : m_before(oddbSetDxfWriteThreads(threads)) {}
    ~WriteThreads() { oddbSetDxfWriteThreads(m_before); }
    WriteThreads(const WriteThreads&) = delete;
    WriteThreads& operator=(const WriteThreads&) = delete;

private:
    unsigned m_before;
};

QByteArray writeWith(unsigned threads, OdDbDatabase* db, OdDb::SaveType type, OdDb::DwgVersion version)
{
    WriteThreads scope(threads);
    OdMemoryStreamPtr out = OdMemoryStream::createNew();
    db->writeFile(out, type, version, false, 16);
    return out->bytes();
}

// Sets the user timer to elapsed days: a running one would make writes a
// second apart differ in their header.
void holdUserTimer(OdDbDatabase* db)
{
    OdDbDate elapsed;
    elapsed.setJulianFraction(0.5);
    odDbSetTDUSRTIMER(db, elapsed);
}

// Many entities in both spaces, made in turn so that the file's order mixes
// them; some erased; polylines with vertices and an end.
OdDbDatabasePtr ownDrawing(int count)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject(OdDb::kForWrite);
    for (int i = 0; i < count; ++i) {
        OdDbBlockTableRecord* space = i % 7 == 3 ? paper.get() : model.get();
        OdDbObjectId id;
        switch (i % 3) {
        case 0: {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(i * 0.1, -i / 3.0, 0.0));
            line->setEndPoint(OdGePoint3d(i + 1e-7, 1.0 / (i + 1), 2.5));
            id = space->appendOdDbEntity(line);
            break;
        }
        case 1: {
            OdDbCirclePtr circle = OdDbCircle::createObject();
            circle->setCenter(OdGePoint3d(-i, i * 1e-3, 0.0));
            circle->setRadius(0.5 + i % 11);
            id = space->appendOdDbEntity(circle);
            break;
        }
        default: {
            OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
            id = space->appendOdDbEntity(polyline);
            for (int v = 0; v < 3; ++v) {
                OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
                vertex->setPosition(OdGePoint3d(i + v, v * 0.25, 0.0));
                polyline->appendVertex(vertex);
            }
            break;
        }
        }
        if (i % 13 == 5)
            OdDbEntityPtr(id.safeOpenObject(OdDb::kForWrite))->erase();
    }
    return db;
}

struct Format
{
    const char* name;
    OdDb::SaveType type;
    OdDb::DwgVersion version;
};
const Format kFormats[] = {{"own version", OdDb::kDxf, OdDb::kDHL_Unknown},
                           {"R12", OdDb::kDxf, OdDb::vAC1009},
                           {"2000", OdDb::kDxf, OdDb::vAC1015},
                           {"2013", OdDb::kDxf, OdDb::vAC1027},
                           {"binary 2013", OdDb::kDxb, OdDb::vAC1027}};

// The drawing written on one thread, on two, and on as many as there are
// cores, in every format, gives the same bytes.
void expectSameOnThreads(OdDbDatabase* db)
{
    holdUserTimer(db);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const QByteArray one = writeWith(1, db, format.type, format.version);
        ASSERT_FALSE(one.isEmpty());
        for (const unsigned threads : {2u, 3u, 0u}) {
            const QByteArray many = writeWith(threads, db, format.type, format.version);
            EXPECT_TRUE(many == one) << threads << " threads: " << many.size() << " bytes against " << one.size()
                                     << (format.type == OdDb::kDxf ? " " + compareDxf(one, many) : std::string());
        }
    }
}

// The text of the file's ENTITIES section, its end included.
QByteArray entitiesSection(const QByteArray& dxf)
{
    const qsizetype begin = dxf.indexOf("\nENTITIES\n");
    const qsizetype end = dxf.indexOf("\nENDSEC\n", begin);
    return begin < 0 || end < 0 ? QByteArray() : dxf.mid(begin, end - begin);
}

// Hands on bytes until a given count, then refuses as a full disk does.
class FailingStream : public OdMemoryStream
{
public:
    explicit FailingStream(OdUInt64 limit) : m_limit(limit) {}
    void putBytes(const void* buffer, OdUInt32 count) override
    {
        if (length() + count > m_limit)
            throw OdError(eFileWriteError, OdString("No space left on device"));
        OdMemoryStream::putBytes(buffer, count);
    }

private:
    OdUInt64 m_limit;
};

} // namespace

TEST(DbDxfThreadedWriteTest, OwnDrawingWritesTheSameBytesOnThreadsAndReadsBackTheSame)
{
    OdDbDatabasePtr made = ownDrawing(20000);
    expectSameOnThreads(made);

    // Read back, its groups are packed: the threads unpack them.
    const QByteArray written = writeWith(0, made, OdDb::kDxf, OdDb::vAC1027);
    OdDbDatabasePtr read = readDxf(written);
    expectSameOnThreads(read);
    EXPECT_EQ(entityCounts(read), entityCounts(made));
    // Saved again at once, its entities are written as they were read.
    const QByteArray again = writeWith(0, read, OdDb::kDxf, OdDb::vAC1027);
    EXPECT_TRUE(entitiesSection(again) == entitiesSection(written))
        << compareDxf(entitiesSection(written), entitiesSection(again));
    EXPECT_GT(entitiesSection(written).size(), 1000000);
}

TEST(DbDxfThreadedWriteTest, LargeEzdxfDrawingsOfEveryVersionWriteTheSameBytesOnThreads)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("dxf-threaded-corpus"));
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(python, {dataPath(QStringLiteral("dxf/make_corpus.py")), folder, QStringLiteral("--large"),
                        QStringLiteral("350")});
    ASSERT_TRUE(make.waitForFinished(600000) && make.exitCode() == 0) << make.readAll().toStdString();
    const QStringList files = QDir(folder).entryList({QStringLiteral("large_*.dxf")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 7);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        OdDbDatabasePtr db = readDxf(readAll(folder + QLatin1Char('/') + name));
        // Enough entities that the threads take part.
        ASSERT_GE(modelSpaceCount(db), 4096);
        expectSameOnThreads(db);
        OdDbDatabasePtr back = readDxf(writeWith(0, db, OdDb::kDxf, OdDb::kDHL_Unknown));
        EXPECT_EQ(entityCounts(back), entityCounts(db));
    }
}

TEST(DbDxfThreadedWriteTest, AWriteRefusedPartWayStopsTheThreadsAndReports)
{
    OdDbDatabasePtr db = ownDrawing(30000);
    holdUserTimer(db);
    const QByteArray whole = writeWith(1, db, OdDb::kDxf, OdDb::vAC1027);
    // Refused in the header, among the entities, and at the very end.
    for (const OdUInt64 limit : {OdUInt64(100), OdUInt64(whole.size() / 2), OdUInt64(whole.size() - 1)}) {
        SCOPED_TRACE(limit);
        for (const unsigned threads : {1u, 4u}) {
            WriteThreads scope(threads);
            OdStaticRxObject<FailingStream> stream(limit);
            try {
                db->writeFile(&stream, OdDb::kDxf, OdDb::vAC1027, false, 16);
                ADD_FAILURE() << "the refused write reported success";
            } catch (const OdError& e) {
                EXPECT_EQ(e.code(), eFileWriteError);
            }
            // What did reach the stream is the file's beginning.
            EXPECT_TRUE(whole.startsWith(stream.bytes()));
        }
    }
    // The drawing saves whole afterwards.
    EXPECT_TRUE(writeWith(0, db, OdDb::kDxf, OdDb::vAC1027) == whole);
}

TEST(DbDxfThreadedWriteTest, SavingOverAFileReplacesItWholeWhileAReaderKeepsTheOldOne)
{
    OdDbDatabasePtr db = ownDrawing(20000);
    holdUserTimer(db);
    const QByteArray expected = writeWith(1, db, OdDb::kDxf, OdDb::vAC1027);
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("dxf-threaded-save-over"));
    const QString path = folder + QStringLiteral("/drawing.dxf");
    const QByteArray old = QByteArray("0\nSECTION\n").repeated(100000);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    for (const unsigned threads : {0u, 1u}) {
        SCOPED_TRACE(threads);
        WriteThreads scope(threads);
        db->writeFile(OdString(path), OdDb::kDxf, OdDb::vAC1027);
        EXPECT_TRUE(readAll(path) == expected);
    }
    // The file read before the save is the old one, whole.
    EXPECT_TRUE(reader.readAll() == old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("drawing.dxf")});

    // A named pipe in the file's place is replaced too, without waiting for
    // anyone to write into it.
    const QString pipe = folder + QStringLiteral("/pipe.dxf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    db->writeFile(OdString(pipe), OdDb::kDxf, OdDb::vAC1027);
    EXPECT_TRUE(readAll(pipe) == expected);
    QFile::remove(pipe);

    // Where the file cannot be made, the save says so and makes nothing.
    const QString nowhere = folder + QStringLiteral("/missing/drawing.dxf");
    EXPECT_THROW(db->writeFile(OdString(nowhere), OdDb::kDxf, OdDb::vAC1027), OdError);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}
