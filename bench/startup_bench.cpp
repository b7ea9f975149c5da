// Times the start-up of the built program: it is started offscreen, closes
// its window as soon as the start-up drawing is open, and exits. Each run has
// a fresh home folder, so every run is a first start.
//
//   startup_bench [runs] [drawing]
//
// Without a drawing, one of kEntities lines is written into the bench's
// temporary folder through the drawing library. A last run with the perfmon
// start-up switch prints the start-up timers the program reports.

#include "BenchDrawing.h"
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

// The environment of a first start: home and the XDG folders in a new,
// private folder below the bench's one.
QProcessEnvironment freshEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto folder = [&](const char* variable, const QString& path) {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), 0700);
        environment.insert(QLatin1String(variable), path);
    };
    folder("HOME", home);
    folder("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    folder("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    folder("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    folder("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    folder("XDG_RUNTIME_DIR", home + QStringLiteral("/.run"));
    folder("TMPDIR", home + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/etc-xdg"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), home + QStringLiteral("/usr-share"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORLIX_QUIT_AFTER_START"), QStringLiteral("1"));
    return environment;
}

// Seconds from start to exit; negative when the run failed.
double runOnce(const QString& home, const QStringList& arguments, QByteArray* errors = nullptr)
{
    QProcess orlix;
    orlix.setProcessEnvironment(freshEnvironment(home));
    QElapsedTimer timer;
    timer.start();
    orlix.start(QStringLiteral(ORLIX_EXECUTABLE), arguments);
    const bool finished = orlix.waitForFinished(300000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QByteArray stderrText = orlix.readAllStandardError();
    if (errors)
        *errors = stderrText;
    if (!finished || orlix.exitStatus() != QProcess::NormalExit || orlix.exitCode() != 0) {
        std::fprintf(stderr, "orlix %s failed:\n%s\n", arguments.join(QLatin1Char(' ')).toLocal8Bit().constData(),
                     stderrText.constData());
        return -1.0;
    }
    return seconds;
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
    QString drawing;
    if (argc > 2) {
        drawing = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    } else {
        drawing = folder.path() + QStringLiteral("/startup_bench.dxf");
        try {
            WriteBenchDrawing(drawing, kEntities, 100);
        } catch (const OdError& e) {
            std::fprintf(stderr, "%s\n", e.description().toStdString().c_str());
            return 1;
        }
        std::printf("drawing: %d lines, %.1f MB\n", kEntities, QFileInfo(drawing).size() / 1e6);
    }

    if (!timeCase("empty", folder.path(), runs, {}) || !timeCase("with drawing", folder.path(), runs, {drawing}))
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
