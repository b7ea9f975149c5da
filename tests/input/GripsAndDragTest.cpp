// The pick-first set on the idle drawing view: its grips are drawn and a
// click on one stretches the object, pressing on the selection and dragging
// it moves it (copies it with Ctrl), undo puts things back, the middle
// button pans and the add-on mouse hook gets the clicks it asks for.

#include "InputTestSupport.h"

#include "input/CHmGripOverlay.h"
#include "input/CHmMainTracker.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/HmMouseHook.h"

#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using InputTest::Near;

// Sends synthetic mouse, key and drop events to the idle drawing view and checks the selection,
// the grips and the lines that result. A test adds lines, selects with Click, and then stretches
// by a grip or drags with PressAndDrag. Steps that must happen while a grip edit waits for a point
// are queued before the click that starts it. In the same way DropAt has to come before
// PressAndDrag, because it only installs the runner that performs the drop once a drag begins.
// That runner leaves what it saw in dragData, previewed and previewAt for the test to check
// afterwards.
class GripsAndDrag : public InputTest::InteractiveDocument
{
protected:
    void SetUp() override
    {
        InteractiveDocument::SetUp();
        // With PICKFIRST on, a click on the idle view selects, and with GRIPS on the selected
        // objects show grips. Tests that need either behaviour switched off set the variable to 0
        // themselves.
        SetApp(u"PICKFIRST", 1);
        SetApp(u"GRIPS", 1);
    }
    void TearDown() override
    {
        // The runner and the hook are set through calls that name no document, and the lambdas
        // given to them hold this or references to a test's locals. Both are cleared before the
        // base class tears down, so that no late event can call into objects that are gone.
        CHmMainTracker::SetDragRunner(nullptr);
        HmSetMouseHook(nullptr, 0);
        InteractiveDocument::TearDown();
    }
    void SetApp(const char16_t* name, int value) { services->GetAppVariables()->SetInt(OdString(name), value); }
    CHmMainSelectionSet* PickFirst() const { return CHmDocumentImpl::From(document)->GetMainSelectionSet(); }
    CHmGripOverlay* Overlay() const { return CHmGripOverlay::Of(drawing); }
    // Rounds to whole pixels, so a world point that falls between pixels is clicked up to half a
    // pixel away in each direction.
    QPoint At(const OdGePoint3d& world) const { return view->WorldToDevice(world).toPoint(); }
    void Click(const OdGePoint3d& world)
    {
        // mouseClick sends only a press and a release, so the cursor has to be brought to the
        // point by a move of its own.
        MoveTo(world);
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, At(world));
        QApplication::processEvents();
    }
    // Presses the left button at from and moves the cursor to to with the
    // button held.
    void PressAndDrag(const OdGePoint3d& from, const OdGePoint3d& to)
    {
        QTest::mousePress(drawing, Qt::LeftButton, Qt::NoModifier, At(from));
        const QPointF end = view->WorldToDevice(to);
        // The move is built by hand because QTest::mouseMove cannot say that a button is held. The
        // event names no button as its cause but lists the left one as down, which is what a real
        // drag looks like.
        QMouseEvent move(QEvent::MouseMove, end, drawing->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(drawing, &move);
        QTest::mouseRelease(drawing, Qt::LeftButton, Qt::NoModifier, end.toPoint());
        QApplication::processEvents();
    }
    // Drags end in a drop on the document window at the world point, with
    // the modifiers held.
    void DropAt(const OdGePoint3d& world, Qt::KeyboardModifiers modifiers)
    {
        // Nothing is dropped here: the lambda runs later, while PressAndDrag is at work. It
        // therefore takes the point and the modifiers by value, since the arguments of DropAt are
        // gone by then.
        CHmMainTracker::SetDragRunner([this, world, modifiers](QDrag& drag) {
            dragData = drag.mimeData();
            ASSERT_NE(dragData, nullptr);
            // The drag events go to the document window, not to the drawing inside it, so the
            // position is mapped into the window's coordinates.
            const QPointF at = drawing->mapTo(window, view->WorldToDevice(world));
            const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
            // Qt hands a drop to the widget that took the drag's entry.
            QDragEnterEvent enter(at.toPoint(), actions, drag.mimeData(), Qt::NoButton, modifiers);
            QApplication::sendEvent(window, &enter);
            ASSERT_TRUE(enter.isAccepted());
            // The dragged objects follow the cursor, their base point on it.
            previewed = Overlay()->IsDropShown() ? Overlay()->DropOutlines() : std::vector<CHmOutline>();
            previewAt = Overlay()->DropPoint();
            QDropEvent drop(at, actions, drag.mimeData(), Qt::NoButton, modifiers);
            // No real drag loop settles the action here, so it is chosen by hand as the modifiers
            // would: copy with Ctrl, move without.
            drop.setDropAction(modifiers & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
            QApplication::sendEvent(window, &drop);
            EXPECT_FALSE(Overlay()->IsDropShown());
        });
    }
    std::vector<OdGePoint3d> Starts() const
    {
        // Keeps the order of Lines(), which the tests rely on: originals come first in the order
        // they were added, and a copy comes after them.
        std::vector<OdGePoint3d> starts;
        for (const OdDbLinePtr& line : Lines())
            starts.push_back(line->startPoint());
        return starts;
    }

    // Belongs to the QDrag and goes with it, so after the drag it may be compared with null but
    // not read.
    const QMimeData* dragData = nullptr;
    // Outlines relative to the drag's base point; previewAt has to be added to get the world
    // position.
    std::vector<CHmOutline> previewed;
    OdGePoint3d previewAt;
};

TEST_F(GripsAndDrag, PickedObjectsShowTheirGripsUnlessGripsAreOff)
{
    AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->Grips().empty());
    Click(OdGePoint3d(-30, 10, 0));
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);
    // A line gives three grips in the order start, midpoint, end: for (-40, 10) to (0, 10) the
    // middle one is at x = -20. The index that GripAt returns counts in this order.
    const std::vector<CHmGripOverlay::Grip> grips = Overlay()->Grips();
    ASSERT_EQ(grips.size(), 3u);
    EXPECT_TRUE(Near(grips[0].point, OdGePoint3d(-40, 10, 0)));
    EXPECT_TRUE(Near(grips[1].point, OdGePoint3d(-20, 10, 0)));
    EXPECT_TRUE(Near(grips[2].point, OdGePoint3d(0, 10, 0)));
    // The grip under the cursor: within GRIPSIZE pixels either way.
    ASSERT_TRUE(Overlay()->GripAt(view->WorldToDevice(OdGePoint3d(0, 10, 0)) + QPointF(4, -4)));
    EXPECT_EQ(Overlay()->GripAt(view->WorldToDevice(OdGePoint3d(0, 10, 0)) + QPointF(4, -4))->index, 2u);
    // Four pixels off in both directions still hits the grip, while seven to the right misses it.
    EXPECT_FALSE(Overlay()->GripAt(view->WorldToDevice(OdGePoint3d(0, 10, 0)) + QPointF(7, 0)));
    // The selection itself stays: once GRIPS is 1 again the grips are back without another click.
    SetApp(u"GRIPS", 0);
    EXPECT_TRUE(Overlay()->Grips().empty());
    SetApp(u"GRIPS", 1);
    SetApp(u"GRIPOBJLIMIT", 0);
    EXPECT_EQ(Overlay()->Grips().size(), 3u) << "a limit of 0 shows every grip";
    // Escape empties the set, and its grips go with it.
    QTest::keyClick(drawing, Qt::Key_Escape);
    EXPECT_TRUE(Overlay()->Grips().empty());
}

