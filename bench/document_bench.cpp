// Times the program's document work in-process, on the system services as
// start-up brings them up (offscreen, with a main window to show documents
// in): opening a large DXF drawing through the document manager, saving it
// with its backup copy, closing it, and how many commands a second a script
// runs through the command processing: a bench command that does nothing,
// then a script of drawing commands (lines, circles, arcs, polylines with
// their points) whose entities are counted afterwards.
//
//   document_bench [entities] [commands]
//
// The drawing is written first, through the drawing library, into a temporary
// folder that also serves as home.

#include "BenchApplication.h"
#include "BenchDocuments.h"
#include "BenchDrawing.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandStack.h"
#include "kernel/CHmApplicationBase.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmMainFrame.h"
#include "kernel/HmCommandExecution.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

double secondsSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

bool timeDocument(CHmDocumentManager& manager, const QString& path, int entities)
{
    const double megabytes = QFileInfo(path).size() / 1e6;
    QElapsedTimer timer;
    timer.start();
    CHmString error;
    CHmDocument* document =
        manager.OpenDocumentFile(CHmString(path), CHmString(), CHmOpenDocumentOptions(), error);
    if (!document) {
        std::fprintf(stderr, "open failed: %s\n", error.toStdString().c_str());
        return false;
    }
    double seconds = secondsSince(timer);
    std::printf("open   %d entities, %.1f MB: %.3f s, %.1f MB/s\n", entities, megabytes, seconds,
                megabytes / seconds);

    CHmDatabase* database = HmDatabaseOf(document->GetHmDatabase());
    timer.restart();
    if (!database || !database->SaveWithBackup(nullptr, false)) {
        std::fprintf(stderr, "save failed\n");
        return false;
    }
    seconds = secondsSince(timer);
    std::printf("save   with backup: %.3f s, %.1f MB/s\n", seconds, QFileInfo(path).size() / 1e6 / seconds);

    timer.restart();
    manager.CloseDocument(document);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::printf("close  %.3f s\n", secondsSince(timer));
    return true;
}

// Writes the script (one line per command), runs it in a new drawing and
// hands that drawing to `inspect` before closing it; the seconds the run
// took, or a negative number when it could not run.
double runScript(CHmDocumentManager& manager, const QString& script, int commands,
                 const std::function<QByteArray(int)>& line, const std::function<void(CHmDocument*)>& inspect)
{
    {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return -1.0;
        for (int i = 0; i < commands; ++i)
            file.write(line(i));
    }
    CHmString name;
    CHmString error;
    CHmDocument* document = manager.CreateNewDocument(CHmString(), 0, name, error);
    if (!document) {
        std::fprintf(stderr, "new drawing failed: %s\n", error.toStdString().c_str());
        return -1.0;
    }
    QElapsedTimer timer;
    timer.start();
    const bool ran = BenchRunScript(document, script);
    const double seconds = secondsSince(timer);
    inspect(document);
    manager.CloseDocument(document);
    return ran ? seconds : -1.0;
}

bool timeCommands(CHmDocumentManager& manager, const QString& folder, int commands)
{
    long long runs = 0;
    odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(OdString(u"BENCH"), OdString(u"_BENCHNOP"),
                                                                OdString(u"BENCHNOP"), 0,
                                                                [&runs](OdEdCommandContext*) { ++runs; })
                                  .get());
    const double seconds = runScript(
        manager, folder + QStringLiteral("/nop.scr"), commands, [](int) { return QByteArray("_BENCHNOP\n"); },
        [](CHmDocument*) {});
    odedRegCmds()->removeGroup(OdString(u"BENCH"));
    if (seconds < 0 || runs != commands) {
        std::fprintf(stderr, "the script ran %lld of %d commands\n", runs, commands);
        return false;
    }
    std::printf("script %d commands: %.3f s, %.0f commands/s\n", commands, seconds, commands / seconds);
    return true;
}

// The drawing commands of the script, one per line with its answers.
QByteArray DrawingCommand(int i)
{
    const QByteArray x = QByteArray::number(i % 1000);
    const QByteArray y = QByteArray::number(i / 1000);
    switch (i % 4) {
    case 0:
        return "LINE " + x + "," + y + " @10,5\n\n";
    case 1:
        return "CIRCLE " + x + "," + y + " 3\n";
    case 2:
        return "ARC " + x + "," + y + " @5,5 @5,-5\n";
    default:
        return "PLINE " + x + "," + y + " @4,0 @0,4\n\n";
    }
}

bool timeDrawingCommands(CHmDocumentManager& manager, const QString& folder, int commands)
{
    int made = 0;
    const double seconds =
        runScript(manager, folder + QStringLiteral("/draw.scr"), commands, &DrawingCommand, [&made](CHmDocument* document) {
            CHmDatabase* database = HmDatabaseOf(document->GetHmDatabase());
            if (!database)
                return;
            OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject();
            for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
                ++made;
        });
    if (seconds < 0 || made != commands) {
        std::fprintf(stderr, "the script made %d of %d entities\n", made, commands);
        return false;
    }
    std::printf("script %d drawing commands: %.3f s, %.0f commands/s\n", commands, seconds, commands / seconds);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int entities = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int commands = argc > 2 ? std::atoi(argv[2]) : 10000;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    BenchUseHome(folder.path());
    QApplication qtApplication(argc, argv);

    BenchApplication application;
    const bool ok = BenchWithDocuments(application, false, [&](CHmDocumentManager& manager) {
        const QString drawing = folder.path() + QStringLiteral("/document_bench.dxf");
        WriteBenchDrawing(drawing, entities, 1000);
        return timeDocument(manager, drawing, entities) && timeCommands(manager, folder.path(), commands)
               && timeDrawingCommands(manager, folder.path(), commands);
    });
    return ok ? 0 : 1;
}
