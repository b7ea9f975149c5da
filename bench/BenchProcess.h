#pragma once

// Starting the built program from a benchmark as on a first start: offscreen,
// with home and the XDG folders in a new, private folder.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <sys/stat.h>

// The environment of a first start below home; the program closes its
// window as soon as the start-up drawing is open.
inline QProcessEnvironment BenchFreshEnvironment(const QString& home)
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

// The program a benchmark starts: the one built beside it, or the one
// ORLIX_BENCH_PROGRAM names, so that an older build can be timed by the same
// benchmark in turn with the new one.
inline QString BenchProgram(const char* built)
{
    const QString chosen = qEnvironmentVariable("ORLIX_BENCH_PROGRAM");
    return chosen.isEmpty() ? QString::fromLocal8Bit(built) : chosen;
}

// Seconds from start to exit of the program with the arguments; negative
// when the run failed. errors receives what it wrote to stderr.
inline double BenchRunProgram(const QString& program, const QString& home, const QStringList& arguments,
                              QByteArray* errors = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(BenchFreshEnvironment(home));
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    const bool finished = process.waitForFinished(600000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QByteArray stderrText = process.readAllStandardError();
    if (errors)
        *errors = stderrText;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed:\n%s\n", program.toLocal8Bit().constData(),
                     arguments.join(QLatin1Char(' ')).toLocal8Bit().constData(), stderrText.constData());
        return -1.0;
    }
    return seconds;
}
