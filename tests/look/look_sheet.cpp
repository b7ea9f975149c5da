// The pictures of a drawing's sheet that score_sheets.py compares: the view's
// picture of the sheet (its paper space and the model its viewports show, as
// the screen draws it, on white), the plot preview's page and the PDF file
// the plot writes, all of the same paper.
//
//   look_sheet drawing.dxf
//     prints the names of the sheets that hold anything, one a line;
//   look_sheet drawing.dxf SHEET view.png preview.png plot.pdf [pixels-per-mm]
//     writes the three pictures; the view's covers the paper, from the
//     paper's lower left corner, where the sheet puts it: the plot origin
//     (the lower left corner of the printable area moved by the plot's
//     offset) is the sheet's origin. Prints where the preview outlines the
//     printable area.

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdError.h"
#include "plot/CHmPlPlotEngine.h"
#include "plot/CHmPlPreviewEngine.h"
#include "render/CHmDrawingCache.h"
#include "render/CHmView.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QString Argument(const char* text)
{
    return QString::fromLocal8Bit(text);
}

int ListSheets(OdDbDatabase* db)
{
    OdDbDictionaryPtr layouts = OdDbDictionary::cast(db->getLayoutDictionaryId().openObject());
    if (layouts.isNull())
        return 0;
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(); !it->done(); it->next()) {
        OdDbLayoutPtr layout = OdDbLayout::cast(it->getObject());
        if (layout.isNull() || layout->modelType() || layout->getBlockTableRecordId() == db->getModelSpaceId())
            continue;
        CHmDrawingCache cache(db, layout->getBlockTableRecordId());
        OdGeExtents2d extents;
        if (cache.Extents(extents))
            std::printf("%s\n", layout->getLayoutName().qString().toLocal8Bit().constData());
    }
    return 0;
}

// The paper in the sheet's own units: its lower left corner and its size.
bool PaperOf(const OdDbLayout& layout, OdGePoint2d& corner, double& width, double& height)
{
    layout.getPlotPaperSize(width, height);
    double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0;
    layout.getPlotPaperMargins(left, bottom, right, top);
    // A sheet without a paper of its own plots on A4 across.
    if (!(width > 0.0 && height > 0.0) || !std::isfinite(width) || !std::isfinite(height)) {
        width = 297.0;
        height = 210.0;
    }
    if (std::max(0.0, left) + std::max(0.0, right) >= width || std::max(0.0, bottom) + std::max(0.0, top) >= height)
        left = bottom = right = top = 0.0;
    double x = 0.0, y = 0.0;
    layout.getPlotOrigin(x, y);
    const double unit = layout.plotPaperUnits() == OdDbPlotSettings::kInches ? 25.4 : 1.0;
    corner = OdGePoint2d(-(std::max(0.0, left) + x) / unit, -(std::max(0.0, bottom) + y) / unit);
    width /= unit;
    height /= unit;
    return width > 0.0 && height > 0.0 && std::isfinite(width) && std::isfinite(height);
}

bool ViewPicture(OdDbDatabase* db, const OdDbLayout& layout, double pixelsPerMillimetre, const QString& file)
{
    OdGePoint2d corner;
    double width = 0.0, height = 0.0;
    if (!PaperOf(layout, corner, width, height))
        return false;
    const double unit = layout.plotPaperUnits() == OdDbPlotSettings::kInches ? 25.4 : 1.0;
    const QSize size(std::max(1, int(std::lround(width * unit * pixelsPerMillimetre))),
                     std::max(1, int(std::lround(height * unit * pixelsPerMillimetre))));
    // The sheet as its tab shows it: a view of the layout's block.
    CHmView view(std::make_shared<CHmDrawingCache>(db, layout.getBlockTableRecordId()), true);
    view.SetBackground(Qt::white);
    if (!view.SetDeviceSize(size)
        || !view.SetView(OdGePoint2d(corner.x + width / 2.0, corner.y + height / 2.0), height))
        return false;
    return view.Image().save(file);
}

bool Plot(OdDbDatabase* db, const OdDbObjectId& layoutId, const QString& name, const QString& file)
{
    std::unique_ptr<CHmPlPlotEngine> engine;
    if (CHmPlPlotEngine::CreatePublishEngine(engine) != CHmPlPlotEngine::kOk)
        return false;
    CHmPlPlotInfo info;
    info.database = db;
    info.layoutId = layoutId;
    const bool done = engine->BeginPlot() == 0 && engine->BeginDocument(info, name, 1, true, file) == 0
                      && engine->BeginPage(info, true) == 0 && engine->BeginGenerateGraphics() == 0
                      && engine->EndGenerateGraphics() == 0 && engine->EndPage() == 0
                      && engine->EndDocument() == 0 && engine->EndPlot() == 0;
    if (!done)
        std::fprintf(stderr, "look_sheet: the plot failed: %s\n", engine->Error().toLocal8Bit().constData());
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: look_sheet drawing.dxf [SHEET view.png preview.png plot.pdf [pixels-per-mm]]\n");
        return 2;
    }
    try {
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, false);
        db->readFile(OdString(Argument(argv[1])));
        if (argc == 2)
            return ListSheets(db.get());
        const double pixelsPerMillimetre = argc > 6 ? std::atof(argv[6]) : 3.0;
        if (!(pixelsPerMillimetre > 0.0) || pixelsPerMillimetre > 20.0) {
            std::fprintf(stderr, "look_sheet: the pictures need a resolution\n");
            return 2;
        }
        const OdDbObjectId layoutId = db->findLayoutNamed(OdString(Argument(argv[2])));
        OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject());
        if (layout.isNull() || layout->modelType()) {
            std::fprintf(stderr, "look_sheet: the drawing has no sheet %s\n", argv[2]);
            return 1;
        }
        if (!ViewPicture(db.get(), *layout, pixelsPerMillimetre, Argument(argv[3]))) {
            std::fprintf(stderr, "look_sheet: the view's picture cannot be written\n");
            return 1;
        }
        const CHmPlPreviewEngine preview(db.get(), layoutId);
        if (!preview.GetPageImage().save(Argument(argv[4]))) {
            std::fprintf(stderr, "look_sheet: the preview's page cannot be written\n");
            return 1;
        }
        // Where the preview outlines the printable area, as shares of its
        // page: left top right bottom.
        const QRectF printable = preview.GetPrintableArea();
        const QSizeF page = preview.GetPageImage().size();
        std::printf("%.6f %.6f %.6f %.6f\n", printable.left() / page.width(), printable.top() / page.height(),
                    printable.right() / page.width(), printable.bottom() / page.height());
        if (!Plot(db.get(), layoutId, Argument(argv[1]), Argument(argv[5])))
            return 1;
    } catch (const OdError&) {
        std::fprintf(stderr, "look_sheet: %s cannot be read\n", argv[1]);
        return 1;
    }
    return 0;
}
