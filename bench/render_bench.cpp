// Opens a generated drawing of a million lines (or a given DXF file, such as
// db_dxf_bench's mixed drawings) into an offscreen view and times a fixed
// path of zooms and pans through it.
//
//   render_bench [entities | file.dxf] [width] [height]
//
// Then the same for a drawing of 100 000 hatches and texts (half solid and
// half patterned hatches, each with a text), on a line of its own.
//
// Prints the time to read the drawing and to build its display cache (each
// with its page faults and whether its memory came in huge pages, without
// which both may take more processor time: see BenchHugePages.h), the
// memory the cache and the view add, frames per second for the zoom frames,
// the pan frames and the whole path, and the time of a frame of the whole
// drawing drawn afresh and on coming back to it, and the peak memory of the process up to the first
// frame beside the file's size, and what is resident after the read, the
// fill and the first frame, with the peak so far. RENDER_BENCH_FILL_THREADS=n
// fills the display cache on n threads (1: the calling thread alone), even
// a small drawing. RENDER_BENCH_ONLY=whole times only the frames of the
// whole drawing, three times as many of them; RENDER_BENCH_ONLY=path only the
// path of zooms and pans: on a busy machine more runs of one part tell more
// than a few runs of all. The first pan frame is also given apart, with
// the memory after the path (the peak then holds the spatial index's
// build, which follows the first frame). RENDER_BENCH_EACH_ZOOM set prints
// each zoom frame of the path. RENDER_BENCH_ONLY=first times only zoom steps
// to views seen for the first time, each many times over (see
// BenchFirstVisits; RENDER_BENCH_FIRST_RUNS=n runs each n times, 15 unless
// set, more for a profile).

#include "BenchDrawing.h"
#include "BenchHugePages.h"

#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace {

double megabytes(long long bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// A line field of /proc/self/status in megabytes ("VmRSS", "VmHWM"), 0 when
// absent.
double statusMegabytes(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0.0;
    char line[256];
    double value = 0.0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::atof(line + length + 1) / 1024.0;
            break;
        }
    std::fclose(status);
    return value;
}

// What the process holds at the end of a step of the open: resident now,
// the most resident so far (the peak of the step when it exceeds the
// steps' before), and what the heap keeps freed.
void printMemory(const char* step)
{
    const struct mallinfo2 heap = mallinfo2();
    std::printf("memory after %s: resident %.1f MB, peak so far %.1f MB, the heap's free chunks %.1f MB (not all resident)\n",
                step, statusMegabytes("VmRSS"), statusMegabytes("VmHWM"),
                megabytes(static_cast<long long>(heap.fordblks)));
}

struct Timing
{
    int frames = 0;
    qint64 nanoseconds = 0;

    double Fps() const { return nanoseconds > 0 ? frames * 1e9 / double(nanoseconds) : 0.0; }
};

double processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Draws one frame of the view, adding its wall and processor time (ms).
void TimeFrame(CHmView& view, std::vector<double>& clock, std::vector<double>& processor)
{
    QElapsedTimer timer;
    timer.start();
    const double start = processorMs();
    view.Image();
    processor.push_back(processorMs() - start);
    clock.push_back(timer.nsecsElapsed() / 1e6);
}

// A grid of small hatches, solid and patterned by turns, each with a text.
void AddHatchesAndTexts(OdDbDatabase* db, int count)
{
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    const int side = int(std::ceil(std::sqrt(count / 2.0)));
    for (int i = 0; i < count / 2; ++i) {
        const double x = (i % side) * 12.0;
        const double y = (i / side) * 12.0;
        OdDbHatchPtr hatch = OdDbHatch::createObject();
        hatch->setPattern(OdDbHatch::kPreDefined, OdString(i % 2 ? "SOLID" : "BENCH"));
        OdGePoint2dArray square;
        square.append(OdGePoint2d(x, y));
        square.append(OdGePoint2d(x + 10.0, y));
        square.append(OdGePoint2d(x + 10.0, y + 8.0));
        square.append(OdGePoint2d(x, y + 8.0));
        hatch->appendLoop(OdDbHatch::kExternal, square, OdGeDoubleArray());
        hatch->setColorIndex(OdInt16(1 + i % 7));
        model->appendOdDbEntity(hatch);
        OdDbTextPtr text = OdDbText::createObject();
        text->setPosition(OdGePoint3d(x, y + 9.0, 0.0));
        text->setHeight(1.5);
        text->setTextString(OdString(QStringLiteral("T%1").arg(i)));
        model->appendOdDbEntity(text);
    }
}

