// Times the DXF token layer on about 200 MB of entity text made in memory:
// scanning pairs, reading typed groups object by object, keeping every group
// (and what that costs in memory), and writing the groups out again.

#include "drawing/OdDxfGroup.h"
#include "drawing/OdDxfTokenReader.h"
#include "drawing/OdDxfTokenWriter.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Resident memory of this process in bytes.
long long ResidentBytes()
{
    // The second field of statm is the resident set, counted in pages; the first, the total size,
    // is read only to get past it. A count of 1000 comes back as 4 096 000 bytes. Both variables
    // start at zero, so a system without this file gives 0.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// Entities of the usual kinds with coordinates of realistic length.
QByteArray MakeDrawing(std::size_t targetBytes)
{
    // The fixed seed makes the generator give the same numbers on each run, so figures from
    // different runs are about the same text.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
    const char* const layers[] = {"0", "Walls", "Doors", "Dimensions", "Furniture", "Text"};
    OdDxfTokenWriter writer;
    writer.writeString(0, u"SECTION");
    writer.writeString(2, u"ENTITIES");
    uint64_t handle = 0x100;
    // Writes the groups all five kinds of entity share. Handles count up from 0x100, so no two
    // entities have the same one. The 6 in the layer's draw must stay the length of layers.
    auto common = [&](const char* type, const char* subclass) {
        writer.writeString(0, QString::fromLatin1(type));
        writer.writeHandle(5, handle++);
        writer.writeHandle(330, 0x1F);
        writer.writeString(100, u"AcDbEntity");
        writer.writeString(8, QString::fromLatin1(layers[random() % 6]));
        writer.writeString(100, QString::fromLatin1(subclass));
    };
    // The size is checked between entities, so the text passes the target by no more than one
    // entity and the closing groups. A target of 0 gives a section without entities.
    while (writer.bytesWritten() < int64_t(targetBytes)) {
        switch (random() % 5) {
        case 0:
            common("LINE", "AcDbLine");
            writer.writePoint(10, coordinate(random), coordinate(random), 0.0);
            writer.writePoint(11, coordinate(random), coordinate(random), 0.0);
            break;
        case 1:
            common("CIRCLE", "AcDbCircle");
            writer.writePoint(10, coordinate(random), coordinate(random), 0.0);
            // Radii from 0 to 124.875 in steps of one eighth, which a double holds exactly: a draw
            // of 37 becomes 4.625.
            writer.writeDouble(40, double(random() % 1000) / 8.0);
            break;
        case 2: {
            common("LWPOLYLINE", "AcDbPolyline");
            // Between 2 and 7 vertices. Group 90 announces the count ahead of the points, so it is
            // drawn first and then drives the loop.
            const int vertices = 2 + int(random() % 6);
            writer.writeInt(90, vertices);
            writer.writeInt(70, int(random() % 2));
            for (int i = 0; i < vertices; ++i)
                writer.writePoint2d(10, coordinate(random), coordinate(random));
            break;
        }
        case 3:
            common("TEXT", "AcDbText");
            writer.writePoint(10, coordinate(random), coordinate(random), 0.0);
            writer.writeDouble(40, 2.5);
            writer.writeString(1, QStringLiteral("Room %1").arg(random() % 1000));
            writer.writeString(100, u"AcDbText");
            break;
        default:
            common("INSERT", "AcDbBlockReference");
            writer.writeString(2, u"CHAIR");
            writer.writePoint(10, coordinate(random), coordinate(random), 0.0);
            writer.writeDouble(50, double(random() % 360));
            // Extended data, opened by the application name in group 1001, closes the entity.
            writer.writeString(1001, u"ORLIX");
            writer.writeString(1000, u"seat");
            writer.writeInt(1070, int(random() % 100));
            break;
        }
    }
    writer.writeString(0, u"ENDSEC");
    writer.writeString(0, u"EOF");
    return writer.takeData();
}

// A device that takes everything and keeps nothing: writing without the disk.
class NullDevice : public QIODevice
{
public:
    // QIODevice refuses writes until it is open, so the device opens itself.
    NullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Returning the full size tells QIODevice that everything was taken; less would read as a
    // short write.
    qint64 writeData(const char*, qint64 size) override { return size; }
};

void Report(const char* what, double bytes, double seconds)
{
    // A megabyte is a million bytes here: 200 000 000 bytes in 0.5 s print as 400.0 MB/s.
    std::printf("%-34s %8.3f s  %8.1f MB/s\n", what, seconds, bytes / 1e6 / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::size_t(std::atol(argv[1])) : 200;
    const QByteArray drawing = MakeDrawing(megabytes * 1000 * 1000);
    const double size = double(drawing.size());
    std::printf("synthetic drawing: %.1f MB\n", size / 1e6);

    try {
        {
            // Each measurement has a block and a reader of its own, so it starts at the top of the
            // same text.
            const Clock::time_point start = Clock::now();
            OdDxfTokenReader reader(drawing);
            OdDxfTokenReader::RawPair pair;
            std::size_t pairs = 0;
            while (reader.nextRaw(pair))
                ++pairs;
            Report("scan pairs (no typing)", size, Seconds(start));
            std::printf("  %zu pairs\n", pairs);
        }
        {
            const Clock::time_point start = Clock::now();
            OdDxfTokenReader reader(drawing);
            std::vector<OdDxfGroup> object;
            std::size_t groups = 0;
            // The same vector goes into each call; adding its size counts right only while
            // readObject replaces the contents instead of appending.
            while (reader.readObject(object))
                groups += object.size();
            Report("read typed groups, by object", size, Seconds(start));
            std::printf("  %zu groups (points merged)\n", groups);
        }

        const long long before = ResidentBytes();
        std::vector<std::vector<OdDxfGroup>> kept;
        {
            const Clock::time_point start = Clock::now();
            OdDxfTokenReader reader(drawing);
            std::vector<OdDxfGroup> object;
            // Building each kept vector from an iterator pair allocates once for the exact count,
            // where moving the whole vector would bring its spare capacity along.
            while (reader.readObject(object))
                // Exactly sized, as the database will keep them.
                kept.emplace_back(std::make_move_iterator(object.begin()), std::make_move_iterator(object.end()));
            Report("read and keep every object", size, Seconds(start));
        }
        // Read after the block has closed, when the reader and the working vector are destroyed
        // and kept is still alive.
        const long long held = ResidentBytes() - before;
        std::printf("  %zu objects hold %.1f MB (%.2f x the text)\n", kept.size(), double(held) / 1e6,
                    double(held) / size);

        for (const int precision : {16, 6}) {
            NullDevice device;
            const Clock::time_point start = Clock::now();
            OdDxfTokenWriter writer(&device);
            writer.setPrecision(precision);
            for (const std::vector<OdDxfGroup>& object : kept) {
                for (const OdDxfGroup& group : object)
                    writer.write(group);
            }
            // Flushed before the clock is read, so text still buffered in the writer counts
            // towards the time.
            writer.flush();
            const double seconds = Seconds(start);
            const std::string label = "write groups to a device, prec. " + std::to_string(precision);
            Report(label.c_str(), double(writer.bytesWritten()), seconds);
        }
        {
            const Clock::time_point start = Clock::now();
            OdDxfTokenWriter writer;
            for (const std::vector<OdDxfGroup>& object : kept) {
                for (const OdDxfGroup& group : object)
                    writer.write(group);
            }
            const QByteArray written = writer.takeData();
            Report("write groups to memory", double(written.size()), Seconds(start));
            // The drawing also came from a writer with default settings, which makes this a
            // byte-for-byte round-trip check, outside the timed part. A difference is only
            // printed; the exit code stays 0.
            if (written != drawing)
                std::printf("  the written text differs from the text read\n");
        }
    } catch (const OdDxfSyntaxError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
