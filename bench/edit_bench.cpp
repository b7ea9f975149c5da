// Times editing a large drawing as its users do after opening it, each step
// through the path a user's command takes (a script run by the command
// processing; the property change through the function the properties
// palette calls): selecting everything, MOVE of everything, U, REDO, ERASE
// of half (a window over the left half), U, REGEN, and a colour change of
// every entity. For each step it prints the seconds, the processor seconds
// of all threads and of the calling thread alone (steadier than the seconds
// on a busy machine; the calling thread's share is what more cores cannot
// shorten), how much the resident memory grew (the undo information of a
// step on everything among it) and the entities model space holds after it,
// which tell whether it did its work: a script that stops on a refused
// answer still reports success.
//
//   edit_bench [--echo] [--refresh] [--frames] [--faults] [--only=N,M,...] [entities | drawing.dxf]
//
// --echo prints what the commands print to standard error.
// --refresh brings the display cache up to date after each step, as the
// program's next frame does, and times that on a line of its own: without
// it a step's changes are taken up by the next step that reads the cache
// (MOVE's selection of everything), which then times the changes of the
// steps before it as well as its own.
// --only runs only the steps of those numbers (1 to 10: the display cache's
// fill, which the program's first frame does, then the steps in the order
// above; a REDO step needs the MOVE before it), for a profile of one step.
// --frames times a frame of the whole drawing (1280 by 800, drawn afresh:
// the median of five, and its processor time) after each refresh, which
// tells whether a refresh leaves the cache slower to draw (--refresh with
// it).
// --faults prints under each step and refresh its minor page faults, the
// process's anonymous memory in huge pages after it, and what the system
// counted meanwhile (all processes): huge pages given at a fault, faults
// that fell back to small pages, and stalls to compact memory; a step whose
// time differs run by run tells so whether its memory came in huge pages.
// With EDIT_BENCH_PERF_FIFO naming the control fifo of a perf started with
// --control=fifo:PATH -D -1, the profile takes the steps alone (not the open,
// the fill or the refreshes), or with EDIT_BENCH_PERF_STEP=N the step of
// that number alone (the others still run, as in the whole sequence), or
// with EDIT_BENCH_PERF_REFRESH=N the picture's refresh after step N alone:
//   mkfifo ctl
//   EDIT_BENCH_PERF_FIFO=ctl perf record --control=fifo:ctl -D -1 -e cpu-clock --call-graph=fp edit_bench --only=3
// By default the mixed drawing of 1 000 000 entities (lines, circles, texts,
// polylines), written first into a temporary folder that also serves as home.

#include "BenchApplication.h"
#include "BenchDocuments.h"
#include "BenchDrawing.h"
#include "BenchHugePages.h"

#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocumentManager.h"
#include "properties/CHmProperty.h"
#include "render/CHmView.h"
#include "render/CHmViewDisplayDevice.h"
#include "ui/properties/HmApplyProperty.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <time.h>

namespace {

OdDbObjectIdArray modelSpaceIds(OdDbDatabase* db)
{
    OdDbObjectIdArray ids;
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
    return ids;
}

// The processor time of the calling thread: what the others cannot share
// of a step, and on a busy machine a steadier guide to its seconds than the
// seconds themselves.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

class EditBench
{
public:
    EditBench(CHmDocument* document, const QString& folder, double fileMegabytes)
        : m_document(document), m_db(HmDatabaseOf(document->GetHmDatabase())), m_folder(folder),
          m_fileMegabytes(fileMegabytes)
    {
    }

    // Times one step; false when it failed. A step left out is passed over.
    bool step(const char* name, const std::function<bool()>& work)
    {
        ++m_number;
        if (!m_only.empty() && std::find(m_only.begin(), m_only.end(), m_number) == m_only.end())
            return true;
        static const char* const profiled = std::getenv("EDIT_BENCH_PERF_STEP");
        static const char* const refreshProfiled = std::getenv("EDIT_BENCH_PERF_REFRESH");
        const bool wanted = profiled ? std::atoi(profiled) == m_number : !refreshProfiled && m_number > 1;
        profile(wanted, "enable\n");
        const bool ok = measure(name, work);
        profile(wanted, "disable\n");
        if (!ok)
            std::fprintf(stderr, "%s failed\n", name);
        // The first step is the fill itself.
        if (ok && m_refresh && m_number > 1) {
            const bool refreshWanted = refreshProfiled && std::atoi(refreshProfiled) == m_number;
            profile(refreshWanted, "enable\n");
            measure("  its picture's refresh", [&] { return fillView(); });
            profile(refreshWanted, "disable\n");
            if (m_frames)
                wholeFrame();
        }
        return ok;
    }

