/*
 * Turns fatal signals, std::terminate and explicit requests into one short crash report. Install
 * does the costly work beforehand: it fixes the path and header as bytes, starts a callback thread
 * and sets the handlers. WriteReport then arms an alarm, lets the callback thread work for a
 * limited time, and writes with plain system calls. Files attached by AddFile during the callback
 * are listed, because the list is read afterwards. CHmCrashSnapshot keeps file contents ready in
 * advance, so that WriteFiles can put them on disk during a crash.
 */
#include "app/CHmCrashManager.h"

#include "drawing/HmRegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// The order matters: g_previous keeps the replaced handlers under the same indexes.
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

constexpr int kMaxFiles = 32;
// Longer attached paths are cut to fit, while OpenFile refuses a folder that does not fit.
constexpr int kMaxPath = 1024;
constexpr int kMaxDescription = 160;

// Files attached during a crash; fixed storage, nothing allocated.
struct AttachedFiles
{
    char paths[kMaxFiles][kMaxPath];
    char descriptions[kMaxFiles][kMaxDescription];
    std::atomic<int> count{0};
};
AttachedFiles g_attached;

struct sigaction g_previous[sizeof(kFatalSignals) / sizeof(kFatalSignals[0])];
std::terminate_handler g_previousTerminate = nullptr;
// Room to run the handler after a stack overflow. The callback's
// drawing-recovery step saves files and may show message boxes, which
// takes far more than the signal-safe writing: address space is cheap, a
// second overflow inside the handler loses the report.
alignas(16) char g_alternateStack[1024 * 1024];

// The callback thread, made at installation in this process (a forked child
// has none), and the crash's hand-over to it.
sem_t g_callbackStart;
std::atomic<pid_t> g_callbackProcess{0};
std::atomic<bool> g_callbackDone{false};
std::atomic<long> g_installThread{0};
// True when the crashing thread is the one that ran Install. That thread then waits in RunCallback
// and cannot do work for the callback.
std::atomic<bool> g_mainThreadHeld{false};

long CurrentThread()
{
    return long(::syscall(SYS_gettid));
}

long long MonotonicMilliseconds()
{
    // The monotonic clock keeps the wait right when the system time is changed. 5 s and 250000000
    // ns give 5250.
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Whatever happens after this, the process ends within the seconds: the
// alarm's default action ends it, even when the handler itself blocks (a
// report folder on a hung network share, a lock the crash left taken).
void ArmWatch(int seconds)
{
    // The default action is put back in case the program handles or ignores SIGALRM. A limit of
    // zero or less becomes one second, since alarm(0) would cancel the alarm instead of setting
    // it.
    struct sigaction end {};
    end.sa_handler = SIG_DFL;
    sigemptyset(&end.sa_mask);
    ::sigaction(SIGALRM, &end, nullptr);
    // The crashing thread may have SIGALRM blocked, and a blocked alarm would stay pending.
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    ::alarm(unsigned(seconds > 0 ? seconds : 1));
}

void CopyCut(char* target, size_t capacity, const char* source)
{
    // Ends the target with a zero even when it cuts: capacity 4 and "abcdef" give "abc". A null
    // source gives an empty text; capacity must be at least 1.
    size_t i = 0;
    for (; source && source[i] && i + 1 < capacity; ++i)
        target[i] = source[i];
    target[i] = '\0';
}

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // write may take only part of the data, so the rest is offered again. An error or no
        // progress ends the attempt, as a crash has nobody to report it to.
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, std::strlen(text));
}

// The folder part of path into folder (at most capacity bytes with the
// terminator); the name's offset in path, or -1.
int SplitFolder(const char* path, char* folder, size_t capacity)
{
    // "/a/b.txt" gives the folder "/a" and the offset 3. "b.txt" has no folder and "/a/" has no
    // name, so both give -1.
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    if (!slash || !slash[1])
        return -1;
    size_t length = size_t(slash - path);
    if (length == 0)
        length = 1; // the root folder
    if (length >= capacity)
        return -1;
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return int(slash + 1 - path);
}