TEST_F(GripsAndDrag, ClickingAGripStretchesTheLineAndUndoPutsItBack)
{
    AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    Click(OdGePoint3d(-30, 10, 0));
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);
    // The end grip follows the cursor to the picked point; on the way the
    // stretched line is previewed.
    std::vector<CHmOutline> preview;
    // Queued ahead of the click below, because the click on the grip starts a request for a point
    // and the stretch is over by the time Click returns. The preview exists only in between, so it
    // is copied inside the queued step.
    ThenDo([&] {
        MoveTo(OdGePoint3d(10, 20, 0));
        preview = Overlay()->StretchPreview();
        const QPoint at = At(OdGePoint3d(10, 30, 0));
        MoveTo(OdGePoint3d(10, 30, 0));
        QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, at);
    });
    Click(OdGePoint3d(0, 10, 0));
    EXPECT_EQ(stuck, 0);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(Near(Lines()[0]->startPoint(), OdGePoint3d(-40, 10, 0)));
    EXPECT_TRUE(Near(Lines()[0]->endPoint(), OdGePoint3d(10, 30, 0)));
    EXPECT_FALSE(Overlay()->HotGrip());
    ASSERT_EQ(preview.size(), 1u);
    ASSERT_EQ(preview[0].size(), 2u);
    EXPECT_TRUE(Near(preview[0][0], OdGePoint3d(-40, 10, 0)));
    // The preview follows the cursor in whole pixels, hence the wider tolerance.
    EXPECT_TRUE(Near(preview[0][1], OdGePoint3d(10, 20, 0), 0.5));

    // The midpoint grip moves the whole line.
    Click(OdGePoint3d(-30, 10, 0) + (OdGePoint3d(10, 30, 0) - OdGePoint3d(-30, 10, 0)) / 4.0);
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);
    // The line now runs from (-40, 10) to (10, 30), so its midpoint grip is at (-15, 20). Moving
    // that to (-15, 0) shifts both ends by (0, -20), giving (-40, -10) and (10, 10).
    ThenPick(OdGePoint3d(-15, 0, 0));
    Click(OdGePoint3d(-15, 20, 0));
    EXPECT_TRUE(Near(Lines()[0]->startPoint(), OdGePoint3d(-40, -10, 0)));
    EXPECT_TRUE(Near(Lines()[0]->endPoint(), OdGePoint3d(10, 10, 0)));

    // Each grip edit is an undo step of its own: the first _U takes back the move by the midpoint,
    // the second the stretch of the end.
    Type(QStringLiteral("_U\n"));
    EXPECT_TRUE(Near(Lines()[0]->endPoint(), OdGePoint3d(10, 30, 0)));
    Type(QStringLiteral("_U\n"));
    EXPECT_TRUE(Near(Lines()[0]->endPoint(), OdGePoint3d(0, 10, 0)));
    EXPECT_TRUE(Near(Lines()[0]->startPoint(), OdGePoint3d(-40, 10, 0)));
}

