/*
 * Tests the crash text formatting, the out-of-memory decision and the crash manager. The plain
 * tests call their functions directly; the death tests let a child process install the manager and
 * then crash. The parent judges a crash by the signal that ended the child and by the files it
 * left, since changes to the child's memory do not come back. Each death test therefore makes its
 * own folder, hands it to the install and reads the report, the prepared files or the callback's
 * answer from there afterwards.
 */
#include "TestEnvironment.h"

#include "app/CHmApplication.h"
#include "app/CHmCrashManager.h"
#include "app/HmOutOfMemory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <QElapsedTimer>

#include <csignal>
#include <exception>
#include <thread>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(CrashText, FormatsTimesAndNumbersWithoutTheCLibrary)
{
    struct TimeCase
    {
        long long seconds;
        int milliseconds;
        long offset;
        const char* text;
    };
    // The offset is added in seconds before the split into date and time: 1700000000 is 22:13:20
    // UTC, and with 3600 it reads 23:13:20. The last row needs rounding towards the past, as -1
    // second belongs to the day before 1970-01-01. 2000 is a leap year although it is divisible by
    // 100.
    const TimeCase cases[] = {
        {0, 0, 0, "1970-01-01 00:00:00.000"},
        {951782400, 5, 0, "2000-02-29 00:00:00.005"},
        {1700000000, 123, 3600, "2023-11-14 23:13:20.123"},
        {1735689599, 999, 0, "2024-12-31 23:59:59.999"},
        {86400, 0, -1, "1970-01-01 23:59:59.000"},
        {-1, 0, 0, "1969-12-31 23:59:59.000"},
    };
    for (const TimeCase& c : cases) {
        // Exactly the 23 characters of a text like "1970-01-01 00:00:00.000", with no room for a
        // terminating zero; that is why the comparison gives the length itself.
        char buffer[23];
        HmCrashText::FormatTime(c.seconds, c.milliseconds, c.offset, buffer);
        EXPECT_EQ(std::string(buffer, sizeof(buffer)), c.text) << c.seconds;
    }
    // The smallest long long is written as a subtraction because its digits do not fit a literal.
    // It has no positive counterpart, so a formatter that simply negates the value would overflow
    // on it.
    for (long long value : {0LL, 7LL, -17LL, 1234567890123LL, -9223372036854775807LL - 1}) {
        // The longest value here takes 20 characters, a sign and 19 digits. FormatInteger returns
        // the length it wrote, which is what bounds the string.
        char buffer[24];
        EXPECT_EQ(std::string(buffer, size_t(HmCrashText::FormatInteger(value, buffer))), std::to_string(value));
    }
}

TEST(OutOfMemory, EndsTheProcessOnlyWhenLittleIsLeft)
{
    // The limit itself already counts as too little: one byte above the reserve lets the process
    // go on, exactly the reserve ends it.
    EXPECT_FALSE(HmEndsProcessOnOutOfMemory(kHmOutOfMemoryReserve + 1, false));
    EXPECT_TRUE(HmEndsProcessOnOutOfMemory(kHmOutOfMemoryReserve, false));
    EXPECT_TRUE(HmEndsProcessOnOutOfMemory(0, false));
    // A failure during the report made for the first one fails plainly.
    EXPECT_FALSE(HmEndsProcessOnOutOfMemory(0, true));
}

// Gives an empty string for a file that cannot be opened, so a missing file fails the comparisons
// with expected text instead of stopping the test.
QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Prepares the crash files, installs the crash manager and crashes.
void InstallAndCrash(const QString& folder, bool terminate)
{
    std::vector<CHmCrashSnapshot::File> files(2);
    files[0].path = (folder + QStringLiteral("/variables.txt")).toStdString();
    files[0].content = "LANGUAGE = 2\n";
    // The report lists this file with this description in brackets; crash.xml is given no
    // description, and the signal test expects the report not to mention it.
    files[0].description = "Application's variables";
    files[1].path = (folder + QStringLiteral("/crash.xml")).toStdString();
    files[1].content = "<time>";
    // The time of the crash is put between content and suffix, so the finished file reads
    // <time>2023-11-14 23:13:20.123</time>, for example.
    files[1].withTime = true;
    files[1].suffix = "</time>\n";
    // The contents have to be handed over before the crash, because the handler writes what was
    // prepared here.
    CHmCrashSnapshot::Instance().Publish(std::move(files));
    const int options[4] = {1, 2, 3, 0};
    CHmCrashManager::Instance().Install("Orlix", "9.9", &CHmApplication::CrashCallback, QString(), QString(),
                                        QString(), options, 0, QString(), QString(), QString(), QString(), folder);
    if (terminate)
        std::terminate();
    std::raise(SIGSEGV);
}

TEST(CrashManagerDeathTest, AFatalSignalWritesThePreparedFilesAndTheReport)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("crash-signal"));
    // KilledBySignal accepts only a death by the signal itself. A handler that ended the process
    // with an exit code would fail here even if all files were written.
    EXPECT_EXIT(InstallAndCrash(folder, false), ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/variables.txt")), QStringLiteral("LANGUAGE = 2\n"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<time>\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}</time>\n$"))
                    .match(ReadAll(folder + QStringLiteral("/crash.xml")))
                    .hasMatch());
    const QString report = ReadAll(folder + QStringLiteral("/crash-report.txt"));
    EXPECT_TRUE(report.startsWith(QStringLiteral("Orlix 9.9\ncause: signal %1\n").arg(SIGSEGV))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("file: %1/variables.txt (Application's variables)\n").arg(folder)))
        << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("crash.xml")));
}

