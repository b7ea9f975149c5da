// Times the start-up of the built program: it is started offscreen, closes
// its window as soon as the start-up drawing is open, and exits. Each run has
// a fresh home folder, so every run is a first start.
//
//   startup_bench [runs] [drawing]
//
// Without a drawing, one of kEntities lines and one of kEntities mixed
// entities (lines, circles, texts, polylines) are written into the bench's
// temporary folder through the drawing library, and both are timed. A last
// run with the perfmon start-up switch prints the start-up timers the
// program reports. The load average is printed first: on a busy machine the
// figures mean less.

#include "BenchDrawing.h"
#include "BenchProcess.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kEntities = 10000;

// Seconds from start to exit; negative when the run failed.
double runOnce(const QString& home, const QStringList& arguments, QByteArray* errors = nullptr)
{
    return BenchRunProgram(BenchProgram(ORLIX_EXECUTABLE), home, arguments, errors);
}

bool timeCase(const char* name, const QString& folder, int runs, const QStringList& arguments)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double seconds = runOnce(folder + QStringLiteral("/%1-%2").arg(QLatin1String(name)).arg(i), arguments);
        if (seconds < 0)
            return false;
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-14s %d runs: min %.3f s, median %.3f s, max %.3f s\n", name, runs, times.front(),
                times[times.size() / 2], times.back());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = {};
        if (std::fgets(text, sizeof(text), load))
            std::printf("load average: %s", text);
        std::fclose(load);
    }
    QString drawing;
    QString mixed;
    if (argc > 2) {
        drawing = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    } else {
        drawing = folder.path() + QStringLiteral("/startup_bench.dxf");
        try {
            WriteBenchDrawing(drawing, kEntities, 100);
            mixed = folder.path() + QStringLiteral("/startup_bench_mixed.dxf");
            WriteMixedBenchDrawing(mixed, kEntities);
        } catch (const OdError& e) {
            std::fprintf(stderr, "%s\n", e.description().toStdString().c_str());
            return 1;
        }
        std::printf("drawing: %d lines, %.1f MB; mixed: %d entities, %.1f MB\n", kEntities,
                    QFileInfo(drawing).size() / 1e6, kEntities, QFileInfo(mixed).size() / 1e6);
    }

    if (!timeCase("empty", folder.path(), runs, {}) || !timeCase("with drawing", folder.path(), runs, {drawing}))
        return 1;
    if (!mixed.isEmpty() && !timeCase("with mixed", folder.path(), runs, {mixed}))
        return 1;

    QByteArray errors;
    if (runOnce(folder.path() + QStringLiteral("/perfmon"), {QStringLiteral("-perfmon"), drawing}, &errors) < 0)
        return 1;
    std::printf("start-up timers (-perfmon, with drawing):\n");
    // The table the program prints as it ends; lines of timers that report
    // as they stop come before it and are in it again.
    bool inTable = false;
    for (const QByteArray& line : errors.split('\n')) {
        inTable = inTable || line.startsWith("Performance timers");
        if (inTable && line.contains("ms/call"))
            std::printf("  %s\n", line.constData());
    }
    return 0;
}
