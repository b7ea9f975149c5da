#pragma once

// The cores this process may run on: a process may be held to fewer than the
// machine has, and more threads than cores only take turns.

#include <algorithm>
#include <thread>
#include <vector>

#include <sched.h>

inline unsigned odUsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        return unsigned(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// Runs work(part) for parts 0 .. parts - 1 at once: part 0 on the calling
// thread, each other on a thread of its own. Returns once every part is
// done; the parts catch what they throw.
template <class Work>
void odRunInParts(unsigned parts, const Work& work)
{
    std::vector<std::thread> others;
    others.reserve(parts > 1 ? parts - 1 : 0);
    struct JoinAll
    {
        std::vector<std::thread>& threads;
        ~JoinAll()
        {
            for (std::thread& thread : threads)
                thread.join();
        }
    } joinAll{others};
    for (unsigned part = 1; part < parts; ++part)
        others.emplace_back([&work, part] { work(part); });
    work(0);
}
