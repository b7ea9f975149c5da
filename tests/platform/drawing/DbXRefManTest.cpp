// Reading attached drawing files: a reference's file is found beside the
// drawing that attaches it and read with the references it holds; files
// that lead back round are left unread even with no hook to report them,
// and a missing file leaves its block without a drawing. A file named by
// many references, along many ways, is read once and shared; one that is no
// drawing, or no regular file, is left out with a word naming it and why.

#include "DbTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbXRefMan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// In the folder of the path given: a.dxf attaches b.dxf and gone.dxf, b.dxf
// attaches a.dxf and c.dxf, c.dxf a line; own.dxf attaches itself.
const char* const kFiles = R"PY(
import os, sys, ezdxf
folder = os.path.dirname(sys.argv[1])
def drawing(name, refs):
    doc = ezdxf.new("R2010")
    for ref in refs:
        doc.blocks.new(ref, dxfattribs={"flags": 4, "xref_path": ref + ".dxf"})
        doc.modelspace().add_blockref(ref, (0, 0))
    doc.modelspace().add_line((0, 0), (1, 0))
    doc.saveas(os.path.join(folder, name + ".dxf"))
drawing("a", ["b", "gone"])
drawing("b", ["a", "c"])
drawing("c", [])
drawing("own", ["own"])
drawing("kinds", [])  # what the caller reads back
)PY";

OdDbDatabase* xrefOf(OdDbDatabase* db, const char* name)
{
    OdDbSymbolTablePtr blocks = db->getBlockTableId().safeOpenObject();
    OdDbBlockTableRecordPtr block = blocks->getAt(OdString(name)).safeOpenObject();
    return block->xrefDatabase();
}

OdDbDatabasePtr opened(const QString& folder, const char* name)
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdString(folder + QLatin1Char('/') + QLatin1String(name)));
    EXPECT_EQ(OdDbXRefMan::loadAll(db.get()), eOk);
    return db;
}

TEST(DbXRefManTest, ReadsNestedFilesBesideTheDrawingAndLeavesLoopsAndMissingFilesUnread)
{
    std::string why;
    const QByteArray made = DbTest::ezdxfDrawing(kFiles, QStringLiteral("xref-files"), why);
    if (made.isEmpty())
        GTEST_FAIL() << "the attached drawings could not be made: " << why;
    const QString folder = OrlixTest::HomeFolder() + QStringLiteral("/xref-files");

    OdDbDatabasePtr a = opened(folder, "a.dxf");
    OdDbDatabase* b = xrefOf(a.get(), "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(QFileInfo(b->getFilename().qString()).fileName(), QStringLiteral("b.dxf"));
    EXPECT_EQ(xrefOf(a.get(), "gone"), nullptr);
    // b.dxf's own references: c.dxf read, a.dxf (on the way down) not.
    EXPECT_NE(xrefOf(b, "c"), nullptr);
    EXPECT_EQ(xrefOf(b, "a"), nullptr);

    OdDbDatabasePtr own = opened(folder, "own.dxf");
    EXPECT_EQ(xrefOf(own.get(), "own"), nullptr);
}

// Notes the warnings the reader gives and, when told to, asks to stop.
class WatchingServices : public OdDbHostAppServices
{
public:
    QStringList warnings;
    void warning(const char*, const OdString& message) override { warnings << message.qString(); }
};

// In the folder of the path given: fan0.dxf .. fan19.dxf, each attaching the
// next twice (under two names), the last a line; many.dxf attaching
// leaf.dxf under 500 names; bad.dxf attaching a folder, random bytes, a
// named pipe and a device, and deep0.dxf a chain 40 drawings deep.
const char* const kFanFiles = R"PY(
import os, sys, ezdxf
folder = os.path.dirname(sys.argv[1])
def drawing(name, refs):
    doc = ezdxf.new("R2010")
    for block, path in refs:
        doc.blocks.new(block, dxfattribs={"flags": 4, "xref_path": path})
        doc.modelspace().add_blockref(block, (0, 0))
    doc.modelspace().add_line((0, 0), (1, 0))
    doc.saveas(os.path.join(folder, name + ".dxf"))
levels = 20
for i in range(levels):
    nxt = "fan%d.dxf" % (i + 1)
    drawing("fan%d" % i, [] if i == levels - 1 else [("L%dA" % i, nxt), ("L%dB" % i, "./" + nxt)])
drawing("leaf", [])
drawing("many", [("R%d" % i, "leaf.dxf") for i in range(500)])
os.makedirs(os.path.join(folder, "afolder.dxf"), exist_ok=True)
with open(os.path.join(folder, "noise.dxf"), "wb") as f:
    f.write(bytes((i * 7919) % 256 for i in range(4096)))
pipe = os.path.join(folder, "pipe.dxf")
if not os.path.exists(pipe):
    os.mkfifo(pipe)
drawing("bad", [("FOLDER", "afolder.dxf"), ("NOISE", "noise.dxf"), ("PIPE", "pipe.dxf"), ("DEVICE", "/dev/zero")])
for i in range(40):
    drawing("deep%d" % i, [] if i == 39 else [("D%d" % (i + 1), "deep%d.dxf" % (i + 1))])
drawing("kinds", [])  # what the caller reads back
)PY";

