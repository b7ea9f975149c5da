// Times the phases of opening and closing a DXF drawing in this process:
// reading it into a database, and destroying the database. Meant to be run
// once per fresh process on a file made by db_dxf_bench:
//
//   dxf_read_phases_bench FILE [--repeat N] [--parts] [--threads N]
//
// prints "read S  free S" per repeat, with the memory the drawing held.
// --parts also prints what that memory is made of (records, their index,
// objects, packed groups, the heap's use), the read's peak, and what the
// process holds before and after handing the heap's free memory back to the
// system. --threads reads the large sections on at most N threads (1 to 7)
// beside the one that joins them, instead of the usual number.

#include "BenchDrawing.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbObjectArena.h"
#include "drawing/OdDxfParallelSection.h"
#include "drawing/OdError.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <malloc.h>

namespace {

double mb(double bytes)
{
    return bytes / 1e6;
}

// What the drawing's memory is made of, and what the heap keeps besides.
void printParts(const OdDbDatabase* db, long long heldBefore)
{
    const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(db);
    const double records = double(impl->m_stubs.size()) * sizeof(OdDbStub);
    // The index's room reserved past its last entry is never touched.
    const double sparse = double(impl->m_sparse.size()) * (sizeof(OdDbStub*) + 2 * sizeof(void*) + sizeof(OdUInt64));
    const double index = double(impl->m_dense.size()) * sizeof(OdDbStub*) + sparse;
    const double reserved = double(impl->m_dense.capacity()) * sizeof(OdDbStub*) + sparse;
    const double objects = impl->m_objectArena ? double(impl->m_objectArena->memoryBytes()) : 0.0;
    const double packed = double(impl->m_packedGroups.memoryBytes());
    const std::size_t count = impl->m_stubs.size();
    std::size_t unmade = 0;
    for (const OdDbStub& stub : impl->m_stubs)
        unmade += stub.isUnmade() ? 1 : 0;
    std::printf("  %zu records of %zu bytes: %.1f MB; index %.1f MB (%.1f MB reserved); objects %.1f MB (%zu not"
                " made yet); packed groups %.1f MB (%.0f bytes an object)\n",
                count, sizeof(OdDbStub), mb(records), mb(index), mb(reserved), mb(objects), unmade, mb(packed),
                count ? packed / double(count) : 0.0);
    const OdDxfGroupPack::Usage pack = impl->m_packedGroups.usage();
    std::printf("  packed groups: %.1f MB of blocks, %.1f MB up to where the lanes pack next (%.1f bytes an object);"
                " %zu texts and byte chunks by index in %.1f MB; %zu shapes in %.2f MB\n",
                mb(double(pack.blockBytes)), mb(double(pack.listBytes)),
                count ? double(pack.listBytes) / double(count) : 0.0, pack.texts, mb(double(pack.textBytes)),
                pack.shapes, mb(double(pack.shapeBytes)));
    const struct mallinfo2 heap = mallinfo2();
    std::printf("  heap: %.1f MB in use, %.1f MB free in its arenas, %.1f MB mapped blocks\n", mb(double(heap.uordblks)),
                mb(double(heap.fordblks)), mb(double(heap.hblkhd)));
    std::ifstream status("/proc/self/status");
    std::string line;
    long long peak = 0;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::atoll(line.c_str() + 6) * 1024;
    std::printf("  the read's peak: %.1f MB more than before it\n", mb(double(peak - heldBefore)));
    const long long before = BenchResidentBytes();
    malloc_trim(0);
    const long long after = BenchResidentBytes();
    std::printf("  process holds %.1f MB (%.1f MB more than before the read); %.1f MB once the heap's free memory"
                " is given back\n",
                mb(double(before)), mb(double(before - heldBefore)), mb(double(after)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--repeat N] [--parts] [--threads N]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    int repeat = 1;
    bool parts = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc)
            repeat = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--parts") == 0)
            parts = true;
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            OdDxfParallelSection::setMostThreads(unsigned(std::atoi(argv[++i])));
    }
    const double megabytes = QFileInfo(path).size() / 1e6;
    try {
        for (int run = 0; run < repeat; ++run) {
            double read = 0.0;
            long long held = 0;
            const long long heldBefore = BenchResidentBytes();
            OdDbDatabasePtr db = BenchReadDrawing(path, read, held);
            if (parts)
                printParts(db.get(), heldBefore);
            QElapsedTimer timer;
            timer.start();
            db.release();
            const double freed = timer.nsecsElapsed() / 1e9;
            std::printf("read %.3f s (%.1f MB/s)  free %.3f s  held %.2f times the file\n", read, megabytes / read,
                        freed, held / 1e6 / megabytes);
        }
    } catch (const OdError& e) {
        std::fprintf(stderr, "%s\n", e.description().toStdString().c_str());
        return 1;
    }
    return 0;
}
