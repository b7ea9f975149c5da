// Times the phases of opening and closing a DXF drawing in this process:
// reading it into a database, and destroying the database. Meant to be run
// once per fresh process on a file made by db_dxf_bench:
//
//   dxf_read_phases_bench FILE [--repeat N]
//
// prints "read S  free S" per repeat, with the memory the drawing held.

#include "BenchDrawing.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--repeat N]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int repeat = argc >= 4 && QLatin1String(argv[2]) == QLatin1String("--repeat") ? std::atoi(argv[3]) : 1;
    const double megabytes = QFileInfo(path).size() / 1e6;
    try {
        for (int run = 0; run < repeat; ++run) {
            double read = 0.0;
            long long held = 0;
            OdDbDatabasePtr db = BenchReadDrawing(path, read, held);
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
