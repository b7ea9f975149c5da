// The application's view extensions: what they answer of the view of a
// viewport entity, a viewport or view table record and a graphics view; the
// eye coordinates and twist they share; and zooming to what a view shows.

#include "host/CHmAbstractViewPE.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

::testing::AssertionResult Near(const OdGePoint3d& a, const OdGePoint3d& b, double eps = 1e-9)
{
    // The check is written as a pass for small distances, so a point with a NaN coordinate
    // compares false and ends in the failure message below.
    if (a.distanceTo(b) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

::testing::AssertionResult Near(const OdGeVector3d& a, const OdGeVector3d& b, double eps = 1e-9)
{
    // Vectors are compared as points reached from the origin, so length counts as well as
    // direction: (0, 0, 1) is not near (0, 0, 2).
    return Near(OdGePoint3d::kOrigin + a, OdGePoint3d::kOrigin + b, eps);
}

// Counts what the view extension tells a graphics view's window.
class CountingGate : public CHmGsViewGate
{
public:
    void OnViewChanged(OdGsView* view) override
    {
        // Counting the calls, rather than setting a flag, lets a test tell one notice for a change
        // from two.
        ++changes;
        last = view;
    }
    int changes = 0;
    OdGsView* last = nullptr;
};

// A graphics view that keeps its camera and answers fixed extents.
class FakeGsView : public OdGsView
{
public:
    OdRxObjectPtr queryX(const OdRxClass* protocolClass) const override
    {
        // A view with a gate hands it out for the gate protocol alone. Other protocols, and the
        // gate protocol while no gate is set, go through the normal lookup, which is how the
        // extension attached to OdGsView is still found.
        if (gate && protocolClass == CHmGsViewGate::desc())
            return OdRxObjectPtr(gate);
        return OdGsView::queryX(protocolClass);
    }
    OdGePoint3d position() const override { return m_position; }
    OdGePoint3d target() const override { return m_target; }
    OdGeVector3d upVector() const override { return m_up; }
    double fieldWidth() const override { return m_width; }
    double fieldHeight() const override { return m_height; }
    bool isPerspective() const override { return m_projection == kPerspective; }
    // The lens length is fixed and setting it does nothing, so no test can draw conclusions about
    // lens handling from this fake.
    double lensLength() const override { return 50.0; }
    void setLensLength(double) override {}
    void setView(const OdGePoint3d& position, const OdGePoint3d& target, const OdGeVector3d& upVector,
                 double fieldWidth, double fieldHeight, Projection projection) override
    {
        // The camera is stored exactly as received, with nothing normalised or corrected, so what
        // a test reads back is what the extension computed.
        m_position = position;
        m_target = target;
        m_up = upVector;
        m_width = fieldWidth;
        m_height = fieldHeight;
        m_projection = projection;
    }
    RenderMode mode() const override { return m_mode; }
    void setMode(RenderMode mode) override { m_mode = mode; }
    bool viewExtents(OdGeExtents3d& extents) const override
    {
        // The extents are copied out even when they are invalid; the return value says whether
        // they may be used. A view whose extents were never set thus reports that it has nothing
        // to show.
        extents = shown;
        return shown.isValidExtents();
    }

    // Not owned. The test that sets it must keep the gate alive as long as the view can be asked
    // for it.
    CountingGate* gate = nullptr;
    OdGeExtents3d shown;
    // The starting camera sits one unit above the origin and looks down on it, with world y up and
    // a field of 4 by 3. Its direction, position minus target, is therefore (0, 0, 1).
    OdGePoint3d m_position{0, 0, 1};
    OdGePoint3d m_target;
    OdGeVector3d m_up{0, 1, 0};
    double m_width = 4;
    double m_height = 3;
    Projection m_projection = kParallel;
    RenderMode m_mode = k2DOptimized;
};

// Fixture that attaches the four extension objects to the classes they serve for the length of one
// test. Class descriptions are shared by the whole process while the extensions are members of the
// fixture, so whatever SetUp attaches must be detached again before the fixture is destroyed.
class ViewProtocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application's classes are registered before any of their objects is attached;
        // TearDown goes through the same steps backwards.
        CHmGsViewGate::rxInit();
        CHmAbstractViewPE::rxInit();
        CHmAbstractViewportPE::rxInit();
        CHmAbstractViewportTableRecordPE::rxInit();
        CHmAbstractViewTableRecordPE::rxInit();
        for (const Attached& a : attached())
            a.subject->addX(a.protocol, a.extension);
    }
    void TearDown() override
    {
        // Detaching comes first, while the protocol classes are still registered. An entry left
        // behind would point at a member of a fixture that is gone by the time the next test looks
        // up a view.
        for (const Attached& a : attached())
            a.subject->delX(a.protocol);
        CHmAbstractViewTableRecordPE::rxUninit();
        CHmAbstractViewportTableRecordPE::rxUninit();
        CHmAbstractViewportPE::rxUninit();
        CHmAbstractViewPE::rxUninit();
        CHmGsViewGate::rxUninit();
    }

    // One attachment: the class being extended, the protocol it is asked for, and the object that
    // answers. All three are plain pointers and own nothing.
    struct Attached
    {
        OdRxClass* subject;
        OdRxClass* protocol;
        OdRxObject* extension;
    };
    // The one table that both SetUp and TearDown walk, so that attaching and detaching cannot
    // drift apart; a new attachment belongs here and nowhere else. It is built anew for each call,
    // but the addresses in it are those of the same members.
    std::vector<Attached> attached()
    {
        // The three drawing classes appear under both protocols with the same object, since their
        // extensions answer for either. The graphics view appears under the general view protocol
        // only.
        return {{OdGsView::desc(), OdAbstractViewPE::desc(), &viewPE},
                {OdDbViewport::desc(), OdDbAbstractViewportData::desc(), &viewportPE},
                {OdDbViewportTableRecord::desc(), OdDbAbstractViewportData::desc(), &viewportRecordPE},
                {OdDbViewTableRecord::desc(), OdDbAbstractViewportData::desc(), &viewRecordPE},
                {OdDbViewport::desc(), OdAbstractViewPE::desc(), &viewportPE},
                {OdDbViewportTableRecord::desc(), OdAbstractViewPE::desc(), &viewportRecordPE},
                {OdDbViewTableRecord::desc(), OdAbstractViewPE::desc(), &viewRecordPE}};
    }

    // A drawing with a line from (0, 0) to (10, 5) in model space.
    OdDbDatabasePtr DrawingWithLine()
    {
        OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
        // Model space is opened for write only within this function; the pointer lets go of it on
        // return, before a test measures the drawing.
        OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(0, 0, 0));
        line->setEndPoint(OdGePoint3d(10, 5, 0));
        model->appendOdDbEntity(line);
        return db;
    }

    // A plan view record of the given class, in the drawing's table when a
    // drawing is given.
    template <class Record>
    OdSmartPtr<Record> PlanRecord(OdDbDatabase* db, OdDbObjectId tableId, const char* name)
    {
        // The record looks straight down with a square field of 10 by 10, so tests that change
        // nothing else can reckon with a proportion of 1.
        OdSmartPtr<Record> record = Record::createObject();
        record->setName(OdString(name));
        record->setViewDirection(OdGeVector3d(0, 0, 1));
        record->setHeight(10);
        record->setWidth(10);
        // An extension is handed the record alone, so being in a table is what leads it to a
        // drawing. Without a drawing the table id is not used and the record stays on its own,
        // which is the case of a view with nothing to measure.
        if (db) {
            OdDbSymbolTablePtr table = tableId.safeOpenObject(OdDb::kForWrite);
            table->add(record);
        }
        return record;
    }

    // The tests compare the addresses of these members with what a lookup returns, to prove which
    // extension answered.
    OdStaticRxObject<CHmAbstractViewPE> viewPE;
    OdStaticRxObject<CHmAbstractViewportPE> viewportPE;
    OdStaticRxObject<CHmAbstractViewportTableRecordPE> viewportRecordPE;
    OdStaticRxObject<CHmAbstractViewTableRecordPE> viewRecordPE;
};

