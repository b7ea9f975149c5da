// The view widget: it paints the drawing at its own size, zooms with the
// wheel about the cursor and pans with the middle button.

#include "RenderTestDrawing.h"

#include "render/CHmViewWidget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

TEST(ViewWidgetTest, PaintsZoomsAboutTheCursorAndPans)
{
    RenderTest::Drawing d;
    d.Line(OdGePoint3d(-40, 0, 0), OdGePoint3d(40, 0, 0), 1);
    CHmViewWidget widget(std::make_shared<CHmDrawingCache>(d.db.get()));
    widget.resize(200, 100);
    ASSERT_TRUE(widget.View().SetView(OdGePoint2d(0, 0), 50.0)); // 2 pixels a unit

    const QImage shown = widget.grab().toImage();
    EXPECT_EQ(shown.size(), QSize(200, 100));
    EXPECT_EQ(shown.pixel(100, 50) & 0xFFFFFF, 0xFF0000u);

    // One notch up over the point (10, 0) zooms in by a quarter about it.
    const QPointF at = widget.View().WorldToDevice(OdGePoint3d(10, 0, 0));
    QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
    EXPECT_DOUBLE_EQ(widget.View().FieldHeight(), 40.0);
    EXPECT_NEAR(widget.View().WorldToDevice(OdGePoint3d(10, 0, 0)).x(), at.x(), 1e-9);

    // Dragging with the middle button moves the drawing with the cursor.
    const OdGePoint2d before = widget.View().Center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), widget.mapToGlobal(QPointF(50, 50)),
                      Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), widget.mapToGlobal(QPointF(60, 50)), Qt::NoButton,
                     Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(60, 50), widget.mapToGlobal(QPointF(60, 50)),
                        Qt::MiddleButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
    EXPECT_NEAR(widget.View().Center().x, before.x - 10 / widget.View().Scale(), 1e-9);
    EXPECT_DOUBLE_EQ(widget.View().Center().y, before.y);
}

namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Delivers every posted event (repaint requests and the paints they make,
// which are posted too) until a few passes in a row deliver no paint, so
// that what the counter says after it is all there will be.
void DeliverEverything(const PaintCounter& counter)
{
    for (int quiet = 0; quiet < 3;) {
        const int paints = counter.paints;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        quiet = counter.paints == paints ? quiet + 1 : 0;
    }
}

} // namespace

TEST(ViewWidgetTest, RepaintsByItselfOnceForARunOfChangesToTheDrawing)
{
    RenderTest::Drawing d;
    const OdDbObjectId line = d.Line(OdGePoint3d(-40, 0, 0), OdGePoint3d(40, 0, 0), 1);
    auto widget = std::make_unique<CHmViewWidget>(std::make_shared<CHmDrawingCache>(d.db.get()));
    widget->resize(200, 100);
    ASSERT_TRUE(widget->View().SetView(OdGePoint2d(0, 0), 50.0));
    PaintCounter counter;
    widget->installEventFilter(&counter);
    widget->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000));
    DeliverEverything(counter);
    const int before = counter.paints;

    // Changes made outside any command: the widget asks for its repaint, once.
    for (int colour = 2; colour < 12; ++colour) {
        OdDbLinePtr open = line.safeOpenObject(OdDb::kForWrite);
        open->setColorIndex(OdInt16(colour));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 5000));
    DeliverEverything(counter);
    EXPECT_EQ(counter.paints, before + 1);
    EXPECT_NE(widget->View().Image().pixel(100, 50) & 0xFFFFFF, 0xFF0000u);

    // A widget gone hears nothing more.
    widget.reset();
    OdDbLinePtr open = line.safeOpenObject(OdDb::kForWrite);
    open->setColorIndex(OdInt16(3));
    open.release();
    QApplication::processEvents();
}
