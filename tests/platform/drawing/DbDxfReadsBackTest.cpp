// Whatever the reader takes in, every copy the writer makes of it reads back
// with the same entities, and another reader (ezdxf) takes each copy as it
// stands. The inputs are the smallest drawings that once read but wrote
// copies that were refused or read differently (tests/data/dxf-broken).

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbEntity.h"

#include <QProcess>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

struct ReadBackCase
{
    const char* file;
    // Read recovering: the file is refused otherwise.
    bool recover;
    // Found among the repairs reported.
    const char* says;
    // Entities of model space after reading.
    int entities;
};

const ReadBackCase kCases[] = {
    {"record_in_entities.dxf", false, "LAYER cannot stand among entities", 1},
    {"vertex_after_insert.dxf", true, "VERTEX stands outside a block reference or polyline", 2},
    {"attrib_after_polyline.dxf", true, "ATTRIB stands outside a block reference or polyline", 2},
    {"tables_name_control.dxf", false, "control characters", 1},
    {"entities_name_control.dxf", false, "control characters", 0},
    {"old_group_order.dxf", false, "", 1},
    {"model_space_twice.dxf", false, "block record *Model_Space comes twice", 5},
    {"r12_escaped_layer.dxf", false, "", 2},
    {"layout_missing_objects.dxf", false, "layout Model and block *Model_Space are not linked: they are linked again", 5},
    {"layout_without_block.dxf", false, "layout Layout2 points at no block: it is dropped", 5},
    {"needs_recovery.dxf", true, "ENDSEC", 5},
    {"truncated.dxf", true, "the file ends", 2},
};

const OdDb::DwgVersion kWrittenVersions[] = {OdDb::kDHL_Unknown, OdDb::vAC1009, OdDb::vAC1012, OdDb::vAC1014,
                                             OdDb::vAC1015, OdDb::vAC1018, OdDb::vAC1021, OdDb::vAC1024,
                                             OdDb::vAC1027};

// Each entity of the spaces as its type, layer and points, in order; r12:
// only what a Release 12 file holds.
std::vector<std::string> entitiesOf(OdDbDatabase* db, bool r12)
{
    std::vector<std::string> found;
    const std::map<QString, int> kinds = entityCounts(db, r12);
    for (const OdDbObjectId& spaceId : {db->getModelSpaceId(), db->getPaperSpaceId()}) {
        OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(spaceId.openObject().get());
        if (space.isNull())
            continue;
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            OdDbEntityPtr entity = it->entity();
            QString text = entity->dxfName().qString();
            if (!kinds.count(text))
                continue;
            text += QStringLiteral(" on ") + entity->layer().qString();
            for (const OdDxfGroup& g : entity->groups())
                if (g.kind() == OdDxfGroup::Kind::Point && g.code() >= 10 && g.code() <= 13)
                    text += QStringLiteral(" %1=(%2,%3)").arg(g.code()).arg(g.x()).arg(g.y());
            found.push_back(text.toStdString());
        }
    }
    return found;
}

// Every handle group of the file that points at an object: the targets not
// written in it, as "code handle (line)".
std::vector<std::string> danglingHandles(const QByteArray& dxf)
{
    const std::vector<OdDxfGroup> groups = groupsOf(dxf);
    std::set<QString> defined;
    for (size_t i = 0; i + 1 < groups.size(); ++i)
        if (groups[i].code() == 0 && (groups[i + 1].code() == 5 || groups[i + 1].code() == 105))
            defined.insert(groups[i + 1].toString().toUpper());
    // A dimension style's 105 follows its name.
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].code() == 105)
            defined.insert(groups[i].toString().toUpper());
    std::vector<std::string> dangling;
    bool inObject = false;
    for (const OdDxfGroup& g : groups) {
        if (g.code() == 0)
            inObject = g.toString() != QLatin1String("SECTION");
        const int c = g.code();
        if (!inObject || !((c >= 330 && c <= 369) || (c >= 390 && c <= 399)))
            continue;
        const QString handle = g.toString().toUpper();
        if (handle.isEmpty() || handle == QLatin1String("0") || defined.count(handle))
            continue;
        dangling.push_back(QStringLiteral("%1 %2 (line %3)").arg(c).arg(handle).arg(g.line()).toStdString());
    }
    return dangling;
}

} // namespace

