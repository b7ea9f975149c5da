// What the database writes, read and audited by an independent reader
// (python3-ezdxf); skipped where it is not installed.

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbSymbolTable.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

// Exits with 0 only when ezdxf opens the file and its audit lists neither errors nor fixes, so a
// fault ezdxf can mend by itself still fails the test. A file it cannot read raises an exception,
// which ends Python with a non-zero status too. The tests look for the printed lines as plain
// text, so their wording and the sorting of the layout names must stay in step with the
// expectations below.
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
    // Stays -1 when Python does not start or does not finish in time, so a check against 0 fails
    // in those cases as well.
    int exitCode = -1;
};

Python runPython(const QStringList& arguments)
{
    Python result;
    QProcess process;
    // Python writes its tracebacks to standard error; merged into the output, they show up in the
    // failure messages of the tests.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(OrlixTest::PythonWithEzdxf(), arguments);
    // Two minutes at most. The early return leaves the output empty, and the destructor of
    // QProcess kills a process that is still running.
    if (!process.waitForFinished(120000))
        return result;
    result.output = QString::fromUtf8(process.readAll());
    result.exitCode = process.exitCode();
    return result;
}

// Gives the bytes to ezdxf through a file, in a folder named after the drawing, so a test that
// audits twice needs two different names.
Python audit(const QByteArray& dxf, const QString& name)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("ezdxf-") + name);
    const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".dxf");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(dxf);
    // Closing flushes what QFile still buffers; Python opens the file by its path and would
    // otherwise find it incomplete.
    file.close();
    // With -c, sys.argv[0] is "-c" itself, so the path arrives in the script as sys.argv[1].
    return runPython({QStringLiteral("-c"), QString::fromLatin1(kAuditScript), path});
}

} // namespace

class DbDxfEzdxfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the body of the test from running, so the tests below
        // need not check for Python again.
        if (OrlixTest::PythonWithEzdxf().isEmpty())
            GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    }
};

TEST_F(DbDxfEzdxfTest, NewDrawingsAuditClean)
{
    struct Case
    {
        const char* name;
        OdDb::MeasurementValue measurement;
        OdDb::DwgVersion version;
        // The version as the file itself states it, which is how the script prints it.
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
            // The three lines end at (1, 0, 0), (2, 1, 0) and (3, 2, 0), so no two of them are
            // alike.
            OdDbLinePtr line = OdDbLine::createObject();
            line->setDatabaseDefaults(db);
            line->setEndPoint(OdGePoint3d(i + 1, i, 0));
            ms->appendOdDbEntity(line);
        }
        // Lets go of the record opened for writing before the database is written out.
        ms.release();
        const Python result = audit(writeDxf(db, c.version), QString::fromLatin1(c.name));
        EXPECT_EQ(result.exitCode, 0) << c.name << "\n" << result.output.toStdString();
        // A clean audit does not show which format was written; this ties the file to the version
        // asked for.
        EXPECT_TRUE(result.output.contains(QStringLiteral("version ") + QLatin1String(c.versionName)))
            << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(QStringLiteral("entities 3"))) << result.output.toStdString();
        // The drawing is given no layout here, so these names are the ones a new database brings
        // along, in the order the script sorts them.
        EXPECT_TRUE(result.output.contains(QStringLiteral("layouts Layout1,Layout2,Model"))) << result.output.toStdString();
    }
}

TEST_F(DbDxfEzdxfTest, AnotherProgramsDrawingReadsAndWritesBackWithNothingLost)
{
    // The fixture script builds lines, circles, text, a block with attributes,
    // a second paper layout and extended data.
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("ezdxf-made"));
    // The script takes the folder as its argument and leaves the drawings there under the names
    // listed in the loop below.
    const Python made = runPython({dataPath(QStringLiteral("dxf/make_fixtures.py")), folder});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    for (const char* name : {"rich_2013.dxf", "rich_2000.dxf", "unknown_classes.dxf"}) {
        const QByteArray original = readAll(folder + QStringLiteral("/") + QLatin1String(name));
        ASSERT_FALSE(original.isEmpty());
        OdDbDatabasePtr db = readDxf(original);
        const QByteArray written = writeDxf(db);
        // An empty string stands for no difference; otherwise the text returned appears in the
        // failure message.
        EXPECT_EQ(compareDxf(original, written), std::string()) << name;
        // The drawing of unknown classes is only compared with its original; the other two must
        // pass the audit as well.
        if (QLatin1String(name) != QLatin1String("unknown_classes.dxf")) {
            // Without its suffix the name becomes "rich_2013", to which audit adds ".dxf" again.
            // The copy goes into the folder for "ezdxf-rich_2013", apart from the original in
            // "ezdxf-made".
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
        // Each entity is opened for writing, whatever its kind, because erase changes it.
        OdDbEntityPtr entity = it->entity(OdDb::kForWrite);
        if (entity->dxfName() == OdString("CIRCLE"))
            entity->erase();
    }
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    // The name is set before the record joins the table, since symbol tables find their records by
    // name.
    layer->setName(OdString("Added"));
    layers->add(layer);
    db->createLayout(OdString("Third"));
    // "Second" is not made here, so it has to come with the fixture; renaming that layout there
    // would break this step.
    db->setCurrentLayout(OdString("Second"));
    const Python result = audit(writeDxf(db), QStringLiteral("edited"));
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    // The name can be found because the script prints all layout names; it shows that the new
    // layout was written and not merely left out without an error.
    EXPECT_TRUE(result.output.contains(QStringLiteral("Third"))) << result.output.toStdString();

    // Saved as Release 12 too.
    const Python old = audit(writeDxf(db, OdDb::vAC1009), QStringLiteral("edited12"));
    EXPECT_EQ(old.exitCode, 0) << old.output.toStdString();
    EXPECT_TRUE(old.output.contains(QStringLiteral("version AC1009"))) << old.output.toStdString();
}