TEST_F(ViewProtocol, EachKindOfViewFindsItsOwnExtension)
{
    OdDbViewportPtr viewport = OdDbViewport::createObject();
    OdDbViewportTableRecordPtr viewportRecord = OdDbViewportTableRecord::createObject();
    OdDbViewTableRecordPtr viewRecord = OdDbViewTableRecord::createObject();
    OdStaticRxObject<FakeGsView> gsView;
    // The lookup goes by the class of the object and the protocol asked for, so one viewport gives
    // the same extension under both protocols.
    EXPECT_EQ(OdAbstractViewPE::cast(viewport.get()).get(), &viewportPE);
    EXPECT_EQ(OdDbAbstractViewportData::cast(viewport.get()).get(), &viewportPE);
    EXPECT_EQ(OdAbstractViewPE::cast(viewportRecord.get()).get(), &viewportRecordPE);
    EXPECT_EQ(OdDbAbstractViewportData::cast(viewRecord.get()).get(), &viewRecordPE);
    // The fake view declares no class description of its own, so it is served by the extension
    // attached to OdGsView.
    EXPECT_EQ(OdAbstractViewPE::cast(&gsView).get(), &viewPE);
    // A graphics view is no viewport of a drawing.
    EXPECT_TRUE(OdDbAbstractViewportData::cast(&gsView).isNull());
    // An entity that shows no view gets a null pointer from the lookup rather than an exception,
    // so callers have to test the result.
    EXPECT_TRUE(OdAbstractViewPE::cast(OdDbLine::createObject().get()).isNull());
    EXPECT_TRUE(viewportRecordPE.isKindOf(OdDbAbstractViewportData::desc()));
}