void BenchHatchesAndTexts(int width, int height)
{
    const int count = 100000;
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    AddHatchesAndTexts(db.get(), count);
    QElapsedTimer timer;
    timer.start();
    auto cache = std::make_shared<CHmDrawingCache>(db.get());
    cache->Refresh();
    const double fill = timer.nsecsElapsed() / 1e9;
    CHmView view(cache);
    view.SetDeviceSize(QSize(width, height));
    timer.restart();
    view.ZoomExtents();
    view.Image();
    const double first = timer.nsecsElapsed() / 1e6;
    Timing frames;
    const double processorStart = processorMs();
    for (int step = 0; step < 20; ++step) {
        if (step % 5 == 0)
            view.Zoom(2.0);
        else
            view.PanPixels(step % 2 ? 37 : -29, step % 3 ? 13 : -11);
        QElapsedTimer clock;
        clock.start();
        view.Image();
        frames.nanoseconds += clock.nsecsElapsed();
        ++frames.frames;
    }
    const double processor = (processorMs() - processorStart) / frames.frames;
    std::printf("%d hatches and texts: display cache filled %.2f s, first frame %.1f ms, frames at %.1f fps, "
                "processor time %.2f ms a frame (all threads)\n",
                count, fill, first, frames.Fps(), processor);
}


