// The object snap shown while a point is asked for: near a snap point the
// mode's marker is drawn there and its name is the tool tip; a pick takes
// that very point; away from every snap point, and after the prompt,
// nothing shows.

#include "InputTestSupport.h"

#include "drawing/OdDbCircle.h"
#include "input/CHmInputTrackers.h"
#include "kernel/CHmAppVariables.h"
#include "render/CHmObjectSnap.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The snap's name shown beside the cursor: a label inside the drawing's
// widget, not a window of its own; null while none shows.
const QLabel* ShownTip(const QWidget* drawing)
{
    for (const QLabel* label : drawing->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->isVisible())
            return label;
    return nullptr;
}

class OsnapMarker : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        saved = App(u"OSMODE");
        AddLine(OdGePoint3d(-60, -20, 0), OdGePoint3d(-20, -20, 0));
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(OdGePoint3d(30, 20, 0));
        circle->setRadius(15);
        OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        space->appendOdDbEntity(circle.get());
    }
    void TearDown() override
    {
        SetApp(u"OSMODE", saved);
        InteractiveDocument::TearDown();
    }
    int App(const char16_t* name) const { return services->GetAppVariables()->GetInt(OdString(name)); }
    void SetApp(const char16_t* name, int value) { services->GetAppVariables()->SetInt(OdString(name), value); }

    // Pixels in the marker's colour within the marker's box around a point.
    int MarkerPixels(const QImage& image, const OdGePoint3d& at) const
    {
        const qreal ratio = image.devicePixelRatio();
        const QPointF centre = view->WorldToDevice(at) * ratio;
        const int reach = int((CHmOsnapMarkerTracker::kHalfSize + 2) * ratio);
        int count = 0;
        for (int y = int(centre.y()) - reach; y <= int(centre.y()) + reach; ++y)
            for (int x = int(centre.x()) - reach; x <= int(centre.x()) + reach; ++x)
                if (image.valid(x, y) && image.pixelColor(x, y) == CHmOsnapMarkerTracker::Colour())
                    ++count;
        return count;
    }

    int saved = 0;
};

TEST_F(OsnapMarker, NearASnapPointItsMarkerAndNameShowAndAPickTakesThePoint)
{
    struct Case
    {
        const char* name;
        int osmode;
        OdGePoint3d cursor; // within the aperture (10 pixels, 5 units here)
        OdGePoint3d point;
    };
    const Case cases[] = {
        {"End point", 1, OdGePoint3d(-21.5, -18.5, 0), OdGePoint3d(-20, -20, 0)},
        {"Midpoint", 2, OdGePoint3d(-39, -21, 0), OdGePoint3d(-40, -20, 0)},
        {"Center point", 4, OdGePoint3d(45.5, 20.5, 0), OdGePoint3d(30, 20, 0)},
        {"Quadrant point", 16, OdGePoint3d(44, 21, 0), OdGePoint3d(45, 20, 0)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        SetApp(u"OSMODE", test.osmode);
        const OdGePoint3d away(0, 40, 0);
        QImage before;
        QImage near;
        bool tipAway = true;
        bool tipTakesNothing = false;
        QString tip;
        ThenDo([&] {
            MoveTo(away);
            before = drawing->grab().toImage();
            // Away from the snap the tip is gone.
            tipAway = !QTest::qWaitFor([&] { return !ShownTip(drawing); }, 2000);
            MoveTo(test.cursor);
            near = drawing->grab().toImage();
            const QLabel* shown = ShownTip(drawing);
            tip = shown ? shown->text() : QString();
            // The tip beside the cursor takes no click and no focus: a pick
            // that lands on it reaches the view below.
            tipTakesNothing = shown && shown->testAttribute(Qt::WA_TransparentForMouseEvents)
                              && shown->focusPolicy() == Qt::NoFocus;
            QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(test.cursor).toPoint());
        });
        OdGePoint3d out;
        EXPECT_EQ(io->GetPointRequest(QStringLiteral("\nPoint: "), nullptr, nullptr, out, nullptr, QString(), nullptr),
                  CHmUserIOImpl::kNormal);
        EXPECT_TRUE(InputTest::Near(out, test.point)) << out.x << "," << out.y;
        EXPECT_EQ(MarkerPixels(before, test.point), 0);
        EXPECT_FALSE(tipAway);
        EXPECT_GE(MarkerPixels(near, test.point), 12);
        EXPECT_EQ(tip, QString::fromLatin1(test.name));
        EXPECT_TRUE(tipTakesNothing);
        // Nothing is left once the prompt is over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ShownTip(drawing); }, 2000));
        MoveTo(test.cursor);
        EXPECT_EQ(MarkerPixels(drawing->grab().toImage(), test.point), 0);
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(OsnapMarker, WithSnapsSuppressedNoMarkerShowsAndThePickIsTheCursor)
{
    SetApp(u"OSMODE", 1 | 16384);
    const OdGePoint3d cursor(-21.5, -18.5, 0);
    QImage near;
    ThenDo([&] {
        MoveTo(cursor);
        near = drawing->grab().toImage();
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(cursor).toPoint());
    });
    OdGePoint3d out;
    EXPECT_EQ(io->GetPointRequest(QStringLiteral("\nPoint: "), nullptr, nullptr, out, nullptr, QString(), nullptr),
              CHmUserIOImpl::kNormal);
    EXPECT_EQ(MarkerPixels(near, OdGePoint3d(-20, -20, 0)), 0);
    EXPECT_FALSE(InputTest::Near(out, OdGePoint3d(-20, -20, 0), 0.5));
    EXPECT_EQ(stuck, 0);
}

} // namespace
