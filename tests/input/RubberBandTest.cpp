// The trackers of a waiting prompt drawn over the document's view: the
// rubber line from the base point follows the cursor, and goes with the
// prompt. The line is LINE's, whose next point is asked from the last.

#include "InputTestSupport.h"

#include "render/CHmViewWidget.h"

#include <gtest/gtest.h>

namespace {

class RubberBand : public InputTest::InteractiveDocument
{
protected:
    // Pixels of the view's foreground colour along the device segment.
    int ForegroundAlong(const QImage& image, QPointF from, QPointF to) const
    {
        const QColor foreground = QColor::fromRgb(view->Foreground());
        int hits = 0;
        for (int i = 2; i < 18; ++i) {
            const QPointF at = from + (to - from) * (i / 20.0);
            const QPoint pixel = at.toPoint();
            if (image.valid(pixel) && image.pixelColor(pixel) == foreground)
                ++hits;
        }
        return hits;
    }
    static void Erase(const OdDbObjectId& id)
    {
        OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
        object->erase();
    }
};

TEST_F(RubberBand, TheRubberLineAndTheBoxFollowTheCursorWhileTheirPromptWaits)
{
    const OdGePoint3d base(-30, -20, 0);
    const OdGePoint3d cursor(40, 30, 0);
    const qreal ratio = drawing->grab().devicePixelRatio();
    const QPointF from = view->WorldToDevice(base) * ratio;
    const QPointF to = view->WorldToDevice(cursor) * ratio;
    const QPointF corner = view->WorldToDevice(OdGePoint3d(cursor.x, base.y, 0)) * ratio;
    for (const bool box : {false, true}) {
        QImage during;
        auto grabAndPick = [&] {
            MoveTo(cursor);
            during = drawing->grab().toImage();
            QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(cursor).toPoint());
        };
        if (box) {
            // No command asks for a corner: the request itself.
            ThenDo(grabAndPick);
            OdGePoint3d out;
            const int code = io->GetPointInput(QStringLiteral("\nOther corner: "), nullptr, base, out, nullptr,
                                               QString(), nullptr);
            EXPECT_EQ(code, CHmUserIOImpl::kNormal);
        } else {
            // LINE asks for its next point from the point before.
            ThenType(QStringLiteral("-30,-20\n"));
            ThenDo(grabAndPick);
            ThenType(QStringLiteral("\n"));
            Type(QStringLiteral("LINE\n"));
            ASSERT_EQ(Lines().size(), 1u) << Output().toStdString();
        }
        ASSERT_FALSE(during.isNull());
        // The line runs from the base point to the cursor; the box's edges
        // from the first corner along x, then up to the cursor.
        if (box) {
            EXPECT_GE(ForegroundAlong(during, from, corner), 12) << box;
            EXPECT_GE(ForegroundAlong(during, corner, to), 12) << box;
            EXPECT_LE(ForegroundAlong(during, from, to), 2) << box;
        } else {
            EXPECT_GE(ForegroundAlong(during, from, to), 12) << box;
            Erase(Lines().front()->objectId());
        }
        // The prompt is over: nothing of it is left on the view.
        MoveTo(cursor);
        const QImage after = drawing->grab().toImage();
        EXPECT_LE(ForegroundAlong(after, from, to), 2);
        EXPECT_LE(ForegroundAlong(after, from, corner), 2);
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(RubberBand, APolygonWindowShowsItsOutlineClosedByTheCursor)
{
    const OdGePoint3d first(-30, -20, 0);
    const OdGePoint3d second(40, -20, 0);
    const OdGePoint3d cursor(10, 30, 0);
    QImage during;
    ThenType(QStringLiteral("WP\n"));
    ThenType(QStringLiteral("-30,-20\n"));
    ThenType(QStringLiteral("40,-20\n"));
    ThenDo([&] {
        MoveTo(cursor);
        during = drawing->grab().toImage();
        TypeNow(QStringLiteral("\n")); // the polygon is complete
    });
    ThenType(QStringLiteral("\n")); // no more objects
    Type(QStringLiteral("ERASE\n"));
    ASSERT_FALSE(during.isNull());
    const qreal ratio = during.devicePixelRatio();
    const QPointF a = view->WorldToDevice(first) * ratio;
    const QPointF b = view->WorldToDevice(second) * ratio;
    const QPointF c = view->WorldToDevice(cursor) * ratio;
    EXPECT_GE(ForegroundAlong(during, a, b), 12);
    EXPECT_GE(ForegroundAlong(during, b, c), 12);
    EXPECT_GE(ForegroundAlong(during, c, a), 12);
    EXPECT_EQ(stuck, 0);
}

} // namespace