TEST_F(ViewProtocol, RecordsAnswerTheViewTheyKeep)
{
    OdDbViewportTableRecordPtr viewportRecord = OdDbViewportTableRecord::createObject();
    OdDbViewTableRecordPtr viewRecord = OdDbViewTableRecord::createObject();
    // Both record classes are run through their common base, which proves that the extension is
    // picked by the actual class and not by the type of the pointer.
    for (OdDbAbstractViewTableRecord* record :
         {static_cast<OdDbAbstractViewTableRecord*>(viewportRecord.get()),
          static_cast<OdDbAbstractViewTableRecord*>(viewRecord.get())}) {
        SCOPED_TRACE(record->isA()->name().qString().toStdString());
        record->setCenterPoint(OdGePoint2d(3, 4));
        // Height is set before width because a viewport record keeps its width as a proportion of
        // the height; a height set afterwards would carry the width along with it.
        record->setHeight(10);
        record->setWidth(20);
        record->setTarget(OdGePoint3d(1, 2, 3));
        // The length of 2 is deliberate: the extension has to return the direction as stored, not
        // a unit vector.
        record->setViewDirection(OdGeVector3d(0, 0, 2));
        record->setViewTwist(0);
        record->setLensLength(35);
        record->setRenderMode(OdDbAbstractViewTableRecord::kHiddenLine);

        OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record);
        ASSERT_FALSE(pe.isNull());
        EXPECT_TRUE(Near(pe->target(record), OdGePoint3d(1, 2, 3)));
        EXPECT_TRUE(Near(pe->direction(record), OdGeVector3d(0, 0, 2)));
        EXPECT_TRUE(Near(pe->upVector(record), OdGeVector3d(0, 1, 0)));
        EXPECT_DOUBLE_EQ(pe->fieldWidth(record), 20);
        EXPECT_DOUBLE_EQ(pe->fieldHeight(record), 10);
        EXPECT_EQ(pe->viewOffset(record), OdGeVector2d(3, 4));
        EXPECT_DOUBLE_EQ(pe->lensLength(record), 35);
        EXPECT_FALSE(pe->isPerspective(record));
        // The record and the protocol have separate enumerations for the render mode, so this and
        // the setter below check the translation in both directions.
        EXPECT_EQ(pe->renderMode(record), OdAbstractViewPE::kHiddenLine);
        EXPECT_NEAR(pe->viewTwist(record), 0.0, 1e-12);

        pe->setRenderMode(record, OdAbstractViewPE::kGouraudShaded);
        EXPECT_EQ(record->renderMode(), OdDbAbstractViewTableRecord::kGouraudShaded);
    }
}

