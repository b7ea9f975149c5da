// Snapshots of a drawing's view from the system services: a view fitted
// round objects, a view given, the active document's current view, and the
// backgrounds of the display options.

#include "AppTestSupport.h"
#include "tests/host/ViewImageTestSupport.h"

#include "app/CHmViewSnapshot.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmPreferences.h"

#include <cmath>

namespace {

using AppTest::StartedServices;
using ViewImageTest::DrawnBounds;
using ViewImageTest::SetActiveView;

// The colour that entities with colour index 1 are expected to have in the picture.
const QRgb kRed = qRgb(255, 0, 0);
// The two backgrounds differ, so a corner pixel shows which of them was used.
const int32_t kModelBackground = HmPreferenceRgb(10, 20, 30);
const int32_t kLayoutBackground = HmPreferenceRgb(200, 210, 220);

// The rows of the column that have the colour.
std::vector<int> RowsOf(const QImage& image, int x, QRgb colour)
{
    // Filled from the top row down, so front() is the topmost match.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) == colour)
            rows.push_back(y);
    return rows;
}

// Opens one document in started services and sets known background colours, so the pictures can be
// checked pixel by pixel. The helpers add red entities to its drawing.
class ViewSnapshot : public StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        CHmPreferences* preferences = services->GetActiveProfile()->GetPreferences();
        ASSERT_NE(preferences, nullptr);
        display = preferences->GetDisplay();
        display->SetGraphicsWinModelBackgrndColor(kModelBackground);
        display->SetGraphicsWinLayoutBackgrndColor(kLayoutBackground);
        CHmString name;
        CHmString error;
        document = services->GetDocumentManager()->CreateNewDocument(CHmString(), 0, name, error);
        ASSERT_NE(document, nullptr);
        // The smart pointer from the cast is a temporary, so db is a plain pointer that is good
        // only while the document is open. It must not be used after CloseAllDocuments.
        db = OdDbDatabase::cast(document->GetHmDatabase()).get();
        ASSERT_NE(db, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, so the services may not be
        // there.
        if (services && services->GetDocumentManager())
            services->GetDocumentManager()->CloseAllDocuments();
        StartedServices::TearDown();
    }

    // A null block id means model space. Passing another block lets a test place an entity on a
    // sheet.
    OdDbObjectId Append(OdDbEntity* entity, OdDbObjectId blockId = OdDbObjectId())
    {
        const OdDbObjectId target = blockId.isNull() ? db->getModelSpaceId() : blockId;
        OdDbBlockTableRecordPtr block = target.safeOpenObject(OdDb::kForWrite);
        return block->appendOdDbEntity(entity);
    }

    OdDbObjectId Circle(const OdGePoint3d& centre, double radius)
    {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(centre);
        circle->setRadius(radius);
        circle->setColorIndex(1);
        return Append(circle.get());
    }

    // A red horizontal line at the height from x = -45 to 45.
    OdDbObjectId Line(double y)
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(-45, y, 0));
        line->setEndPoint(OdGePoint3d(45, y, 0));
        line->setColorIndex(1);
        return Append(line.get());
    }

    CHmPreferencesDisplay* display = nullptr;
    CHmDocument* document = nullptr;
    OdDbDatabase* db = nullptr;
};

TEST_F(ViewSnapshot, OneObjectFillsItsShareOfTheLimitingSideAndIsCentred)
{
    // The centre is away from the origin, so a view that was not moved to the object would fail
    // the centring checks.
    const OdDbObjectId circle = Circle(OdGePoint3d(100, 50, 0), 10);
    // Something far away that a fitted view leaves out.
    Circle(OdGePoint3d(-500, -500, 0), 5);
    struct Case
    {
        int width;
        int height;
    };
    // A wide, a tall and a square picture, so each side gets its turn as the limiting one.
    for (const Case& size : {Case{120, 60}, Case{60, 120}, Case{90, 90}}) {
        // No view information is given, so the view is fitted round the listed circle and takes
        // the display options' background.
        const QImage image = services->CreateViewSnapshot(size.width, size.height, db, {circle}, nullptr);
        ASSERT_EQ(image.size(), QSize(size.width, size.height));
        EXPECT_TRUE(image.hasAlphaChannel());
        const QRgb background = qRgb(10, 20, 30);
        EXPECT_EQ(image.pixel(0, 0), background);
        const QRect drawn = DrawnBounds(image, background);
        const double limiting = std::min(size.width, size.height);
        // The fitted view leaves a margin of a fifth of the object's size. At 120 x 60 the
        // limiting side is 60, so the circle should measure about 60 / 1.2 = 50 pixels both ways.
        EXPECT_NEAR(drawn.width(), limiting / 1.2, 2.0) << size.width << "x" << size.height;
        EXPECT_NEAR(drawn.height(), limiting / 1.2, 2.0) << size.width << "x" << size.height;
        // QRect::center() rounds down to a whole pixel. For columns 35 to 84 it gives 59, and the
        // added half brings it to 59.5, next to the expected 60.
        EXPECT_NEAR(drawn.center().x() + 0.5, size.width / 2.0, 1.5) << size.width << "x" << size.height;
        EXPECT_NEAR(drawn.center().y() + 0.5, size.height / 2.0, 1.5) << size.width << "x" << size.height;
    }
}

