/*
 * Checks the token reader and writer against drawings made by ezdxf, an independent Python
 * library. One script saves the same drawing as ASCII and as binary DXF; the test copies the ASCII
 * file group by group, and a second script audits the copy and compares its contents with the
 * original. The binary file is read as well and must yield the same groups. Python with ezdxf is
 * required, and its absence fails the test.
 */
#include "DxfTokenTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDxfSniff.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdDxfTokenWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <vector>

namespace {

// Builds the same drawing as ASCII and as binary DXF.
const char kMakeDrawing[] = R"PY(
import sys
import ezdxf

version, path, binary_path = sys.argv[1], sys.argv[2], sys.argv[3]
# The two saves get the same identity and times.
ezdxf.options.write_fixed_meta_data_for_testing = True
doc = ezdxf.new(version, setup=True)
doc.layers.add("W\u00e4nde", color=3)
doc.appids.new("ORLIX")
msp = doc.modelspace()
msp.add_line((0, 0, 0), (10, 5, 1e-300), dxfattribs={"layer": "W\u00e4nde"})
msp.add_circle((1.0000000000000002, -0.0), 0.1)
msp.add_arc((0, 0), 2.5, 10, 350.25)
msp.add_text("Gr\u00f6\u00dfe \u4e2d a ^ b\tc", dxfattribs={"height": 2.5, "layer": "W\u00e4nde"})
if version != "R12":
    msp.add_mtext("first\\Psecond line")
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0, 0, 0, 0), (10, 10, 0, 0, 0)], format="xyseb")
msp.add_point((1e16, -1e-5, 123456789.125))
block = doc.blocks.new("TAG")
block.add_attdef("NAME", (0, 0), dxfattribs={"height": 1.0})
block.add_circle((0, 0), 1)
insert = msp.add_blockref("TAG", (5, 5))
insert.add_attrib("NAME", "K\u00e4se", (5, 5))
insert.set_xdata("ORLIX", [(1000, "hello"), (1040, 3.5), (1070, 7), (1071, 100000), (1010, (1, 2, 3))])
if version != "R12":
    doc.layouts.new("Second")
    doc.layouts.get("Layout1").add_line((0, 0), (1, 1))
doc.saveas(path)
doc.saveas(binary_path, fmt="bin")
)PY";

// Audits the copy and compares what it holds with the original; prints OK or
// what differs.
const char kCompare[] = R"PY(
import re
import sys
import ezdxf

def normal(text):
    # Escapes of characters outside an 8-bit code page may differ in letter case.
    return re.sub(r"\\\\U\+([0-9A-Fa-f]{4})", lambda m: "\\\\U+" + m.group(1).upper(), text)

def entity(owner, e):
    item = [owner, e.dxftype(), sorted((k, repr(v)) for k, v in e.dxf.all_existing_dxf_attribs().items())]
    if e.dxftype() == "LWPOLYLINE":
        item.append(list(e.get_points()))
    if e.dxftype() == "MTEXT":
        item.append(e.text)
    if e.dxftype() == "INSERT":
        item.append([(a.dxf.tag, a.dxf.text) for a in e.attribs])
    if e.has_xdata("ORLIX"):
        item.append(list(e.get_xdata("ORLIX")))
    return normal(repr(item))

def summary(doc):
    out = [entity(layout.name, e) for layout in doc.layouts for e in layout]
    out += [entity(block.name, e) for block in doc.blocks for e in block]
    out += sorted(normal(layer.dxf.name) for layer in doc.layers)
    out += sorted(layout.name for layout in doc.layouts)
    return out

original = ezdxf.readfile(sys.argv[1])
copy = ezdxf.readfile(sys.argv[2])
problems = ["audit: %s" % error.message for error in copy.audit().errors]
a, b = summary(original), summary(copy)
if len(a) != len(b):
    problems.append("%d items, then %d" % (len(a), len(b)))
problems += ["was %s\nnow %s" % (x, y) for x, y in zip(a, b) if x != y][:5]
print("\n".join(problems) if problems else "OK")
)PY";

// Output and error streams are joined, so a Python traceback ends up in the compared text and
// shows in the failure. The exit code is not looked at; callers compare the text with what the
// script prints on success.
QString RunPython(const QString& python, const QStringList& arguments)
{
    QProcess process;
    process.start(python, arguments);
    // Waits up to two minutes. The wait also fails when the program could not be started, so both
    // cases give the same answer.
    if (!process.waitForFinished(120000))
        return QStringLiteral("did not finish");
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
}