TEST_F(ViewProtocol, SettingARecordsViewStoresEveryPart)
{
    OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::createObject();
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record.get());
    const OdGeVector3d direction(1, -1, 1);
    // setView takes no twist, only an up vector. One made for a twist of 0.25 must therefore come
    // back as 0.25 in the record, worked out from the up vector and the direction.
    const OdGeVector3d up = OdAbstractViewPE::upVectorOf(direction, 0.25);
    pe->setView(record.get(), OdGePoint3d(7, 8, 9), direction, up, 30, 12, false, OdGeVector2d(-1, 2));
    EXPECT_TRUE(Near(record->target(), OdGePoint3d(7, 8, 9)));
    // Only the sense of the direction is checked here, so its stored length is left open.
    EXPECT_TRUE(record->viewDirection().isCodirectionalTo(direction));
    EXPECT_NEAR(record->viewTwist(), 0.25, 1e-9);
    EXPECT_NEAR(record->height(), 12, 1e-9);
    EXPECT_NEAR(record->width(), 30, 1e-9) << "a viewport record keeps the width as a proportion";
    EXPECT_EQ(record->centerPoint(), OdGePoint2d(-1, 2));
    EXPECT_TRUE(Near(pe->upVector(record.get()), up));
}

TEST_F(ViewProtocol, TwistAndUpVectorTurnIntoEachOther)
{
    // Seen from above, from the front, obliquely, from below, and barely off the vertical. In the
    // last case the cross product of world z and the direction is only 0.001 long, where a
    // careless choice of axes would lose its accuracy.
    const OdGeVector3d directions[] = {{0, 0, 1}, {0, -1, 0}, {1, -1, 1}, {0, 0, -1}, {0.001, 0, 1}};
    // The twists lie between 0 and a full turn, and the answer is expected in that range too: 5.5
    // has to return as 5.5, not as the equal angle of about -0.78.
    const double twists[] = {0.0, 0.5, M_PI, 5.5};
    for (const OdGeVector3d& direction : directions)
        for (double twist : twists) {
            SCOPED_TRACE(testing::Message() << direction.x << "," << direction.y << "," << direction.z << " twist "
                                            << twist);
            const OdGeVector3d up = OdAbstractViewPE::upVectorOf(direction, twist);
            EXPECT_NEAR(up.length(), 1.0, 1e-12);
            EXPECT_NEAR(up.dotProduct(direction), 0.0, 1e-12);
            EXPECT_NEAR(OdAbstractViewPE::twistOf(direction, up), twist, 1e-9);
            // Up vectors of any length, and tilted along the direction, mean the same.
            EXPECT_NEAR(OdAbstractViewPE::twistOf(direction, up * 3 + direction * 2), twist, 1e-9);
        }
}

