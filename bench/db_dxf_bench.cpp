// Times the drawing database on a DXF drawing of about a million entities of
// mixed kinds (lines, circles, texts, polylines): writing it, reading it in a
// fresh process, and the memory the loaded drawing holds against the file.
//
//   db_dxf_bench [entities] [folder]
//
// The read runs in a new process (this program again, with --read) so that
// the memory it reports is the drawing's and not the writer's left-overs.

#include "BenchDrawing.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// An entity of a kind the database keeps by its groups.
OdDbEntityPtr genericEntity(const char* type, OdDxfGroupList data)
{
    OdDbProxyEntityPtr entity = OdDbProxyEntity::createObject();
    entity->setOriginalDxfName(QString::fromLatin1(type));
    OdDxfGroupList groups;
    entity->composeDefaultGroups(groups);
    for (OdDxfGroup& g : data)
        groups.push_back(std::move(g));
    entity->setGroups(std::move(groups));
    return entity;
}

int write(int count, const QString& path)
{
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> coordinate(-50000.0, 50000.0);
    std::uniform_real_distribution<double> size(0.1, 250.0);

    QElapsedTimer timer;
    timer.start();
    OdDbDatabasePtr db = oddbCreateDatabase();
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < count; ++i) {
            const double x = coordinate(random);
            const double y = coordinate(random);
            switch (i % 4) {
            case 0: {
                OdDbLinePtr line = OdDbLine::createObject();
                line->setStartPoint(OdGePoint3d(x, y, 0.0));
                line->setEndPoint(OdGePoint3d(x + size(random), y + size(random), 0.0));
                ms->appendOdDbEntity(line);
                break;
            }
            case 1:
                ms->appendOdDbEntity(genericEntity(
                    "CIRCLE", {OdDxfGroup::fromString(100, QStringLiteral("AcDbCircle")),
                               OdDxfGroup::fromPoint(10, x, y, 0.0), OdDxfGroup::fromDouble(40, size(random))}));
                break;
            case 2:
                ms->appendOdDbEntity(genericEntity(
                    "TEXT", {OdDxfGroup::fromString(100, QStringLiteral("AcDbText")),
                             OdDxfGroup::fromPoint(10, x, y, 0.0), OdDxfGroup::fromDouble(40, 2.5),
                             OdDxfGroup::fromString(1, QStringLiteral("Room %1").arg(i)),
                             OdDxfGroup::fromString(100, QStringLiteral("AcDbText"))}));
                break;
            default: {
                OdDxfGroupList data = {OdDxfGroup::fromString(100, QStringLiteral("AcDbPolyline")),
                                       OdDxfGroup::fromInt32(90, 4), OdDxfGroup::fromInt16(70, 1)};
                for (int v = 0; v < 4; ++v)
                    data.push_back(OdDxfGroup::fromPoint2d(10, x + size(random), y + size(random)));
                ms->appendOdDbEntity(genericEntity("LWPOLYLINE", std::move(data)));
                break;
            }
            }
        }
    }
    std::printf("made %d entities in %.2f s\n", count, timer.elapsed() / 1000.0);
    timer.restart();
    db->writeFile(OdString(path), OdDb::kDxf, OdDb::vAC1027);
    const double seconds = timer.elapsed() / 1000.0;
    const double megabytes = QFileInfo(path).size() / 1e6;
    std::printf("wrote %.1f MB in %.2f s: %.1f MB/s\n", megabytes, seconds, megabytes / seconds);
    return 0;
}

int read(const QString& path)
{
    const double megabytes = QFileInfo(path).size() / 1e6;
    const long long before = BenchResidentBytes();
    QElapsedTimer timer;
    timer.start();
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdString(path));
    const double seconds = timer.elapsed() / 1000.0;
    const long long held = BenchResidentBytes() - before;
    std::printf("read %.1f MB in %.2f s: %.1f MB/s, %llu objects\n", megabytes, seconds, megabytes / seconds,
                static_cast<unsigned long long>(db->numObjects()));
    std::printf("the loaded drawing holds %.1f MB: %.2f times the file\n", held / 1e6, held / 1e6 / megabytes);
    // Read again in the same process: the heap is warm, the figure is the
    // reader's own pace.
    db.release();
    timer.restart();
    OdDbDatabasePtr again = oddbCreateDatabase(nullptr, false);
    again->readFile(OdString(path));
    const double warm = timer.elapsed() / 1000.0;
    std::printf("read again in %.2f s: %.1f MB/s\n", warm, megabytes / warm);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--read"))
            return read(QString::fromLocal8Bit(argv[2]));
        const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
        const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
        const QString path = folder + QStringLiteral("/db_dxf_bench.dxf");
        write(count, path);
        std::fflush(stdout);
        const QByteArray file = path.toLocal8Bit();
        execl(argv[0], argv[0], "--read", file.constData(), static_cast<char*>(nullptr));
        std::perror("exec");
        return 1;
    } catch (const OdError& e) {
        std::fprintf(stderr, "%s\n", e.description().toStdString().c_str());
        return 1;
    }
}
