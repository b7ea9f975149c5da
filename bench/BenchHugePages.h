#pragma once

// Whether a step's memory came in huge pages. The drawing's and the display
// cache's large blocks ask for them: on a machine whose memory has been cut
// up (hours of builds), the kernel gives small pages instead, or stalls to
// compact memory first, and a read or a fill of the same program may then
// take more processor time. A figure printed beside these counts tells
// which it met.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>

inline long long BenchMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The process's anonymous memory in huge pages, in kB.
inline long long BenchAnonHugeKilobytes()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
        if (line.rfind("AnonHugePages:", 0) == 0)
            return std::atoll(line.c_str() + 14);
    return -1;
}

// The system's counters of huge pages given at a fault, faults fallen back
// to small pages, and stalls to compact memory.
struct BenchHugeCounters
{
    long long given = 0;
    long long fellBack = 0;
    long long stalls = 0;

    static BenchHugeCounters Now()
    {
        BenchHugeCounters counters;
        std::ifstream vmstat("/proc/vmstat");
        std::string name;
        long long value = 0;
        while (vmstat >> name >> value) {
            if (name == "thp_fault_alloc")
                counters.given = value;
            else if (name == "thp_fault_fallback")
                counters.fellBack = value;
            else if (name == "compact_stall")
                counters.stalls = value;
        }
        return counters;
    }
};

// The faults and huge pages of a step: made before it, printed after it.
class BenchPageWatch
{
public:
    BenchPageWatch() : m_faults(BenchMinorFaults()), m_huge(BenchHugeCounters::Now()) {}

    // One line, after indent: the step's minor faults, the process's memory
    // in huge pages after it, and what the system counted meanwhile (all
    // processes).
    void Print(const char* indent) const
    {
        const BenchHugeCounters now = BenchHugeCounters::Now();
        std::printf("%s%lld minor faults, %.1f MB in huge pages after it; the system: %lld huge pages given at a "
                    "fault, %lld fallen back, %lld compaction stalls\n",
                    indent, BenchMinorFaults() - m_faults, BenchAnonHugeKilobytes() / 1024.0, now.given - m_huge.given,
                    now.fellBack - m_huge.fellBack, now.stalls - m_huge.stalls);
    }

private:
    long long m_faults;
    BenchHugeCounters m_huge;
};