TEST_F(ViewProtocol, EyeCoordinatesFollowTargetDirectionAndTwist)
{
    OdDbViewTableRecordPtr record = OdDbViewTableRecord::createObject();
    record->setTarget(OdGePoint3d(5, 5, 0));
    record->setViewDirection(OdGeVector3d(0, 0, 1));
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record.get());

    struct Case
    {
        double twist;
        OdGeVector3d eyeX, eyeY;
    };
    // A positive twist turns the picture counter-clockwise: world x then
    // points up the screen.
    const Case cases[] = {{0, {1, 0, 0}, {0, 1, 0}}, {M_PI / 2, {0, -1, 0}, {1, 0, 0}}, {M_PI, {-1, 0, 0}, {0, -1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twist);
        record->setViewTwist(c.twist);
        const OdGeMatrix3d eyeToWorld = pe->eyeToWorld(record.get());
        // The origin of eye coordinates is the target, so the matrix must carry it to (5, 5, 0)
        // whatever the twist.
        EXPECT_TRUE(Near(eyeToWorld * OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)));
        EXPECT_TRUE(Near(eyeToWorld * OdGeVector3d(1, 0, 0), c.eyeX));
        EXPECT_TRUE(Near(eyeToWorld * OdGeVector3d(0, 1, 0), c.eyeY));
        EXPECT_TRUE(Near(eyeToWorld * OdGeVector3d(0, 0, 1), OdGeVector3d(0, 0, 1)));
        // The two matrices must undo each other. At a quarter turn the eye point (1, 2, 3) becomes
        // (7, 4, 3) in the world and has to come back unchanged.
        EXPECT_TRUE(Near(pe->worldToEye(record.get()) * (eyeToWorld * OdGePoint3d(1, 2, 3)), OdGePoint3d(1, 2, 3)));
    }

    // A front view looks along world y with world z up.
    record->setViewTwist(0);
    // The direction runs from the target towards the eye, so a negative y puts the viewer in front
    // of the drawing.
    record->setViewDirection(OdGeVector3d(0, -1, 0));
    EXPECT_TRUE(Near(pe->upVector(record.get()), OdGeVector3d(0, 0, 1)));
    EXPECT_TRUE(Near(pe->eyeToWorld(record.get()) * OdGeVector3d(1, 0, 0), OdGeVector3d(1, 0, 0)));
}

TEST_F(ViewProtocol, AViewportEntityShowsAFieldOfItsOwnProportions)
{
    OdDbViewportPtr viewport = OdDbViewport::createObject();
    viewport->setWidth(8);
    viewport->setHeight(4);
    viewport->setViewHeight(10);
    viewport->setViewCenter(OdGePoint2d(1, 2));
    viewport->setViewTarget(OdGePoint3d(0, 0, 1));
    viewport->setViewDirection(OdGeVector3d(0, 0, 1));
    viewport->setTwistAngle(0.5);
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(viewport.get());
    EXPECT_DOUBLE_EQ(pe->fieldHeight(viewport.get()), 10);
    // The viewport keeps no field width of its own: it follows from the view height and the shape
    // on the sheet, 10 * 8 / 4 = 20.
    EXPECT_DOUBLE_EQ(pe->fieldWidth(viewport.get()), 20);
    EXPECT_EQ(pe->viewOffset(viewport.get()), OdGeVector2d(1, 2));
    EXPECT_TRUE(Near(pe->target(viewport.get()), OdGePoint3d(0, 0, 1)));
    EXPECT_NEAR(pe->viewTwist(viewport.get()), 0.5, 1e-9);

    // The field asked for fits inside the one shown.
    struct Case
    {
        double width, height, shownHeight;
    };
    // The shown height is the larger of the height asked for and the width asked for divided by 2.
    // For 40 by 10 the width decides, 40 / 2 = 20; for 10 by 10 the height does, as 10 exceeds 5;
    // for 2 by 1 both give 1.
    for (const Case& c : {Case{10, 10, 10}, Case{40, 10, 20}, Case{2, 1, 1}}) {
        SCOPED_TRACE(c.width);
        pe->setView(viewport.get(), OdGePoint3d(3, 3, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0), c.width,
                    c.height, false, OdGeVector2d(4, 5));
        EXPECT_NEAR(viewport->viewHeight(), c.shownHeight, 1e-9);
        EXPECT_NEAR(pe->fieldWidth(viewport.get()), 2 * c.shownHeight, 1e-9);
        EXPECT_DOUBLE_EQ(viewport->width(), 8) << "the viewport stays the same on the sheet";
        EXPECT_EQ(viewport->viewCenter(), OdGePoint2d(4, 5));
        EXPECT_NEAR(viewport->twistAngle(), 0, 1e-9);
    }
}

