// Broken files: each gives an OdError that says where, never a crash and
// never a database that looks read; the recovering read fixes what it can.

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDxfSniff.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

using namespace DbTest;

namespace {

// Damages a good DXF fixture by editing its text and checks what the reader makes of it: a
// refusal, a repair it reports, or a recovery. The editing helpers give an empty array when the
// text they look for is absent, and the tests assert that an edited case is not empty, so a
// changed fixture fails instead of passing undamaged. Cases that must throw stand in one table;
// those that must read stand in tables inside the two repair tests, one reading plainly and one
// recovering. What was repaired is written and read once more, since a repair has to leave a
// drawing that can be saved.
QByteArray rich()
{
    // Read on the first call only; later calls share these bytes, so a case costs one copy and no
    // file access.
    static const QByteArray data = readAll(dataPath(QStringLiteral("dxf/rich_2013.dxf")));
    return data;
}

// The text with the first occurrence of from replaced; empty when absent, so
// a fixture change that breaks a case shows.
QByteArray replaced(const QByteArray& text, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = text.indexOf(from);
    if (at < 0)
        return QByteArray();
    // The edit goes to a copy: QByteArray shares its bytes until one side changes, so the fixture
    // kept by rich() stays whole for the next case.
    QByteArray result = text;
    return result.replace(at, from.size(), to);
}

// Removes from the first match of from up to the next until, which itself stays. The search for
// until starts after from, because from may begin with the same text: cutting "  0\nSEQEND\n
// 5\n9A\n" until "  0\n" would otherwise find until at the very start and remove nothing.
QByteArray cut(const QByteArray& text, const QByteArray& from, const QByteArray& until)
{
    const qsizetype begin = text.indexOf(from);
    const qsizetype end = begin < 0 ? -1 : text.indexOf(until, begin + from.size());
    if (end < 0)
        return QByteArray();
    QByteArray result = text;
    return result.remove(begin, end - begin);
}

// The section named moved to stand before the one named before it; empty
// when either is missing or it stands before already.
QByteArray sectionMoved(const QByteArray& text, const QByteArray& name, const QByteArray& before)
{
    // The group lines before the name are part of the search, so the name matches only at a
    // section's head and not where the word stands elsewhere in the file.
    const qsizetype begin = text.indexOf("  0\nSECTION\n  2\n" + name + "\n");
    const QByteArray end = "  0\nENDSEC\n";
    const qsizetype stop = begin < 0 ? -1 : text.indexOf(end, begin);
    const qsizetype at = text.indexOf("  0\nSECTION\n  2\n" + before + "\n");
    if (stop < 0 || at < 0 || at > begin)
        return QByteArray();
    // Takes the closing ENDSEC along, so that both the moved section and the place it left stay
    // well formed and only the order is wrong.
    const QByteArray section = text.mid(begin, stop + end.size() - begin);
    QByteArray result = text;
    result.remove(begin, section.size());
    // The place found earlier still holds after the removal, because it lies before the removed
    // bytes.
    return result.insert(at, section);
}

// The ENTITIES section's first LINE taken out of it and set after its
// ENDSEC, between sections.
QByteArray lineBetweenSections(const QByteArray& text)
{
    const qsizetype section = text.indexOf("  0\nSECTION\n  2\nENTITIES\n");
    const qsizetype begin = section < 0 ? -1 : text.indexOf("  0\nLINE\n", section);
    // Starts one byte on, since the LINE itself begins with the "  0\n" searched for. The next
    // such group starts another entity or ends the section, so the LINE ends there.
    const qsizetype stop = begin < 0 ? -1 : text.indexOf("  0\n", begin + 1);
    const qsizetype end = stop < 0 ? -1 : text.indexOf("  0\nENDSEC\n", stop);
    if (end < 0)
        return QByteArray();
    const QByteArray line = text.mid(begin, stop - begin);
    QByteArray result = text;
    // Inserting comes before removing: the insertion point lies behind the LINE, so begin stays
    // valid, while removing first would shift end by the length of the LINE. The sizeof counts the
    // closing null, hence 12 - 1 = 11 bytes to step over ENDSEC.
    result.insert(end + qsizetype(sizeof("  0\nENDSEC\n") - 1), line);
    return result.remove(begin, line.size());
}

// A case that must be refused, with the error expected of it.
struct Broken
{
    const char* name;
    // A function and not the bytes, because the table is built before main runs; the fixture is
    // thus read only when the test asks for the case.
    std::function<QByteArray()> make;
    // Found in the error's description; empty: any text naming a line.
    const char* says;
    // When set, the description has to begin with "line N: ", N counting from 1; when not, the
    // start of the text goes unchecked.
    bool namesLine;
    OdResult code;
};

// Each edit changes the first match only, so its search text carries enough neighbouring lines to
// hit the intended place. In the cut-off binary case the bytes after the marker are all 01: two of
// them make the group code 1 + 256 = 257, and no zero follows to end its text.
const Broken kBroken[] = {
    {"truncated", [] { return rich().left(rich().size() / 2); }, "", true, eBadDxfSequence},
    {"no EOF", [] { return replaced(rich(), "  0\nEOF\n", ""); }, "", true, eBadDxfSequence},
    {"group code not a number", [] { return replaced(rich(), "\nLINE\n  5\n96\n", "\nLINE\n 5x\n96\n"); }, "", true,
     eBadDxfSequence},
    {"real not a number",
     [] { return replaced(rich(), "$INSBASE\n 10\n1.5\n", "$INSBASE\n 10\none and a half\n"); }, "", true,
     eBadDxfSequence},
    {"unknown table", [] { return replaced(rich(), "TABLE\n  2\nLAYER\n", "TABLE\n  2\nLAYERS\n"); },
     "unknown table", true, eBadDxfSequence},
    {"block without end", [] { return replaced(rich(), "  0\nENDBLK\n", "  0\nBLOCK\n"); }, "ENDBLK expected",
     true, eBadDxfSequence},
    {"section without name", [] { return replaced(rich(), "SECTION\n  2\nTABLES\n", "SECTION\n  9\nTABLES\n"); },
     "no name", true, eBadDxfSequence},
    {"entity among objects",
     [] { return replaced(rich(), "  0\nXRECORD\n  5\n8F\n", "  0\nLINE\n  5\n8F\n"); }, "", true,
     eBadDxfSequence},
    {"DWG drawing", [] { return QByteArray("AC1015") + QByteArray(200, '\0'); }, "DWG drawing", false,
     eInvalidDwgFileVersion},
    {"binary DXF cut off",
     [] { return QByteArray("Drafter ") + QByteArray(kBinaryDxfMarker) + QByteArray(1, '\0') + QByteArray(64, '\x01'); },
     "offset 22: the file ends inside the text of group code 257", false, eBadDxfSequence},
    {"empty", [] { return QByteArray(); }, "not a DXF", false, eUnknownFileType},
    {"text that is no drawing", [] { return QByteArray("Dear reader,\nthis is a letter.\n"); }, "not a DXF", false,
     eUnknownFileType},
};

// A file that reads with a repair, and what the report of it names.
struct RepairCase
{
    // Shown when the case fails, as several cases share one test.
    const char* name;
    QByteArray data;
    const char* reported;
};

} // namespace