    // Tells a perf waiting on the fifo EDIT_BENCH_PERF_FIFO names to start
    // or stop recording.
    static void profile(bool wanted, const char* command)
    {
        if (!wanted)
            return;
        static const char* const fifo = std::getenv("EDIT_BENCH_PERF_FIFO");
        // Kept open: perf reads the end of its fifo as a command too.
        static std::FILE* const control = fifo ? std::fopen(fifo, "w") : nullptr;
        if (!control)
            return;
        std::fputs(command, control);
        std::fflush(control);
    }

    // Runs work and prints its figures.
    bool measure(const char* name, const std::function<bool()>& work)
    {
        const long long before = BenchResidentBytes();
        const BenchPageWatch pages;
        const double processorBefore = BenchProcessorSeconds();
        const double ownBefore = threadSeconds();
        QElapsedTimer timer;
        timer.start();
        const bool ok = work();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double processor = BenchProcessorSeconds() - processorBefore;
        const double own = threadSeconds() - ownBefore;
        const double grown = (BenchResidentBytes() - before) / 1e6;
        std::printf("  %-34s %7.3f s (processor %6.3f s, calling thread %6.3f s)   memory %+8.1f MB (%+.2f times the "
                    "file)   %d entities\n",
                    name, seconds, processor, own, grown, grown / m_fileMegabytes, int(modelSpaceIds(m_db).size()));
        if (m_faults)
            pages.Print("    ");
        std::fflush(stdout);
        return ok;
    }

    // Runs the lines as a script, one answer a line.
    bool script(const QByteArray& lines)
    {
        const QString path = m_folder + QStringLiteral("/step.scr");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size())
            return false;
        file.close();
        return BenchRunScript(m_document, path);
    }

    bool colourEverything()
    {
        const OdDbObjectIdArray ids = modelSpaceIds(m_db);
        if (ids.empty())
            return false;
        OdDbObjectPtr first = ids[0].openObject();
        const std::unique_ptr<CHmPropertyCollection> properties =
            CHmPropertyBase::CreatePropertyCollection(first.get(), nullptr);
        first = nullptr;
        const CHmPropertyDescription* colour =
            properties ? CHmPropertyBase::FindProperty(*properties, CHmString(QStringLiteral("General")),
                                                       CHmString(QStringLiteral("Color")))
                       : nullptr;
        return colour && HmApplyPropertyValue(*m_db, ids, *colour, CHmVariant(QStringLiteral("1"))) == 0;
    }

    // The view's display cache filled as the program's first frame fills
    // it, so that the steps time their own work only.
    bool fillView()
    {
        CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
        auto* device = own ? dynamic_cast<CHmViewDisplayDevice*>(own->GetHmDisplayDevice()) : nullptr;
        CHmView* view = device ? device->GetView() : nullptr;
        if (!view || !view->Cache())
            return false;
        view->Cache()->Refresh();
        return true;
    }

    // A frame of the whole drawing drawn afresh, in a view of its own on
    // the document's cache.
    void wholeFrame()
    {
        CHmDocumentImpl* own = CHmDocumentImpl::From(m_document);
        auto* device = own ? dynamic_cast<CHmViewDisplayDevice*>(own->GetHmDisplayDevice()) : nullptr;
        CHmView* shown = device ? device->GetView() : nullptr;
        if (!shown || !shown->Cache())
            return;
        CHmView view(shown->Cache());
        view.SetDeviceSize(QSize(1280, 800));
        view.ZoomExtents();
        std::vector<double> clock;
        std::vector<double> processor;
        const QColor background = view.Background();
        for (int run = 0; run < 5; ++run) {
            view.SetBackground(QColor(background.rgb() ^ 1u));
            view.SetBackground(background);
            const double processorBefore = BenchProcessorSeconds();
            QElapsedTimer timer;
            timer.start();
            view.Image();
            clock.push_back(timer.nsecsElapsed() / 1e6);
            processor.push_back((BenchProcessorSeconds() - processorBefore) * 1e3);
        }
        std::sort(clock.begin(), clock.end());
        std::sort(processor.begin(), processor.end());
        std::printf("    a frame of the whole drawing     %7.1f ms (processor %6.1f ms), median of 5\n", clock[2],
                    processor[2]);
        std::fflush(stdout);
    }

