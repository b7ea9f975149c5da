#pragma once

// A generated drawing for the benchmarks: `count` short lines in rows of
// `perRow`, written as a DXF of the newest version the library writes.

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"

#include <QElapsedTimer>
#include <QString>

#include <fstream>
#include <unistd.h>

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
