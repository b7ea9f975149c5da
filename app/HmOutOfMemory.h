#pragma once

// What happens when memory runs out. An allocation that fails while plenty of
// memory remains fails as usual (std::bad_alloc for its caller); one that
// fails with 256 MiB or less left ends the process after a crash report,
// made once, whose callback sees the out-of-memory flag and skips the work
// that needs memory.

#include <cstdint>

// The exit code of a process ended for lack of memory.
constexpr int kHmOutOfMemoryExitCode = 23;
// The report code of an out-of-memory failure.
constexpr unsigned kHmStatusNoMemory = 0xC0000017u;
// At or below this much free memory a failed allocation ends the process.
constexpr uint64_t kHmOutOfMemoryReserve = uint64_t(256) << 20;

// True when a failed allocation with this much memory left, while a report
// is (or is not) being made already, ends the process.
bool HmEndsProcessOnOutOfMemory(uint64_t availableBytes, bool reporting);
// The memory the process can still get: what its address-space limit leaves,
// or else the system's free memory and swap.
uint64_t HmAvailableMemory();

// Installs the handler for failed allocations; done first thing in main.
void InstallOutOfMemoryHandler();
// Set once an allocation failed with too little memory left.
bool HmIsOutOfMemory();
void SetOutOfMemoryFlag(bool value);