namespace {

// Writes one drawing as ASCII and as binary DXF.
const char* const kMakeBinaryPair = R"(
import sys, ezdxf
version, ascii_path, binary_path = sys.argv[1:4]
ezdxf.options.write_fixed_meta_data_for_testing = True
doc = ezdxf.new(version)
msp = doc.modelspace()
msp.add_line((0, 0, 0), (10, 5, 1e-300))
msp.add_circle((1.0000000000000002, -2), 3)
msp.add_text("Gr\u00f6\u00dfe", dxfattribs={"height": 2.5})
msp.add_polyline2d([(0, 0), (1, 1), (2, 0)])
block = doc.blocks.new("TAG")
block.add_attdef("NAME", (0, 0), dxfattribs={"height": 1.0})
ref = msp.add_blockref("TAG", (5, 5))
ref.add_attrib("NAME", "K\u00e4se", (5, 5))
doc.saveas(ascii_path)
doc.saveas(binary_path, fmt="bin")
)";

// Compares the entities of two files as ezdxf reads them and audits the
// second; prints OK or what differs.
const char* const kCompareEntities = R"(
import sys, ezdxf
def entity(e):
    attributes = e.dxf.all_existing_dxf_attribs()
    for name in ("handle", "owner"):
        attributes.pop(name, None)
    item = [e.dxftype(), sorted((k, repr(v)) for k, v in attributes.items())]
    if e.dxftype() == "POLYLINE":
        item.append([tuple(v.dxf.location) for v in e.vertices])
    if e.dxftype() == "INSERT":
        item.append([(a.dxf.tag, a.dxf.text) for a in e.attribs])
    return repr(item)
def summary(doc):
    return [entity(e) for e in doc.modelspace()] + [entity(e) for b in doc.blocks for e in b]
original, copy = ezdxf.readfile(sys.argv[1]), ezdxf.readfile(sys.argv[2])
problems = ["audit: %s" % error.message for error in copy.audit().errors]
a, b = summary(original), summary(copy)
if len(a) != len(b):
    problems.append("%d entities, then %d" % (len(a), len(b)))
problems += ["was %s\nnow %s" % (x, y) for x, y in zip(a, b) if x != y][:5]
print("\n".join(problems) if problems else "OK")
)";

} // namespace

TEST_F(DbDxfEzdxfTest, BinaryDrawingsReadAndWriteBothWays)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("ezdxf-binary"));
    // Release 12 files of that program read in both forms (DxfTokenEzdxf),
    // but records the reader makes for them still take other handles from a
    // binary file than from the same drawing in ASCII; the database's own
    // Release 12 binary files are checked below.
    for (const char* version : {"R2000", "R2018"}) {
        SCOPED_TRACE(version);
        const QString base = folder + QLatin1Char('/') + QLatin1String(version);
        const QString ascii = base + QStringLiteral(".dxf");
        const QString binary = base + QStringLiteral("-binary.dxf");
        // One run saves one document in both forms, so the two files differ in their encoding and
        // not in what they hold.
        const Python made = runPython({QStringLiteral("-c"), QString::fromLatin1(kMakeBinaryPair),
                                       QLatin1String(version), ascii, binary});
        ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();

        // What ezdxf writes in binary reads as its ASCII form does.
        OdDbDatabasePtr fromAscii;
        OdDbDatabasePtr fromBinary;
        // A fault in reading arrives as an exception; caught here, it ends the test with the
        // description of the fault.
        try {
            fromAscii = readDxf(readAll(ascii));
            fromBinary = readDxf(readAll(binary));
        } catch (const OdError& error) {
            FAIL() << error.description().qString().toStdString();
        }
        // Both databases go through the same writer in ASCII, so a difference found here comes
        // from the reading.
        EXPECT_EQ(compareDxf(writeDxf(fromAscii), writeDxf(fromBinary)), std::string());

        // What the database writes in binary, ezdxf reads with the same
        // entities and audits clean; read back here, it is what was written.
        OdMemoryStreamPtr out = OdMemoryStream::createNew();
        fromBinary->writeFile(out, OdDb::kDxb, OdDb::kDHL_Unknown, false, 16);
        const QByteArray written = out->bytes();
        // The mark takes 22 bytes: 18 for the words, two for the line end, then 0x1A and a zero.
        // The length is passed because a plain C string would stop before that last zero.
        EXPECT_TRUE(written.startsWith(QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22)));
        // The binary form is not compared byte by byte; the database and its copy read back are
        // both written as ASCII and those texts compared.
        EXPECT_EQ(compareDxf(writeDxf(fromBinary), writeDxf(readDxf(written))), std::string());
        const QString ours = base + QStringLiteral("-ours.dxf");
        QFile file(ours);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
        file.close();
        // The order of the paths matters, as the script audits only the second. It compares
        // attributes by their repr, so a circle centre at 1.0000000000000002 that came back as 1.0
        // would be reported.
        const Python compared = runPython({QStringLiteral("-c"), QString::fromLatin1(kCompareEntities), ascii, ours});
        // The exit code is not needed: the script prints OK only when it found no problem, and a
        // traceback would spoil the match.
        EXPECT_EQ(compared.output.trimmed().toStdString(), "OK");
    }
}

