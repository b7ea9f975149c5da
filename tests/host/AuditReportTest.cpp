/*
 * Checks the report a recovering read leaves beside a drawing: an audit info writes its lines to a
 * device, and a report object supplies that device and puts the file in place on commit. The
 * fixture tests copy a drawing into a folder of their own, read it with the report attached and
 * compare the file with the lines a plain audit info collects from the same drawing. The device
 * must be set before the read, and the commit comes after it. Further tests cover the line format,
 * the report's name, the setting that turns it off and a place where no file can be made.
 */
#include "host/CHmAuditInfoOnlyToFile.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdStreamBuf.h"

#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString copyFixture(const QString& fixture, const QString& folder, const QString& name)
{
    const QString target = folder + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so a second fixture under the same name needs the first one
    // removed.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(OrlixTest::DataPath(QStringLiteral("repairs/") + fixture), target));
    return target;
}

// Each line ends in a newline, so "a\nb\n" splits into "a", "b" and an empty piece, which is
// dropped. Blank lines further up stay. A file that cannot be opened gives an empty list, as an
// empty file does.
QStringList linesOf(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct Failure
{
    QString file, reason;
};

// A recovering read of the drawing with its report, as the host makes it.
OdDbDatabasePtr recoverWithReport(const QString& drawing, int auditCtl, QVector<Failure>* failures)
{
    CHmAuditInfoOnlyToFile info;
    info.setFixErrors(true);
    CHmAuditReportFile report(drawing, auditCtl, [failures](const QString& file, const QString& reason) {
        failures->append({file, reason});
    });
    info.setDevice(report.device());
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdString(drawing), true, &info);
    EXPECT_TRUE(info.messages().isEmpty()) << "report lines went elsewhere too";
    // With auditCtl 0 no report is wanted, so commit has to return false without that counting as
    // a failure.
    EXPECT_EQ(report.commit(), auditCtl != 0);
    return db;
}

// What a recovery reports, as the plain audit info keeps it.
QStringList reportedLines(const QString& drawing)
{
    // The settings match those of recoverWithReport (fixing on, recovery on), so both reads of one
    // drawing can be compared line by line.
    OdDbAuditInfo info;
    info.setFixErrors(true);
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdString(drawing), true, &info);
    return info.messages();
}

} // namespace

TEST(AuditReportTest, LinesGoToTheDeviceAloneAsUtf8)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    CHmAuditInfoOnlyToFile info;
    info.printInfo(OdString("no device yet"));
    info.setDevice(&buffer);
    // The empty third text leaves no gap: the expected line has "missing, made" with a single
    // separator.
    info.printError(OdString("Layer \"Größe\""), OdString("missing"), OdString(), OdString("made"));
    info.printInfo(OdString("two\nparts"));
    info.setDevice(nullptr);
    info.printInfo(OdString("device gone"));

    // The literal is split after \x9F because the "e" that follows would otherwise be read as
    // another hex digit.
    EXPECT_EQ(buffer.data(), QByteArray("Layer \"Gr\xC3\xB6\xC3\x9F" "e\", missing, made\ntwo\nparts\n"));
    EXPECT_TRUE(info.messages().isEmpty());
}

TEST(AuditReportTest, ReportNameKeepsAllButTheLastSuffix)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("names"));
    EXPECT_EQ(CHmAuditReportFile::ReportFileName(folder + QStringLiteral("/plan.rev2.dwg")),
              folder + QStringLiteral("/plan.rev2.adt"));
    EXPECT_EQ(CHmAuditReportFile::ReportFileName(folder + QStringLiteral("/sub/../plan")),
              QDir::cleanPath(folder) + QStringLiteral("/plan.adt"));
}

TEST(AuditReportTest, RecoveryLeavesItsReportBesideTheDrawing)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("recovered"));
    const QString drawing = copyFixture(QStringLiteral("repairs_damaged.dxf"), folder, QStringLiteral("plan.rev2.dxf"));
    const QString report = folder + QStringLiteral("/plan.rev2.adt");
    const QStringList expected = reportedLines(drawing);
    // A missing report also reads as an empty list, so an empty expectation would let the
    // comparison below pass without any file.
    ASSERT_FALSE(expected.isEmpty());

    QVector<Failure> failures;
    OdDbDatabasePtr db = recoverWithReport(drawing, 1, &failures);
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(linesOf(report), expected);
    EXPECT_TRUE(linesOf(report).join(QLatin1Char('\n')).contains(QLatin1String("Continuous")));

    // A later recovery of an undamaged drawing of that name replaces the report.
    copyFixture(QStringLiteral("repairs.dxf"), folder, QStringLiteral("plan.rev2.dxf"));
    recoverWithReport(drawing, 1, &failures);
    // The expected lines are collected anew, since the same path now holds the undamaged drawing.
    EXPECT_EQ(linesOf(report), reportedLines(drawing));
    EXPECT_FALSE(linesOf(report).join(QLatin1Char('\n')).contains(QLatin1String("Continuous")));
    EXPECT_TRUE(failures.isEmpty());
}

TEST(AuditReportTest, NoReportWithAuditCtlOff)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("quiet"));
    const QString drawing = copyFixture(QStringLiteral("repairs_damaged.dxf"), folder, QStringLiteral("plan.dxf"));
    QVector<Failure> failures;
    OdDbDatabasePtr db = recoverWithReport(drawing, 0, &failures);
    EXPECT_FALSE(db.isNull());
    EXPECT_TRUE(failures.isEmpty());
    // The listing must hold the drawing alone, which rules out an empty report or a leftover
    // working file as well.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("plan.dxf")});
}

TEST(AuditReportTest, UnwritableReportIsToldOnceAndRecoveryGoesOn)
{
    // The drawing's folder is a file: nothing can be made there, even by root.
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("blocked"));
    const QString notAFolder = folder + QStringLiteral("/plans");
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString drawing = notAFolder + QStringLiteral("/plan.dxf");

    // Declared outside the block because the callback refers to it for as long as the report
    // lives.
    QVector<Failure> failures;
    {
        CHmAuditReportFile report(drawing, 1, [&](const QString& file, const QString& reason) {
            failures.append({file, reason});
        });
        EXPECT_EQ(report.device(), nullptr);
        CHmAuditInfoOnlyToFile info;
        info.setFixErrors(true);
        info.setDevice(report.device());
        // No drawing can exist at the blocked path, so the damaged fixture is read from memory
        // while the report keeps the blocked name.
        QFile fixture(OrlixTest::DataPath(QStringLiteral("repairs/repairs_damaged.dxf")));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        db->readFile(OdMemoryStream::createNew(fixture.readAll()), true, &info);
        EXPECT_GT(info.numFixes(), 0);
        EXPECT_FALSE(db->getTextStyleStandardId().isNull());
        EXPECT_FALSE(report.commit());
        // A repeated commit fails again but must not call the callback again; the count is taken
        // after the report is destroyed, so its destructor is covered too.
        EXPECT_FALSE(report.commit());
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures[0].file, notAFolder + QStringLiteral("/plan.adt"));
    EXPECT_FALSE(failures[0].reason.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(failures[0].file));
}
