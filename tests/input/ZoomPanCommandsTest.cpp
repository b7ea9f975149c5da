// The view commands in a document shown in its window: ZOOM in each of its
// forms, typed in one line as a script gives them and answered prompt by
// prompt; ZOOM Previous; PAN and -PAN; bad scales refused and asked again;
// VIEWCTR and VIEWSIZE telling the view; a transparent zoom inside LINE;
// real time with the mouse; and the wheel's steps for ZOOM Previous and
// undo.

#include "InputTestSupport.h"

#include "drawing/OdResBuf.h"
#include "input/CHmMainTracker.h"
#include "kernel/CHmAppVariables.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using InputTest::Near;

namespace {

// Drives the view commands through typed command lines and real mouse events, then judges them by
// the centre and field height the view reports. SetUp draws two lines and records the opening
// field height; the expected heights are mostly fractions of it, and Reset brings the view back to
// it between runs. Answers queued with ThenType, ThenDo or ThenRealTime are handed out while a
// command prompts, so they have to be queued before the Type that starts the command. The last
// tests tie the views to ZOOM Previous and to U.
class ZoomPanCommands : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        AddLine(OdGePoint3d(-50, -20, 0), OdGePoint3d(50, 20, 0));
        // Drawn last, for "Last".
        last = AddLine(OdGePoint3d(20, 5, 0), OdGePoint3d(30, 10, 0));
        startField = view->FieldHeight();
        // The wheel test expects a factor of 1.25 for a delta of 120 under this setting, so a
        // change here needs new numbers there.
        services->GetAppVariables()->SetInt(OdString(u"ZOOMFACTOR"), 60);
        // The accumulator is one shared instance, so a part turn left by an earlier test would add
        // to this test's first turn.
        CHmMouseWheelAccumulator::instance().setAccumulatedDelta(0, 0);
    }

    // A fatal failure in here leaves only this helper; the calling test carries on.
    void Reset() { ASSERT_TRUE(view->SetView(OdGePoint2d(0, 0), startField)); }
    // The cast keeps this from being an integer division: 800 by 600 gives 1.333, not 1.
    double Aspect() const { return double(view->DeviceSize().width()) / view->DeviceSize().height(); }
    OdGePoint2d Centre() const { return view->Center(); }
    double Field() const { return view->FieldHeight(); }
    // Tells only that the box lies inside the view, within 1e-9. A view zoomed far out passes too,
    // so callers also put an upper bound on the field height.
    bool Shows(const OdGeExtents2d& box) const
    {
        const OdGeExtents2d visible = view->VisibleArea();
        return visible.minPoint().x <= box.minPoint().x + 1e-9 && visible.minPoint().y <= box.minPoint().y + 1e-9
            && visible.maxPoint().x >= box.maxPoint().x - 1e-9 && visible.maxPoint().y >= box.maxPoint().y - 1e-9;
    }
    OdGeExtents2d Limits() const
    {
        OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
        const OdGePoint3d low = db->getSysVar(OdString(u"LIMMIN"))->getPoint3d();
        const OdGePoint3d high = db->getSysVar(OdString(u"LIMMAX"))->getPoint3d();
        return OdGeExtents2d(OdGePoint2d(low.x, low.y), OdGePoint2d(high.x, high.y));
    }
    // A command line run once as a script gives it (all answers in the
    // line) and once answered prompt by prompt.
    void RunBothWays(const QString& command, const QStringList& answers, const std::function<void()>& check)
    {
        {
            SCOPED_TRACE("in one line");
            Reset();
            // The answers are joined by spaces, each of which ends an answer. An empty last answer
            // leaves a space before the newline, so the newline itself is the Enter: O, L and an
            // empty string give "ZOOM O L " and then Enter.
            Type(command + QLatin1Char(' ') + answers.join(QLatin1Char(' ')) + QLatin1Char('\n'));
            check();
        }
        {
            SCOPED_TRACE("at the prompts");
            Reset();
            // The answers wait in the queue, each with its own newline, before the command is
            // typed without any.
            for (const QString& answer : answers)
                ThenType(answer + QLatin1Char('\n'));
            Type(command + QLatin1Char('\n'));
            check();
        }
        EXPECT_EQ(stuck, 0) << Output().toStdString();
    }
    // sendEvent delivers the turn before it returns, so a test can read the new view on its next
    // line.
    void Wheel(int delta)
    {
        const QPointF at(view->DeviceSize().width() / 4.0, view->DeviceSize().height() / 4.0);
        QWheelEvent wheel(at, drawing->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(drawing, &wheel);
    }
    // Qt wants the button that caused the event and, apart from it, the buttons down afterwards: a
    // press names the button in both, a move has no button but one held, a release has a button
    // and none held.
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPointF& at)
    {
        QMouseEvent event(type, at, drawing->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(drawing, &event);
    }
    // The move comes in two halves, so a drag's result has to depend on its whole length and not
    // on the number of move events.
    void Drag(const QPointF& from, const QPointF& to)
    {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (from + to) / 2);
        Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
    }
    // Enter at the command's first prompt, then the real-time steps once
    // it runs (the view shows its cursor).
    void ThenRealTime(std::function<void()> steps)
    {
        // The steps are captured by value because they run after this call has returned. What a
        // test's own lambda captures by reference stays alive, since Type returns only when the
        // command is over.
        ThenDo([this, steps] {
            TypeNow(QStringLiteral("\n"));
            // The command begins real time only after it has taken the Enter just typed, so steps
            // run straight away would come too early. The timer looks again every 5 ms from the
            // event loop, and belongs to the drawing widget in case its moment never comes.
            auto* poll = new QTimer(drawing);
            QObject::connect(poll, &QTimer::timeout, poll, [this, poll, steps] {
                const Qt::CursorShape shape = drawing->cursor().shape();
                // Either cursor tells that a real-time command has the mouse; on any other the
                // tick does nothing.
                if (shape != Qt::SizeVerCursor && shape != Qt::OpenHandCursor)
                    return;
                // Stopped before the steps run, so that events handled during them cannot start
                // them a second time. The timer is inside its own signal here, hence deleteLater
                // and not delete.
                poll->stop();
                poll->deleteLater();
                steps();
            });
            poll->start(5);
        });
    }

    OdDbObjectId last;
    double startField = 0.0;
};

} // namespace