TEST_F(ViewSnapshot, AGivenViewIsDrawnAsGiven)
{
    const OdDbObjectId circle = Circle(OdGePoint3d(0, 0, 0), 10);
    CHmViewDrawInfo info;
    // 40 units on 80 pixels is two pixels a unit, so the circle's diameter of 20 units should
    // cover 40 pixels.
    info.area = OdGeExtents3d(OdGePoint3d(-20, -20, 0), OdGePoint3d(20, 20, 0));
    info.background = QColor(0, 0, 255);
    const QImage seen = services->CreateViewSnapshot(80, 80, db, {circle}, &info);
    EXPECT_EQ(seen.pixel(0, 0), qRgb(0, 0, 255));
    // The circle is half the area wide.
    EXPECT_NEAR(DrawnBounds(seen, qRgb(0, 0, 255)).width(), 40, 2);

    // An area beside the circle shows only the background.
    info.area = OdGeExtents3d(OdGePoint3d(100, 100, 0), OdGePoint3d(140, 140, 0));
    // The circle is still listed, but the given area decides what is seen and is not refitted
    // round the object.
    const QImage beside = services->CreateViewSnapshot(80, 80, db, {circle}, &info);
    EXPECT_TRUE(DrawnBounds(beside, qRgb(0, 0, 255)).isEmpty());
}

