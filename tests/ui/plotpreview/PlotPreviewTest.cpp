// The plot preview of a sheet: the paper at its size with the sheet's
// objects on it, grabbed from the canvas, and the canvas's zooming.

#include "ui/plotpreview/CHmDlgPlotPreview.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDxfGroup.h"
#include "plot/CHmPlPreviewEngine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

namespace {

bool IsWhite(QRgb pixel)
{
    return qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

bool IsDark(QRgb pixel)
{
    return qGray(pixel) < 100;
}

struct Sheet
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    OdDbObjectId layoutId = db->findLayoutNamed(OdString(u"Layout1"));

    // A 200 by 100 mm paper with 10 mm margins and a line from (10, 40) to
    // (150, 40) in the sheet's millimetres.
    Sheet()
    {
        OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject(OdDb::kForWrite));
        layout->setPlotPaperUnits(OdDbPlotSettings::kMillimeters);
        OdDxfGroupList& groups = layout->groupsForWrite();
        for (OdDxfGroup& group : groups) {
            const int code = group.code();
            if (code >= 40 && code <= 43)
                group = OdDxfGroup::fromDouble(code, 10.0);
            else if (code == 44)
                group = OdDxfGroup::fromDouble(code, 200.0);
            else if (code == 45)
                group = OdDxfGroup::fromDouble(code, 100.0);
            else if (code == 46 || code == 47)
                group = OdDxfGroup::fromDouble(code, 0.0);
        }
        OdDbBlockTableRecordPtr block =
            OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject(OdDb::kForWrite));
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(10, 40, 0));
        line->setEndPoint(OdGePoint3d(150, 40, 0));
        block->appendOdDbEntity(line.get());
    }
};

TEST(PlotPreview, TheCanvasShowsThePaperWithItsCornersAndTheSheetsLine)
{
    Sheet sheet;
    CHmPlPreviewEngine engine(sheet.db.get(), sheet.layoutId);
    const QImage& page = engine.GetPageImage();
    ASSERT_EQ(page.size(), QSize(800, 400)) << "200 by 100 mm at 4 pixels a millimetre";
    EXPECT_EQ(engine.GetPrintableArea(), QRectF(40, 40, 720, 320));

    CHmDlgPlotPreview dialog(&engine, nullptr);
    EXPECT_FALSE(dialog.GetPrintAction()->isVisible()) << "no plotter here: Print is not offered";
    dialog.resize(1300, 700);
    dialog.show();
    CHmPlotPreviewScrollArea* canvas = dialog.GetCanvas();
    canvas->FitPage();
    const QRect paper = canvas->GetPageRect();
    ASSERT_GT(paper.width(), 100);
    EXPECT_NEAR(double(paper.height()), 0.8 * canvas->height(), 1.0);
    EXPECT_NEAR(double(paper.width()) / paper.height(), 2.0, 0.02);

    const QImage shot = canvas->grab().toImage();
    // Paper inside each corner; the outline just outside the top and left;
    // the canvas's own background beyond it.
    for (const QPoint& corner : {paper.topLeft() + QPoint(1, 1), paper.topRight() + QPoint(-1, 1),
                                 paper.bottomLeft() + QPoint(1, -1), paper.bottomRight() - QPoint(1, 1)})
        EXPECT_TRUE(IsWhite(shot.pixel(corner))) << corner.x() << "," << corner.y();
    EXPECT_TRUE(IsDark(shot.pixel(paper.topLeft() - QPoint(1, 1))));
    EXPECT_FALSE(IsWhite(shot.pixel(paper.topLeft() - QPoint(5, 5))));
    // The shadow below and to the right.
    EXPECT_TRUE(IsDark(shot.pixel(paper.bottomRight() + QPoint(5, 5))));

    // The line: 10 mm right of the printable area's left (20 mm on the
    // paper) to 160 mm, 40 mm above its bottom (50 mm from the paper's top).
    const double k = paper.width() / 200.0;
    const int row = paper.top() + int(50 * k);
    const auto darkNear = [&](int x) {
        for (int y = row - 2; y <= row + 2; ++y)
            if (IsDark(shot.pixel(x, y)))
                return true;
        return false;
    };
    for (double mm : {25.0, 90.0, 155.0})
        EXPECT_TRUE(darkNear(paper.left() + int(mm * k))) << mm;
    EXPECT_FALSE(darkNear(paper.left() + int(170 * k))) << "past the line's end";
    EXPECT_FALSE(darkNear(paper.left() + int(15 * k))) << "before its start";
}

TEST(PlotPreview, ZoomDragsPastTheCanvasAndWindowZoomKeepThePageUsable)
{
    Sheet sheet;
    CHmPlPreviewEngine engine(sheet.db.get(), sheet.layoutId);
    CHmDlgPlotPreview dialog(&engine, nullptr);
    dialog.resize(1300, 700);
    dialog.show();
    CHmPlotPreviewScrollArea* canvas = dialog.GetCanvas();
    canvas->FitPage();
    const QRect fitted = canvas->GetPageRect();
    const QPoint centre = fitted.center();

    // Dragging down by twice the canvas height gives a factor below zero.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), canvas->mapToGlobal(QPointF(centre)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &press);
    const QPointF far(centre.x(), centre.y() + 2 * canvas->height());
    QMouseEvent move(QEvent::MouseMove, far, canvas->mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &move);
    const QRect shrunk = canvas->GetPageRect();
    EXPECT_GE(shrunk.width(), 1);
    EXPECT_GE(shrunk.height(), 1);
    EXPECT_LT(shrunk.width(), fitted.width());
    QMouseEvent release(QEvent::MouseButtonRelease, far, canvas->mapToGlobal(far), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &release);

    // Zoom Original fits again.
    dialog.reset();
    EXPECT_EQ(canvas->GetPageRect(), fitted);

    // A window over the left half doubles the page and ends in zoom mode.
    dialog.window();
    EXPECT_EQ(canvas->GetSelectedMode(), int(CHmPlotPreviewScrollArea::kWindow));
    const QPoint from(fitted.left(), fitted.top());
    const QPoint to(fitted.center().x(), fitted.bottom());
    QMouseEvent windowPress(QEvent::MouseButtonPress, QPointF(from), canvas->mapToGlobal(QPointF(from)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &windowPress);
    QMouseEvent windowMove(QEvent::MouseMove, QPointF(to), canvas->mapToGlobal(QPointF(to)), Qt::NoButton,
                           Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &windowMove);
    QMouseEvent windowRelease(QEvent::MouseButtonRelease, QPointF(to), canvas->mapToGlobal(QPointF(to)),
                              Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &windowRelease);
    EXPECT_GT(canvas->GetPageRect().width(), fitted.width());
    EXPECT_EQ(canvas->GetSelectedMode(), int(CHmPlotPreviewScrollArea::kZoom));
    EXPECT_TRUE(dialog.GetZoomAction()->isChecked());
}

} // namespace