TEST_F(GripsAndDrag, TheGripEditCopiesUntilItIsEnded)
{
    AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    Click(OdGePoint3d(-30, 10, 0));
    // The four answers are queued in the order the edit asks for them: C turns on copying, each
    // point adds a stretched copy, and the bare Enter ends the edit. Without that Enter it would
    // go on asking for points.
    ThenType(QStringLiteral("C\n"));
    ThenPick(OdGePoint3d(0, 30, 0));
    ThenPick(OdGePoint3d(0, -30, 0));
    ThenType(QStringLiteral("\n"));
    Click(OdGePoint3d(0, 10, 0));
    EXPECT_EQ(stuck, 0) << Output().toStdString();
    ASSERT_EQ(Lines().size(), 3u) << Output().toStdString();
    EXPECT_TRUE(Near(Lines()[0]->endPoint(), OdGePoint3d(0, 10, 0)));
    EXPECT_TRUE(Near(Lines()[1]->endPoint(), OdGePoint3d(0, 30, 0)));
    EXPECT_TRUE(Near(Lines()[2]->endPoint(), OdGePoint3d(0, -30, 0)));
    EXPECT_TRUE(Output().contains(QStringLiteral("** STRETCH **")));
    // One undo step takes both copies back.
    Type(QStringLiteral("_U\n"));
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(GripsAndDrag, AGripDraggedWithTheButtonHeldStretchesToWhereItIsLetGo)
{
    AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    Click(OdGePoint3d(-30, 10, 0));
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);
    // The press on the start grip waits for the stretch point; the button
    // is held to (-30, 40) and let go there.
    ThenDo([this] {
        const QPointF end = view->WorldToDevice(OdGePoint3d(-30, 40, 0));
        QMouseEvent move(QEvent::MouseMove, end, drawing->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(drawing, &move);
        QTest::mouseRelease(drawing, Qt::LeftButton, Qt::NoModifier, end.toPoint());
    });
    // Only a press is sent here, not a Click, since the release has to come from the queued step
    // at the far end of the drag.
    MoveTo(OdGePoint3d(-40, 10, 0));
    QTest::mousePress(drawing, Qt::LeftButton, Qt::NoModifier, At(OdGePoint3d(-40, 10, 0)));
    QApplication::processEvents();
    EXPECT_EQ(stuck, 0);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(Near(Lines()[0]->startPoint(), OdGePoint3d(-30, 40, 0), 0.5));
    EXPECT_TRUE(Near(Lines()[0]->endPoint(), OdGePoint3d(0, 10, 0)));
}

TEST_F(GripsAndDrag, DraggingTheSelectionMovesItCtrlCopiesItAndUndoRestores)
{
    AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    AddLine(OdGePoint3d(-40, -10, 0), OdGePoint3d(0, -10, 0));
    Click(OdGePoint3d(-30, 10, 0));
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);

    // Pressed on the selected line and dragged by (20, -30): it moves.
    DropAt(OdGePoint3d(-10, -20, 0), Qt::NoModifier);
    PressAndDrag(OdGePoint3d(-30, 10, 0), OdGePoint3d(-10, -20, 0));
    ASSERT_NE(dragData, nullptr);
    ASSERT_EQ(previewed.size(), 1u);
    ASSERT_EQ(previewed[0].size(), 2u);
    // The line was pressed at (-30, 10), so its start lies (-10, 0) from the base point. Added to
    // the cursor at (-10, -20), that gives (-20, -20), the place where the drop then puts it.
    EXPECT_TRUE(Near(previewed[0][0] + (previewAt - OdGePoint3d()), OdGePoint3d(-20, -20, 0), 0.5));
    ASSERT_EQ(Lines().size(), 2u) << Output().toStdString();
    EXPECT_TRUE(Near(Starts()[0], OdGePoint3d(-20, -20, 0))) << Output().toStdString();
    EXPECT_TRUE(Near(Lines()[0]->endPoint(), OdGePoint3d(20, -20, 0)));
    EXPECT_TRUE(Near(Starts()[1], OdGePoint3d(-40, -10, 0)));
    Type(QStringLiteral("_U\n"));
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_TRUE(Near(Starts()[0], OdGePoint3d(-40, 10, 0)));

    // With Ctrl the drop copies; the original stays.
    Click(OdGePoint3d(-30, 10, 0));
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);
    DropAt(OdGePoint3d(-30, 30, 0), Qt::ControlModifier);
    // Dragged by (0, 20), so the copy starts at (-40, 30) and is listed third, after both
    // originals.
    PressAndDrag(OdGePoint3d(-30, 10, 0), OdGePoint3d(-30, 30, 0));
    ASSERT_EQ(Lines().size(), 3u) << Output().toStdString();
    EXPECT_TRUE(Near(Starts()[0], OdGePoint3d(-40, 10, 0)));
    EXPECT_TRUE(Near(Starts()[2], OdGePoint3d(-40, 30, 0)));
    Type(QStringLiteral("_U\n"));
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(GripsAndDrag, ThePressThatChangesTheSelectionStartsNoDrag)
{
    AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    // The runner is installed although no drag is expected: an unwanted drag would set dragData
    // and be noticed below.
    DropAt(OdGePoint3d(-10, -20, 0), Qt::NoModifier);
    PressAndDrag(OdGePoint3d(-30, 10, 0), OdGePoint3d(-10, -20, 0));
    EXPECT_EQ(dragData, nullptr);
    EXPECT_EQ(PickFirst()->GetIds().size(), 1u);
    EXPECT_TRUE(Near(Starts()[0], OdGePoint3d(-40, 10, 0)));
}

