// Entity transparency (group 440) as the other program's writer and reader
// (python3-ezdxf, skipped where it is missing) keep it: by layer is no
// group, by block 0x01000000, a value 0x020000TT with TT 0 clear, 255 solid.

#include "DbEntityTestSupport.h"
#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbCircle.h"
#include "drawing/OdDbEntities.h"

#include <QProcess>

using namespace DbEntityTest;

namespace {

// The three circles are told apart by the x of their centres: 0 is half transparent, 5 takes it by
// block and 10 is left unset. Both the C++ loop and the reading script name them by that x, so the
// numbers must stay in step.
const char* const kWriteScript = R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
msp = doc.modelspace()
half = msp.add_circle((0, 0), 1)
half.transparency = 0.5
block = msp.add_circle((5, 0), 1)
block.dxf.transparency = ezdxf.colors.TRANSPARENCY_BYBLOCK
msp.add_circle((10, 0), 1)
doc.saveas(sys.argv[1])
)";

// One line per circle in model space order. %g drops the fraction of a whole number, so a centre
// at 10.0 prints as 10, and a value of its own prints with two decimals.
const char* const kReadScript = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace().query("CIRCLE"):
    by = "layer" if e.is_transparency_by_layer else "block" if e.is_transparency_by_block else "%.2f" % e.transparency
    print("%g %s" % (e.dxf.center.x, by))
)";

// Gives back whatever the script printed. The writing script prints nothing, so an empty string
// means success there; a failed or overlong run gives a text starting with "failed: ", which
// matches neither expected output.
QString RunPython(const QString& python, const char* script, const QString& path)
{
    QProcess process;
    // Merging the channels puts a Python traceback into the returned text, where the failing
    // comparison shows it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAll());
    return QString::fromUtf8(process.readAll());
}

} // namespace

TEST(DbTransparency, GroupValuesReadAndWrittenAsTheOtherProgramDoes)
{
    struct Case
    {
        // The top byte picks the method and the low byte holds alpha: 0x0200007F is by alpha with
        // 0x7F = 127. An alpha of -1 marks the cases where alpha is not compared.
        OdUInt32 group;
        OdCmTransparency::transparencyMethod method;
        int alpha;
    } cases[] = {{0x01000000u, OdCmTransparency::kByBlock, -1},
                 {0x0200007Fu, OdCmTransparency::kByAlpha, 127},
                 {0x020000FFu, OdCmTransparency::kByAlpha, 255},
                 {0x02000000u, OdCmTransparency::kByAlpha, 0},
                 {0x05000010u, OdCmTransparency::kErrorValue, -1}};
    for (const Case& c : cases) {
        const OdCmTransparency t = OdCmTransparency::serializeIn(c.group);
        EXPECT_EQ(t.method(), c.method) << std::hex << c.group;
        if (c.alpha >= 0) {
            EXPECT_EQ(t.alpha(), c.alpha) << std::hex << c.group;
        }
        // An unknown method such as 0x05 reads as the error value, which keeps nothing of the
        // group to write back.
        if (c.method != OdCmTransparency::kErrorValue) {
            EXPECT_EQ(t.serializeOut(), c.group) << std::hex << c.group;
        }
    }
    OdCmTransparency half;
    half.setAlphaPercent(0.5);
    // Half of 255 is 127.5, so rounding up would give 128 here.
    EXPECT_EQ(half.alpha(), 127) << "truncated, as float2transparency does";

    Drawing d;
    OdDbCirclePtr circle = OdDbCircle::createObject();
    d.append(circle.get());
    EXPECT_TRUE(circle->transparency().isByLayer());
    circle->setTransparency(half);
    EXPECT_EQ(circle->transparency(), half);
    // The refusal must come before the circle is touched, which the next check proves by finding
    // the earlier value still there.
    EXPECT_THROW(circle->setTransparency(OdCmTransparency(OdCmTransparency::kErrorValue)), OdError);
    EXPECT_EQ(circle->transparency(), half) << "a refused value changes nothing";
    circle->setTransparency(OdCmTransparency());
    EXPECT_TRUE(circle->transparency().isByLayer());
}

TEST(DbTransparency, TheOtherProgramsFileReadsAndWritesBack)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("transparency"));
    const QString theirs = folder + QStringLiteral("/theirs.dxf");
    ASSERT_EQ(RunPython(python, kWriteScript, theirs), QString());

    OdDbDatabasePtr db = DbTest::readDxf(DbTest::readAll(theirs));
    ASSERT_FALSE(db.isNull());
    std::map<int, OdCmTransparency> read;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        OdDbCirclePtr circle = OdDbCircle::cast(it->entity(OdDb::kForWrite));
        ASSERT_FALSE(circle.isNull());
        // Noted before the circle is changed below, so the map holds what the file said and not
        // what this loop sets.
        read[int(circle->center().x)] = circle->transparency();
        // Each circle takes the next kind, so every kind is written back.
        if (circle->center().x == 0)
            circle->setTransparency(OdCmTransparency(OdCmTransparency::kByBlock));
        else if (circle->center().x == 5)
            circle->setTransparency(OdCmTransparency());
        else
            circle->setTransparency(OdCmTransparency(OdUInt8(51)));
    }
    EXPECT_EQ(read[0].alpha(), 127);
    EXPECT_TRUE(read[5].isByBlock());
    EXPECT_TRUE(read[10].isByLayer());
    // The space was opened for writing; it is let go before the database is saved.
    space.release();

    const QString ours = folder + QStringLiteral("/ours.dxf");
    {
        // The file lives only in this block, so it is flushed and closed before Python opens it.
        QFile file(ours);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(DbTest::writeDxf(db.get()));
    }
    // Alpha 51 comes back as 1 - 51/255 = 0.80, since alpha counts opacity and the script prints
    // transparency. The other two show the kinds swapped by the loop.
    EXPECT_EQ(RunPython(python, kReadScript, ours), QStringLiteral("0 block\n5 layer\n10 0.80\n"));
}
