// Hand-made broken files, one per kind of fault real writers make (see
// tests/data/dxf-broken/make_broken.py): each opens with a report of what was
// repaired, or is refused with the line and the cause; none loses an entity
// that could be read, and what opens saves in its own version, R12 and 2000
// and reads back plainly with the same entities.

#include "DbTestSupport.h"

#include "drawing/OdDbAuditInfo.h"
#include "drawing/OdDbDxfFiles.h"
#include "drawing/OdDbDate.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace DbTest;

namespace {

struct BrokenFile
{
    const char* file;
    // Found in the repairs reported (opened) or the error (refused).
    const char* says;
    bool refused;
    // Entities of model space that the file holds readably.
    int entities;
    OdDb::DwgVersion version;
};

const BrokenFile kFiles[] = {
    {"out_of_range.dxf", "line weight 10 is out of range", false, 5, OdDb::vAC1015},
    {"empty_handle.dxf", "LINE has no valid handle", false, 5, OdDb::vAC1015},
    {"duplicate_handle.dxf", "is used twice", false, 5, OdDb::vAC1015},
    {"no_standard_styles.dxf", "the DIMSTYLE table has no record \"Standard\"", false, 5, OdDb::vAC1015},
    {"no_model_space_block.dxf", "block *Model_Space lacks its BLOCK or ENDBLK", false, 5, OdDb::vAC1015},
    {"no_block_records.dxf", "the BLOCK_RECORD table is missing", false, 5, OdDb::vAC1015},
    {"missing_owner.dxf", "the owner FFFFF of LAYOUT", false, 5, OdDb::vAC1015},
    {"handseed_at_maximum.dxf", "$HANDSEED FFFFFFFFFFFFFFFF is beyond", false, 5, OdDb::vAC1015},
    {"no_version.dxf", "read as 2000 from its content", false, 5, OdDb::vAC1015},
    {"name_in_handle_group.dxf", "", false, 5, OdDb::vAC1015},
    {"trash_after_eof.dxf", "", false, 5, OdDb::vAC1015},
    {"release10.dxf", "", false, 4, OdDb::vAC1006},
    {"entities_only.dxf", "read as R12 from its content", false, 4, OdDb::vAC1009},
    {"truncated.dxf", "the file ends", true, 0, OdDb::kDHL_Unknown},
};

} // namespace