TEST_F(GripsAndDrag, TheDragDataNamesTheObjectsByHandle)
{
    const OdDbObjectId line = AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    Click(OdGePoint3d(-30, 10, 0));
    QByteArray entities;
    QString file;
    // This runner only reads the data and drops nothing, so the line stays where it is and the
    // same drag can be repeated further down.
    CHmMainTracker::SetDragRunner([&](QDrag& drag) {
        entities = drag.mimeData()->data(QStringLiteral("ENTITIES"));
        // value(0) gives an empty URL when the list is empty, so a missing file fails the isFile
        // check instead of reading past the end.
        file = drag.mimeData()->urls().value(0).toLocalFile();
        EXPECT_EQ(drag.mimeData()->text(), QStringLiteral("._DROPGEOMETRY"));
        EXPECT_FALSE(drag.mimeData()->data(QStringLiteral("DATABASE")).isEmpty());
    });
    PressAndDrag(OdGePoint3d(-30, 10, 0), OdGePoint3d(-10, -20, 0));
    QDataStream stream(&entities, QIODevice::ReadOnly);
    // Must be the version the drag data was written with, otherwise the list of variants may not
    // be read back correctly.
    stream.setVersion(QDataStream::Qt_4_0);
    QVariantList handles;
    stream >> handles;
    ASSERT_EQ(handles.size(), 1);
    EXPECT_EQ(handles[0].toString(), line.getHandle().ascii().qString());
    ASSERT_TRUE(QFileInfo(file).isFile());
    // The next drag's file takes its place.
    const QString first = file;
    PressAndDrag(OdGePoint3d(-30, 10, 0), OdGePoint3d(-10, -20, 0));
    EXPECT_NE(file, first);
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_FALSE(QFileInfo::exists(first));
}