TEST(DbDxfReadsBackTest, EveryCopyWrittenReadsBackWithTheSameEntities)
{
    for (const ReadBackCase& c : kCases) {
        SCOPED_TRACE(c.file);
        const QByteArray data = readAll(dataPath(QStringLiteral("dxf-broken/") + QLatin1String(c.file)));
        ASSERT_FALSE(data.isEmpty());
        if (c.recover) {
            EXPECT_THROW(readDxf(data), OdError) << "the file reads without recovering";
        }
        OdDbDatabasePtr db;
        try {
            db = readDxf(data, c.recover);
        } catch (const OdError& e) {
            ADD_FAILURE() << e.description().toStdString();
            continue;
        }
        const QString repairs = oddbReadRepairs(db).join(QLatin1Char('\n'));
        EXPECT_TRUE(repairs.contains(QLatin1String(c.says))) << repairs.toStdString();
        EXPECT_EQ(modelSpaceCount(db), c.entities) << repairs.toStdString();

        for (OdDb::DwgVersion version : kWrittenVersions) {
            SCOPED_TRACE(int(version));
            const QByteArray written = writeDxf(db, version);
            OdDbDatabasePtr back;
            try {
                back = readDxf(written);
            } catch (const OdError& e) {
                ADD_FAILURE() << e.description().toStdString();
                continue;
            }
            const bool r12 = version == OdDb::vAC1009
                || (version == OdDb::kDHL_Unknown && db->originalFileVersion() <= OdDb::vAC1009);
            EXPECT_EQ(entitiesOf(back, r12), entitiesOf(db, r12));
            EXPECT_TRUE(oddbReadRepairs(back).filter(QStringLiteral("line ")).isEmpty())
                << oddbReadRepairs(back).join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(danglingHandles(written), std::vector<std::string>());
        }
    }
}

TEST(DbDxfReadsBackTest, EntityGroupsAreWrittenInTheStandardOrder)
{
    // An old drawing gives a line's coordinates as 10, 11, 20, 21: each point
    // is written whole (X then Y; the file gave no Z), start before end.
    OdDbDatabasePtr db = readDxf(readAll(dataPath(QStringLiteral("dxf-broken/old_group_order.dxf"))));
    for (OdDb::DwgVersion version : {OdDb::vAC1009, OdDb::vAC1015}) {
        const QByteArray written = writeDxf(db, version);
        const qsizetype line = written.indexOf("\nLINE\n");
        ASSERT_GE(line, 0);
        const QByteArray rest = written.mid(line);
        const QList<QByteArray> lines = rest.split('\n');
        QStringList codes;
        for (qsizetype i = 2; i + 1 < lines.size() && lines[i].trimmed() != "0"; i += 2) {
            const int code = lines[i].trimmed().toInt();
            if (code >= 10 && code <= 31)
                codes << QString::number(code);
        }
        EXPECT_EQ(codes.join(QLatin1Char(' ')).toStdString(), "10 20 11 21") << rest.left(300).toStdString();
    }
}

TEST(DbDxfReadsBackTest, EntitiesReadWithTheirGroupsOutOfOrderAreWrittenAsInOrder)
{
    // The same drawing twice: as ezdxf wrote it, and with every entity's
    // sections reversed (a polyline's vertices whole, its other groups after).
    const auto entitiesOf = [](const QByteArray& written) {
        const qsizetype begin = written.indexOf("\nENTITIES\n");
        return written.mid(begin, written.indexOf("\nENDSEC\n", begin) - begin);
    };
    OdDbDatabasePtr shuffled = readDxf(readAll(dataPath(QStringLiteral("dxf-broken/groups_out_of_order.dxf"))));
    OdDbDatabasePtr ordered = readDxf(readAll(dataPath(QStringLiteral("dxf-broken/groups_in_order.dxf"))));
    for (OdDb::DwgVersion version : {OdDb::vAC1009, OdDb::vAC1015, OdDb::vAC1027}) {
        SCOPED_TRACE(int(version));
        const QByteArray fromShuffled = entitiesOf(writeDxf(shuffled, version));
        EXPECT_EQ(fromShuffled.toStdString(), entitiesOf(writeDxf(ordered, version)).toStdString());
        // The order of an entity made here: layer before colour, points
        // before sizes, a polyline's counts before its vertices.
        for (const char* pair : {"\nAcDbEntity\n  8\n0\n 62\n", "\nAcDbLine\n 10\n", "\nAcDbCircle\n 10\n",
                                 "\nAcDbPolyline\n 90\n", "\nAcDbBlockReference\n 66\n"}) {
            if (version != OdDb::vAC1009) {
                EXPECT_TRUE(fromShuffled.contains(pair)) << pair;
            }
        }
        EXPECT_FALSE(fromShuffled.contains("\n 11\n3.0\n 21\n2.0\n 31\n0.0\n 10\n")) << "the end before the start";
    }
}