// The database is made with its default content, model space included, so the checks after the
// throw show that a failed read also clears what was there before it.
TEST(DbDxfBrokenTest, EachBrokenFileGivesAnErrorThatSaysWhere)
{
    for (const Broken& broken : kBroken) {
        const QByteArray data = broken.make();
        // The unknown file types are exempt because one of them is an empty file on purpose.
        if (broken.code != eUnknownFileType) {
            ASSERT_FALSE(data.isEmpty()) << broken.name << ": the fixture no longer has what the case changes";
        }
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
        // The checks of the error stand in the catch block and would be passed over if nothing
        // were thrown; this flag makes a successful read fail the case.
        bool thrown = false;
        try {
            db->readFile(OdMemoryStream::createNew(data));
        } catch (const OdError& e) {
            thrown = true;
            const QString text = e.description().qString();
            EXPECT_EQ(e.code(), broken.code) << broken.name << ": " << text.toStdString();
            if (broken.namesLine) {
                EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^line [1-9][0-9]*: "))))
                    << broken.name << ": " << text.toStdString();
            }
            EXPECT_TRUE(text.contains(QLatin1String(broken.says))) << broken.name << ": " << text.toStdString();
        }
        EXPECT_TRUE(thrown) << broken.name;
        // Nothing of a broken file is left to be mistaken for the drawing.
        EXPECT_EQ(db->numObjects(), 0u) << broken.name;
        EXPECT_TRUE(db->getModelSpaceId().isNull()) << broken.name;
    }
}