// Objects dragged from another drawing: the outlines come from the drag's
// file, and a move drop does nothing, its handles naming nothing here.
TEST_F(GripsAndDrag, AMoveFromElsewhereShowsTheFilesObjectsAndMovesNothing)
{
    // The drag will carry the handle of this drawing's own line but name another database. Code
    // that looked at the handle alone would move this line, which the checks after the drop would
    // show.
    const OdDbObjectId own = AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    const QString file = QDir::tempPath() + QStringLiteral("/from-elsewhere.dxf");
    {
        OdDbDatabasePtr other = oddbCreateDatabase();
        OdDbBlockTableRecordPtr space = other->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        space->appendOdDbEntity(line.get());
        line->setStartPoint(OdGePoint3d(100, 100, 0));
        line->setEndPoint(OdGePoint3d(110, 100, 0));
        // INSBASE is the base point of the dragged objects. The line's end at (110, 100) therefore
        // appears in the outlines as (10, 0), relative to (100, 100).
        other->setSysVar(OdString(u"INSBASE"), OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(100, 100, 0)).get());
        // The block record is open for writing until it is released, so it is let go before the
        // database is written out.
        space.release();
        other->writeFile(OdString(file), OdDb::kDxf);
    }
    QMimeData data;
    data.setText(QStringLiteral("._DROPGEOMETRY"));
    data.setUrls({QUrl::fromLocalFile(file)});
    data.setData(QStringLiteral("DATABASE"), "elsewhere/1");
    {
        QByteArray entities;
        QDataStream stream(&entities, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << QVariantList{own.getHandle().ascii().qString()};
        data.setData(QStringLiteral("ENTITIES"), entities);
    }
    const QPointF at = drawing->mapTo(window, view->WorldToDevice(OdGePoint3d(10, -20, 0)));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    ASSERT_TRUE(Overlay()->IsDropShown());
    ASSERT_EQ(Overlay()->DropOutlines().size(), 1u);
    EXPECT_TRUE(Near(Overlay()->DropOutlines()[0][1], OdGePoint3d(10, 0, 0)));
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(window, &drop);
    // Their handles mean nothing here: the drop does nothing and says so.
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(Near(Starts()[0], OdGePoint3d(-40, 10, 0))) << "the handle was followed";
    EXPECT_TRUE(Output().contains(QStringLiteral("nothing was moved"))) << Output().toStdString();
    QFile::remove(file);
}