TEST_F(ViewProtocol, ViewExtentsAreTheDrawingsInEyeCoordinates)
{
    OdDbDatabasePtr db = DrawingWithLine();
    OdDbViewportTableRecordPtr record =
        PlanRecord<OdDbViewportTableRecord>(db.get(), db->getViewportTableId(), "Extents");
    record->setTarget(OdGePoint3d(5, 0, 0));
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record.get());
    OdGeExtents3d extents;
    ASSERT_TRUE(pe->viewExtents(record.get(), extents));
    // Eye coordinates are measured from the target, so the line from x = 0 to 10 runs from -5 to 5
    // here.
    EXPECT_TRUE(Near(extents.minPoint(), OdGePoint3d(-5, 0, 0)));
    EXPECT_TRUE(Near(extents.maxPoint(), OdGePoint3d(5, 5, 0)));

    // Turned a quarter: the line's long side runs up the screen.
    record->setViewTwist(M_PI / 2);
    // The variable still holds the first answer, so this also shows that the extents are replaced
    // and not added to: joined with the earlier box, the width would be 10 instead of 5.
    ASSERT_TRUE(pe->viewExtents(record.get(), extents));
    EXPECT_NEAR(extents.maxPoint().x - extents.minPoint().x, 5, 1e-9);
    EXPECT_NEAR(extents.maxPoint().y - extents.minPoint().y, 10, 1e-9);
}

TEST_F(ViewProtocol, ZoomExtentsFitsTheDrawingWithTheMarginInTheViewsProportions)
{
    OdDbDatabasePtr db = DrawingWithLine();
    struct Case
    {
        double width, height;
        double expectedWidth, expectedHeight;
    };
    // The line is 10 by 5; with the margin 10.2 by 5.1.
    const Case cases[] = {{10, 10, 10.2, 10.2}, {40, 10, 20.4, 5.1}, {15, 10, 10.2, 6.8}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The counter gives each record its own name, as all of them go into the same view table.
        OdDbViewTableRecordPtr record =
            PlanRecord<OdDbViewTableRecord>(db.get(), db->getViewTableId(), ("Zoom" + std::to_string(n++)).c_str());
        record->setWidth(c.width);
        record->setHeight(c.height);
        OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record.get());
        ASSERT_TRUE(pe->zoomExtents(record.get()));
        EXPECT_NEAR(record->width(), c.expectedWidth, 1e-9);
        EXPECT_NEAR(record->height(), c.expectedHeight, 1e-9);
        EXPECT_EQ(record->centerPoint(), OdGePoint2d(5, 2.5));
        EXPECT_TRUE(record->viewDirection().isCodirectionalTo(OdGeVector3d(0, 0, 1)));
    }
}

TEST_F(ViewProtocol, ZoomToGivenExtentsIgnoresTheDrawing)
{
    OdDbDatabasePtr db = DrawingWithLine();
    OdDbViewportTableRecordPtr record =
        PlanRecord<OdDbViewportTableRecord>(db.get(), db->getViewportTableId(), "Window");
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record.get());
    const OdGeExtents3d window(OdGePoint3d(-2, -1, 0), OdGePoint3d(2, 1, 0));
    // A factor of 1 leaves out the margin. The window is 4 by 2 and the field is square, so it
    // becomes 4 by 4 round the origin; had the drawing's line been used, the centre would be (5,
    // 2.5).
    ASSERT_TRUE(pe->zoomExtents(record.get(), &window, 1.0));
    EXPECT_NEAR(record->height(), 4, 1e-9);
    EXPECT_NEAR(record->width(), 4, 1e-9);
    EXPECT_EQ(record->centerPoint(), OdGePoint2d(0, 0));
}

TEST_F(ViewProtocol, NothingToShowLeavesTheViewAlone)
{
    // Two ways of having nothing to show: a record in a drawing without entities, and a record
    // that belongs to no drawing.
    OdDbDatabasePtr empty = oddbCreateDatabase(nullptr, true);
    OdDbViewportTableRecordPtr inEmpty =
        PlanRecord<OdDbViewportTableRecord>(empty.get(), empty->getViewportTableId(), "Empty");
    OdDbViewportTableRecordPtr inNone = PlanRecord<OdDbViewportTableRecord>(nullptr, OdDbObjectId(), "None");
    for (OdDbViewportTableRecord* record : {inEmpty.get(), inNone.get()}) {
        // A centre away from the origin makes it visible if a failed zoom moves the view there.
        record->setCenterPoint(OdGePoint2d(1, 1));
        OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record);
        OdGeExtents3d extents;
        EXPECT_FALSE(pe->viewExtents(record, extents));
        EXPECT_FALSE(pe->zoomExtents(record));
        EXPECT_DOUBLE_EQ(record->height(), 10);
        EXPECT_EQ(record->centerPoint(), OdGePoint2d(1, 1));
    }
}

