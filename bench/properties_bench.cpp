// Fills the properties palette from a selection of N entities (100 000 by
// default; circles of varying radius, and the same number of mixed kinds)
// and prints the time each fill took.
//   properties_bench [entities]

#include "ui/properties/CHmPropertiesWindow.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

// Builds an in-memory drawing of circles and lines, keeping the ids in two selections, then times
// one palette filling itself from each in turn. Building the entities and the window falls outside
// the timings.
int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    OdDbObjectIdArray circles;
    OdDbObjectIdArray mixed;
    {
        // The block scope releases the model space, opened for write, before the palette reads the
        // drawing.
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < count; ++i) {
            OdDbCirclePtr circle = OdDbCircle::createObject();
            // Radii cycle through 1 to 7, so i = 9 gives 3.
            circle->setRadius(1.0 + i % 7);
            const OdDbObjectId id = space->appendOdDbEntity(circle.get());
            circles.push_back(id);
            mixed.push_back(id);
            // Even i adds a line, so 100000 circles make a mixed selection of 150000.
            if (i % 2 == 0) {
                OdDbLinePtr line = OdDbLine::createObject();
                line->setEndPoint(OdGePoint3d(i, 1, 0));
                mixed.push_back(space->appendOdDbEntity(line.get()));
            }
        }
    }
    CHmPropertiesWindow palette;
    for (const auto& [name, ids] : {std::make_pair("circles", &circles), std::make_pair("circles and lines", &mixed)}) {
        QElapsedTimer timer;
        timer.start();
        palette.ShowObjects(db.get(), *ids);
        std::printf("%zu %s: palette filled in %.3f s\n", size_t(ids->size()), name, timer.nsecsElapsed() / 1e9);
    }
    return 0;
}