// Runs a table of answers, each with a check that reads the view when it is called, so the same
// check serves both ways of typing.
TEST_F(ZoomPanCommands, EveryFormOfZoomGivesItsViewTypedInOneLineOrAtThePrompts)
{
    const double h = startField;
    const double a = Aspect();
    const OdGeExtents2d drawn(OdGePoint2d(-50, -20), OdGePoint2d(50, 20));
    OdGeExtents2d withLimits = drawn;
    withLimits.addExt(Limits());
    // The field height that just holds the box: its own height, or its width divided by the aspect
    // when that is larger. A box 100 by 40 at an aspect of 2 needs max(40, 50) = 50.
    const double boxField =
        std::max(withLimits.maxPoint().y - withLimits.minPoint().y, (withLimits.maxPoint().x - withLimits.minPoint().x) / a);
    const struct
    {
        const char* what;
        QStringList answers;
        std::function<void()> check;
    } cases[] = {
        {"nX magnifies the view", {QStringLiteral("2x")},
         [&] {
             EXPECT_TRUE(Near(OdGePoint3d(Centre().x, Centre().y, 0), OdGePoint3d()));
             EXPECT_NEAR(Field(), h / 2, 1e-9);
         }},
        {"nXP is nX in model space", {QStringLiteral("0.5XP")}, [&] { EXPECT_NEAR(Field(), h * 2, 1e-9); }},
        {"a bare number scales the extents and limits", {QStringLiteral("2")},
         [&] { EXPECT_NEAR(Field(), boxField / 2, 1e-6 * boxField); }},
        {"Scale", {QStringLiteral("S"), QStringLiteral("4X")}, [&] { EXPECT_NEAR(Field(), h / 4, 1e-9); }},
        {"Center with a height", {QStringLiteral("C"), QStringLiteral("10,5"), QStringLiteral("20")},
         [&] {
             // After the centre a bare number is the new field height itself, while the next
             // case's 2X divides the old one.
             EXPECT_NEAR(Centre().x, 10, 1e-9);
             EXPECT_NEAR(Centre().y, 5, 1e-9);
             EXPECT_NEAR(Field(), 20, 1e-9);
         }},
        {"Center with a magnification", {QStringLiteral("C"), QStringLiteral("10,5"), QStringLiteral("2X")},
         [&] {
             EXPECT_NEAR(Centre().x, 10, 1e-9);
             EXPECT_NEAR(Field(), h / 2, 1e-9);
         }},
        {"Window", {QStringLiteral("W"), QStringLiteral("10,10"), QStringLiteral("30,20")},
         [&] {
             // The window from 10,10 to 30,20 has its middle at 20,15 and is 20 by 10. At an
             // aspect of 1.6 the width decides and the field is 12.5; from 2 upwards it is the
             // height, 10.
             EXPECT_NEAR(Centre().x, 20, 1e-9);
             EXPECT_NEAR(Centre().y, 15, 1e-9);
             EXPECT_NEAR(Field(), std::max(10.0, 20.0 / a), 1e-9);
         }},
        {"a first point starts a window", {QStringLiteral("10,10"), QStringLiteral("30,20")},
         [&] {
             EXPECT_NEAR(Centre().x, 20, 1e-9);
             EXPECT_NEAR(Field(), std::max(10.0, 20.0 / a), 1e-9);
         }},
        {"Extents", {QStringLiteral("E")},
         [&] {
             // Measured against the drawn lines alone, without the limits that All adds, and with
             // less than 5 percent to spare.
             EXPECT_TRUE(Shows(drawn));
             EXPECT_LT(Field(), std::max(40.0, 100.0 / a) * 1.05);
         }},
        {"All", {QStringLiteral("A")},
         [&] {
             EXPECT_TRUE(Shows(withLimits));
             EXPECT_LT(Field(), boxField * 1.05);
         }},
        {"Object", {QStringLiteral("O"), QStringLiteral("L"), QString()},
         [&] {
             // "L" picks the short line SetUp draws last and the empty answer ends the selection.
             // Drawing anything after it in SetUp would change the box expected here.
             EXPECT_TRUE(Shows(OdGeExtents2d(OdGePoint2d(20, 5), OdGePoint2d(30, 10))));
             EXPECT_LT(Field(), std::max(5.0, 10.0 / a) * 1.1);
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        RunBothWays(QStringLiteral("ZOOM"), each.answers, each.check);
    }
}

// Three changes (zoom, pan, window) give three steps back, each checked against the view noted on
// the way. The fourth finds none left, keeps the view and says so.
TEST_F(ZoomPanCommands, PreviousGoesBackOverZoomsAndPansNewestFirst)
{
    Type(QStringLiteral("ZOOM 2X\n"));
    const double second = Field();
    Type(QStringLiteral("PAN 0,0 10,0\n"));
    const OdGePoint2d panned = Centre();
    Type(QStringLiteral("ZOOM W 0,0 4,4\n"));
    Type(QStringLiteral("ZOOM P\n"));
    EXPECT_TRUE(Near(OdGePoint3d(Centre().x, Centre().y, 0), OdGePoint3d(panned.x, panned.y, 0)));
    Type(QStringLiteral("ZOOM P\n"));
    EXPECT_NEAR(Centre().x, 0, 1e-9);
    EXPECT_NEAR(Field(), second, 1e-9);
    Type(QStringLiteral("ZOOM P\n"));
    EXPECT_NEAR(Field(), startField, 1e-9);
    Type(QStringLiteral("ZOOM P\n"));
    EXPECT_NEAR(Field(), startField, 1e-9);
    EXPECT_TRUE(Output().contains(QStringLiteral("No previous view saved."))) << Output().toStdString();
}

// Five answers are refused before 2x is taken. "0x", "-2" and "0" are read as scales but are not
// positive, which gives three of the first message; "2q" and "abc" are no scale at all, which
// gives two of the second.
TEST_F(ZoomPanCommands, BadScalesAreRefusedWithAMessageAndAskedAgain)
{
    for (const char* refused : {"0x", "-2", "0", "2q", "abc"})
        ThenType(QString::fromLatin1(refused) + QLatin1Char('\n'));
    ThenType(QStringLiteral("2x\n"));
    Type(QStringLiteral("ZOOM\n"));
    EXPECT_NEAR(Field(), startField / 2, 1e-9);
    EXPECT_EQ(Output().count(QStringLiteral("The scale factor must be a positive number.")), 3)
        << Output().toStdString();
    EXPECT_EQ(Output().count(QStringLiteral("Requires a point, a scale factor (nX or nXP) or an option keyword.")), 2);
    EXPECT_EQ(stuck, 0);

    // The same in the Scale and Center options.
    Reset();
    ThenType(QStringLiteral("S\n"));
    ThenType(QStringLiteral("-1x\n"));
    ThenType(QStringLiteral("3x\n"));
    Type(QStringLiteral("ZOOM\n"));
    EXPECT_NEAR(Field(), startField / 3, 1e-9);
    Reset();
    // The refused -5 and 0x do not throw away the answers typed after them: the prompt asks again
    // and takes 8 as the height.
    Type(QStringLiteral("ZOOM C 0,0 -5 0x 8\n"));
    EXPECT_NEAR(Field(), 8, 1e-9);
    EXPECT_EQ(Output().count(QStringLiteral("Requires a positive height, or a magnification (nX or nXP).")), 2);
}

TEST_F(ZoomPanCommands, PanMovesTheDrawingFromTheBasePointToTheSecond)
{
    RunBothWays(QStringLiteral("PAN"), {QStringLiteral("0,0"), QStringLiteral("10,5")}, [&] {
        // The drawing moves with the displacement, so the view's centre moves against it: from 0,0
        // to 10,5 puts the centre at -10,-5.
        EXPECT_NEAR(Centre().x, -10, 1e-9);
        EXPECT_NEAR(Centre().y, -5, 1e-9);
        EXPECT_NEAR(Field(), startField, 1e-9);
    });
    // Enter at the second point: the base point is the displacement.
    RunBothWays(QStringLiteral("-PAN"), {QStringLiteral("10,5"), QString()}, [&] {
        EXPECT_NEAR(Centre().x, -10, 1e-9);
        EXPECT_NEAR(Centre().y, -5, 1e-9);
    });
}

TEST_F(ZoomPanCommands, ViewVariablesTellTheViewAndStayReadOnly)
{
    // The height is given as a number and not worked out from a magnification, so VIEWSIZE can be
    // compared with 7 exactly.
    Type(QStringLiteral("ZOOM C 12,-3 7\n"));
    OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(document->GetHmDatabase());
    EXPECT_DOUBLE_EQ(db->getSysVar(OdString(u"VIEWSIZE"))->getDouble(), 7.0);
    EXPECT_TRUE(Near(db->getSysVar(OdString(u"VIEWCTR"))->getPoint3d(), OdGePoint3d(12, -3, 0)));
    // The wheel changes them as well.
    Wheel(120);
    EXPECT_NEAR(db->getSysVar(OdString(u"VIEWSIZE"))->getDouble(), Field(), 1e-12);
    EXPECT_NEAR(db->getSysVar(OdString(u"VIEWCTR"))->getPoint3d().x, Centre().x, 1e-12);
    // Setting them is no way to zoom.
    Type(QStringLiteral("SETVAR VIEWSIZE\n"));
    EXPECT_TRUE(Output().contains(QStringLiteral("VIEWSIZE = "))) << Output().toStdString();
    EXPECT_TRUE(Output().contains(QStringLiteral("(read only)")));
}

TEST_F(ZoomPanCommands, ATransparentZoomInsideLineLetsLineGoOn)
{
    ThenType(QStringLiteral("0,0\n"));
    // One line: the zoom's own prompt waits inside the answer given to
    // LINE's, where this fixture hands out no more answers.
    ThenType(QStringLiteral("'ZOOM 2x\n"));
    // ZOOM had its scale on its own line, so this answer belongs to LINE again and the empty one
    // after it ends LINE.
    ThenType(QStringLiteral("10,0\n"));
    ThenType(QStringLiteral("\n"));
    const size_t before = Lines().size();
    Type(QStringLiteral("LINE\n"));
    EXPECT_NEAR(Field(), startField / 2, 1e-9);
    ASSERT_EQ(Lines().size(), before + 1) << Output().toStdString();
    EXPECT_TRUE(Near(Lines().back()->endPoint(), OdGePoint3d(10, 0, 0)));
    EXPECT_EQ(stuck, 0);
}

TEST_F(ZoomPanCommands, RealTimeZoomAndPanFollowTheDragUntilEscapeOrARightClick)
{
    const QPointF middle(view->DeviceSize().width() / 2.0, view->DeviceSize().height() / 2.0);
    // Up by half the view's height doubles the magnification.
    ThenRealTime([&] {
        // The distance is taken from the view's height, so the expected factor of 2 holds for any
        // window size.
        Drag(middle, middle - QPointF(0, view->DeviceSize().height() / 2.0));
        QTest::keyClick(drawing, Qt::Key_Escape);
    });
    Type(QStringLiteral("ZOOM\n"));
    EXPECT_NEAR(Field(), startField / 2, 1e-9);

    // The drawing follows the cursor; a right click ends.
    const OdGePoint2d centre = Centre();
    // Read after the zoom, because the pan's pixels turn into drawing units at the scale in force
    // when it runs.
    const double scale = view->Scale();
    ThenRealTime([&] {
        Drag(middle, middle + QPointF(30, 20));
        Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, middle);
        Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, middle);
    });
    Type(QStringLiteral("PAN\n"));
    // 30 pixels to the right take the centre left by 30 / scale. Device y grows downwards, so 20
    // pixels down take the centre up, hence the plus sign: at a scale of 2 the shifts are -15 and
    // +10.
    EXPECT_NEAR(Centre().x, centre.x - 30 / scale, 1e-9);
    EXPECT_NEAR(Centre().y, centre.y + 20 / scale, 1e-9);
    EXPECT_EQ(stuck, 0);

    // Each run is one step back.
    Type(QStringLiteral("ZOOM P\n"));
    // One Previous takes back the whole drag although it came as two moves.
    EXPECT_NEAR(Centre().x, centre.x, 1e-9);
    Type(QStringLiteral("ZOOM P\n"));
    EXPECT_NEAR(Field(), startField, 1e-9);
}