TEST(DbDxfBrokenTest, APlainReadRepairsWhatItCanFollowAndReportsEachRepair)
{
    // The edits aim at single records of the fixture: the LINE with handle A1 gets 96, which
    // another LINE has already, and the XRECORD 8F gets the owner FFFFF in place of 8E.
    const RepairCase cases[] = {
        {"colour out of range", replaced(rich(), " 62\n1\n", " 62\n999\n"), "colour 999 is out of range"},
        {"header variable of the wrong kind",
         replaced(rich(), "$INSBASE\n 10\n1.5\n 20\n2.5\n 30\n0.0\n", "$INSBASE\n 40\n1.5\n"), "$INSBASE"},
        {"header value out of range", replaced(rich(), "$LUNITS\n 70\n2\n", "$LUNITS\n 70\n77\n"), "$LUNITS"},
        {"unknown version", replaced(rich(), "AC1027", "ZZ9999"), "unknown drawing version ZZ9999"},
        {"missing OBJECTS section", cut(rich(), "  0\nSECTION\n  2\nOBJECTS\n", "  0\nEOF\n"),
         "OBJECTS section is missing"},
        {"owner missing", replaced(rich(), "XRECORD\n  5\n8F\n330\n8E\n", "XRECORD\n  5\n8F\n330\nFFFFF\n"),
         "owner FFFFF"},
        {"handle used twice", replaced(rich(), "\nLINE\n  5\nA1\n", "\nLINE\n  5\n96\n"), "used twice"},
        {"sequence end missing", cut(rich(), "  0\nSEQEND\n  5\n9A\n", "  0\n"), "SEQEND expected"},
        {"record without a name", replaced(rich(), "  2\nWALLS\n", "  2\n\n"), "a LAYER record has no name"},
        {"block record and BLOCK named apart",
         replaced(rich(), "AcDbBlockTableRecord\n  2\nDOOR\n", "AcDbBlockTableRecord\n  2\nDOORS\n"),
         "block DOOR is named DOORS by its record"},
        {"damaged subclass marker",
         replaced(rich(), "AcDbLayerTableRecord\n  2\nWALLS\n", "AcDbLayerTableRecorX\n  2\nWALLS\n"),
         "the subclass markers of LAYER record WALLS are damaged"},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.data.isEmpty());
        // Fixing is not switched on here, yet fixes must equal errors below: a plain read makes
        // these repairs unasked.
        OdDbAuditInfo info;
        OdDbDatabasePtr db;
        try {
            db = readDxf(c.data, false, &info);
        } catch (const OdError& e) {
            ADD_FAILURE() << e.description().toStdString();
            continue;
        }
        const QString reported = oddbReadRepairs(db).join(QLatin1Char('\n'));
        EXPECT_TRUE(reported.contains(QLatin1String(c.reported))) << reported.toStdString();
        // The reports are joined by line breaks, so the multiline option lets ^ match at the start
        // of each; one report that names a line is enough.
        EXPECT_TRUE(reported.contains(QRegularExpression(QStringLiteral("^line [1-9][0-9]*: "),
                                                         QRegularExpression::MultilineOption)))
            << reported.toStdString();
        EXPECT_GE(info.numErrors(), 1);
        EXPECT_EQ(info.numFixes(), info.numErrors());
        // What was repaired saves, and reads back without a repair.
        OdDbDatabasePtr back = readDxf(writeDxf(db));
        EXPECT_TRUE(oddbReadRepairs(back).isEmpty()) << oddbReadRepairs(back).join(QLatin1Char('\n')).toStdString();
    }
}

