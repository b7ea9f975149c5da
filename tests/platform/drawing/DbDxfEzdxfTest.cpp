// What the database writes, read and audited by an independent reader
// (python3-ezdxf); skipped where it is not installed.

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

const char* const kAuditScript = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in auditor.errors:
    print("error", e.code, e.message)
for f in auditor.fixes:
    print("fix", f.code, f.message)
print("version", doc.dxfversion)
print("entities", len(doc.modelspace()))
print("layouts", ",".join(sorted(doc.layouts.names())))
sys.exit(1 if auditor.has_errors or auditor.has_fixes else 0)
)";

struct Python
{
    QString output;
    int exitCode = -1;
};

Python runPython(const QStringList& arguments)
{
    Python result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(OrlixTest::PythonWithEzdxf(), arguments);
    if (!process.waitForFinished(120000))
        return result;
    result.output = QString::fromUtf8(process.readAll());
    result.exitCode = process.exitCode();
    return result;
}

Python audit(const QByteArray& dxf, const QString& name)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("ezdxf-") + name);
    const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".dxf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(dxf);
    file.close();
    return runPython({QStringLiteral("-c"), QString::fromLatin1(kAuditScript), path});
}

} // namespace

class DbDxfEzdxfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (OrlixTest::PythonWithEzdxf().isEmpty())
            GTEST_SKIP() << "python3-ezdxf is not installed";
    }
};

TEST_F(DbDxfEzdxfTest, NewDrawingsAuditClean)
{
    struct Case
    {
        const char* name;
        OdDb::MeasurementValue measurement;
        OdDb::DwgVersion version;
        const char* versionName;
    };
    const Case cases[] = {
        {"imperial2013", OdDb::kEnglish, OdDb::vAC1027, "AC1027"},
        {"metric2013", OdDb::kMetric, OdDb::vAC1027, "AC1027"},
        {"imperial2000", OdDb::kEnglish, OdDb::vAC1015, "AC1015"},
        {"metric2007", OdDb::kMetric, OdDb::vAC1021, "AC1021"},
        {"imperial2010", OdDb::kEnglish, OdDb::vAC1024, "AC1024"},
    };
    for (const Case& c : cases) {
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true, c.measurement);
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setDatabaseDefaults(db);
            line->setEndPoint(OdGePoint3d(i + 1, i, 0));
            ms->appendOdDbEntity(line);
        }
        ms.release();
        const Python result = audit(writeDxf(db, c.version), QString::fromLatin1(c.name));
        EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(QStringLiteral("version ") + QLatin1String(c.versionName)))
            << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(QStringLiteral("entities 3"))) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(QStringLiteral("layouts Layout1,Layout2,Model"))) << result.output.toStdString();
    }
}

TEST_F(DbDxfEzdxfTest, AnotherProgramsDrawingReadsAndWritesBackWithNothingLost)
{
    // The fixture script builds lines, circles, text, a block with attributes,
    // a second paper layout and extended data.
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("ezdxf-made"));
    const Python made = runPython({dataPath(QStringLiteral("dxf/make_fixtures.py")), folder});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    for (const char* name : {"rich_2013.dxf", "rich_2000.dxf", "unknown_classes.dxf"}) {
        const QByteArray original = readAll(folder + QStringLiteral("/") + QLatin1String(name));
        ASSERT_FALSE(original.isEmpty());
        OdDbDatabasePtr db = readDxf(original);
        const QByteArray written = writeDxf(db);
        EXPECT_EQ(compareDxf(original, written), std::string()) << name;
        if (QLatin1String(name) != QLatin1String("unknown_classes.dxf")) {
            const Python result = audit(written, QString::fromLatin1(name).remove(QStringLiteral(".dxf")));
            EXPECT_EQ(result.exitCode, 0) << name << "\n" << result.output.toStdString();
        }
    }
}

TEST_F(DbDxfEzdxfTest, EditedDrawingAuditsClean)
{
    OdDbDatabasePtr db = readDxf(readAll(dataPath(QStringLiteral("dxf/rich_2013.dxf"))));
    // Erase the layer-less circle, add a layer and a layout, move to paper space.
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity(OdDb::kForWrite);
        if (entity->dxfName() == OdString("CIRCLE"))
            entity->erase();
    }
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString("Added"));
    layers->add(layer);
    db->createLayout(OdString("Third"));
    db->setCurrentLayout(OdString("Second"));
    const Python result = audit(writeDxf(db), QStringLiteral("edited"));
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains(QStringLiteral("Third"))) << result.output.toStdString();

    // Saved as Release 12 too.
    const Python old = audit(writeDxf(db, OdDb::vAC1009), QStringLiteral("edited12"));
    EXPECT_EQ(old.exitCode, 0) << old.output.toStdString();
    EXPECT_TRUE(old.output.contains(QStringLiteral("version AC1009"))) << old.output.toStdString();
}