TEST_F(ViewSnapshot, OnlyTheObjectsListedAreDrawn)
{
    // Two circles far apart in a view that holds both, one unit a pixel:
    // the left one covers columns 10..30, the right one 70..90.
    const OdDbObjectId left = Circle(OdGePoint3d(0, 0, 0), 10);
    const OdDbObjectId right = Circle(OdGePoint3d(60, 0, 0), 10);
    // In this view a point falls on column x + 20 and row 50 - y, so this circle would be centred
    // at column 50, row 20. The 16 x 16 patch checked at the end of the loop covers it.
    const OdDbObjectId erased = Circle(OdGePoint3d(30, 30, 0), 5);
    // The id stays non-null after erasing, so it can still be passed in a list and has to be
    // skipped there.
    ASSERT_EQ(erased.safeOpenObject(OdDb::kForWrite)->erase(), eOk);
    OdDbCirclePtr sheetCircle = OdDbCircle::createObject();
    sheetCircle->setRadius(5);
    sheetCircle->setColorIndex(1);
    // Lives in the paper space block, so it does not belong to the model space block being drawn.
    const OdDbObjectId elsewhere = Append(sheetCircle.get(), db->getPaperSpaceId());
    CHmViewDrawInfo info;
    info.area = OdGeExtents3d(OdGePoint3d(-20, -50, 0), OdGePoint3d(80, 50, 0));
    info.background = QColor(0, 0, 0);
    const QRgb background = qRgb(0, 0, 0);

    struct Case
    {
        const char* name;
        OdDbObjectIdArray objects;
        bool leftDrawn;
        bool rightDrawn;
    };
    // An empty list draws the whole block here because a view is given. Without one there is
    // nothing to fit round and only the background appears, as NothingToShowGivesANullPicture
    // checks.
    const Case cases[] = {
        {"the left one", {left}, true, false},
        {"the right one", {right}, false, true},
        {"both", {left, right}, true, true},
        {"an erased one and one of another block are skipped", {right, erased, elsewhere}, false, true},
        {"no list: the whole block", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = services->CreateViewSnapshot(100, 100, db, c.objects, &info);
        ASSERT_EQ(image.size(), QSize(100, 100));
        // Splits the picture at column 50, which lies between the two circles, so each half
        // answers for one of them.
        const QRect leftHalf = DrawnBounds(image.copy(0, 0, 50, 100), background);
        const QRect rightHalf = DrawnBounds(image.copy(50, 0, 50, 100), background);
        EXPECT_EQ(!leftHalf.isEmpty(), c.leftDrawn);
        EXPECT_EQ(!rightHalf.isEmpty(), c.rightDrawn);
        if (c.leftDrawn) {
            EXPECT_NEAR(leftHalf.width(), 20, 2);
        }
        if (c.rightDrawn) {
            EXPECT_NEAR(rightHalf.width(), 20, 2);
        }
        // Nothing where the erased circle was.
        EXPECT_TRUE(DrawnBounds(image.copy(42, 12, 16, 16), background).isEmpty());
    }
}

TEST_F(ViewSnapshot, TheActiveDocumentsCurrentViewIsFollowed)
{
    // The line spans x from -45 to 45, so it crosses the middle column at every view centre used
    // below and leaves the corner pixel free.
    Line(40);
    struct Case
    {
        double centreY;
        int expectedRow;
    };
    // A 100 x 100 view on a 100 x 100 picture: one unit a pixel, y up.
    for (const Case& view : {Case{0, 10}, Case{40, 50}, Case{20, 30}}) {
        SetActiveView(db, OdGePoint2d(0, view.centreY), 100, 100);
        // The short form names no database or objects and takes the active document's current
        // view.
        const QImage image = services->CreateViewSnapshot(100, 100);
        ASSERT_EQ(image.size(), QSize(100, 100));
        EXPECT_EQ(image.pixel(99, 99), qRgb(10, 20, 30));
        const std::vector<int> rows = RowsOf(image, 50, kRed);
        ASSERT_FALSE(rows.empty()) << view.centreY;
        // One row of tolerance allows for how the line is rounded to pixels.
        EXPECT_LE(std::abs(rows.front() - view.expectedRow), 1) << view.centreY;
    }
}

TEST_F(ViewSnapshot, ALayoutIsShownOnTheLayoutBackground)
{
    const OdDbObjectId layout = db->findLayoutNamed(OdString(u"Layout1"));
    ASSERT_FALSE(layout.isNull());
    // Making the layout current is what switches the picture to the layout background. The call
    // below passes the same arguments as for model space.
    db->setCurrentLayout(layout);
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setRadius(5);
    circle->setColorIndex(1);
    // The circle goes into the block of the layout that is now active, not into model space.
    const OdDbObjectId sheetCircle = Append(circle.get(), db->getActiveLayoutBTRId());
    const QImage image = services->CreateViewSnapshot(50, 50, db, {sheetCircle}, nullptr);
    EXPECT_EQ(image.pixel(0, 0), qRgb(200, 210, 220));
    // The circle of the sheet is what is drawn.
    EXPECT_FALSE(DrawnBounds(image, qRgb(200, 210, 220)).isEmpty());
}

TEST_F(ViewSnapshot, NothingToShowGivesANullPicture)
{
    const OdDbObjectId circle = Circle(OdGePoint3d(0, 0, 0), 10);
    // A width of zero, a negative height and a missing database each give a null image, even
    // though there is an object to draw.
    EXPECT_TRUE(services->CreateViewSnapshot(0, 50, db, {circle}, nullptr).isNull());
    EXPECT_TRUE(services->CreateViewSnapshot(50, -1, db, {circle}, nullptr).isNull());
    EXPECT_TRUE(services->CreateViewSnapshot(50, 50, nullptr, {circle}, nullptr).isNull());
    // No objects to fit round: only the background.
    const QImage empty = services->CreateViewSnapshot(50, 50, db, {}, nullptr);
    // An empty list is not an error: the picture exists and shows only the background, even though
    // the circle is in the drawing.
    ASSERT_FALSE(empty.isNull());
    EXPECT_TRUE(DrawnBounds(empty, qRgb(10, 20, 30)).isEmpty());

    // With no active document the short form has no view to follow. From here on db must not be
    // used.
    services->GetDocumentManager()->CloseAllDocuments();
    EXPECT_TRUE(services->CreateViewSnapshot(50, 50).isNull());
}

} // namespace