// Replaces an existing file. A short write counts as failure.
bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A file that cannot be opened gives the same empty result as an empty file, so a caller that
// cares has to test for it.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies a file group by group, switching the text encoding when the header
// names it, as the database's header reading will.
QByteArray Copy(const QByteArray& input, bool keepRaw, std::vector<OdDxfGroup>& groups)
{
    // Both ends start with their default encoding and change together below. If only one were
    // switched, text would be read in one encoding and written in another.
    OdDxfTokenReader reader(input);
    OdDxfTokenWriter writer;
    reader.setKeepRawStrings(keepRaw);
    writer.setKeepRawStrings(keepRaw);
    QString variable;
    QByteArray version;
    OdDxfGroup group;
    groups.clear();
    while (reader.next(group)) {
        // Code 9 names a header variable and the group after it holds the value. The name is
        // remembered for that one group and then cleared, so later groups are not mistaken for
        // values.
        if (group.code() == 9) {
            variable = group.toString();
        } else if (!variable.isEmpty()) {
            if (variable == QLatin1String("$ACADVER"))
                version = group.toString().toLatin1();
            // The version must have been seen by now, so $ACADVER has to come before $DWGCODEPAGE.
            // With an empty version the codec would choose UTF-8 and ignore the code page.
            if (variable == QLatin1String("$DWGCODEPAGE")) {
                reader.setTextEncoding(version, group.toString().toLatin1());
                writer.setTextEncoding(version, group.toString().toLatin1());
            }
            variable.clear();
        }
        // Written after the switch, so everything from the code page's own value onwards uses the
        // new encoding.
        writer.write(group);
        groups.push_back(group);
    }
    return writer.takeData();
}

} // namespace

TEST(DxfTokenEzdxf, DrawingsOfAnotherProgramComeBackWhole)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        GTEST_FAIL() << "python3 with ezdxf is not installed (scripts/setup.sh installs it)";
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("ezdxf-tokens"));
    const QString make = folder + QStringLiteral("/make.py");
    const QString compare = folder + QStringLiteral("/compare.py");
    ASSERT_TRUE(WriteFile(make, kMakeDrawing));
    ASSERT_TRUE(WriteFile(compare, kCompare));

    // R12 and R2000 keep text in a code page, with escapes for characters it lacks, while R2018
    // uses UTF-8, so both ways of storing text are covered.
    for (const char* version : {"R12", "R2000", "R2018"}) {
        SCOPED_TRACE(version);
        const QString base = folder + QLatin1Char('/') + QLatin1String(version);
        const QString ascii = base + QStringLiteral(".dxf");
        const QString binary = base + QStringLiteral("-binary.dxf");
        // The script prints nothing when it succeeds; any warning or traceback makes this text
        // non-empty and ends the test.
        ASSERT_EQ(RunPython(python, {make, QLatin1String(version), ascii, binary}).toStdString(), "");
        const QByteArray original = ReadFile(ascii);
        ASSERT_FALSE(original.isEmpty());

        // Kept raw, the copy is the same file.
        std::vector<OdDxfGroup> rawGroups;
        const QByteArray rawCopy = Copy(original, true, rawGroups);
        EXPECT_EQ(rawCopy, original);

        // Decoded, the values read back the same and the other program reads
        // the copy as it wrote the original.
        std::vector<OdDxfGroup> groups;
        const QByteArray copy = Copy(original, false, groups);
        std::vector<OdDxfGroup> again;
        Copy(copy, false, again);
        // Groups are compared here and not bytes, since decoding an escape and writing it again
        // may change the letter case of its digits.
        EXPECT_EQ(again, groups);
        const QString copyPath = base + QStringLiteral("-copy.dxf");
        ASSERT_TRUE(WriteFile(copyPath, copy));
        EXPECT_EQ(RunPython(python, {compare, ascii, copyPath}).toStdString(), "OK");

        // Its binary form holds the same groups; binary DXF has no comments.
        const QByteArray binaryData = ReadFile(binary);
        // The kind is judged from the first 4096 bytes alone, so a caller need not load the whole
        // file to tell the two forms apart.
        EXPECT_EQ(odDxfSniff(binaryData.left(4096)).kind, OdDxfContentKind::DxfBinary);
        EXPECT_EQ(odDxfSniff(original.left(4096)).kind, OdDxfContentKind::DxfAscii);
        std::vector<OdDxfGroup> fromBinary;
        // The same reader takes binary data without being told. The written copy is dropped, as
        // only the groups matter here.
        Copy(binaryData, false, fromBinary);
        // Removes the comment groups, code 999, from the ASCII side. This changes groups in place,
        // so it has to come after the comparison with again.
        groups.erase(std::remove_if(groups.begin(), groups.end(), [](const OdDxfGroup& g) { return g.code() == 999; }),
                     groups.end());
        // The loop below indexes both lists by one counter, so their sizes must agree first.
        ASSERT_EQ(fromBinary.size(), groups.size());
        // Compared one at a time so that a failure names the first differing group and its line
        // instead of printing both lists.
        for (size_t i = 0; i < groups.size(); ++i) {
            ASSERT_EQ(fromBinary[i], groups[i]) << "group " << i << ", code " << groups[i].code() << " of line "
                                                << groups[i].line() << ", read as code " << fromBinary[i].code()
                                                << ", kind " << int(fromBinary[i].kind());
        }
    }
}
