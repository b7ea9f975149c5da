// A large file's bytes are given back as the read passes them, so that the
// file is not held whole beside the drawing: every way of reading a file
// gives the drawing that bytes kept whole give, and a file stream read again
// gives it again.

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbText.h"
#include "drawing/OdFileBuf.h"

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

constexpr int kEntities = 200000;

QString textOf(int i)
{
    return QStringLiteral("Raum \u00c4\u00d6\u00dc \u6587\u5b57 \U0001F600 %1").arg(i);
}

// Lines and texts enough for a file of several times the bytes read
// between two givings back.
QString writeLargeDrawing()
{
    const QString path = OrlixTest::HomeFolder() + QStringLiteral("/release_large.dxf");
    OdDbDatabasePtr db = oddbCreateDatabase();
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < kEntities; ++i) {
            const double x = (i % 300) * 10.0;
            const double y = (i / 300) * 10.0;
            if (i % 2) {
                OdDbTextPtr text = OdDbText::createObject();
                text->setPosition(OdGePoint3d(x, y, 0.0));
                text->setHeight(2.5);
                text->setTextString(OdString(textOf(i)));
                ms->appendOdDbEntity(text);
            } else {
                OdDbLinePtr line = OdDbLine::createObject();
                line->setStartPoint(OdGePoint3d(x, y, 0.0));
                line->setEndPoint(OdGePoint3d(x + 7.5, y + 3.25, 0.0));
                ms->appendOdDbEntity(line);
            }
        }
    }
    db->writeFile(OdString(path), OdDb::kDxf, OdDb::vAC1027);
    return path;
}

} // namespace

TEST(DbDxfReadReleaseTest, ALargeFileReadsAsFromBytesKeptWholeByEveryWayIn)
{
    const QString path = writeLargeDrawing();
    const QByteArray file = readAll(path);
    ASSERT_GT(file.size(), 24 << 20) << "too small to give bytes back several times";
    // From memory the caller keeps: nothing is given back.
    OdDbDatabasePtr kept = readDxf(file);
    const QByteArray expected = writeDxf(kept);
    ASSERT_EQ(modelSpaceCount(kept), kEntities);
    ASSERT_TRUE(expected.contains(textOf(kEntities - 1).toUtf8()));

    OdStaticRxObject<OdDbHostAppServices> services;
    {
        SCOPED_TRACE("the database reads the file by name");
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        db->readFile(OdString(path));
        EXPECT_TRUE(writeDxf(db) == expected);
    }
    {
        SCOPED_TRACE("the services read the file by name");
        EXPECT_TRUE(writeDxf(services.readFile(OdString(path))) == expected);
    }
    {
        SCOPED_TRACE("the services read one file stream twice");
        OdRdFileBufPtr stream = OdRdFileBuf::createObject();
        stream->open(OdString(path));
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            stream->seek(0, OdDb::kSeekFromStart);
            EXPECT_TRUE(writeDxf(services.readFile(stream.get())) == expected);
            // The stream's own lending still gives the file's bytes.
            stream->seek(0, OdDb::kSeekFromStart);
            OdUInt64 size = 0;
            const char* lent = stream->mapRemaining(size);
            ASSERT_EQ(size, OdUInt64(file.size()));
            EXPECT_TRUE(QByteArray::fromRawData(lent, qsizetype(size)) == file);
        }
    }
}
