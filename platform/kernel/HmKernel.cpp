/*
 * Keeps one process-wide record of the kernel's nesting depth, the program's paths and the
 * assertion settings, and takes a single mutex for each access to it. Starts and stops only count
 * up and down; the stop that brings the count to zero also empties the paths and reports the
 * timers. The program path queries and failed assertions read the record under the lock, but leave
 * it before they turn to Qt or call a handler.
 */
#include "kernel/HmKernel.h"

#include "kernel/CHmIncrementalTimer.h"
#include "kernel/CHmUtils.h"

#include <QCoreApplication>

#include <cstdio>
#include <mutex>

namespace {

struct KernelState
{
    // Not recursive, so code that holds it must not call another function here that locks.
    std::mutex mutex;
    int depth = 0;
    CHmString applicationDirPath;
    CHmString applicationFilePath;
    CHmString workingDirPath;
    bool ignoreAll = false;
    bool customAssert = false;
    CHmAssertHandler assertHandler;
};

KernelState& State()
{
    // Built on the first call, so static initialisers elsewhere can use it whatever order they run
    // in.
    static KernelState state;
    return state;
}

void WriteAssertion(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", expression ? expression : "",
                 file ? file : "", line);
}

} // namespace

int hmInit()
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return ++state.depth;
}

int hmUninit()
{
    KernelState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // A stop without a start ends here, so the depth never goes negative and the timers are
        // not reported again.
        if (state.depth == 0)
            return 0;
        // After two starts, the first stop takes the depth from 2 to 1 and returns with the paths
        // kept.
        if (--state.depth > 0)
            return state.depth;
        // Only the paths are forgotten; the assertion settings and the handler outlast the stop.
        state.applicationDirPath.Empty();
        state.applicationFilePath.Empty();
        state.workingDirPath.Empty();
    }
    // The table is the last word of a timed run, so it comes when the kernel
    // stops; the manager prints nothing unless it was enabled.
    CHmIncrementalTimerManager::Instance().Report();
    return 0;
}

bool hmIsInitialized()
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.depth > 0;
}

void hmShrinkAllPools()
{
}

void SetApplicationDirPath(const CHmString& path)
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.applicationDirPath = path;
}

void SetApplicationFilePath(const CHmString& path)
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.applicationFilePath = path;
}

void SetWorkingDirPath(const CHmString& path)
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.workingDirPath = path;
}

// The facts are the application's word; before it has spoken, the running
// program's own answer stands in for the two program paths.
CHmString CHmUtils::applicationDirPath()
{
    KernelState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.applicationDirPath.isEmpty())
            return state.applicationDirPath;
    }
    // Qt needs an application object to know the program's path; without one the answer is empty.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

CHmString CHmUtils::applicationFilePath()
{
    KernelState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!state.applicationFilePath.isEmpty())
            return state.applicationFilePath;
    }
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

// Has no fallback: empty until set, and again after the last stop.
CHmString CHmUtils::workingDirPath()
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.workingDirPath;
}

void SetIgnoreAll(bool ignore)
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.ignoreAll = ignore;
}

bool IsIgnoreAll()
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.ignoreAll;
}

void UseCustomAssert(bool use)
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.customAssert = use;
}

bool IsCustomAssertUsed()
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.customAssert;
}

void SetCustomAssertHandler(CHmAssertHandler handler)
{
    KernelState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.assertHandler = std::move(handler);
}

void hmAssertFailed(const char* expression, const char* file, int line)
{
    KernelState& state = State();
    // Copied under the lock but called after it is released, so a handler may change these
    // settings or replace itself without a deadlock. It stays empty when custom handling is off or
    // no handler is set, and the failure then goes to standard error.
    CHmAssertHandler handler;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.ignoreAll)
            return;
        if (state.customAssert)
            handler = state.assertHandler;
    }
    if (handler)
        handler(expression, file, line);
    else
        WriteAssertion(expression, file, line);
}