void OnFatalSignal(int signalNumber)
{
    // The signal is blocked while its handler runs, so the one raised below is delivered on return
    // and ends the process with that signal as its status.
    CHmCrashManager::Instance().WriteReport("signal", signalNumber);
    // The handler was installed to run once: the default action follows.
    ::raise(signalNumber);
}

void OnTerminate()
{
    CHmCrashManager::Instance().WriteReport("terminate", 0);
    // Raises SIGABRT, which enters OnFatalSignal; WriteReport has already run by then and returns
    // at once, so the cause stays "terminate".
    std::abort();
}

} // namespace

namespace HmCrashText {

// Writes no terminator and returns the length. The buffer needs room for 20 characters, a sign and
// 19 digits.
int FormatInteger(long long value, char* buffer)
{
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    // Negated as unsigned, because the smallest long long has no positive counterpart.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    // Runs at least once, so 0 gives one digit. The digits come out last first: -305 is collected
    // as 5, 0, 3 and then written backwards after the sign.
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    int length = 0;
    if (negative)
        buffer[length++] = '-';
    while (count > 0)
        buffer[length++] = digits[--count];
    return length;
}

// Writes exactly 23 characters, such as "1970-01-01 00:00:00.000", with no terminator. The year
// has four places.
void FormatTime(long long seconds, int milliseconds, long offsetSeconds, char* buffer)
{
    seconds += offsetSeconds;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a step down: -1 second becomes day -1
    // with 86399 seconds left.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 1970 to a civil date.
    const long long z = days + 719468;
    // An era is 400 years or 146097 days, counted from 1 March of year 0. Day 0 gives z 719468,
    // era 4 and dayOfEra 135080, then yearOfEra 369, dayOfYear 306 and monthIndex 10, which is 1
    // January 1970.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Years start in March here, so the leap day comes last and month lengths follow one formula;
    // index 0 is March and 10 is January.
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the next calendar year: 369 + 1600 + 1 = 1970.
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const auto put = [buffer](int at, long long value, int width) {
        // Fills from the right, which gives leading zeros: 7 in two places is "07".
        for (int i = width - 1; i >= 0; --i) {
            buffer[at + i] = char('0' + value % 10);
            value /= 10;
        }
    };
    put(0, year, 4);
    buffer[4] = '-';
    put(5, month, 2);
    buffer[7] = '-';
    put(8, day, 2);
    buffer[10] = ' ';
    put(11, rest / 3600, 2);
    buffer[13] = ':';
    put(14, rest / 60 % 60, 2);
    buffer[16] = ':';
    put(17, rest % 60, 2);
    buffer[19] = '.';
    put(20, milliseconds, 3);
}

} // namespace HmCrashText

// ---- crash manager --------------------------------------------------------------------------

CHmCrashManager& CHmCrashManager::Instance()
{
    static CHmCrashManager manager;
    return manager;
}

bool CHmCrashManager::Install(const QString& programName, const QString& version, Callback callback,
                              const QString&, const QString&, const QString&, const int (&)[4], int,
                              const QString&, const QString&, const QString&, const QString&,
                              const QString& reportFolder)
{
    // A second call changes nothing and keeps the first call's folder and callback.
    if (m_installed.load())
        return true;
    QString folder = reportFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/crash-reports");
    // The report goes only into a folder of the user's own: in a shared one
    // another user could put a link or a pipe in its place.
    if (!QDir().mkpath(folder) || !IsOwnFolder(folder, false))
        return false;
    // Encoded now, because converting a QString allocates and the crash path must not.
    m_reportPath = QFile::encodeName(folder + QStringLiteral("/crash-report.txt")).toStdString();
    m_header = (programName + QLatin1Char(' ') + version + QLatin1Char('\n')).toStdString();
    m_callback = callback;
    g_attached.count.store(0);
    g_installThread.store(CurrentThread());
    // Made now, while everything works: at a crash, making a thread would
    // allocate inside the handler.
    if (g_callbackProcess.load() != ::getpid() && ::sem_init(&g_callbackStart, 0, 0) == 0) {
        // Skipped when this process already has its thread, as when installing again after
        // Uninstall; a forked child makes its own.
        try {
            std::thread(&CHmCrashManager::RunCallbackWhenAsked).detach();
            // Stored only once the thread exists, since RunCallback takes this id as proof that
            // somebody waits on the semaphore.
            g_callbackProcess.store(::getpid());
        } catch (const std::system_error&) {
            // Without the thread a crash writes the report alone.
        }
    }

    // Linux keeps an alternate stack per thread, so this one serves the thread that calls Install.
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof(g_alternateStack);
    ::sigaltstack(&alternate, nullptr);
    for (size_t i = 0; i < sizeof(kFatalSignals) / sizeof(kFatalSignals[0]); ++i) {
        struct sigaction action {};
        action.sa_handler = &OnFatalSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESETHAND restores the default action on entry, so a repeated signal ends the
        // process; SA_ONSTACK selects the alternate stack.
        action.sa_flags = SA_RESETHAND | SA_ONSTACK;
        ::sigaction(kFatalSignals[i], &action, &g_previous[i]);
    }
    g_previousTerminate = std::set_terminate(&OnTerminate);
    m_installed.store(true);
    return true;
}

