// What a selection shows while it is made: the frame of a window (solid,
// blue) or a crossing (dashed, green) follows the cursor to the opposite
// corner, at "Select objects" and from an idle pick alike; the objects found
// are drawn highlighted until the selection ends.

#include "InputTestSupport.h"

#include "drawing/OdEdCommandStack.h"
#include "input/CHmInputTrackers.h"
#include "input/CHmMainTracker.h"
#include "kernel/CHmAppVariables.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class SelectionFeedback : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        services->GetAppVariables()->SetInt(OdString(u"PICKFIRST"), 1);
        a = AddLine(OdGePoint3d(-5, -5, 0), OdGePoint3d(5, 5, 0));
        b = AddLine(OdGePoint3d(20, -10, 0), OdGePoint3d(30, -10, 0));
        odedRegCmds()->addCommand(OdEdFunctionCommand::createObject(
                                      OdString(u"INPUTTESTS"), OdString(u"_SEL"), OdString(u"SEL"), 0,
                                      [this](OdEdCommandContext* context) {
                                          auto* input = dynamic_cast<OdDbUserIO*>(context->userIO());
                                          ASSERT_NE(input, nullptr);
                                          input->select(OdString(u"Select objects: "));
                                          // Asked after the selection ended.
                                          afterSelection = Highlighted();
                                      })
                                      .get());
    }

    // Which of a and b the view draws highlighted once it has painted.
    std::string Highlighted()
    {
        drawing->repaint();
        std::string shown;
        for (const OdDbObjectId& id : {a, b})
            shown += view->IsHighlighted(id) ? '+' : '-';
        return shown;
    }

    // What the frame's edge through the first corner (the cursor's
    // cross-hairs lie on the other) and its inside look like on a grab.
    struct FrameLook
    {
        int window = 0;   // edge pixels in the window colour
        int crossing = 0; // edge pixels in the crossing colour
        int edge = 0;     // edge pixels looked at
        QColor inside;
    };
    FrameLook Look(const QImage& image, const OdGePoint3d& first, const OdGePoint3d& cursor) const
    {
        const qreal ratio = image.devicePixelRatio();
        const QRectF frame = QRectF(view->WorldToDevice(first) * ratio, view->WorldToDevice(cursor) * ratio).normalized();
        FrameLook look;
        const int y = int(std::floor(view->WorldToDevice(first).y() * ratio));
        for (int x = int(frame.left()) + 3; x < int(frame.right()) - 3; ++x) {
            // The cosmetic edge lies on the row of the corner or the next.
            QColor colour = image.pixelColor(x, y);
            if (colour != CHmSelectionFrameTracker::WindowColour() && colour != CHmSelectionFrameTracker::CrossingColour())
                colour = image.pixelColor(x, y + 1);
            ++look.edge;
            if (colour == CHmSelectionFrameTracker::WindowColour())
                ++look.window;
            else if (colour == CHmSelectionFrameTracker::CrossingColour())
                ++look.crossing;
        }
        look.inside = image.pixelColor(QPointF(frame.center().x() + 7, frame.center().y() + 7).toPoint());
        return look;
    }

    OdDbObjectId a, b;
    std::string afterSelection;
};

TEST_F(SelectionFeedback, TheFrameOfAWindowAndOfACrossingFollowsTheCursor)
{
    const QColor background = view->Background();
    struct Case
    {
        const char* title;
        const char* keyword; // empty: a pick beside the objects starts the box
        OdGePoint3d first;
        OdGePoint3d cursor;
        bool crossing;
    };
    const Case cases[] = {
        {"Window, dragged left", "W", OdGePoint3d(40, 30, 0), OdGePoint3d(-40, -30, 0), false},
        {"Crossing, dragged right", "C", OdGePoint3d(-40, -30, 0), OdGePoint3d(40, 30, 0), true},
        {"a pick beside, to the right", "", OdGePoint3d(-40, 30, 0), OdGePoint3d(40, -30, 0), false},
        {"a pick beside, to the left", "", OdGePoint3d(40, 30, 0), OdGePoint3d(-40, -30, 0), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.title);
        QImage during;
        if (*test.keyword)
            ThenType(QString::fromLatin1(test.keyword) + QLatin1Char('\n'));
        ThenPick(test.first);
        ThenDo([&] {
            MoveTo(test.cursor);
            during = drawing->grab().toImage();
            QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(test.cursor).toPoint());
        });
        ThenType(QStringLiteral("\n"));
        Type(QStringLiteral("SEL\n"));
        ASSERT_FALSE(during.isNull());
        const FrameLook look = Look(during, test.first, test.cursor);
        if (test.crossing) {
            // Dashed: in the crossing colour, with gaps.
            EXPECT_EQ(look.window, 0);
            EXPECT_GE(look.crossing, look.edge / 3);
            EXPECT_LT(look.crossing, look.edge);
        } else {
            EXPECT_EQ(look.crossing, 0);
            EXPECT_EQ(look.window, look.edge);
        }
        // Tinted inside: green over blue for a crossing, blue over green for a window.
        EXPECT_NE(look.inside, background);
        if (test.crossing)
            EXPECT_GT(look.inside.green(), look.inside.blue());
        else
            EXPECT_GT(look.inside.blue(), look.inside.green());
        // Gone with the prompt.
        MoveTo(test.cursor);
        const FrameLook after = Look(drawing->grab().toImage(), test.first, test.cursor);
        EXPECT_EQ(after.window + after.crossing, 0);
    }
    EXPECT_EQ(stuck, 0);
}

TEST_F(SelectionFeedback, AnIdleDragShowsTheFrameAndSelectsIntoThePickFirstSet)
{
    const OdGePoint3d first(-40, 30, 0);
    const OdGePoint3d cursor(10, -30, 0);
    QImage during;
    ThenDo([&] {
        MoveTo(cursor);
        during = drawing->grab().toImage();
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(cursor).toPoint());
    });
    // The idle view's own click, as the user gives it.
    MoveTo(first);
    QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, view->WorldToDevice(first).toPoint());
    ASSERT_FALSE(during.isNull());
    const FrameLook look = Look(during, first, cursor);
    EXPECT_EQ(look.window, look.edge);
    EXPECT_EQ(Highlighted(), "+-");
    EXPECT_EQ(stuck, 0);
}

TEST_F(SelectionFeedback, WhatASelectionFoundIsHighlightedUntilItEnds)
{
    std::string whileSelecting;
    ThenType(QStringLiteral("W\n"));
    ThenType(QStringLiteral("-10,-10\n"));
    ThenType(QStringLiteral("10,10\n"));
    ThenDo([&] {
        whileSelecting = Highlighted();
        TypeNow(QStringLiteral("\n"));
    });
    Type(QStringLiteral("SEL\n"));
    EXPECT_EQ(whileSelecting, "+-");
    EXPECT_EQ(afterSelection, "--");
    EXPECT_EQ(Highlighted(), "--");
    EXPECT_EQ(stuck, 0);
}

} // namespace
