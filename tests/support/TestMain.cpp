#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

#if defined(__SANITIZE_THREAD__)
#define ORLIX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORLIX_THREAD_SANITIZER 1
#endif
#endif

#ifdef ORLIX_THREAD_SANITIZER
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>

// Built with ThreadSanitizer, a test's child processes (QProcess, which runs
// the Python that writes and reads drawings) start as copies of this process
// instead of sharing its memory until they run their program. QProcess starts
// them with clone(CLONE_VM | CLONE_VFORK); the sanitizer takes any clone
// without CLONE_THREAD for a fork and, in the child, resets the state it
// keeps for the calling thread: in shared memory, that is the parent's own.
// From then on it no longer saw what the test's main thread ordered with a
// mutex, and reported races on every hand-over between the main thread and
// the reading and writing threads. A copy costs a little time, nothing else:
// the child only sets up its descriptors and runs the program.
extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...) noexcept
{
    va_list rest;
    va_start(rest, argument);
    pid_t* const parentTid = va_arg(rest, pid_t*);
    void* const tls = va_arg(rest, void*);
    pid_t* const childTid = va_arg(rest, pid_t*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone next = reinterpret_cast<Clone>(::dlsym(RTLD_NEXT, "clone"));
    if ((flags & CLONE_VM) && (flags & CLONE_VFORK) && !(flags & CLONE_THREAD))
        flags &= ~(CLONE_VM | CLONE_VFORK);
    return next(function, stack, flags, argument, parentTid, tls, childTid);
}
#endif

namespace {

QString g_home;

void Redirect(const char* variable, const QString& folder)
{
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    qputenv(variable, QFile::encodeName(folder));
}

} // namespace

namespace OrlixTest {

QString HomeFolder() { return g_home; }

QString MakeFolder(const QString& name)
{
    const QString path = g_home + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString DataPath(const QString& relative)
{
    return QStringLiteral(ORLIX_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

QString RunScript(const QString& executable, const QString& script, const QString& drawing)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("ORLIX_QUIT_AFTER_START"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable, {QStringLiteral("-b"), script, drawing});
    if (!process.waitForFinished(120000))
        return QStringLiteral("did not finish");
    return QString::fromUtf8(process.readAll());
}

QString RunPython(const QString& python, const char* code, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, QStringList{QStringLiteral("-c"), QString::fromLatin1(code)} + arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(process.readAll());
    return QString::fromUtf8(process.readAll());
}

QString PythonWithEzdxf()
{
    static const QString found = [] {
        QStringList candidates;
        const QString configured = QStringLiteral(ORLIX_PYTHON_PATH);
        if (!configured.isEmpty())
            candidates << configured;
        candidates << QStringLiteral("/usr/bin/python3") << QStringLiteral("python3");
        for (const QString& python : candidates) {
            QProcess probe;
            probe.start(python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
            if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit
                && probe.exitCode() == 0)
                return python;
        }
        return QString();
    }();
    // The setup script installs it: a test that needs it fails without it
    // rather than passing untested.
    if (found.isEmpty())
        ADD_FAILURE() << "python3 with ezdxf (python3-ezdxf) is not installed; the tests that read saved drawings "
                         "with it cannot run";
    return found;
}

} // namespace OrlixTest

int main(int argc, char** argv)
{
    // The folder must exist before Qt caches any standard location. It is
    // made in the temporary folder the test is given (CTest gives the build
    // tree's), else in the machine's.
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/orlix-test-XXXXXX";
    const char* base = ::mkdtemp(pattern.data());
    if (!base) {
        std::perror("mkdtemp");
        return 2;
    }
    g_home = QString::fromLocal8Bit(base);
    Redirect("HOME", g_home);
    Redirect("XDG_CONFIG_HOME", g_home + QStringLiteral("/.config"));
    Redirect("XDG_DATA_HOME", g_home + QStringLiteral("/.local/share"));
    Redirect("XDG_STATE_HOME", g_home + QStringLiteral("/.local/state"));
    Redirect("XDG_CACHE_HOME", g_home + QStringLiteral("/.cache"));
    Redirect("XDG_RUNTIME_DIR", g_home + QStringLiteral("/.run"));
    Redirect("TMPDIR", g_home + QStringLiteral("/tmp"));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(g_home + QStringLiteral("/etc-xdg")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(g_home + QStringLiteral("/usr-share")));
    // The Python the tests start keeps matplotlib's settings in the home above.
    qunsetenv("MPLCONFIGDIR");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    QDir(g_home).removeRecursively();
    return result;
}