void CHmCrashManager::Uninstall()
{
    // The exchange lets one call do the work; a second would restore a null terminate handler. The
    // callback thread stays waiting for a later Install.
    if (!m_installed.exchange(false))
        return;
    for (size_t i = 0; i < sizeof(kFatalSignals) / sizeof(kFatalSignals[0]); ++i)
        ::sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_previousTerminate = nullptr;
    m_callback = nullptr;
}

QString CHmCrashManager::GetReportFile() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_reportPath));
}

void CHmCrashManager::AddFile(const char* path, const char* description)
{
    // Taking the index and counting are one atomic step, so two callers do not share a slot. The
    // 33rd file gets index 32, is dropped, and the count goes back to 32.
    const int index = g_attached.count.fetch_add(1);
    if (index >= kMaxFiles) {
        g_attached.count.store(kMaxFiles);
        return;
    }
    CopyCut(g_attached.paths[index], kMaxPath, path);
    CopyCut(g_attached.descriptions[index], kMaxDescription, description);
}

bool CHmCrashManager::IsMainThreadHeld() const
{
    return g_mainThreadHeld.load();
}

void CHmCrashManager::SetTimeLimits(int callbackMilliseconds, int watchSeconds)
{
    // The watch starts before the callback, so its seconds must cover the callback's limit and the
    // writing, or the alarm ends the process before the report is done.
    m_callbackMilliseconds.store(callbackMilliseconds);
    m_watchSeconds.store(watchSeconds);
}

void CHmCrashManager::RunCallbackWhenAsked()
{
    // A signal can interrupt the wait, so it is repeated until the semaphore is really posted. The
    // thread serves one crash and then ends.
    while (::sem_wait(&g_callbackStart) != 0) {
    }
    CHmCrashManager& manager = Instance();
    if (manager.m_callback)
        manager.m_callback();
    g_callbackDone.store(true);
}

void CHmCrashManager::RunCallback()
{
    // A forked child has another process id and no callback thread, so it goes straight to the
    // report.
    if (!m_callback || g_callbackProcess.load() != ::getpid())
        return;
    // Stored before the post, so the callback finds it set. sem_post may be called from a signal
    // handler, which condition variables do not allow.
    g_mainThreadHeld.store(CurrentThread() == g_installThread.load());
    ::sem_post(&g_callbackStart);
    const long long deadline = MonotonicMilliseconds() + m_callbackMilliseconds.load();
    // Looks every 10 ms and gives up at the deadline; the report is then written even if the
    // callback is still busy.
    while (!g_callbackDone.load() && MonotonicMilliseconds() < deadline) {
        struct timespec nap {0, 10 * 1000 * 1000};
        ::nanosleep(&nap, nullptr);
    }
}

