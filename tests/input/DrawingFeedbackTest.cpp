// The drawing commands as the program runs them, with their second points
// asked from their base points: what they show while the point waits (a
// rubber line, the circle, the arc, the moved objects), ortho and polar
// tracking holding the picked point to the base point, and the values they
// refuse.

#include "InputTestSupport.h"

#include "drawing/OdDbArc.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbPolyline.h"
#include "input/HmInputVariables.h"
#include "kernel/CHmAppVariables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using InputTest::Near;

class DrawingFeedback : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        // Polar tracking on every 90 degrees, ortho off: the program's defaults.
        SetAppInt(u"DYNASNAP", HmInputAppInt(u"DYNASNAP", 0) | 0x8);
        SetAppReal(u"POLARANG", 90.0);
        SetOrtho(0);
        SetAppInt(u"OSMODE", 0);
    }

    void SetAppInt(const char16_t* name, int value) { services->GetAppVariables()->SetInt(OdString(name), value); }
    void SetAppReal(const char16_t* name, double value)
    {
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtDouble, value);
        services->GetAppVariables()->SetValue(OdString(name), item.get());
    }
    void SetOrtho(int value)
    {
        OdResBufPtr item = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value));
        Db()->setSysVar(OdString(u"ORTHOMODE"), item.get());
    }
    OdDbDatabase* Db() const { return dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()); }

    // Whether the view shows the foreground colour at the world point (or a
    // pixel beside it: curves are drawn as chains of short lines).
    bool ShownAt(const QImage& image, const OdGePoint3d& world) const
    {
        const QColor foreground = QColor::fromRgb(view->Foreground());
        const QPoint at = (view->WorldToDevice(world) * image.devicePixelRatio()).toPoint();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(at + QPoint(dx, dy)) && image.pixelColor(at + QPoint(dx, dy)) == foreground)
                    return true;
        return false;
    }

    template <class Entity>
    std::vector<OdSmartPtr<Entity>> All() const
    {
        std::vector<OdSmartPtr<Entity>> found;
        OdDbBlockTableRecordPtr space = Db()->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
            if (OdSmartPtr<Entity> entity = Entity::cast(it->entity().get()))
                found.push_back(entity);
        return found;
    }
};

TEST_F(DrawingFeedback, EachCommandShowsWhatItWouldMakeWithThePointAtTheCursor)
{
    // The cursor never stands on a point checked, nor on its cross-hairs.
    struct Case
    {
        const char* command;
        std::vector<const char*> before; // answers before the point that waits
        OdGePoint3d cursor;
        std::vector<OdGePoint3d> shown;  // on the preview while it waits
        std::vector<OdGePoint3d> hidden; // not drawn while it waits
    } cases[] = {
        // The rubber line from the last point.
        {"LINE", {"-30,-20"}, OdGePoint3d(40, 30, 0),
         {OdGePoint3d(-16, -10, 0), OdGePoint3d(12, 10, 0), OdGePoint3d(26, 20, 0)}, {OdGePoint3d(12, -10, 0)}},
        // The circle of the radius at the cursor, with the rubber line.
        {"CIRCLE", {"0,0"}, OdGePoint3d(30, 40, 0),
         {OdGePoint3d(50, 0, 0), OdGePoint3d(0, -50, 0), OdGePoint3d(-40, 30, 0), OdGePoint3d(15, 20, 0)},
         {OdGePoint3d(40, 0, 0)}},
        // The arc through the start, the second point and the cursor.
        {"ARC", {"-40,0", "0,40"}, OdGePoint3d(40, 0, 0),
         {OdGePoint3d(40 * std::cos(M_PI / 4), 40 * std::sin(M_PI / 4), 0),
          OdGePoint3d(-40 * std::cos(M_PI / 3), 40 * std::sin(M_PI / 3), 0)},
         {OdGePoint3d(0, -40, 0)}},
        // An arc segment of a polyline, leaving along the last segment.
        {"PLINE", {"-40,0", "0,0", "A"}, OdGePoint3d(20, 20, 0),
         {OdGePoint3d(20 * std::sin(M_PI / 4), 20 - 20 * std::cos(M_PI / 4), 0)}, {OdGePoint3d(0, 10, 0)}},
    };
    for (const Case& test : cases) {
        QImage during;
        for (const char* answer : test.before)
            ThenType(QString::fromLatin1(answer) + QLatin1Char('\n'));
        ThenDo([&] {
            MoveTo(test.cursor);
            during = drawing->grab().toImage();
            TypeNow(QStringLiteral("^C"));
        });
        Type(QString::fromLatin1(test.command) + QLatin1Char('\n'));
        ASSERT_FALSE(during.isNull()) << test.command;
        for (const OdGePoint3d& point : test.shown)
            EXPECT_TRUE(ShownAt(during, point)) << test.command << " " << point.x << "," << point.y;
        for (const OdGePoint3d& point : test.hidden)
            EXPECT_FALSE(ShownAt(during, point)) << test.command << " " << point.x << "," << point.y;
        // Cancelled: the preview went with the prompt and nothing was made.
        MoveTo(test.cursor);
        const QImage after = drawing->grab().toImage();
        for (const OdGePoint3d& point : test.shown)
            EXPECT_FALSE(ShownAt(after, point)) << test.command << " " << point.x << "," << point.y;
    }
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(stuck, 0);
}

