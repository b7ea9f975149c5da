#pragma once

// The drawing saved as DXF and read back by the other program's reader: its
// layouts in tab order, "Model|Layout1|..." (with withCounts "Model=0|..."
// with the number of entities of each). Empty when no reader is installed.

#include "TestEnvironment.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdStreamBuf.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

inline QString SavedLayoutsInTabOrder(OdDbDatabase* database, const QString& folder, bool withCounts = false)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    if (python.isEmpty())
        return QString();
    const QString path = OrlixTest::MakeFolder(folder) + QStringLiteral("/sheets.dxf");
    OdMemoryStreamPtr out = OdMemoryStream::createNew();
    database->writeFile(out, OdDb::kDxf, OdDb::kDHL_Unknown, false, 16);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out->bytes());
    file.close();
    const QString shown = withCounts ? QStringLiteral("'%s=%d' % (n, len(d.layouts.get(n)))") : QStringLiteral("n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"),
                           QStringLiteral("import ezdxf,sys\n"
                                          "d=ezdxf.readfile(sys.argv[1])\n"
                                          "print('|'.join(%1 for n in d.layout_names_in_taborder()))")
                               .arg(shown),
                           path});
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
