#pragma once

// Crash reporting. Once installed, a fatal signal (segmentation fault, bus
// error, arithmetic fault, illegal instruction, abort) or std::terminate runs
// the crash callback, writes a report listing the files the callback attached,
// and lets the process die as it would have.
//
// The handler itself only does what is async-signal-safe: it arms a watch
// first (an alarm whose default action ends the process, so nothing after it
// can hang the program), wakes the callback thread made at installation,
// waits a bounded time for it and writes the report with write(2). The
// callback runs on that thread because it may allocate, lock and save
// drawings (CHmCrashRecovery.h): should the crash have left the heap or a
// lock broken, the callback stalls or dies, never the handler. Texts for the
// report's files are prepared beforehand on the main thread
// (CHmCrashSnapshot).

#include <QString>

#include <atomic>
#include <string>
#include <vector>

class CHmCrashManager
{
public:
    using Callback = int (*)();

    // The process's crash manager.
    static CHmCrashManager& Instance();

    // Installs the handlers. programName and version head the report; the
    // callback runs first when the process crashes. The other values are
    // kept for the report's settings. The report goes to reportFolder
    // (created when missing); an empty folder keeps the default, the
    // "crash-reports" folder of the per-user data.
    bool Install(const QString& programName, const QString& version, Callback callback,
                 const QString& reportAddress, const QString& reportTitle, const QString& scriptAddress,
                 const int (&options)[4], int flags, const QString& reserved, const QString& messagesFolder,
                 const QString& plotLogFolder, const QString& proxyConfigFile,
                 const QString& reportFolder = QString());
    void Uninstall();
    bool IsInstalled() const { return m_installed.load(); }
    // The report file written at a crash.
    QString GetReportFile() const;

    // Attaches a file to the report being made; safe inside the callback.
    // Longer paths and descriptions are cut, and at most 32 files are kept.
    void AddFile(const char* path, const char* description);

    // Makes a report for the code (for instance an out-of-memory failure),
    // running the callback, and ends the process with exitCode.
    [[noreturn]] void GenerateReport(unsigned code, int exitCode);

    // Runs the callback and writes the report; at most once per process.
    // Used by the handlers; async-signal-safe.
    void WriteReport(const char* cause, long value);

    // During the callback: whether the crash happened on the thread that
    // installed the manager (the main thread), which then waits in the
    // handler, so what it owns may be read.
    bool IsMainThreadHeld() const;

    // Opens path for writing on the crash path; async-signal-safe. Only a
    // regular file of the user's own, never through a link, in a folder the
    // user owns and no one else may write to (with folderNoLink, one that is
    // no link itself); the open never waits. Emptied once it has passed.
    // -1 when refused.
    static int OpenFile(const char* path, bool folderNoLink);
    // Whether files may be written in the folder on the crash path.
    static bool IsOwnFolder(const QString& folder, bool noLink);

    // How long the handler waits for the callback, and after how many
    // seconds from the crash the watch ends the process whatever runs.
    void SetTimeLimits(int callbackMilliseconds, int watchSeconds);
    static constexpr int kCallbackMilliseconds = 5000;
    static constexpr int kWatchSeconds = 8;

private:
    CHmCrashManager() = default;
    // The callback thread's body: waits for a crash, then runs the callback.
    static void RunCallbackWhenAsked();
    // Wakes the callback thread and waits for it within the time limit.
    void RunCallback();

    std::atomic<bool> m_installed{false};
    std::atomic<bool> m_reported{false};
    Callback m_callback = nullptr;
    std::atomic<int> m_callbackMilliseconds{kCallbackMilliseconds};
    std::atomic<int> m_watchSeconds{kWatchSeconds};
    // Prepared at installation, read at a crash.
    std::string m_reportPath;
    std::string m_header;
};

// Files that the crash callback writes, prepared while the program runs.
// Refresh builds the next set while the published one stays readable; a
// crash writes the set published last.
class CHmCrashSnapshot
{
public:
    struct File
    {
        std::string path;
        std::string content;
        // Attached to the report with this description; empty: not attached.
        std::string description;
        // Put the crash time, "yyyy-MM-dd hh:mm:ss.zzz" in local time, between
        // content and suffix.
        bool withTime = false;
        std::string suffix;
        // The folder may not be a link (one in a place others can write to).
        bool folderNoLink = false;
    };

    static CHmCrashSnapshot& Instance();

    // Publishes a new set of files.
    void Publish(std::vector<File> files);
    // Writes the published files; async-signal-safe. Returns how many were written.
    int WriteFiles(CHmCrashManager* manager) const;

private:
    CHmCrashSnapshot() = default;

    std::vector<File> m_sets[2];
    std::atomic<int> m_current{-1};
    // Seconds east of UTC at the last publication.
    std::atomic<long> m_utcOffset{0};
};

// Numbers and times as text without the C library's formatting (which may
// allocate or lock); for the crash path.
namespace HmCrashText {
// Decimal digits of value into buffer (no terminator); returns the length.
int FormatInteger(long long value, char* buffer);
// "yyyy-MM-dd hh:mm:ss.zzz" of seconds and milliseconds since 1970 UTC,
// shifted by offsetSeconds; writes 23 characters.
void FormatTime(long long seconds, int milliseconds, long offsetSeconds, char* buffer);
} // namespace HmCrashText