TEST_F(DrawingFeedback, MoveDragsTheSelectedObjectsFromTheBasePointToTheCursor)
{
    AddLine(OdGePoint3d(-40, -40, 0), OdGePoint3d(-20, -30, 0));
    const OdGePoint3d cursor(5, 20, 0);
    QImage during;
    ThenType(QStringLiteral("L\n")); // the last object
    ThenType(QStringLiteral("\n"));
    ThenType(QStringLiteral("-40,-40\n"));
    ThenDo([&] {
        MoveTo(cursor);
        during = drawing->grab().toImage();
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(cursor).toPoint());
    });
    Type(QStringLiteral("MOVE\n"));
    ASSERT_FALSE(during.isNull());
    // The ghost of the line where it goes, the line where it is, and the
    // rubber line from the base point.
    EXPECT_TRUE(ShownAt(during, OdGePoint3d(15, 25, 0)));
    EXPECT_TRUE(ShownAt(during, OdGePoint3d(21, 28, 0)));
    EXPECT_TRUE(ShownAt(during, OdGePoint3d(-30, -35, 0)));
    EXPECT_TRUE(ShownAt(during, OdGePoint3d(-17.5, -10, 0)));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << Output().toStdString();
    EXPECT_TRUE(Near(lines[0]->startPoint(), cursor, 0.5)) << lines[0]->startPoint().x;
    const OdGeVector3d along = lines[0]->endPoint() - lines[0]->startPoint();
    EXPECT_NEAR(along.x, 20.0, 1e-9);
    EXPECT_NEAR(along.y, 10.0, 1e-9);
    EXPECT_EQ(stuck, 0);
}