TEST(DbDxfBrokenFilesTest, EachOpensWithAReportOrIsRefusedWithLineAndCause)
{
    for (const BrokenFile& c : kFiles) {
        SCOPED_TRACE(c.file);
        const QByteArray data = readAll(dataPath(QStringLiteral("dxf-broken/") + QLatin1String(c.file)));
        ASSERT_FALSE(data.isEmpty());
        OdDbDatabasePtr db;
        try {
            db = readDxf(data);
        } catch (const OdError& e) {
            const QString text = e.description().qString();
            EXPECT_TRUE(c.refused) << text.toStdString();
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("^line [1-9][0-9]*: ")))) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
            continue;
        }
        ASSERT_FALSE(c.refused);
        const QString repairs = oddbReadRepairs(db).join(QLatin1Char('\n'));
        EXPECT_TRUE(repairs.contains(QLatin1String(c.says))) << repairs.toStdString();
        EXPECT_EQ(modelSpaceCount(db), c.entities) << repairs.toStdString();
        EXPECT_EQ(db->originalFileVersion(), c.version);
        EXPECT_LT(db->handseed().value(), OdUInt64(1) << 60);

        const std::map<QString, int> read = entityCounts(db);
        for (OdDb::DwgVersion version : {OdDb::kDHL_Unknown, OdDb::vAC1009, OdDb::vAC1015}) {
            SCOPED_TRACE(int(version));
            OdDbDatabasePtr back;
            try {
                back = readDxf(writeDxf(db, version));
            } catch (const OdError& e) {
                ADD_FAILURE() << e.description().toStdString();
                continue;
            }
            const bool r12 = version == OdDb::vAC1009;
            EXPECT_EQ(describe(entityCounts(back, r12)), describe(r12 ? entityCounts(db, true) : read));
            EXPECT_TRUE(oddbReadRepairs(back).filter(QStringLiteral("line ")).isEmpty())
                << oddbReadRepairs(back).join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(DbDxfBrokenFilesTest, OnlyEntitiesGetTheirVisibilityChecked)
{
    // Group 60 of a VPORT record holds flags (7 here); of a circle its
    // visibility (3 here, out of range).
    OdDbDatabasePtr db = readDxf(readAll(dataPath(QStringLiteral("dxf-broken/out_of_range.dxf"))));
    const QString repairs = oddbReadRepairs(db).join(QLatin1Char('\n'));
    EXPECT_TRUE(repairs.contains(QLatin1String("visibility 3 is out of range of CIRCLE"))) << repairs.toStdString();
    EXPECT_FALSE(repairs.contains(QLatin1String("visibility 7"))) << repairs.toStdString();
    EXPECT_TRUE(repairs.contains(QLatin1String("colour 999"))) << repairs.toStdString();
    EXPECT_TRUE(repairs.contains(QLatin1String("$LUPREC"))) << repairs.toStdString();
}

TEST(DbDxfBrokenFilesTest, NewHandlesFollowTheLargestInUseAndNeverTakeOneTheFileUses)
{
    // An R12 file whose handles come after blocks the reader makes records
    // for: the records take none of them.
    const QByteArray r12 = readAll(dataPath(QStringLiteral("dxf-broken/release10.dxf")));
    OdDbDatabasePtr db = readDxf(QByteArray(r12).replace("AC1006", "AC1009"));
    EXPECT_NO_THROW(readDxf(writeDxf(db, OdDb::vAC1009)));
    EXPECT_NO_THROW(readDxf(writeDxf(db, OdDb::vAC1015)));

    OdDbDatabasePtr seeded = readDxf(readAll(dataPath(QStringLiteral("dxf-broken/handseed_at_maximum.dxf"))));
    const OdUInt64 seed = seeded->handseed().value();
    EXPECT_GT(seed, 0u);
    EXPECT_LT(seed, OdUInt64(0x10000));
    OdDbDatabasePtr back = readDxf(writeDxf(seeded));
    EXPECT_EQ(back->handseed().value(), seed);
}

TEST(DbDxfBrokenFilesTest, TheUserTimerIsADateInMemoryAndElapsedDaysInTheFile)
{
    QByteArray data = readAll(dataPath(QStringLiteral("dxf-broken/trash_after_eof.dxf")));
    const qsizetype at = data.indexOf("$TDUSRTIMER\n 40\n");
    ASSERT_GE(at, 0);
    const qsizetype value = at + qsizetype(strlen("$TDUSRTIMER\n 40\n"));
    data.replace(value, data.indexOf('\n', value) - value, "0.25");

    OdDbDatabasePtr db = readDxf(data);
    const double now = OdDbDate(OdDbDate::kInitUniversalTime).julianFraction();
    // In memory: the date the timer counts from.
    EXPECT_NEAR(db->getTDUSRTIMER().julianFraction(), now - 0.25, 0.01);
    auto written = [](OdDbDatabase* db) {
        const std::vector<OdDxfGroup> groups = groupsOf(writeDxf(db));
        for (size_t i = 0; i + 1 < groups.size(); ++i)
            if (groups[i].code() == 9 && groups[i].toString() == QLatin1String("$TDUSRTIMER"))
                return groups[i + 1].toDouble();
        return -1.0;
    };
    // In the file: the elapsed days, as read when saved at once.
    EXPECT_NEAR(written(db), 0.25, 2.0 / 86400);
    // A timer restarted two days ago has run two days.
    OdDbDate twoDays;
    twoDays.setJulianFraction(now - 2.0);
    odDbSetTDUSRTIMER(db.get(), twoDays);
    EXPECT_NEAR(written(db), 2.0, 2.0 / 86400);
}
