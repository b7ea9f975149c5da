// A start with a script and a drawing that does not open: the program says
// why, runs no script, ends with a non-zero exit code and changes no file.

#include "TestEnvironment.h"

#include "app/CHmApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// A Release 12 drawing of one line.
const char kDrawing[] = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                        " 11\n10.0\n 21\n5.0\n 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";

QByteArray BinaryDrawingCutShort()
{
    QByteArray data("AutoCAD Binary DXF\r\n\x1a\0", 22);
    data += QByteArray("\0SECTION\0\x02" "ENTITIES\0\0LINE\0\x08" "0\0\x0A", 29);
    data += QByteArray(3, '\0');  // the X of the start point, cut after three of its eight bytes
    return data;
}

// Every file of the folder with its contents.
QMap<QString, QByteArray> Contents(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder + QLatin1Char('/') + name);
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

void Write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

} // namespace

TEST(BrokenDrawingStartup, AScriptForADrawingThatDidNotOpenDoesNotRunAndTheRunFails)
{
    struct Case
    {
        const char* name;
        QByteArray drawing;  // empty: the drawing named does not exist
        const char* reason;  // a part of what the reader said
    };
    const QByteArray whole(kDrawing);
    const Case cases[] = {
        {"cut off", whole.left(whole.indexOf("  0\nENDSEC\n  0\nEOF")), "line "},
        {"binary cut off", BinaryDrawingCutShort(), "offset 50: the file ends inside a real of group code 10"},
        {"missing", QByteArray(), "Cannot find drawing"},
    };
    // A run that quits once started (ORLIX_QUIT_AFTER_START) fails the same.
    for (const bool quitAfterStart : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (quitAfterStart ? ", quitting after the start" : ""));
        const QString folder = OrlixTest::MakeFolder(QStringLiteral("broken-start-")
                                                     + QString::fromLatin1(c.name).replace(u' ', u'-')
                                                     + (quitAfterStart ? QStringLiteral("-quit") : QString()));
        const QString drawing = folder + QStringLiteral("/plan.dxf");
        const QString script = folder + QStringLiteral("/save over.scr");
        if (!c.drawing.isEmpty())
            Write(drawing, c.drawing);
        // What the script would do to any drawing it ran on: save it under
        // the drawing's name, twice (a backup the second time), and end.
        Write(script, ("_SAVEAS " + drawing + "\n_QSAVE\n_EXIT\n").toUtf8());
        const QMap<QString, QByteArray> before = Contents(folder);

        QProcess orlix;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("ORLIX_QUIT_AFTER_START"));
        if (quitAfterStart)
            environment.insert(QStringLiteral("ORLIX_QUIT_AFTER_START"), QStringLiteral("1"));
        orlix.setProcessEnvironment(environment);
        orlix.start(QStringLiteral(ORLIX_EXECUTABLE), {QStringLiteral("-b"), script, drawing});
        const bool finished = orlix.waitForFinished(60000);
        if (!finished)
            orlix.kill();
        ASSERT_TRUE(finished) << "the run did not end";
        const QString errors = QString::fromLocal8Bit(orlix.readAllStandardError());
        EXPECT_EQ(orlix.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(orlix.exitCode(), CHmApplication::kExitDrawingNotOpened) << errors.toStdString();
        // The user learns which file, why, and that the script did not run.
        EXPECT_TRUE(errors.contains(QLatin1String(c.reason))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("Orlix: %1 did not open: the script %2 was not run.")
                                        .arg(QDir::toNativeSeparators(drawing), QDir::toNativeSeparators(script))))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("Orlix: new drawing"))) << errors.toStdString();
        // Nothing was written, replaced or left behind.
        EXPECT_EQ(Contents(folder), before);
    }
}
