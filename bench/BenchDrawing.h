#pragma once

// Generated drawings for the benchmarks, written as DXF of the newest
// version the library writes.

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbProxy.h"

#include <QElapsedTimer>
#include <QString>

#include <fstream>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

// `count` short lines in rows of `perRow`.

inline void WriteBenchDrawing(const QString& path, int count, int perRow)
{
    OdDbDatabasePtr db = oddbCreateDatabase();
    {
        OdDbBlockTableRecordPtr ms = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < count; ++i) {
            const double x = i % perRow * 10.0;
            const double y = i / perRow * 10.0;
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(x, y, 0.0));
            line->setEndPoint(OdGePoint3d(x + 7.0, y + 3.0, 0.0));
            ms->appendOdDbEntity(line);
        }
    }
    db->writeFile(OdString(path), OdDb::kDxf, OdDb::vAC1027);
}

// An entity of a kind the database keeps by its groups.
inline OdDbEntityPtr BenchGenericEntity(const char* type, OdDxfGroupList data)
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

// `count` entities of mixed kinds (lines, circles, texts, closed polylines
// of four vertices, in turn) strewn over 100 000 units square, the same for
// the same count.
inline void WriteMixedBenchDrawing(const QString& path, int count)
{
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> coordinate(-50000.0, 50000.0);
    std::uniform_real_distribution<double> size(0.1, 250.0);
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
                ms->appendOdDbEntity(BenchGenericEntity(
                    "CIRCLE", {OdDxfGroup::fromString(100, QStringLiteral("AcDbCircle")),
                               OdDxfGroup::fromPoint(10, x, y, 0.0), OdDxfGroup::fromDouble(40, size(random))}));
                break;
            case 2:
                ms->appendOdDbEntity(BenchGenericEntity(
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
                ms->appendOdDbEntity(BenchGenericEntity("LWPOLYLINE", std::move(data)));
                break;
            }
            }
        }
    }
    db->writeFile(OdString(path), OdDb::kDxf, OdDb::vAC1027);
}

// Processor seconds of all the process's threads so far.
inline double BenchProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The bytes of the process's memory that are resident now.
inline long long BenchResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Reads the DXF at path into a new database, as a program opening it would;
// seconds receives the time the read took, held the memory it kept.
inline OdDbDatabasePtr BenchReadDrawing(const QString& path, double& seconds, long long& held)
{
    const long long before = BenchResidentBytes();
    QElapsedTimer timer;
    timer.start();
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
    db->readFile(OdString(path));
    seconds = timer.nsecsElapsed() / 1e9;
    held = BenchResidentBytes() - before;
    return db;
}