TEST_F(ViewProtocol, APaperSpaceViewShowsPaperSpace)
{
    OdDbDatabasePtr db = DrawingWithLine();
    {
        // The inner block lets go of paper space before the view is asked for its extents.
        OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(OdGePoint3d(100, 100, 0));
        circle->setRadius(1);
        paper->appendOdDbEntity(circle);
    }
    OdDbViewTableRecordPtr record = PlanRecord<OdDbViewTableRecord>(db.get(), db->getViewTableId(), "Sheet");
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(record.get());
    OdGeExtents3d extents;
    ASSERT_TRUE(pe->viewExtents(record.get(), extents));
    EXPECT_TRUE(Near(extents.maxPoint(), OdGePoint3d(10, 5, 0)));
    // The same record is asked again with nothing but this flag changed, so the switch from the
    // line to the circle is due to it alone.
    record->setIsPaperspaceView(true);
    ASSERT_TRUE(pe->viewExtents(record.get(), extents));
    EXPECT_TRUE(Near(extents.minPoint(), OdGePoint3d(99, 99, 0)));
    EXPECT_TRUE(Near(extents.maxPoint(), OdGePoint3d(101, 101, 0)));
}

TEST_F(ViewProtocol, SetPropsCopiesTheViewAndTheAidsBothKeep)
{
    OdDbViewportTableRecordPtr source = OdDbViewportTableRecord::createObject();
    source->setTarget(OdGePoint3d(1, 1, 1));
    source->setViewDirection(OdGeVector3d(0, -1, 0));
    source->setViewTwist(0.3);
    source->setHeight(6);
    source->setWidth(9);
    source->setCenterPoint(OdGePoint2d(2, -2));
    source->setRenderMode(OdDbAbstractViewTableRecord::kFlatShaded);
    source->setGridEnabled(true);
    source->setGridIncrements(OdGePoint2d(0.5, 0.25));
    source->setSnapEnabled(true);
    source->setSnapIncrements(OdGePoint2d(2, 3));

    OdDbViewportTableRecordPtr otherViewport = OdDbViewportTableRecord::createObject();
    OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
    for (OdDbAbstractViewTableRecord* target :
         {static_cast<OdDbAbstractViewTableRecord*>(otherViewport.get()),
          static_cast<OdDbAbstractViewTableRecord*>(view.get())}) {
        SCOPED_TRACE(target->isA()->name().qString().toStdString());
        // The extension is taken from the target while the source stays a viewport record, so the
        // second round copies between two different classes.
        OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(target);
        data->setProps(target, source.get());
        EXPECT_TRUE(Near(target->target(), OdGePoint3d(1, 1, 1)));
        EXPECT_TRUE(target->viewDirection().isCodirectionalTo(OdGeVector3d(0, -1, 0)));
        EXPECT_NEAR(target->viewTwist(), 0.3, 1e-9);
        EXPECT_NEAR(target->height(), 6, 1e-9);
        EXPECT_NEAR(target->width(), 9, 1e-9);
        EXPECT_EQ(target->centerPoint(), OdGePoint2d(2, -2));
        EXPECT_EQ(target->renderMode(), OdDbAbstractViewTableRecord::kFlatShaded);
    }
    EXPECT_TRUE(otherViewport->gridEnabled());
    EXPECT_EQ(otherViewport->gridIncrements(), OdGePoint2d(0.5, 0.25));
    EXPECT_TRUE(otherViewport->snapEnabled());
    EXPECT_EQ(otherViewport->snapIncrements(), OdGePoint2d(2, 3));
    // A view record keeps no drawing aids.
    EXPECT_FALSE(OdDbAbstractViewportData::cast(view.get())->isGridOn(view.get()));

    OdDbLinePtr noView = OdDbLine::createObject();
    // The source is checked as well as the target: an entity without a view is refused with an
    // exception instead of being skipped silently.
    EXPECT_THROW(OdDbAbstractViewportData::cast(view.get())->setProps(view.get(), noView.get()), OdError);
}

