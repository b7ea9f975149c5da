/*
 * Decides, when operator new fails, between throwing std::bad_alloc and ending in a crash report.
 * The installed handler measures the memory left and compares it with the reserve; only at or
 * below that does it raise the flag and turn to the crash manager. The state is atomic because any
 * thread may run the handler.
 */
#include "app/HmOutOfMemory.h"

#include "app/CHmCrashManager.h"

#include <atomic>
#include <new>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_outOfMemory{false};
std::atomic<bool> g_reporting{false};

// The process's virtual size in bytes, read without allocating.
uint64_t VirtualSize()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[64];
    const ssize_t length = ::read(fd, buffer, sizeof(buffer) - 1);
    ::close(fd);
    if (length <= 0)
        return 0;
    // Only the first number, the total size in pages, is read: "2560 ..." with 4096-byte pages
    // gives 10 MiB.
    uint64_t pages = 0;
    for (ssize_t i = 0; i < length && buffer[i] >= '0' && buffer[i] <= '9'; ++i)
        pages = pages * 10 + uint64_t(buffer[i] - '0');
    return pages * uint64_t(::sysconf(_SC_PAGESIZE));
}

void OnAllocationFailure()
{
    if (!HmEndsProcessOnOutOfMemory(HmAvailableMemory(), g_reporting.load()))
        throw std::bad_alloc();
    SetOutOfMemoryFlag(true);
    CHmCrashManager& manager = CHmCrashManager::Instance();
    if (!manager.IsInstalled())
        throw std::bad_alloc();
    // Set before the report, so an allocation that fails during it throws instead of starting a
    // second one.
    g_reporting.store(true);
    manager.GenerateReport(kHmStatusNoMemory, kHmOutOfMemoryExitCode);
}

} // namespace

bool HmEndsProcessOnOutOfMemory(uint64_t availableBytes, bool reporting)
{
    return !reporting && availableBytes <= kHmOutOfMemoryReserve;
}

uint64_t HmAvailableMemory()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const uint64_t used = VirtualSize();
        // Held at 0, since the unsigned subtraction would otherwise wrap to a huge value.
        return used < limit.rlim_cur ? uint64_t(limit.rlim_cur) - used : 0;
    }
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return UINT64_MAX;
    return (uint64_t(info.freeram) + uint64_t(info.freeswap) + uint64_t(info.bufferram)) * info.mem_unit;
}

void InstallOutOfMemoryHandler()
{
    std::set_new_handler(&OnAllocationFailure);
}

bool HmIsOutOfMemory()
{
    return g_outOfMemory.load();
}

void SetOutOfMemoryFlag(bool value)
{
    g_outOfMemory.store(value);
}
