// A drawing opened on an empty paper layout gets the layout's own viewport,
// covering the paper that also bounds the paper limits, and one onto the
// model inside it.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbViewport.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocumentManager.h"

#include <QProcess>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class EmptyLayoutRepair : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        // The base class creates the services, so it has to run before the document manager can be
        // fetched from them.
        StartedServices::SetUp();
        application.frame = &frame;
        manager = services->GetDocumentManager();
    }
    void TearDown() override
    {
        // Documents are closed while the frame is still attached and the services still exist; the
        // frame is then detached because it is a member of this fixture and goes away with it.
        manager->CloseAllDocuments();
        application.frame = nullptr;
        StartedServices::TearDown();
    }

    AppTest::FakeMainFrame frame;
    // Borrowed from the services, and therefore valid only between SetUp and the base class's
    // TearDown.
    CHmDocumentManager* manager = nullptr;
};

TEST_F(EmptyLayoutRepair, ADrawingOpenedOnAnEmptySheetGetsItsViewportOnThePaper)
{
    const QString python = OrlixTest::PythonWithEzdxf();
    // A missing ezdxf fails the test instead of skipping it, so the gap is noticed.
    if (python.isEmpty())
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    const QString path = OrlixTest::MakeFolder(QStringLiteral("empty-sheet")) + QStringLiteral("/sheet.dxf");
    QProcess make;
    // The script writes a drawing whose Layout1 is a 420 x 297 mm sheet without margins, deletes
    // its viewports and makes it the active layout. TILEMODE 0 makes the file open on the paper
    // instead of the model. The viewports are copied into a list first because they are deleted
    // during the loop. The path arrives as sys.argv[1].
    make.start(python, {QStringLiteral("-c"),
                        QStringLiteral("import sys, ezdxf\nd = ezdxf.new('R2010')\n"
                                       "d.modelspace().add_line((0, 0), (100, 50))\n"
                                       "sheet = d.layouts.get('Layout1')\n"
                                       "sheet.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units='mm')\n"
                                       "for v in list(sheet.query('VIEWPORT')):\n    sheet.delete_entity(v)\n"
                                       "d.layouts.set_active_layout('Layout1')\nd.header['$TILEMODE'] = 0\n"
                                       "d.saveas(sys.argv[1])\n"),
                        path});
    // The wait is limited to two minutes, and it also returns false if the interpreter could not
    // be started.
    ASSERT_TRUE(make.waitForFinished(120000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    CHmString error;
    CHmDocument* document = manager->OpenDocumentFile(CHmString(path), CHmString(), CHmOpenDocumentOptions(), error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    CHmDatabase* database = HmDatabaseOf(document->GetHmDatabase());
    ASSERT_NE(database, nullptr);
    // The test is only meaningful if the drawing really opened on the paper sheet.
    ASSERT_NE(database->getActiveLayoutBTRId(), database->getModelSpaceId());

    OdDbBlockTableRecordPtr sheet = OdDbBlockTableRecord::cast(database->getActiveLayoutBTRId().openObject());
    ASSERT_FALSE(sheet.isNull());
    std::vector<OdDbViewportPtr> viewports;
    // The sheet's block also holds other kinds of entities; the cast returns null for those, and
    // they are passed over.
    for (OdDbObjectIteratorPtr it = sheet->newIterator(); !it->done(); it->step())
        if (OdDbViewportPtr viewport = OdDbViewport::cast(it->entity()); !viewport.isNull())
            viewports.push_back(viewport);
    ASSERT_EQ(viewports.size(), 2u);
    // Sorting by number makes the result independent of the order in the block and puts the
    // sheet's own viewport, number 1, first.
    std::sort(viewports.begin(), viewports.end(),
              [](const OdDbViewportPtr& a, const OdDbViewportPtr& b) { return a->number() < b->number(); });
    const OdDbViewportPtr& own = viewports[0];
    const OdDbViewportPtr& onto = viewports[1];
    EXPECT_EQ(own->number(), 1);
    EXPECT_TRUE(own->isOn());
    EXPECT_TRUE(odDbIsOverallViewport(*own));
    EXPECT_FALSE(odDbIsOverallViewport(*onto));

    // The paper bounds the limits, and the sheet's own viewport covers it;
    // the one onto the model lies inside it.
    const OdGePoint2d low = database->getPLIMMIN();
    const OdGePoint2d high = database->getPLIMMAX();
    // Only the extent is compared, not the position of the corners. With zero margins the limits
    // span the whole sheet, 420 by 297.
    EXPECT_NEAR(high.x - low.x, 420.0, 1e-6);
    EXPECT_NEAR(high.y - low.y, 297.0, 1e-6);
    EXPECT_NEAR(own->width(), 420.0, 1e-6);
    EXPECT_NEAR(own->height(), 297.0, 1e-6);
    // The bounds are strict: a viewport onto the model with no area, or as large as the paper,
    // would fail.
    EXPECT_GT(onto->width(), 0.0);
    EXPECT_LT(onto->width(), 420.0);
    EXPECT_GT(onto->height(), 0.0);
    EXPECT_LT(onto->height(), 297.0);
}

} // namespace

namespace {

// Starts with a new drawing in place of one read from a file, so the sheet is still empty when a
// test first switches to it.
class LayoutSwitchRepair : public AppTest::ServicesWithDocument
{
protected:
    LayoutSwitchRepair() : ServicesWithDocument(u"LAYOUTSWITCHTESTS") {}
    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
    }

    size_t ViewportsOf(const OdDbObjectId& blockId) const
    {
        OdDbBlockTableRecordPtr sheet = OdDbBlockTableRecord::cast(blockId.openObject());
        size_t count = 0;
        // Each viewport adds one and each other entity adds nothing, so an empty sheet gives 0.
        for (OdDbObjectIteratorPtr it = sheet->newIterator(); !it->done(); it->step())
            count += OdDbViewport::cast(it->entity()).isNull() ? 0 : 1;
        return count;
    }
};

TEST_F(LayoutSwitchRepair, SwitchingToAnEmptySheetGivesItItsOwnViewportAndOneOntoTheModel)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(database->findLayoutNamed(OdString(u"Layout1")).openObject());
    ASSERT_FALSE(layout.isNull());
    // The sheet must begin without viewports; otherwise the two counted later would not show that
    // the switch created them.
    ASSERT_EQ(ViewportsOf(layout->getBlockTableRecordId()), 0u);

    database->setCurrentLayout(OdString(u"Layout1"));
    ASSERT_NE(database->getActiveLayoutBTRId(), database->getModelSpaceId());
    EXPECT_EQ(ViewportsOf(database->getActiveLayoutBTRId()), 2u);

    // Back and forth: the sheet keeps the two it has.
    database->setCurrentLayout(OdString(u"Model"));
    database->setCurrentLayout(OdString(u"Layout1"));
    // Only an empty sheet is filled: a repair that ran again on the second visit would bring the
    // count above 2.
    EXPECT_EQ(ViewportsOf(database->getActiveLayoutBTRId()), 2u);
}

} // namespace