QString fanFolder(std::string& why)
{
    const QByteArray made = DbTest::ezdxfDrawing(kFanFiles, QStringLiteral("xref-fan"), why);
    return made.isEmpty() ? QString() : OrlixTest::HomeFolder() + QStringLiteral("/xref-fan");
}

TEST(DbXRefManTest, AFileNamedAlongManyWaysIsReadOnceAndSharedByItsReferences)
{
    std::string why;
    const QString folder = fanFolder(why);
    if (folder.isEmpty())
        GTEST_FAIL() << "the fan of attached drawings could not be made: " << why;
    OdStaticRxObject<WatchingServices> services;

    // Twenty levels, each attaching the next twice: 2^19 ways down to the
    // last drawing, which is one drawing all the same.
    OdDbDatabasePtr top = opened(folder, "fan0.dxf");
    OdDbDatabase* level = top.get();
    for (int i = 0; i + 1 < 20; ++i) {
        OdDbDatabase* a = xrefOf(level, QStringLiteral("L%1A").arg(i).toLatin1().constData());
        OdDbDatabase* b = xrefOf(level, QStringLiteral("L%1B").arg(i).toLatin1().constData());
        ASSERT_NE(a, nullptr) << "level " << i;
        EXPECT_EQ(a, b) << "level " << i;
        level = a;
    }
    EXPECT_EQ(QFileInfo(level->getFilename().qString()).fileName(), QStringLiteral("fan19.dxf"));

    OdDbDatabasePtr many = opened(folder, "many.dxf");
    OdDbDatabase* first = xrefOf(many.get(), "R0");
    ASSERT_NE(first, nullptr);
    for (int i = 1; i < 500; ++i)
        EXPECT_EQ(xrefOf(many.get(), QStringLiteral("R%1").arg(i).toLatin1().constData()), first) << i;
    EXPECT_TRUE(services.warnings.isEmpty()) << services.warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(DbXRefManTest, FilesThatAreNoDrawingsOrLieTooDeepAreLeftOutWithTheirNameAndWhy)
{
    std::string why;
    const QString folder = fanFolder(why);
    if (folder.isEmpty())
        GTEST_FAIL() << "the fan of attached drawings could not be made: " << why;
    OdStaticRxObject<WatchingServices> services;

    // The pipe has no writer: a read that opened it would wait for ever.
    OdDbDatabasePtr bad = opened(folder, "bad.dxf");
    const struct
    {
        const char* block;
        const char* file;
        const char* why;
    } cases[] = {
        {"FOLDER", "afolder.dxf", "is a folder"},
        {"NOISE", "noise.dxf", "cannot be read"},
        {"PIPE", "pipe.dxf", "not a regular file"},
        {"DEVICE", "zero", "not a regular file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xrefOf(bad.get(), c.block), nullptr) << c.block;
        const QStringList said = services.warnings.filter(QLatin1String(c.file));
        ASSERT_EQ(said.size(), 1) << c.block << ": " << services.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(said.front().contains(QLatin1String(c.block))) << said.front().toStdString();
        EXPECT_TRUE(said.front().contains(QLatin1String(c.why))) << said.front().toStdString();
    }

    services.warnings.clear();
    OdDbDatabasePtr deep = opened(folder, "deep0.dxf");
    int read = 0;
    for (OdDbDatabase* at = xrefOf(deep.get(), "D1"); at; ++read)
        at = xrefOf(at, QStringLiteral("D%1").arg(read + 2).toLatin1().constData());
    EXPECT_EQ(read, 32);
    ASSERT_EQ(services.warnings.size(), 1) << services.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(services.warnings.front().contains(QLatin1String("deep33.dxf"))) << services.warnings.front().toStdString();
    EXPECT_TRUE(services.warnings.front().contains(QLatin1String("32"))) << services.warnings.front().toStdString();
}

TEST(DbXRefManTest, ABreakStopsTheReadingAndSaysWhatIsLeftOut)
{
    std::string why;
    const QString folder = fanFolder(why);
    if (folder.isEmpty())
        GTEST_FAIL() << "the fan of attached drawings could not be made: " << why;
    OdStaticRxObject<WatchingServices> services;
    OdDbXRefMan::setBreakCheck([] { return true; });
    OdDbDatabasePtr deep = opened(folder, "deep0.dxf");
    OdDbXRefMan::setBreakCheck(nullptr);
    int read = 0;
    for (OdDbDatabase* at = xrefOf(deep.get(), "D1"); at && read < 40; ++read)
        at = xrefOf(at, QStringLiteral("D%1").arg(read + 2).toLatin1().constData());
    // Asked between files, at most every few milliseconds: the chain stops
    // well before its end, and the user is told once.
    EXPECT_LT(read, 39);
    ASSERT_EQ(services.warnings.size(), 1) << services.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(services.warnings.front().contains(QLatin1String("stopped"))) << services.warnings.front().toStdString();
}

} // namespace
