// The picture the view draws of a drawing's model, written to a PNG file:
// the view fitted to the drawing's extents on a white background, as the
// look scores (score_look.py) compare it with another renderer's (a damaged
// drawing as its recovery reads it). Prints the world window the picture
// shows: left bottom right top.

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: look_render drawing.dxf picture.png [width] [height]\n");
        return 2;
    }
    const int width = argc > 3 ? std::atoi(argv[3]) : 1200;
    const int height = argc > 4 ? std::atoi(argv[4]) : 900;
    if (width < 1 || height < 1) {
        std::fprintf(stderr, "look_render: the picture needs a size\n");
        return 2;
    }
    try {
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        try {
            db->readFile(OdString(QString::fromLocal8Bit(argv[1])));
        } catch (const OdError&) {
            // A damaged drawing is pictured as its recovery reads it, as
            // the reference reads it by ezdxf's recover mode.
            db = oddbCreateDatabase(nullptr, false);
            db->readFile(OdString(QString::fromLocal8Bit(argv[1])), true);
        }
        auto cache = std::make_shared<CHmDrawingCache>(db.get());
        CHmView view(cache);
        view.SetBackground(Qt::white);
        view.SetDeviceSize(QSize(width, height));
        if (!view.ZoomExtents())
            view.SetView(OdGePoint2d(0.0, 0.0), 100.0);
        if (!view.Image().save(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "look_render: %s cannot be written\n", argv[2]);
            return 1;
        }
        const OdGeExtents2d shown = view.VisibleArea();
        std::printf("%.17g %.17g %.17g %.17g\n", shown.minPoint().x, shown.minPoint().y, shown.maxPoint().x,
                    shown.maxPoint().y);
    } catch (const OdError&) {
        std::fprintf(stderr, "look_render: %s cannot be read\n", argv[1]);
        return 1;
    }
    return 0;
}
