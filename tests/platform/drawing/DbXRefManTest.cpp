// Reading attached drawing files: a reference's file is found beside the
// drawing that attaches it and read with the references it holds; files
// that lead back round are left unread even with no hook to report them,
// and a missing file leaves its block without a drawing.

#include "DbTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbXRefMan.h"

#include <gtest/gtest.h>

#include <QFileInfo>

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

} // namespace