TEST_F(GripsAndDrag, ShiftClickTakesObjectsOutAndLeavesGripsAlone)
{
    const OdDbObjectId a = AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    const OdDbObjectId b = AddLine(OdGePoint3d(-40, -10, 0), OdGePoint3d(0, -10, 0));
    Click(OdGePoint3d(-30, 10, 0));
    // A plain click adds to the set and does not replace it, so both lines are selected from here
    // on.
    Click(OdGePoint3d(-30, -10, 0));
    ASSERT_EQ(PickFirst()->GetIds().size(), 2u);
    // Shift on a grip: no stretch, nothing waits.
    QTest::mouseClick(drawing, Qt::LeftButton, Qt::ShiftModifier, At(OdGePoint3d(0, 10, 0)));
    EXPECT_EQ(stuck, 0);
    EXPECT_TRUE(Near(Lines()[0]->endPoint(), OdGePoint3d(0, 10, 0)));
    EXPECT_EQ(PickFirst()->GetIds().size(), 2u);
    QTest::mouseClick(drawing, Qt::LeftButton, Qt::ShiftModifier, At(OdGePoint3d(-30, 10, 0)));
    ASSERT_EQ(PickFirst()->GetIds().size(), 1u);
    EXPECT_FALSE(PickFirst()->IsMember(a));
    EXPECT_TRUE(PickFirst()->IsMember(b));
    EXPECT_EQ(Overlay()->Grips().size(), 3u);
}

TEST_F(GripsAndDrag, TheMiddleButtonPansUnlessMbuttonpanIsOff)
{
    // Moves 20 pixels right and 10 up, as device y grows downwards.
    const auto middleDrag = [this] {
        QTest::mousePress(drawing, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
        QMouseEvent move(QEvent::MouseMove, QPointF(120, 90), drawing->mapToGlobal(QPointF(120, 90)), Qt::NoButton,
                         Qt::MiddleButton, Qt::NoModifier);
        QApplication::sendEvent(drawing, &move);
        QTest::mouseRelease(drawing, Qt::MiddleButton, Qt::NoModifier, QPoint(120, 90));
    };
    const OdGePoint2d centre = view->Center();
    middleDrag();
    // 2 pixels a unit: the drawing followed the cursor by (10, 5) units.
    EXPECT_NEAR(view->Center().x, centre.x - 10.0, 1e-9);
    EXPECT_NEAR(view->Center().y, centre.y - 5.0, 1e-9);
    EXPECT_TRUE(PickFirst()->GetIds().empty());
    SetApp(u"MBUTTONPAN", 0);
    const OdGePoint2d moved = view->Center();
    middleDrag();
    EXPECT_NEAR(view->Center().x, moved.x, 1e-9);
    EXPECT_NEAR(view->Center().y, moved.y, 1e-9);
    SetApp(u"MBUTTONPAN", 1);
}

TEST_F(GripsAndDrag, TheMouseHookGetsTheClicksItAsksFor)
{
    AddLine(OdGePoint3d(-40, 10, 0), OdGePoint3d(0, 10, 0));
    std::vector<std::pair<int, OdGePoint3d>> heard;
    // The mask 1 | 4 asks for the left and the middle button; the same numbers arrive as the
    // button argument.
    HmSetMouseHook([&](int button, const OdGePoint3d& world, const OdGePoint3d&) { heard.emplace_back(button, world); },
                   1 | 4);
    // With PICKFIRST on, left clicks select and never reach the hook.
    Click(OdGePoint3d(-30, 10, 0));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(PickFirst()->GetIds().size(), 1u);
    // Empties the selection, so that the later check for an empty set shows that the click with
    // PICKFIRST off selected nothing.
    QTest::keyClick(drawing, Qt::Key_Escape);

    SetApp(u"PICKFIRST", 0);
    Click(OdGePoint3d(-30, 10, 0));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, 1);
    EXPECT_TRUE(Near(heard[0].second, OdGePoint3d(-30, 10, 0), 0.5));
    EXPECT_TRUE(PickFirst()->GetIds().empty());
    // The middle button too; the right one was not asked for.
    QTest::mouseClick(drawing, Qt::MiddleButton, Qt::NoModifier, At(OdGePoint3d(5, 5, 0)));
    QTest::mouseClick(drawing, Qt::RightButton, Qt::NoModifier, At(OdGePoint3d(5, 5, 0)));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, 4);
}

} // namespace
