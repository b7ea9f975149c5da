#pragma once

// The cores this process may run on: a process may be held to fewer than the
// machine has, and more threads than cores only take turns.

#include <algorithm>
#include <thread>

#include <sched.h>

inline unsigned odUsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return unsigned(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}