TEST_F(ViewProtocol, AGraphicsViewIsMovedRatherThanOffsetAndItsWindowIsTold)
{
    // The gate is declared before the view, so it is destroyed after it and the view's plain
    // pointer to it stays valid.
    OdStaticRxObject<CountingGate> gate;
    OdStaticRxObject<FakeGsView> view;
    view.gate = &gate;
    OdAbstractViewPEPtr pe = OdAbstractViewPE::cast(&view);
    ASSERT_FALSE(pe.isNull());
    EXPECT_TRUE(Near(pe->direction(&view), OdGeVector3d(0, 0, 1)));
    EXPECT_EQ(pe->viewOffset(&view), OdGeVector2d());

    pe->setView(&view, OdGePoint3d(10, 0, 0), OdGeVector3d(0, 0, 5), OdGeVector3d(0, 1, 0), 8, 6, true,
                OdGeVector2d(2, 1));
    // A graphics view has nowhere to keep an offset, so the camera is shifted instead. With y up
    // and the eye above, the offset (2, 1) moves the target from (10, 0, 0) to (12, 1, 0), and the
    // eye stands the direction's 5 units above that.
    EXPECT_TRUE(Near(view.target(), OdGePoint3d(12, 1, 0)));
    EXPECT_TRUE(Near(view.position(), OdGePoint3d(12, 1, 5)));
    EXPECT_DOUBLE_EQ(view.fieldWidth(), 8);
    EXPECT_DOUBLE_EQ(view.fieldHeight(), 6);
    EXPECT_TRUE(view.isPerspective());
    // One call changes target, field and projection together, yet the window is told just once.
    EXPECT_EQ(gate.changes, 1);
    EXPECT_EQ(gate.last, &view);

    pe->setRenderMode(&view, OdAbstractViewPE::kWireframe);
    EXPECT_EQ(view.mode(), OdGsView::kWireframe);
    EXPECT_EQ(pe->renderMode(&view), OdAbstractViewPE::kWireframe);
    EXPECT_EQ(gate.changes, 2);

    // The view's own extents are zoomed to, in its own proportions.
    view.shown = OdGeExtents3d(OdGePoint3d(-1, -1, 0), OdGePoint3d(3, 1, 0));
    // The extents are in eye coordinates, 4 by 2 round (1, 0). In the 8:6 proportions set above, a
    // width of 4 needs a height of 3, and the target moves by that centre from (12, 1, 0) to (13,
    // 1, 0).
    ASSERT_TRUE(pe->zoomExtents(&view, nullptr, 1.0));
    EXPECT_DOUBLE_EQ(view.fieldWidth(), 4);
    EXPECT_NEAR(view.fieldHeight(), 3, 1e-12);
    EXPECT_TRUE(Near(view.target(), OdGePoint3d(13, 1, 0)));
}

TEST_F(ViewProtocol, AnExtensionHandedTheWrongObjectRefusesIt)
{
    OdDbLinePtr line = OdDbLine::createObject();
    OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::createObject();
    // The extensions are called directly here, without the lookup that would have matched them to
    // the object, so each has to check the class itself.
    EXPECT_THROW(viewportRecordPE.target(line.get()), OdError_NotThatKindOfClass);
    // Having a view is not enough: a viewport record is refused by the extension for viewport
    // entities.
    EXPECT_THROW(viewportPE.fieldHeight(record.get()), OdError_NotThatKindOfClass);
    EXPECT_THROW(viewPE.direction(record.get()), OdError_NotThatKindOfClass);
    // A null object is refused with the same exception as one of the wrong class.
    EXPECT_THROW(viewRecordPE.viewOffset(nullptr), OdError_NotThatKindOfClass);
}

} // namespace