TEST_F(DbDxfEzdxfTest, Release12BinaryDrawingsReadElsewhereAsTheirAsciiForm)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("ezdxf-binary12"));
    OdDbDatabasePtr db = readDxf(readAll(dataPath(QStringLiteral("dxf/rich_2000.dxf"))));
    const QString ascii = folder + QStringLiteral("/ascii.dxf");
    const QString binary = folder + QStringLiteral("/binary.dxf");
    for (const QString& path : {ascii, binary}) {
        OdMemoryStreamPtr out = OdMemoryStream::createNew();
        // Both files come from one database and one version; only the type of file differs.
        db->writeFile(out, path == binary ? OdDb::kDxb : OdDb::kDxf, OdDb::vAC1009, false, 16);
        // The file is closed by its destructor at the end of each round, before either path is
        // read again.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(out->bytes());
    }
    const QByteArray written = readAll(binary);
    // Group codes of one byte: 0/SECTION follows the sentinel at once.
    EXPECT_TRUE(written.mid(22, 9) == QByteArray("\0SECTION\0", 9));
    // Here the ASCII file is compared with the binary bytes directly, without a reading and
    // writing in between.
    EXPECT_EQ(compareDxf(readAll(ascii), written), std::string());
    const Python compared = runPython({QStringLiteral("-c"), QString::fromLatin1(kCompareEntities), ascii, binary});
    EXPECT_EQ(compared.output.trimmed().toStdString(), "OK");
}

// An image definition keeps the file name ezdxf gave it, takes a new one, and
// ezdxf reads the new one back.
TEST_F(DbDxfEzdxfTest, ImageDefinitionsKeepTheirFileName)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("ezdxf-imagedef"));
    const QString made = folder + QStringLiteral("/made.dxf");
    const Python make = runPython(
        {QStringLiteral("-c"),
         QStringLiteral("import sys, ezdxf\nd = ezdxf.new('R2010')\n"
                        "i = d.add_image_def(filename='photos/site plan.png', size_in_pixel=(640, 480))\n"
                        "d.modelspace().add_image(i, insert=(0, 0), size_in_units=(6.4, 4.8))\nd.saveas(sys.argv[1])\n"),
         made});
    ASSERT_EQ(make.exitCode, 0) << make.output.toStdString();

    OdDbDatabasePtr db = readDxf(readAll(made));
    OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject();
    OdDbDictionaryPtr images = named->getAt(OdString(u"ACAD_IMAGE_DICT")).safeOpenObject();
    OdDbDictionaryIteratorPtr it = images->newIterator();
    // The iterator must stand on an entry before its object id is asked for.
    ASSERT_FALSE(it->done());
    // The cast gives null for an object of another class, which the next check turns into a
    // failure.
    OdDbRasterImageDefPtr definition = OdDbRasterImageDef::cast(it->objectId().openObject(OdDb::kForWrite));
    ASSERT_FALSE(definition.isNull());
    // The folder, the slash and the space in the name must all come through the reading unchanged.
    EXPECT_EQ(definition->sourceFileName().qString(), QStringLiteral("photos/site plan.png"));
    definition->setSourceFileName(OdString(u"other.jpg"));
    // Lets go of the definition opened for writing before the drawing is saved.
    definition.release();

    const QString saved = folder + QStringLiteral("/saved.dxf");
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writeDxf(db.get()));
    file.close();
    const Python read = runPython({QStringLiteral("-c"),
                                   QStringLiteral("import sys, ezdxf\nd = ezdxf.readfile(sys.argv[1])\n"
                                                  "print([e.dxf.filename for e in d.objects.query('IMAGEDEF')])\n"
                                                  "print(len(d.audit().errors))\n"),
                                   saved});
    EXPECT_EQ(read.exitCode, 0) << read.output.toStdString();
    // The script prints the names as a Python list, so this text also shows that there is exactly
    // one definition and that the old name is gone.
    EXPECT_TRUE(read.output.contains(QStringLiteral("['other.jpg']"))) << read.output.toStdString();
    EXPECT_TRUE(read.output.endsWith(QStringLiteral("0\n"))) << read.output.toStdString();
}
