// Point modifiers in a script run by the program ("orlix -b"): LINE drawn
// with object-snap overrides, FROm, mid between two points and a point
// filter lands in the saved drawing where the modifiers put it, as another
// reader sees it.

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(PointModifierScript, LinesDrawnWithModifiersLandOnTheSnappedPoints)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("point-modifier-script"));
    const QString drawing = folder + QStringLiteral("/fixture.dxf");
    const QString saved = folder + QStringLiteral("/result.dxf");
    QFile::remove(drawing);
    QFile::remove(saved);
    const char* writer = R"(
import sys, ezdxf
doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0))
msp.add_line((20, -10), (20, -5))
msp.add_line((0, 10), (10, 10))
msp.add_line((0, 20), (10, 20))
msp.add_circle((30, 30), 5)
msp.add_arc((-20, 0), 5, 0, 90)
doc.saveas(sys.argv[1])
)";
    ASSERT_FALSE(OrlixTest::RunPython(python, writer, {drawing}).startsWith(QStringLiteral("failed")));

    // Typed points stand for picks: each lies on (or next to) what it names.
    // A pick takes what lies within the aperture, so many pixels of the
    // view: at the smallest aperture each point is next to the one object it
    // names however narrow the view is laid out (the second pick of the
    // intersection lies 1.2 units off the first line drawn).
    const QString script = folder + QStringLiteral("/draw.scr");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("APERTURE 1\n"
                   "LINE _END 9.99,0.01 _MID 20,-7.49 \n\n"      // (10,0) to (20,-7.5)
                   "LINE _INT 5,0.01 20,-6 @5,5 \n\n"            // the lines extended: (20,0)
                   "LINE _CEN 35,30 _QUA 30.01,34.99 \n\n"       // (30,30) to (30,35)
                   "LINE _END -15.01,0.01 _INT 5,10.01 5,20.01 3,3 \n\n" // parallel: asked again
                   "LINE FRO 0,0 @3,4 M2P 0,0 10,0 \n\n"         // (3,4) to (5,0)
                   "LINE .X 7,1 2,9 _NON 1,1 \n\n"               // (7,9) to (1,1)
                   "_SAVEAS " + saved.toUtf8() + "\n"
                   "_EXIT\n");
    }
    const QString run = OrlixTest::RunScript(QStringLiteral(ORLIX_EXECUTABLE), script, drawing);
    ASSERT_TRUE(QFile::exists(saved)) << run.toStdString();

    const char* reader = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in list(doc.modelspace())[6:]:
    print("%s %g,%g %g,%g" % (e.dxftype(), e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
)";
    const QString output = OrlixTest::RunPython(python, reader, {saved});
    EXPECT_EQ(output.trimmed().split(QLatin1Char('\n')),
              QStringList({QStringLiteral("LINE 10,0 20,-7.5"), QStringLiteral("LINE 20,0 25,5"),
                           QStringLiteral("LINE 30,30 30,35"), QStringLiteral("LINE -15,0 3,3"),
                           QStringLiteral("LINE 3,4 5,0"), QStringLiteral("LINE 7,9 1,1")}))
        << output.toStdString();
}

} // namespace