TEST_F(ZoomPanCommands, ATurnOfTheWheelIsOneStepBackAndNoStepToUndo)
{
    Type(QStringLiteral("LINE 0,0 5,5 \n"));
    const size_t drawn = Lines().size();
    Wheel(120);
    Wheel(120);
    // Two turns divide the field by 1.25 twice, to 0.64 of the start. The single ZOOM P that
    // follows restores it all, so turns in a row count as one step.
    EXPECT_NEAR(Field(), startField / 1.25 / 1.25, 1e-9);
    Type(QStringLiteral("ZOOM P\n"));
    EXPECT_NEAR(Field(), startField, 1e-9);
    // U takes back the line, not the zoom.
    Wheel(-120);
    Type(QStringLiteral("U\n"));
    EXPECT_EQ(Lines().size(), drawn - 1) << Output().toStdString();
}

TEST_F(ZoomPanCommands, UndoTakesBackTheWholeCommandThatATransparentZoomInterrupted)
{
    const size_t before = Lines().size();
    // The zoom takes 2x and LINE goes on with 20,0 and 30,0, which makes three segments: 0 to 10,
    // 10 to 20 and 20 to 30.
    Type(QStringLiteral("LINE 0,0 10,0 'ZOOM 2x 20,0 30,0 \n"));
    ASSERT_EQ(Lines().size(), before + 3) << Output().toStdString();
    Type(QStringLiteral("U\n"));
    // A single U removes the segments drawn before the zoom together with those drawn after it.
    EXPECT_EQ(Lines().size(), before) << Output().toStdString();
}
