// The kinds whose groups repeat are written in order whatever order a file
// gave, their runs of repeated groups together and in place.

#include "DbTestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace DbTest;

// A drawing of one entity: its kind, then its class section's groups as
// "code value" pairs separated by ';'.
QByteArray drawingOf(const char* kind, const char* marker, const char* groups)
{
    QByteArray text = "  0\nSECTION\n  2\nENTITIES\n  0\n" + QByteArray(kind) + "\n  5\n2D\n100\nAcDbEntity\n  8\n0\n"
                      + "100\n" + marker + "\n";
    for (const QByteArray& pair : QByteArray(groups).split(';')) {
        const QList<QByteArray> parts = pair.trimmed().split(' ');
        text += parts[0] + "\n" + parts.value(1) + "\n";
    }
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

// The codes (and values of repeated codes) of the entity's class section as
// written.
QString writtenSection(const QByteArray& drawing, const char* marker)
{
    OdDbDatabasePtr db = readDxf(drawing, true);
    const QByteArray written = writeDxf(db, OdDb::vAC1027);
    const qsizetype at = written.indexOf("\n" + QByteArray(marker) + "\n");
    if (at < 0)
        return QStringLiteral("no section");
    const QList<QByteArray> lines = written.mid(at + 1).split('\n');
    QStringList codes;
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        if (code == 0 || code == 100)
            break;
        // Y and Z go with their X.
        if ((code >= 20 && code <= 39 && code != 38 && code != 39) || (code >= 220 && code <= 239))
            continue;
        codes << QString::number(code) + QLatin1Char('=') + QString::fromLatin1(lines[i + 1].trimmed());
    }
    return codes.join(QLatin1Char(' '));
}

} // namespace

TEST(DbGroupOrderTest, RepeatingKindsAreWrittenInOrderWithTheirRunsWhole)
{
    struct Case
    {
        const char* kind;
        const char* marker;
        const char* read;
        const char* written;
    };
    const Case cases[] = {
        // The last piece before the pieces: pieces first, in their order.
        {"MTEXT", "AcDbMText", "1 end;41 40.0;3 one-;3 two-;40 2.5;10 1.0;20 2.0;30 0.0",
         "10=1.0 40=2.5 41=40.0 3=one- 3=two- 1=end"},
        // Control points before knots and the counts last.
        {"SPLINE", "AcDbSpline",
         "10 0.0;20 0.0;30 0.0;10 1.0;20 1.0;30 0.0;10 2.0;20 0.0;30 0.0;10 3.0;20 1.0;30 0.0;"
         "40 0.0;40 0.0;40 0.0;40 0.0;40 1.0;40 1.0;40 1.0;40 1.0;74 0;73 4;72 8;71 3;70 8",
         "70=8 71=3 72=8 73=4 74=0 40=0.0 40=0.0 40=0.0 40=0.0 40=1.0 40=1.0 40=1.0 40=1.0 "
         "10=0.0 10=1.0 10=2.0 10=3.0"},
        // The leading groups after the path count: the paths stay as read.
        {"HATCH", "AcDbHatch",
         "71 0;70 1;2 SOLID;10 0.0;20 0.0;30 0.0;91 1;92 2;72 0;73 1;93 3;10 0.0;20 0.0;10 4.0;20 0.0;"
         "10 4.0;20 4.0;97 0;75 0;76 1;98 1;10 1.0;20 1.0",
         "10=0.0 2=SOLID 70=1 71=0 91=1 92=2 72=0 73=1 93=3 10=0.0 10=4.0 10=4.0 97=0 75=0 76=1 98=1 10=1.0"},
        // A segment's groups stay as read, after the start point.
        {"MLINE", "AcDbMline",
         "10 0.0;20 0.0;30 0.0;73 2;72 2;71 1;70 0;40 1.0;2 STANDARD;11 0.0;21 0.0;31 0.0;12 1.0;22 0.0;32 0.0;"
         "13 0.0;23 1.0;33 0.0;74 1;41 0.0;75 0;74 1;41 1.0;75 0;"
         "11 5.0;21 0.0;31 0.0;12 1.0;22 0.0;32 0.0;13 0.0;23 1.0;33 0.0;74 1;41 0.0;75 0;74 1;41 1.0;75 0",
         "2=STANDARD 40=1.0 70=0 71=1 72=2 73=2 10=0.0 11=0.0 12=1.0 13=0.0 74=1 41=0.0 75=0 74=1 41=1.0 75=0 "
         "11=5.0 12=1.0 13=0.0 74=1 41=0.0 75=0 74=1 41=1.0 75=0"},
        {"ELLIPSE", "AcDbEllipse", "42 3.0;41 0.0;40 0.5;11 5.0;21 0.0;31 0.0;10 0.0;20 0.0;30 0.0",
         "10=0.0 11=5.0 40=0.5 41=0.0 42=3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(writtenSection(drawingOf(c.kind, c.marker, c.read), c.marker).toStdString(), c.written);
    }
}