// Which part of the benchmark runs: "whole", "path", "first", or (empty) all.
QByteArray benchOnly()
{
    return qgetenv("RENDER_BENCH_ONLY");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Frames of the whole drawing: drawn afresh (after a change of the
// background and back, which no kept picture survives), and on coming back
// to the whole drawing from a zoom in, whose frame is not counted.
void BenchWholeFrames(CHmView& view)
{
    const auto measure = [&](const char* what, const std::function<void()>& before) {
        std::vector<double> clock;
        std::vector<double> processor;
        const int runs = benchOnly() == "whole" ? 21 : 7;
        for (int run = 0; run < runs; ++run) {
            before();
            TimeFrame(view, clock, processor);
        }
        std::printf("whole drawing frames %s: %.1f ms, processor time %.1f ms (all threads), median of %zu\n", what,
                    median(clock), median(processor), clock.size());
    };
    const QColor background = view.Background();
    measure("drawn afresh", [&] {
        view.ZoomExtents();
        view.SetBackground(QColor(background.rgb() ^ 1u));
        view.SetBackground(background);
    });
    measure("back from a zoom in", [&] {
        view.Zoom(1.6);
        view.Image();
        view.ZoomExtents();
    });
}

// Zoom steps to views seen for the first time, each timed many times over:
// the view is set to the same centre at a field a ten-millionth larger each
// time, a scale of its own, so that no kept picture or curve samples serve
// it, as for a step of a zoom. At the whole drawing and the path's first
// two steps in (about the same point); the median and the least of each,
// the least being the figure a busy machine disturbs least.
void BenchFirstVisits(CHmView& view, const OdGePoint2d& about)
{
    view.ZoomExtents();
    view.Image();
    const OdGePoint2d whole = view.Center();
    const double field = view.FieldHeight();
    struct Place
    {
        OdGePoint2d centre;
        double field;
    };
    std::vector<Place> places;
    places.push_back({whole, field});
    view.Zoom(1.6, about);
    places.push_back({view.Center(), view.FieldHeight()});
    view.Zoom(1.6, about);
    places.push_back({view.Center(), view.FieldHeight()});
    const int asked = qEnvironmentVariableIntValue("RENDER_BENCH_FIRST_RUNS");
    const int runs = asked > 0 ? asked : 15;
    for (const Place& place : places) {
        std::vector<double> clock;
        std::vector<double> processor;
        size_t drawn = 0;
        for (int run = 0; run < runs; ++run) {
            view.SetView(place.centre, place.field * (1.0 + 1e-7 * (run + 1)));
            TimeFrame(view, clock, processor);
            drawn = view.LastDrawnCount();
        }
        std::printf("first visits at scale %.4g: %.1f ms (least %.1f), processor %.1f ms (least %.1f), median of %d, "
                    "%zu items drawn\n",
                    view.Scale(), median(clock), *std::min_element(clock.begin(), clock.end()), median(processor),
                    *std::min_element(processor.begin(), processor.end()), runs, drawn);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString given = argc > 1 && QString::fromLocal8Bit(argv[1]).endsWith(QLatin1String(".dxf"))
        ? QString::fromLocal8Bit(argv[1])
        : QString();
    const int count = !given.isEmpty() ? 1 : argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1280;
    const int height = argc > 3 ? std::atoi(argv[3]) : 800;
    if (count < 1 || width < 1 || height < 1) {
        std::fprintf(stderr, "usage: render_bench [entities] [width] [height]\n");
        return 2;
    }

    QTemporaryDir folder;
    const QString path = given.isEmpty() ? folder.filePath(QStringLiteral("bench.dxf")) : given;
    if (given.isEmpty())
        WriteBenchDrawing(path, count, 1000);

    const BenchPageWatch readPages;
    QElapsedTimer timer;
    timer.start();
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdString(path));
    if (given.isEmpty())
        std::printf("read %d entities: %.2f s\n", count, timer.nsecsElapsed() / 1e9);
    else
        std::printf("read %s: %.2f s\n", argv[1], timer.nsecsElapsed() / 1e9);
    readPages.Print("  ");
    printMemory("the read");

    const unsigned fillThreads = unsigned(qEnvironmentVariableIntValue("RENDER_BENCH_FILL_THREADS"));
    if (fillThreads > 0) {
        CHmDrawingCache::SetFillThreads(fillThreads, 1000);
        std::printf("display cache filled on at most %u threads\n", fillThreads);
    }
    const long long before = BenchResidentBytes();
    timer.restart();
    auto cache = std::make_shared<CHmDrawingCache>(db.get());
    std::printf("display cache and index: %.2f s\n", timer.nsecsElapsed() / 1e9);
    const BenchPageWatch fillPages;
    timer.restart();
    timespec fillCpuStart{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &fillCpuStart);
    cache->Refresh();
    timespec fillCpuEnd{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &fillCpuEnd);
    std::printf("display cache filled: %.2f s, processor time %.2f s (all threads)\n", timer.nsecsElapsed() / 1e9,
                double(fillCpuEnd.tv_sec - fillCpuStart.tv_sec) + (fillCpuEnd.tv_nsec - fillCpuStart.tv_nsec) / 1e9);
    fillPages.Print("  ");
    printMemory("the fill");
    // Set to profile the fill alone.
    if (qEnvironmentVariableIsSet("RENDER_BENCH_FILL_ONLY"))
        return 0;
    CHmView view(cache);
    view.SetDeviceSize(QSize(width, height));
    timer.restart();
    view.ZoomExtents();
    view.Image();
    std::printf("first frame (extents): %.1f ms\n", timer.nsecsElapsed() / 1e6);
    printMemory("the first frame");
    // The most the process held so far: the drawing, its display cache and
    // index, the first picture, and whatever the read held for a while.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double fileMegabytes = megabytes(QFileInfo(path).size());
    std::printf("peak memory of open and first frame: %.1f MB, %.2f times the file (%.1f MB)\n",
                usage.ru_maxrss / 1024.0, usage.ru_maxrss / 1024.0 / fileMegabytes, fileMegabytes);
    const long long after = BenchResidentBytes();
    std::printf("memory added by cache and view: %.1f MB (cache %.1f MB, picture %.1f MB)\n",
                megabytes(after - before), megabytes(static_cast<long long>(cache->MemoryBytes())),
                megabytes(static_cast<long long>(view.MemoryBytes())));
    const size_t entities = std::max<size_t>(1, cache->ItemCount());
    std::printf("display cache: %.1f bytes per entity (%zu entities)\n",
                double(cache->MemoryBytes()) / double(entities), cache->ItemCount());
    std::printf("display cache by part:");
    for (const CHmDrawingCache::MemoryPart& part : cache->MemoryParts())
        std::printf(" %s %.1f MB (%.1f B/entity);", part.name, megabytes(static_cast<long long>(part.bytes)),
                    double(part.bytes) / double(entities));
    std::printf("\n");
    // The spatial index, built on a thread after the first frame: its
    // memory, before the frames of the path (which it would share the
    // processor with).
    cache->WaitForIndexBuild();
    printMemory("the spatial index's build");

    // The path: zoom in by steps about points of the drawing, pan around at
    // each depth, zoom back out.
    OdGeExtents2d extents;
    view.Extents(extents);
    const OdGePoint2d middle((extents.minPoint().x + extents.maxPoint().x) / 2.0,
                             (extents.minPoint().y + extents.maxPoint().y) / 2.0);
    Timing zooms;
    Timing pans;
    // The first pan frame apart: its strips are the first frames to ask
    // the spatial index.
    double firstPan = -1.0;
    const bool eachZoom = qEnvironmentVariableIsSet("RENDER_BENCH_EACH_ZOOM");
    auto frame = [&](Timing& timing) {
        QElapsedTimer clock;
        clock.start();
        const double processorBefore = processorMs();
        view.Image();
        const qint64 elapsed = clock.nsecsElapsed();
        if (eachZoom && &timing == &pans && timing.frames < 3)
        {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("pan frame %d: %.1f ms, processor %.1f ms, %zu items drawn, ended at %ld.%09ld s\n",
                        timing.frames, elapsed / 1e6, processorMs() - processorBefore, view.LastDrawnCount(),
                        long(now.tv_sec), long(now.tv_nsec));
        }
        if (eachZoom && &timing == &zooms)
            std::printf("zoom frame at scale %.4g: %.1f ms, processor %.1f ms, %zu items drawn\n", view.Scale(),
                        elapsed / 1e6, processorMs() - processorBefore, view.LastDrawnCount());
        if (&timing == &pans && firstPan < 0.0)
            firstPan = elapsed / 1e6;
        timing.nanoseconds += elapsed;
        ++timing.frames;
    };
    // Processor time of all threads, which a busy machine changes far less
    // than the time on the clock.
    timespec cpuStart{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    if (benchOnly() == "first") {
        BenchFirstVisits(view, OdGePoint2d(middle.x - (extents.maxPoint().x - middle.x) * 0.3, middle.y));
        return 0;
    }
    const int rounds = benchOnly() == "whole" ? 0 : 3;
    for (int round = 0; round < rounds; ++round) {
        view.ZoomExtents();
        frame(zooms);
        for (int step = 0; step < 8; ++step) {
            const OdGePoint2d about(middle.x + (extents.maxPoint().x - middle.x) * 0.3 * (step % 3 - 1),
                                    middle.y + (extents.maxPoint().y - middle.y) * 0.2 * (step % 2));
            view.Zoom(1.6, about);
            frame(zooms);
            for (int pan = 0; pan < 10; ++pan) {
                view.PanPixels(pan < 5 ? 23 : -17, pan % 2 ? 11 : -9);
                frame(pans);
            }
        }
        for (int step = 0; step < 8; ++step) {
            view.Zoom(1.0 / 1.6);
            frame(zooms);
        }
    }
    timespec cpuEnd{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    const double cpuMs = (cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6;
    Timing all;
    all.frames = zooms.frames + pans.frames;
    all.nanoseconds = zooms.nanoseconds + pans.nanoseconds;
    if (rounds > 0) {
        std::printf("view %dx%d: zoom frames %d at %.1f fps, pan frames %d at %.1f fps, all %.1f fps\n", width,
                    height, zooms.frames, zooms.Fps(), pans.frames, pans.Fps(), all.Fps());
        std::printf("processor time on the path: %.2f ms a frame (all threads)\n", cpuMs / all.frames);
        Timing later = pans;
        later.frames -= 1;
        later.nanoseconds -= qint64(firstPan * 1e6);
        std::printf("first pan frame %.1f ms, pan frames after it %d at %.1f fps\n", firstPan, later.frames,
                    later.Fps());
        printMemory("the path");
    }
    if (benchOnly() != "path")
        BenchWholeFrames(view);
    if (benchOnly().isEmpty())
        BenchHatchesAndTexts(width, height);
    return 0;
}