TEST(DbDxfReadsBackTest, AnotherReaderTakesEveryCopyAsItStands)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    ASSERT_FALSE(python.isEmpty()) << "python3-ezdxf is needed to check what is written";
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("reads-back-ezdxf"));
    QStringList written;
    for (const ReadBackCase& c : kCases) {
        OdDbDatabasePtr db;
        try {
            db = readDxf(readAll(dataPath(QStringLiteral("dxf-broken/") + QLatin1String(c.file))), c.recover);
        } catch (const OdError&) {
            continue; // the test above reports it
        }
        for (OdDb::DwgVersion version : {OdDb::vAC1009, OdDb::vAC1015, OdDb::vAC1027}) {
            // The entities ezdxf must find in model space end the name.
            const QString path = QStringLiteral("%1/%2-%3-%4.dxf")
                                     .arg(folder, QLatin1String(c.file))
                                     .arg(int(version))
                                     .arg(modelSpaceCount(db, version == OdDb::vAC1009));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(writeDxf(db, version));
            file.close();
            written << path;
        }
    }
    // Each file read plainly (not recovered); its entities listed by type.
    // Before 2007 a name the code page cannot hold is written as a \U+
    // escape, which ezdxf takes for a layer name only through its recovery:
    // it refuses its own files of such a polyline, so a reader would recover.
    const char* const kScript = R"(
import sys, ezdxf
from ezdxf import recover
bad = 0
for path in sys.argv[1:]:
    try:
        if "escaped" in path and "-31-" not in path:
            doc, auditor = recover.readfile(path)
        else:
            doc = ezdxf.readfile(path)
        types = [e.dxftype() for e in doc.modelspace()]
        expected = int(path[:-4].rsplit("-", 1)[1])
        if len(types) != expected:
            bad += 1
        print("read" if len(types) == expected else "different", path, types)
    except Exception as e:
        bad += 1
        print("refused", path, type(e).__name__, e)
sys.exit(1 if bad else 0)
)";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, QStringList{QStringLiteral("-c"), QString::fromLatin1(kScript)} + written);
    ASSERT_TRUE(process.waitForFinished(180000));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
}

TEST(DbDxfReadsBackTest, AFileShortenedWhileItIsReadIsRefusedAndTheProgramGoesOn)
{
    // Another program cuts the drawing off while it is read: the reading
    // either finished before, or refuses the drawing, naming where it
    // stopped. Mapped, the reader met a bus error where the file no longer
    // reached.
    QByteArray lines;
    for (int i = 0; i < 60000; ++i)
        lines += QByteArrayLiteral("  0\nLINE\n  8\n0\n 10\n") + QByteArray::number(i) + "\n 20\n0.0\n 11\n1.0\n 21\n1.0\n";
    const QByteArray drawing = "  0\nSECTION\n  2\nENTITIES\n" + lines + "  0\nENDSEC\n  0\nEOF\n";
    const QString path = OrlixTest::MakeFolder(QStringLiteral("shortened-drawing")) + QStringLiteral("/cut.dxf");
    for (int round = 0; round < 12; ++round) {
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(drawing);
        }
        std::atomic<bool> started{false};
        std::thread cutter([&] {
            while (!started.load())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
            QFile::resize(path, 4096);
        });
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        started = true;
        try {
            db->readFile(OdString(path));
            EXPECT_EQ(modelSpaceCount(db), 60000);
        } catch (const OdError& e) {
            // Where the reading stopped (the end, or bytes the cut left unreadable).
            EXPECT_TRUE(e.description().qString().startsWith(QLatin1String("line "))) << e.description().toStdString();
        }
        cutter.join();
    }
    // Cut before it was read, the drawing is always refused.
    ASSERT_TRUE(QFile::resize(path, 4096));
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    EXPECT_THROW(db->readFile(OdString(path)), OdError);
}
