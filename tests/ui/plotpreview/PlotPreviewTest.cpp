// The plot preview of a sheet: the paper at its size with the sheet's
// objects on it, grabbed from the canvas, and the canvas's zooming.

#include "ui/plotpreview/CHmDlgPlotPreview.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdDxfGroup.h"
#include "input/CHmMainTracker.h"
#include "plot/CHmPlPreviewEngine.h"

#include <QToolBar>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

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

TEST(PlotPreview, ASheetsViewportShowsTheModelInsideItsBorder)
{
    Sheet sheet;
    {
        OdDbBlockTableRecordPtr model = sheet.db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(0, 10, 0));
        line->setEndPoint(OdGePoint3d(100, 10, 0));
        model->appendOdDbEntity(line.get());
        // The viewport spans the sheet's 60..140 by 20..60 at scale 1,
        // centred on the model's (50, 0): the line lies at the sheet's y 50
        // from x 50 to 150, cut at the border.
        OdDbLayoutPtr layout = OdDbLayout::cast(sheet.layoutId.openObject());
        OdDbBlockTableRecordPtr paper =
            OdDbBlockTableRecord::cast(layout->getBlockTableRecordId().openObject(OdDb::kForWrite));
        // First the sheet's own viewport, which shows nothing of the model.
        OdDbViewportPtr overall = OdDbViewport::createObject();
        overall->setCenterPoint(OdGePoint3d(90, 40, 0));
        overall->setWidth(180);
        overall->setHeight(80);
        overall->setViewCenter(OdGePoint2d(0, 0));
        overall->setViewHeight(80);
        paper->appendOdDbEntity(overall.get());
        overall->setOn();
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        viewport->setCenterPoint(OdGePoint3d(100, 40, 0));
        viewport->setWidth(80);
        viewport->setHeight(40);
        viewport->setViewCenter(OdGePoint2d(50, 0));
        viewport->setViewHeight(40);
        paper->appendOdDbEntity(viewport.get());
        viewport->setOn();
    }
    CHmPlPreviewEngine engine(sheet.db.get(), sheet.layoutId);
    const QImage& page = engine.GetPageImage();
    // Sheet (x, y) is paper (10 + x, 10 + y) mm from the bottom left, 4 px a mm.
    const auto dark = [&](double x, double y) {
        const QPoint at(int((10 + x) * 4), int((100 - 10 - y) * 4));
        for (int dy = -1; dy <= 1; ++dy)
            if (IsDark(page.pixel(at + QPoint(0, dy))))
                return true;
        return false;
    };
    EXPECT_TRUE(dark(70, 50));
    EXPECT_TRUE(dark(130, 50));
    EXPECT_FALSE(dark(55, 50)) << "left of the viewport's border";
    EXPECT_FALSE(dark(145, 50)) << "right of it";
    EXPECT_TRUE(dark(100, 20)) << "the border itself";
}

// The sheet's preview in a dialog wide enough for the page, fitted.
struct Preview
{
    Sheet sheet;
    CHmPlPreviewEngine engine{sheet.db.get(), sheet.layoutId};
    CHmDlgPlotPreview dialog{&engine, nullptr};
    CHmPlotPreviewScrollArea* canvas = dialog.GetCanvas();

    Preview()
    {
        dialog.resize(1300, 700);
        dialog.show();
        canvas->FitPage();
    }
};

void Mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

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

TEST(PlotPreview, EveryToolBarButtonShowsItsImage)
{
    Sheet sheet;
    CHmPlPreviewEngine engine(sheet.db.get(), sheet.layoutId);
    CHmDlgPlotPreview dialog(&engine, nullptr);
    auto* bar = dialog.findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            continue;
        ++buttons;
        // Drawn, and not a blank square.
        const QImage image = action->icon().pixmap(24, 24).toImage();
        ASSERT_FALSE(image.isNull()) << action->text().toStdString();
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        EXPECT_GT(drawn, 20) << action->text().toStdString();
    }
    EXPECT_EQ(buttons, 6) << "print, pan, zoom, zoom window, zoom original, close";
    // The canvas's own images: the zoom cursor and the page shown when there is none.
    for (const char* path : {":/images/zoomcursor.svg", ":/images/nopreview.svg"})
        EXPECT_FALSE(QPixmap(QString::fromLatin1(path)).isNull()) << path;
}

TEST(PlotPreview, ZoomDragsPastTheCanvasAndWindowZoomKeepThePageUsable)
{
    Preview preview;
    CHmDlgPlotPreview& dialog = preview.dialog;
    CHmPlotPreviewScrollArea* canvas = preview.canvas;
    const QRect fitted = canvas->GetPageRect();
    const QPoint centre = fitted.center();

    // Dragging down by twice the canvas height gives a factor below zero.
    Mouse(canvas, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    const QPoint far(centre.x(), centre.y() + 2 * canvas->height());
    Mouse(canvas, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
    const QRect shrunk = canvas->GetPageRect();
    EXPECT_GE(shrunk.width(), 1);
    EXPECT_GE(shrunk.height(), 1);
    EXPECT_LT(shrunk.width(), fitted.width());
    Mouse(canvas, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);

    // Zoom Original fits again.
    dialog.reset();
    EXPECT_EQ(canvas->GetPageRect(), fitted);

    // A window over the left half doubles the page and ends in zoom mode.
    dialog.window();
    EXPECT_EQ(canvas->GetSelectedMode(), int(CHmPlotPreviewScrollArea::kWindow));
    const QPoint from(fitted.left(), fitted.top());
    const QPoint to(fitted.center().x(), fitted.bottom());
    Mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(canvas, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(canvas->GetPageRect().width(), fitted.width());
    EXPECT_EQ(canvas->GetSelectedMode(), int(CHmPlotPreviewScrollArea::kZoom));
    EXPECT_TRUE(dialog.GetZoomAction()->isChecked());
}

TEST(PlotPreview, WheelNotchesAccumulateAndZoomAboutThePointer)
{
    Preview preview;
    CHmPlotPreviewScrollArea* canvas = preview.canvas;
    const QRect fitted = canvas->GetPageRect();
    CHmMouseWheelAccumulator::instance().setAccumulatedDelta(0, 0);
    const auto wheel = [&](int delta) {
        const QPointF at(fitted.center());
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &event);
    };
    wheel(100);
    EXPECT_EQ(canvas->GetPageRect(), fitted) << "less than a notch waits";
    wheel(150);
    EXPECT_EQ(CHmMouseWheelAccumulator::instance().getAccumulatedDelta(0, 0), 10) << "two notches taken, 10 kept";
    EXPECT_NEAR(double(canvas->GetPageRect().width()), fitted.width() / 0.81, 2.0);
    EXPECT_NEAR(double(canvas->GetPageRect().center().x()), fitted.center().x(), 1.0);
    CHmMouseWheelAccumulator::instance().setAccumulatedDelta(0, 0);
}

} // namespace