    bool run()
    {
        // There is no command that only selects: a user selects everything
        // by answering ALL where a command asks for objects. The first step
        // is that selection, the command given up at its next prompt.
        return step("display cache filled (first frame)", [&] { return fillView(); })
            && step("select all (MOVE, ALL, given up)", [&] { return script("_MOVE\n_ALL\n\n"); })
            && step("MOVE of everything (ALL)", [&] { return script("_MOVE\n_ALL\n\n0,0\n10,10\n"); })
            && step("U", [&] { return script("_U\n"); })
            // A script of its own begins an undo mark, after which nothing
            // is left to redo: REDO is timed with the U before it.
            && step("MOVE of everything again", [&] { return script("_MOVE\n_ALL\n\n0,0\n10,10\n"); })
            && step("U and REDO (one script)", [&] { return script("_U\n_REDO\n"); })
            && step("ERASE of half (window)", [&] { return script("_ERASE\n_W\n-60000,-60000\n0,60000\n\n"); })
            && step("U", [&] { return script("_U\n"); })
            && step("REGEN", [&] { return script("_REGEN\n"); })
            && step("colour of everything (palette)", [&] { return colourEverything(); });
    }

    // Runs only the steps of these numbers; all when empty.
    void only(std::vector<int> numbers) { m_only = std::move(numbers); }
    // Refreshes the display cache after each step, timed apart.
    void refreshEachStep(bool refresh) { m_refresh = refresh; }
    // Times a frame of the whole drawing after each refresh.
    void frameEachStep(bool frames) { m_frames = frames; }
    // Prints page faults and huge pages under each figure.
    void countFaults(bool faults) { m_faults = faults; }

private:
    std::vector<int> m_only;
    bool m_refresh = false;
    bool m_frames = false;
    bool m_faults = false;
    int m_number = 0;
    CHmDocument* m_document;
    OdDbDatabase* m_db;
    QString m_folder;
    double m_fileMegabytes;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    BenchUseHome(folder.path());
    QApplication qtApplication(argc, argv);

    bool echo = false;
    bool refresh = false;
    bool frames = false;
    bool faults = false;
    QString drawing;
    std::vector<int> only;
    int count = 1000000;
    for (int i = 1; i < argc; ++i) {
        const QLatin1String arg(argv[i]);
        if (arg == QLatin1String("--echo"))
            echo = true;
        else if (arg == QLatin1String("--refresh"))
            refresh = true;
        else if (arg == QLatin1String("--frames"))
            frames = refresh = true;
        else if (arg == QLatin1String("--faults"))
            faults = true;
        else if (arg.startsWith(QLatin1String("--only=")))
            for (const QString& number : QString(arg.mid(7)).split(QLatin1Char(',')))
                only.push_back(number.toInt());
        else if (arg.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive))
            drawing = QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
        else
            count = std::max(1, std::atoi(argv[i]));
    }
    if (drawing.isEmpty()) {
        drawing = folder.path() + QStringLiteral("/edit_bench.dxf");
        WriteMixedBenchDrawing(drawing, count);
    }
    const double megabytes = QFileInfo(drawing).size() / 1e6;

    BenchApplication application;
    const bool ok = BenchWithDocuments(application, echo, [&](CHmDocumentManager& manager) {
        QElapsedTimer timer;
        timer.start();
        CHmString error;
        CHmDocument* document =
            manager.OpenDocumentFile(CHmString(drawing), CHmString(), CHmOpenDocumentOptions(), error);
        if (!document) {
            std::fprintf(stderr, "open failed: %s\n", error.toStdString().c_str());
            return false;
        }
        std::printf("%s, %.1f MB: opened in %.3f s\n", drawing.toLocal8Bit().constData(), megabytes,
                    timer.nsecsElapsed() / 1e9);
        EditBench bench(document, folder.path(), megabytes);
        bench.only(only);
        bench.refreshEachStep(refresh);
        bench.frameEachStep(frames);
        bench.countFaults(faults);
        return bench.run();
    });
    return ok ? 0 : 1;
}
