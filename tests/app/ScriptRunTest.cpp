// The program run with a script on a drawing ("orlix -b script.scr drawing.dxf"):
// what the script draws, erases, undoes and sets is in the drawing it saves,
// as another reader sees it.

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(ScriptRun, ScriptDrawsErasesUndoesSetsAndSaves)
{
    // The saved file is judged by ezdxf and not by the program's own reader, so a mistake shared
    // by its writer and reader can't hide. A machine without ezdxf fails the test instead of
    // skipping it.
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("script-run"));
    const QString drawing = folder + QStringLiteral("/start.dxf");
    QFile::remove(drawing);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORLIX_SOURCE_DIR "/samples/sample.dxf"), drawing));
    // QFile::copy carries the permissions of the source over, so a copy of a read-only sample has
    // to be made writable for its owner.
    QFile::setPermissions(drawing, QFile::ReadOwner | QFile::WriteOwner);
    const QString saved = folder + QStringLiteral("/result.dxf");
    // A result left by an earlier run would satisfy the exists check below even if this run saved
    // nothing.
    QFile::remove(saved);

    const QString script = folder + QStringLiteral("/draw.scr");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An empty line is an Enter: it closes the selection of ERASE and ends LINE. "@0,5" counts
        // from the last point 10,0 and so gives 10,5. ERASE L takes the circle at 40,40 and U
        // brings it back, which is why both circles are expected.
        file.write("ERASE ALL\n\n"
                   "LINE 0,0 10,0\n@0,5\n\n"
                   "CIRCLE 20,20 4\n"
                   "CIRCLE 40,40 2\n"
                   "ERASE L\n\n"
                   "U\n"
                   "USERI3 77\n"
                   "_SAVEAS " + saved.toUtf8() + "\n"
                   "_EXIT\n");
    }
    const QString run = OrlixTest::RunScript(QStringLiteral(ORLIX_EXECUTABLE), script, drawing);
    ASSERT_TRUE(QFile::exists(saved)) << run.toStdString();

    const char* reader = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    if e.dxftype() == "LINE":
        print("LINE %g,%g %g,%g" % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
    elif e.dxftype() == "CIRCLE":
        print("CIRCLE %g,%g %g" % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius))
    else:
        print(e.dxftype())
print("USERI3", doc.header.get("$USERI3"))
)";
    const QString output = OrlixTest::RunPython(python, reader, {saved});
    // The comparison includes the order of the entities. Without trimmed() the final line break
    // would add an empty last item to the split list.
    EXPECT_EQ(output.trimmed().split(QLatin1Char('\n')),
              QStringList({QStringLiteral("LINE 0,0 10,0"), QStringLiteral("LINE 10,0 10,5"),
                           QStringLiteral("CIRCLE 20,20 4"), QStringLiteral("CIRCLE 40,40 2"),
                           QStringLiteral("USERI3 77")}))
        << output.toStdString();
}

} // namespace
