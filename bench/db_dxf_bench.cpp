// Times the drawing database on generated DXF drawings of mixed entities
// (lines, circles, texts, polylines), by default of 200 000 and 1 000 000
// entities. For each, in a fresh process: the floor (reading the file's
// bytes alone, into fresh memory and by mapping the file as the reader
// does), reading the drawing, the ratio of the two, the memory the
// loaded drawing holds as a multiple of the file, the peak memory of the
// read (in a process of its own), and writing it back; then
// the built program opening the drawing and quitting.
//
//   db_dxf_bench [--runs N] [--folder F] [entities ...]
//
// Each figure is the median of N runs (1 unless told): on a busy machine
// repeated runs give steadier figures than one.

#include "BenchDrawing.h"
#include "BenchProcess.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

int write(int count, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    WriteMixedBenchDrawing(path, count);
    std::printf("%d entities: made and written in %.2f s, %.1f MB\n", count, timer.elapsed() / 1000.0,
                QFileInfo(path).size() / 1e6);
    return 0;
}

// Seconds to have the file's bytes in memory, each page touched: read into
// fresh memory, or mapped as the drawing's reader does.
double bytesAlone(const QString& path, bool mapped)
{
    const QByteArray name = QFile::encodeName(path);
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0)
        return -1.0;
    const size_t size = size_t(QFileInfo(path).size());
    std::vector<char> copy;
    void* map = MAP_FAILED;
    const char* bytes = nullptr;
    size_t done = 0;
    if (mapped) {
        map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            bytes = static_cast<const char*>(map);
            done = size;
        }
    } else {
        copy.resize(size);
        while (done < size) {
            const ssize_t got = ::read(fd, copy.data() + done, size - done);
            if (got <= 0)
                break;
            done += size_t(got);
        }
        bytes = copy.data();
    }
    ::close(fd);
    if (!bytes)
        return -1.0;
    unsigned sum = 0;
    for (size_t i = 0; i < done; i += 4096)
        sum += unsigned(static_cast<const volatile char*>(bytes)[i]);
    if (map != MAP_FAILED)
        ::munmap(map, size);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return sum == 0xFFFFFFFFu ? -1.0 : seconds;
}

// The most memory this process's image has held (its high-water mark): a
// fresh image's own, unlike getrusage's, which keeps the figure of the
// process it was started from.
long long peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return 0;
}

// The peak memory of a fresh process reading the drawing, beyond what it
// held before: the file's bytes and the drawing made of them.
int measurePeak(const QString& path)
{
    const long long before = BenchResidentBytes();
    double read = 0.0;
    long long held = 0;
    OdDbDatabasePtr db = BenchReadDrawing(path, read, held);
    std::printf("%lld\n", peakResidentBytes() - before);
    return 0;
}

// One fresh process's figures: the floors, the read, the memory held, the
// write back (to path + ".out").
int measure(const QString& path)
{
    const double mapped = bytesAlone(path, true);
    const double floor = bytesAlone(path, false);
    double read = 0.0;
    long long held = 0;
    OdDbDatabasePtr db = BenchReadDrawing(path, read, held);
    const QString out = path + QStringLiteral(".out");
    QElapsedTimer timer;
    timer.start();
    db->writeFile(OdString(out), OdDb::kDxf, OdDb::vAC1027);
    const double write = timer.nsecsElapsed() / 1e9;
    const double written = double(QFileInfo(out).size());
    QFile::remove(out);
    std::printf("%.6f %.6f %.6f %lld %.6f %.0f\n", floor, mapped, read, held, write, written);
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Runs this program with --measure in fresh processes and prints the
// medians; then times the built program opening the drawing and quitting.
bool report(const char* self, const QString& path, int runs, const QString& folder)
{
    const double megabytes = QFileInfo(path).size() / 1e6;
    std::vector<double> floors, mappeds, reads, helds, peaks, writes, writtens, opens;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QString::fromLocal8Bit(self), {QStringLiteral("--measure"), path});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "measuring %s failed:\n%s\n", path.toLocal8Bit().constData(),
                         child.readAllStandardError().constData());
            return false;
        }
        double floor = 0, mapped = 0, read = 0, write = 0, written = 0;
        long long held = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %lld %lf %lf", &floor, &mapped,
                        &read, &held, &write, &written) != 6)
            return false;
        QProcess peakChild;
        peakChild.start(QString::fromLocal8Bit(self), {QStringLiteral("--measure-peak"), path});
        if (!peakChild.waitForFinished(600000) || peakChild.exitCode() != 0)
            return false;
        peaks.push_back(peakChild.readAllStandardOutput().trimmed().toDouble());
        floors.push_back(floor);
        mappeds.push_back(mapped);
        reads.push_back(read);
        helds.push_back(double(held));
        writes.push_back(write);
        writtens.push_back(written);
        const double open = BenchRunProgram(BenchProgram(ORLIX_EXECUTABLE),
                                            folder + QStringLiteral("/home-%1").arg(run), {path});
        if (open < 0)
            return false;
        opens.push_back(open);
    }
    const double floor = median(floors);
    const double mapped = median(mappeds);
    const double read = median(reads);
    const double write = median(writes);
    std::printf("  file %.1f MB, median of %d fresh process%s\n", megabytes, runs, runs == 1 ? "" : "es");
    std::printf("  floor (bytes alone) %7.3f s  %8.1f MB/s  read into fresh memory\n", floor, megabytes / floor);
    std::printf("  floor (mapped)      %7.3f s  %8.1f MB/s  mapped, every page touched\n", mapped,
                megabytes / mapped);
    std::printf("  read                %7.3f s  %8.1f MB/s  %.1f times the floor, %.1f times the mapped floor\n",
                read, megabytes / read, read / floor, read / mapped);
    std::printf("  write               %7.3f s  %8.1f MB/s\n", write, median(writtens) / 1e6 / write);
    std::printf("  memory held         %7.1f MB  %.2f times the file\n", median(helds) / 1e6,
                median(helds) / 1e6 / megabytes);
    std::printf("  peak of the read    %7.1f MB  %.2f times the file\n", median(peaks) / 1e6,
                median(peaks) / 1e6 / megabytes);
    std::printf("  program open+quit   %7.3f s\n", median(opens));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--measure"))
            return measure(QString::fromLocal8Bit(argv[2]));
        if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--measure-peak"))
            return measurePeak(QString::fromLocal8Bit(argv[2]));
        QCoreApplication application(argc, argv);
        int runs = 1;
        QString folder = QDir::tempPath();
        std::vector<int> counts;
        for (int i = 1; i < argc; ++i) {
            const QLatin1String arg(argv[i]);
            if (arg == QLatin1String("--runs") && i + 1 < argc)
                runs = std::max(1, std::atoi(argv[++i]));
            else if (arg == QLatin1String("--folder") && i + 1 < argc)
                folder = QString::fromLocal8Bit(argv[++i]);
            else
                counts.push_back(std::max(1, std::atoi(argv[i])));
        }
        if (counts.empty())
            counts = {200000, 1000000};
        for (const int count : counts) {
            const QString path = folder + QStringLiteral("/db_dxf_bench_%1.dxf").arg(count);
            write(count, path);
            std::fflush(stdout);
            if (!report(argv[0], path, runs, folder))
                return 1;
            std::fflush(stdout);
        }
        return 0;
    } catch (const OdError& e) {
        std::fprintf(stderr, "%s\n", e.description().toStdString().c_str());
        return 1;
    }
}