void CHmCrashManager::WriteReport(const char* cause, long value)
{
    // The first crash wins. Another thread's crash, or one inside the callback, returns here and
    // does not start a second report.
    if (m_reported.exchange(true))
        return;
    ArmWatch(m_watchSeconds.load());
    RunCallback();
    if (m_reportPath.empty())
        return;
    const int fd = OpenFile(m_reportPath.c_str(), false);
    if (fd < 0)
        return;
    char number[24];
    // Signal 11 gives the header line and then "cause: signal 11".
    WriteAll(fd, m_header.data(), m_header.size());
    WriteText(fd, "cause: ");
    WriteText(fd, cause);
    WriteText(fd, " ");
    WriteAll(fd, number, size_t(HmCrashText::FormatInteger(value, number)));
    WriteText(fd, "\n");
    // Read after the callback so that its files are included. The cap covers the moment when
    // AddFile has counted past the limit and not yet set it back.
    const int count = std::min(g_attached.count.load(), kMaxFiles);
    for (int i = 0; i < count; ++i) {
        WriteText(fd, "file: ");
        WriteText(fd, g_attached.paths[i]);
        WriteText(fd, " (");
        WriteText(fd, g_attached.descriptions[i]);
        WriteText(fd, ")\n");
    }
    ::close(fd);
}

int CHmCrashManager::OpenFile(const char* path, bool folderNoLink)
{
    char folder[kMaxPath];
    const int name = SplitFolder(path, folder, sizeof(folder));
    if (name < 0)
        return -1;
    const int at = HmRegularFile::OpenOwnFolder(folder, folderNoLink);
    if (at < 0)
        return -1;
    // Opened relative to the folder just checked, so renaming the path in between cannot lead
    // elsewhere. O_NOFOLLOW refuses a link as the file, and 0600 keeps a new file private to the
    // user. The caller closes the descriptor.
    const int fd = HmRegularFile::OpenDescriptor(at, path + name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, true, 0600);
    ::close(at);
    return fd;
}

bool CHmCrashManager::IsOwnFolder(const QString& folder, bool noLink)
{
    const int fd = HmRegularFile::OpenOwnFolder(QFile::encodeName(folder).constData(), noLink);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void CHmCrashManager::GenerateReport(unsigned code, int exitCode)
{
    // Returns without writing if a report was already made; _exit then ends the process without
    // exit handlers or static destructors.
    WriteReport("code", long(code));
    ::_exit(exitCode);
}

// ---- snapshot -------------------------------------------------------------------------------

CHmCrashSnapshot& CHmCrashSnapshot::Instance()
{
    static CHmCrashSnapshot snapshot;
    return snapshot;
}

void CHmCrashSnapshot::Publish(std::vector<File> files)
{
    // The set not in use is filled and the index switched last, so a crash meanwhile still finds
    // the old set whole. Starting from a negative index, the sets used are 0, 1, 0 and so on.
    // Calls must not overlap.
    const int next = m_current.load() == 0 ? 1 : 0;
    m_sets[next] = std::move(files);
    // Taken here because asking Qt for the time zone is no work for a crash.
    m_utcOffset.store(QDateTime::currentDateTime().offsetFromUtc());
    m_current.store(next);
}

int CHmCrashSnapshot::WriteFiles(CHmCrashManager* manager) const
{
    const int current = m_current.load();
    if (current < 0)
        return 0;
    int written = 0;
    // A file that cannot be opened is skipped and not counted; the others are still written.
    for (const File& file : m_sets[current]) {
        const int fd = CHmCrashManager::OpenFile(file.path.c_str(), file.folderNoLink);
        if (fd < 0)
            continue;
        WriteAll(fd, file.content.data(), file.content.size());
        if (file.withTime) {
            struct timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            // Exactly the length FormatTime fills, written without a terminator between content
            // and suffix.
            char time[23];
            HmCrashText::FormatTime(now.tv_sec, int(now.tv_nsec / 1000000), m_utcOffset.load(), time);
            WriteAll(fd, time, sizeof(time));
        }
        WriteAll(fd, file.suffix.data(), file.suffix.size());
        ::close(fd);
        ++written;
        if (manager && !file.description.empty())
            manager->AddFile(file.path.c_str(), file.description.c_str());
    }
    return written;
}