TEST(CrashManagerDeathTest, TerminateWritesTheReportAndAborts)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("crash-terminate"));
    EXPECT_EXIT(InstallAndCrash(folder, true), ::testing::KilledBySignal(SIGABRT), "");
    const QString report = ReadAll(folder + QStringLiteral("/crash-report.txt"));
    // Written once, for the terminate, not again for the abort that follows.
    EXPECT_TRUE(report.startsWith(QStringLiteral("Orlix 9.9\ncause: terminate 0\n"))) << report.toStdString();
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/variables.txt")), QStringLiteral("LANGUAGE = 2\n"));
}

// ---- the watch ------------------------------------------------------------------------------

// A callback that never comes back, as one stuck on a lock the crash left
// taken (inside malloc, say).
int HangingCallback()
{
    // pause returns once a signal handler has run, so the loop is needed to keep the callback from
    // ever returning.
    for (;;)
        ::pause();
}

// Where the callback tells what it saw; a file, as it runs in the child.
std::string g_heldFile;

int TellingCallback()
{
    const int fd = ::open(g_heldFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const char* text = CHmCrashManager::Instance().IsMainThreadHeld() ? "held" : "running";
    (void)!::write(fd, text, std::strlen(text));
    ::close(fd);
    return 1;
}

// Sets the time limits before the install, so they are in place when the crash comes. The first
// limits the wait for the callback in milliseconds, the second the whole handling of the crash in
// seconds.
void Install(const QString& folder, CHmCrashManager::Callback callback, int callbackMilliseconds, int watchSeconds)
{
    const int options[4] = {1, 2, 3, 0};
    CHmCrashManager::Instance().SetTimeLimits(callbackMilliseconds, watchSeconds);
    CHmCrashManager::Instance().Install("Orlix", "9.9", callback, QString(), QString(), QString(), options, 0,
                                        QString(), QString(), QString(), QString(), folder);
}

TEST(CrashManagerDeathTest, ACallbackThatNeverReturnsDelaysTheEndOnlyByItsTimeLimit)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("crash-hanging-callback"));
    QElapsedTimer clock;
    clock.start();
    const auto crash = [&] {
        Install(folder, &HangingCallback, 300, 30);
        std::raise(SIGSEGV);
    };
    EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "");
    // Far below the watch's 30 seconds, so the end must have come from the callback's limit of 300
    // ms. The ten seconds leave room for a slow machine.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(ReadAll(folder + QStringLiteral("/crash-report.txt"))
                    .startsWith(QStringLiteral("Orlix 9.9\ncause: signal %1\n").arg(SIGSEGV)));
}

TEST(CrashManagerDeathTest, TheWatchEndsAProcessWhoseHandlerIsStillWaiting)
{
    // The handler would wait two minutes for a callback that never returns;
    // the watch's alarm ends the process after its second, before any
    // report: a crash never hangs longer than the watch allows.
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("crash-watch"));
    const auto crash = [&] {
        Install(folder, &HangingCallback, 120000, 1);
        std::raise(SIGSEGV);
    };
    EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGALRM), "");
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/crash-report.txt")));
}

TEST(CrashManagerDeathTest, AReportFileThatIsANamedPipeNeitherHoldsTheCrashNorIsWritten)
{
    // A report file nobody reads from: opening it for writing would block
    // until the watch ended the process. It is refused at once instead, and
    // the crash ends by its own signal.
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("crash-blocked-report"));
    const QByteArray report = QFile::encodeName(folder + QStringLiteral("/crash-report.txt"));
    ASSERT_EQ(::mkfifo(report.constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    const auto crash = [&] {
        Install(folder, &HangingCallback, 100, 30);
        std::raise(SIGSEGV);
    };
    EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_LT(clock.elapsed(), 10000);
    // lstat looks at the name itself: still finding a pipe there shows that the handler did not
    // replace it with a regular report file.
    struct stat facts {};
    ASSERT_EQ(::lstat(report.constData(), &facts), 0);
    EXPECT_TRUE(S_ISFIFO(facts.st_mode));
}

TEST(CrashManagerDeathTest, TheCallbackKnowsWhetherTheCrashHoldsTheMainThread)
{
    const QString folder = OrlixTest::MakeFolder(QStringLiteral("crash-held"));
    // Set ahead of the death test, so the child knows the path when its callback runs.
    g_heldFile = (folder + QStringLiteral("/held.txt")).toStdString();
    struct Case
    {
        bool onMainThread;
        const char* expected;
    };
    for (const Case& test : {Case{true, "held"}, Case{false, "running"}}) {
        // Both cases use the same file; without the removal, a child that wrote nothing could be
        // judged by the answer of the case before.
        QFile::remove(QString::fromStdString(g_heldFile));
        const auto crash = [&] {
            Install(folder, &TellingCallback, 5000, 30);
            if (test.onMainThread)
                std::raise(SIGSEGV);
            // raise sends the signal to the calling thread, so the handler runs on the new thread
            // while the main thread merely waits in join. The callback must then answer "running".
            std::thread([] { std::raise(SIGSEGV); }).join();
        };
        EXPECT_EXIT(crash(), ::testing::KilledBySignal(SIGSEGV), "");
        EXPECT_EQ(ReadAll(QString::fromStdString(g_heldFile)), QLatin1String(test.expected)) << test.expected;
    }
}

} // namespace
