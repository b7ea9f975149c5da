#include "kernel/HmTimeline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Seconds from the machine's start to this process's, from the process table;
// 0 when it cannot be read.
double ProcessStartSinceBoot()
{
    FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file)
        return 0.0;
    char line[1024] = {};
    const size_t got = std::fread(line, 1, sizeof(line) - 1, file);
    std::fclose(file);
    line[got] = '\0';
    // The fields after the command's name, which may hold blanks and braces;
    // the start time is the 20th of them.
    const char* field = std::strrchr(line, ')');
    for (int skipped = 0; field && skipped < 20; ++skipped)
        field = std::strchr(field + 1, ' ');
    const long ticks = sysconf(_SC_CLK_TCK);
    return field && ticks > 0 ? std::strtod(field + 1, nullptr) / double(ticks) : 0.0;
}

struct Timeline
{
    bool enabled = std::getenv("ORLIX_TIMELINE") != nullptr;
    // The monotonic clock's reading at the process's start.
    double startSeconds = 0.0;

    Timeline()
    {
        if (!enabled)
            return;
        timespec now{};
        timespec boot{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        clock_gettime(CLOCK_BOOTTIME, &boot);
        const double sinceBoot = double(boot.tv_sec) + double(boot.tv_nsec) * 1e-9;
        const double monotonic = double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
        startSeconds = monotonic - (sinceBoot - ProcessStartSinceBoot());
    }
};

const Timeline& TheTimeline()
{
    static const Timeline timeline;
    return timeline;
}

} // namespace

void HmTimelineMark(const char* label)
{
    const Timeline& timeline = TheTimeline();
    if (!timeline.enabled)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double seconds = double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - timeline.startSeconds;
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::fprintf(stderr, "timeline %9.3f %-6ld %-15s %s\n", seconds * 1000.0, long(syscall(SYS_gettid)), name, label);
}