TEST(DbDxfBrokenTest, EveryPrefixOfAFileFailsCleanly)
{
    // A mutation loop over where a file can end: no crash, an error or a
    // complete read.
    const QByteArray whole = readAll(dataPath(QStringLiteral("dxf/r12_no_handles.dxf")));
    ASSERT_FALSE(whole.isEmpty());
    // Tries the lengths 0, 7, 14 and so on, stopping below the full size, so each piece lacks at
    // least its last byte and a read that succeeds counts as a failure.
    for (qsizetype length = 0; length < whole.size(); length += 7) {
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        try {
            db->readFile(OdMemoryStream::createNew(whole.left(length)));
            ADD_FAILURE() << "a file cut at " << length << " was read";
        } catch (const OdError&) {
        }
    }
}

TEST(DbDxfBrokenTest, RecoverFixesWhatItCanAndReports)
{
    const RepairCase cases[] = {
        {"owner missing", replaced(rich(), "XRECORD\n  5\n8F\n330\n8E\n", "XRECORD\n  5\n8F\n330\nFFFFF\n"),
         "owner FFFFF"},
        {"handle used twice", replaced(rich(), "\nLINE\n  5\nA1\n", "\nLINE\n  5\n96\n"), "used twice"},
        {"standard record missing", replaced(rich(), "  2\nContinuous\n", "  2\nSolid\n"), "Continuous"},
        {"sequence end missing", cut(rich(), "  0\nSEQEND\n  5\n9A\n", "  0\n"), "SEQEND expected"},
        // A table's records where the next table's head should be.
        {"table head missing", cut(rich(), "  0\nTABLE\n  2\nBLOCK_RECORD\n", "  0\nBLOCK_RECORD\n"),
         "the BLOCK_RECORD table has no TABLE head"},
        {"sections out of order", sectionMoved(rich(), "ENTITIES", "TABLES"), "out of their order (TABLES, BLOCKS"},
        {"entity between sections", lineBetweenSections(rich()), "LINE stands outside the ENTITIES section"},
    };
    for (const RepairCase& c : cases) {
        ASSERT_FALSE(c.data.isEmpty()) << c.name;
        OdDbAuditInfo info;
        // Has to be set before the read, which does its fixing with this object and leaves its
        // messages in it.
        info.setFixErrors(true);
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        try {
            db->readFile(OdMemoryStream::createNew(c.data), true, &info);
        } catch (const OdError& e) {
            ADD_FAILURE() << c.name << ": " << e.description().toStdString();
            continue;
        }
        EXPECT_GE(info.numErrors(), 1) << c.name;
        EXPECT_EQ(info.numFixes(), info.numErrors()) << c.name;
        EXPECT_TRUE(info.messages().join(QLatin1Char('\n')).contains(QLatin1String(c.reported)))
            << c.name << ": " << info.messages().join(QLatin1Char('\n')).toStdString();
        // What was recovered is a drawing that reads without recovering.
        const QByteArray written = writeDxf(db);
        // Asks only that the plain read does not throw; repairs it may still report are not looked
        // at.
        EXPECT_NO_THROW(readDxf(written)) << c.name;
    }
}

TEST(DbDxfBrokenTest, AuditFindsAndFixes)
{
    OdDbDatabasePtr db = readDxf(rich());
    // A current layer that names nothing.
    db->restoreHeaderVarGroups(OdString("CLAYER"), {OdDxfGroup::fromString(8, QStringLiteral("Gone"))});
    EXPECT_TRUE(db->getCLAYER().isNull());

    // Without fixing switched on the audit only counts: one error, no fix, and the current layer
    // stays null. This pass has to come first, as the next one removes the error.
    OdDbAuditInfo look;
    db->auditDatabase(&look);
    EXPECT_EQ(look.numErrors(), 1);
    EXPECT_EQ(look.numFixes(), 0);
    EXPECT_TRUE(db->getCLAYER().isNull());

    OdDbAuditInfo fix;
    fix.setFixErrors(true);
    db->auditDatabase(&fix);
    EXPECT_EQ(fix.numFixes(), 1);
    // The fix falls back to layer 0.
    EXPECT_EQ(db->getCLAYER(), db->getLayerZeroId());
}
