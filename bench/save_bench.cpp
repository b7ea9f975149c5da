// Times saving a large drawing as DXF: in fresh processes, the drawing is
// read as a program opening it would, then written once with the entities
// formatted on one thread and once on as many threads as the process may use
// (in turn, so both meet the same load), and the two files are compared byte
// for byte. Prints the medians in MB/s of the file written.
//
//   save_bench [--runs N] [--folder F] [entities | drawing.dxf ...]
//
// An entity count makes the mixed drawing of that many entities (lines,
// circles, texts, polylines) in the folder; by default 1 000 000.

#include "BenchDrawing.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#if __has_include("drawing/OdDbDxfWriteThreads.h")
#include "drawing/OdDbDxfWriteThreads.h"
#define BENCH_HAS_WRITE_THREADS 1
#endif

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One fresh process: reads the drawing, writes it with that many threads
// (0: as many as the cores) to out, prints seconds, processor seconds and
// bytes.
int measure(const QString& path, unsigned threads, const QString& out)
{
#ifdef BENCH_HAS_WRITE_THREADS
    oddbSetDxfWriteThreads(threads);
#else
    (void)threads;
#endif
    double read = 0.0;
    long long held = 0;
    OdDbDatabasePtr db = BenchReadDrawing(path, read, held);
    const double processorBefore = BenchProcessorSeconds();
    QElapsedTimer timer;
    timer.start();
    db->writeFile(OdString(out), OdDb::kDxf, OdDb::vAC1027);
    const double write = timer.nsecsElapsed() / 1e9;
    std::printf("%.6f %.6f %lld\n", write, BenchProcessorSeconds() - processorBefore, QFileInfo(out).size());
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 22) != fb.read(1 << 22))
            return false;
    return true;
}

bool report(const char* self, const QString& path, int runs)
{
    std::vector<double> seconds[2];
    std::vector<double> processor[2];
    double bytes = 0.0;
    bool same = true;
    const QString outs[2] = {path + QStringLiteral(".one.out"), path + QStringLiteral(".threads.out")};
    for (int run = 0; run < runs; ++run) {
        for (int way = 0; way < 2; ++way) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QString::fromLocal8Bit(self), {QStringLiteral("--measure"), path,
                                                       QString::number(way == 0 ? 1 : 0), outs[way]});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                std::fprintf(stderr, "saving %s failed\n", path.toLocal8Bit().constData());
                return false;
            }
            double write = 0.0;
            double cpu = 0.0;
            long long size = 0;
            if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lld", &write, &cpu, &size) != 3)
                return false;
            seconds[way].push_back(write);
            processor[way].push_back(cpu);
            bytes = double(size);
        }
        same = same && sameBytes(outs[0], outs[1]);
    }
    for (const QString& out : outs)
        QFile::remove(out);
    const double megabytes = bytes / 1e6;
    std::printf("  file written %.1f MB, median of %d fresh processes each\n", megabytes, runs);
    const char* const names[2] = {"one thread", "threads"};
    for (int way = 0; way < 2; ++way)
        std::printf("  %-10s  %7.3f s  %8.1f MB/s   processor time %.3f s\n", names[way], median(seconds[way]),
                    megabytes / median(seconds[way]), median(processor[way]));
    std::printf("  files %s\n", same ? "byte for byte the same" : "DIFFER");
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 5 && QLatin1String(argv[1]) == QLatin1String("--measure"))
            return measure(QString::fromLocal8Bit(argv[2]), unsigned(std::atoi(argv[3])),
                           QString::fromLocal8Bit(argv[4]));
        QCoreApplication application(argc, argv);
        int runs = 5;
        QString folder = QDir::tempPath();
        QStringList drawings;
        for (int i = 1; i < argc; ++i) {
            const QLatin1String arg(argv[i]);
            if (arg == QLatin1String("--runs") && i + 1 < argc) {
                runs = std::max(1, std::atoi(argv[++i]));
            } else if (arg == QLatin1String("--folder") && i + 1 < argc) {
                folder = QString::fromLocal8Bit(argv[++i]);
            } else if (arg.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive)) {
                drawings << QString::fromLocal8Bit(argv[i]);
            } else {
                const int count = std::max(1, std::atoi(argv[i]));
                const QString path = folder + QStringLiteral("/save_bench_%1.dxf").arg(count);
                if (!QFileInfo::exists(path))
                    WriteMixedBenchDrawing(path, count);
                drawings << path;
            }
        }
        if (drawings.isEmpty()) {
            const QString path = folder + QStringLiteral("/save_bench_1000000.dxf");
            if (!QFileInfo::exists(path))
                WriteMixedBenchDrawing(path, 1000000);
            drawings << path;
        }
        for (const QString& path : drawings) {
            std::printf("%s\n", path.toLocal8Bit().constData());
            std::fflush(stdout);
            if (!report(argv[0], path, runs))
                return 1;
            std::fflush(stdout);
        }
        return 0;
    } catch (const OdError& e) {
        std::fprintf(stderr, "%s\n", e.description().toStdString().c_str());
        return 1;
    }
}