TEST_F(DrawingFeedback, OrthoAndPolarTrackingHoldThePickedPointToTheBasePoint)
{
    struct Case
    {
        int ortho;
        double polarAngle; // 0: polar tracking off
        OdGePoint3d first;
        OdGePoint3d picked;
        OdGePoint3d made; // the line's end
    } cases[] = {
        {1, 0, OdGePoint3d(0, 0, 0), OdGePoint3d(30, 10, 0), OdGePoint3d(30, 0, 0)},
        {1, 0, OdGePoint3d(0, 0, 0), OdGePoint3d(-10, -35, 0), OdGePoint3d(0, -35, 0)},
        {0, 45, OdGePoint3d(0, 0, 0), OdGePoint3d(30, 29, 0), OdGePoint3d(29.5, 29.5, 0)},
        {0, 45, OdGePoint3d(0, 0, 0), OdGePoint3d(30, 12, 0), OdGePoint3d(30, 12, 0)}, // off every ray
        {0, 90, OdGePoint3d(0, 0, 0), OdGePoint3d(-30, 2, 0), OdGePoint3d(-30, 0, 0)},
        {0, 0, OdGePoint3d(0, 0, 0), OdGePoint3d(-30, 2, 0), OdGePoint3d(-30, 2, 0)},
    };
    for (const Case& test : cases) {
        SetOrtho(test.ortho);
        const int dynasnap = HmInputAppInt(u"DYNASNAP", 0);
        SetAppInt(u"DYNASNAP", test.polarAngle > 0 ? (dynasnap | 0x8) : (dynasnap & ~0x8));
        if (test.polarAngle > 0)
            SetAppReal(u"POLARANG", test.polarAngle);
        ThenType(QStringLiteral("%1,%2\n").arg(test.first.x).arg(test.first.y));
        ThenPick(test.picked);
        ThenType(QStringLiteral("\n"));
        Type(QStringLiteral("LINE\n"));
        const auto lines = Lines();
        ASSERT_FALSE(lines.empty());
        // Picks land on whole pixels: half a unit at 2 pixels a unit.
        EXPECT_NEAR(lines.back()->endPoint().x, test.made.x, 0.5) << test.ortho << " " << test.polarAngle;
        EXPECT_NEAR(lines.back()->endPoint().y, test.made.y, 0.5) << test.ortho << " " << test.polarAngle;
        if (test.ortho) {
            const OdGeVector3d along = lines.back()->endPoint() - lines.back()->startPoint();
            EXPECT_TRUE(along.x == 0.0 || along.y == 0.0) << along.x << "," << along.y;
        }
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(DrawingFeedback, CircleTakesItsRadiusFromOnePickAndRefusesSizesThatAreNone)
{
    // One pick after the centre: the radius to it.
    ThenType(QStringLiteral("0,0\n"));
    ThenPick(OdGePoint3d(30, 40, 0));
    Type(QStringLiteral("CIRCLE\n"));
    auto circles = All<OdDbCircle>();
    ASSERT_EQ(circles.size(), 1u) << Output().toStdString();
    EXPECT_NEAR(circles[0]->radius(), 50.0, 0.5);
    EXPECT_EQ(stuck, 0);

    // Zero, a negative size and Enter are refused and asked again; the
    // command goes on to the size given next.
    struct Case
    {
        std::vector<const char*> answers;
        double radius;
        const char* message;
    } cases[] = {
        {{"0", "5"}, 5.0, "Value must be positive and nonzero."},
        {{"-5", "7"}, 7.0, "Value must be positive and nonzero."},
        {{"", "3"}, 3.0, "Requires valid numeric distance or second point, or option keyword."},
        {{"D", "0", "8"}, 4.0, "Value must be positive and nonzero."},
    };
    for (const Case& test : cases) {
        const int before = waits;
        frame->commandWindow.output.clear();
        ThenType(QStringLiteral("10,10\n"));
        for (const char* answer : test.answers)
            ThenType(QString::fromLatin1(answer) + QLatin1Char('\n'));
        Type(QStringLiteral("CIRCLE\n"));
        circles = All<OdDbCircle>();
        ASSERT_FALSE(circles.empty());
        EXPECT_DOUBLE_EQ(circles.back()->radius(), test.radius) << test.answers.front();
        EXPECT_TRUE(Output().contains(QString::fromLatin1(test.message))) << Output().toStdString();
        EXPECT_EQ(waits - before, int(test.answers.size()) + 1) << test.answers.front();
    }

    // In a script the refused size is answered by the next value and the
    // rest of the script runs.
    const size_t lines = Lines().size();
    Type(QStringLiteral("CIRCLE 0,0 -5 6 LINE 1,1 2,2 \n"));
    EXPECT_DOUBLE_EQ(All<OdDbCircle>().back()->radius(), 6.0);
    EXPECT_EQ(Lines().size(), lines + 1);
    EXPECT_EQ(stuck, 0);
}

TEST_F(DrawingFeedback, APolylineDrawsArcSegmentsThatLeaveAlongTheLastSegment)
{
    Type(QStringLiteral("PLINE 0,0 10,0 A 20,10 L 20,20 \n"));
    const auto polylines = All<OdDbPolyline>();
    ASSERT_EQ(polylines.size(), 1u) << Output().toStdString();
    ASSERT_EQ(polylines[0]->numVerts(), 4u);
    // A quarter circle turning left from the x axis, then a line on.
    EXPECT_DOUBLE_EQ(polylines[0]->getBulgeAt(0), 0.0);
    EXPECT_NEAR(polylines[0]->getBulgeAt(1), std::tan(M_PI / 8), 1e-12);
    EXPECT_DOUBLE_EQ(polylines[0]->getBulgeAt(2), 0.0);
    EXPECT_EQ(stuck, 0);
}

} // namespace
