// Viewports by their numbers in the running program: CVPORT takes the number
// of any viewport the drawing has (model space's tiled viewports, a sheet's
// viewport entities), and the drawing finds the document's view by the window
// it shows.

#include "AppTestSupport.h"
#include "TestEnvironment.h"

#include "document/CHmDatabaseImpl.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "render/CHmViewDisplayDevice.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

// Opens drawings with a known set of viewports in a running document and compares the CVPORT
// variable with the view that the document's display device holds.
class ViewportWindows : public AppTest::ServicesWithDocument
{
protected:
    ViewportWindows() : ServicesWithDocument(u"VPWINTESTS") {}

    // A drawing ezdxf writes with the given script (d is the document).
    bool OpenMadeDrawing(const QString& name, const QString& script)
    {
        // Without a Python that has ezdxf this returns false and records no failure, so each
        // caller reports the missing package itself.
        const QString python = OrlixTest::PythonWithEzdxf();
        if (python.isEmpty())
            return false;
        const QString path = OrlixTest::MakeFolder(QStringLiteral("viewport-windows")) + QLatin1Char('/') + name;
        QProcess make;
        // With "-c" the program text is the script, and the path after it arrives as sys.argv[1],
        // where the drawing is saved.
        make.start(python, {QStringLiteral("-c"),
                            QStringLiteral("import sys, ezdxf\nd = ezdxf.new('R2010')\n") + script
                                + QStringLiteral("\nd.saveas(sys.argv[1])\n"),
                            path});
        // The limit is in milliseconds, two minutes. A process that did not start or finish in
        // time fails here too, before its exit code is looked at.
        if (!make.waitForFinished(120000) || make.exitCode() != 0) {
            ADD_FAILURE() << make.readAllStandardError().toStdString();
            return false;
        }
        CHmString error;
        document = manager->OpenDocumentFile(CHmString(path), CHmString(), CHmOpenDocumentOptions(), error);
        if (!document) {
            ADD_FAILURE() << error.toStdString();
            return false;
        }
        database = HmDatabaseOf(document->GetHmDatabase());
        return database != nullptr;
    }

    int Cvport() const { return database->getSysVar(OdString(u"CVPORT"))->getInt16(); }
    bool SetCvport(int number)
    {
        // A refused number arrives as an OdError exception, which becomes false here. Other
        // exceptions pass through and fail the test.
        try {
            database->setSysVar(OdString(u"CVPORT"), OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(number)).get());
            return true;
        } catch (const OdError&) {
            return false;
        }
    }
    // The cast to a reference throws if the database is of another class, so a wrong type cannot
    // go unnoticed.
    CHmDatabaseImpl& Own() const { return dynamic_cast<CHmDatabaseImpl&>(*database); }
    // Null when the document's device is not a CHmViewDisplayDevice. The tests assert on it before
    // comparing, because two null pointers would count as equal.
    CHmView* DeviceView() const
    {
        auto* device = dynamic_cast<CHmViewDisplayDevice*>(CHmDocumentImpl::From(document)->GetHmDisplayDevice());
        return device ? device->GetView() : nullptr;
    }
};

TEST_F(ViewportWindows, ModelSpaceTakesAnyTiledViewportAndItsViewFollows)
{
    if (!OpenMadeDrawing(QStringLiteral("tiled.dxf"),
                         QStringLiteral("d.viewports.new('*Active')\nd.viewports.new('*Active')")))
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    ASSERT_NE(DeviceView(), nullptr);
    EXPECT_EQ(Cvport(), 2);
    EXPECT_EQ(Own().FindViewByWindowId(2), DeviceView());

    OdDbViewportTablePtr table = database->getViewportTableId().safeOpenObject();
    const std::vector<OdDbStub*> tiled = table->tiledViewportStubs();
    // The new drawing already has one active viewport, and the script adds two.
    ASSERT_EQ(tiled.size(), 3u);
    struct Case
    {
        // Tiled viewports are numbered from 2, so the three here take 2 to 4 and number n is
        // tiled[n - 2]: 4 is tiled[2]. Numbers 5, 1 and 0 are refused and leave the earlier value,
        // 3, in place. The order matters, since each row starts from the state the last one left.
        int number;
        bool accepted;
        int after;
    } cases[] = {{4, true, 4}, {3, true, 3}, {5, false, 3}, {1, false, 3}, {0, false, 3}, {2, true, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(SetCvport(c.number), c.accepted) << c.number;
        EXPECT_EQ(Cvport(), c.after) << c.number;
        // The viewport table's active record is the current one.
        EXPECT_EQ(table->getActiveViewportId(), OdDbObjectId(tiled[size_t(c.after - 2)])) << c.number;
        // The one view of the device is found under whichever number is current, and just below
        // also by the id of the viewport record.
        EXPECT_EQ(Own().FindViewByWindowId(c.after), DeviceView()) << c.number;
        EXPECT_EQ(Own().FindViewByWindowId(OdDbObjectId(tiled[size_t(c.after - 2)])), DeviceView());
    }
    // The last row made window 2 current again, so window 3 exists in the drawing but no view
    // shows it.
    EXPECT_EQ(Own().FindViewByWindowId(3), nullptr);
    EXPECT_EQ(Own().FindViewByWindowId(OdDbObjectId()), nullptr);
}

TEST_F(ViewportWindows, ASheetTakesThePaperAndEachOfItsViewports)
{
    if (!OpenMadeDrawing(QStringLiteral("sheet.dxf"),
                         QStringLiteral("s = d.layouts.new('Sheet')\n"
                                        "s.add_viewport(center=(100, 50), size=(200, 100), view_center_point=(0, 0),"
                                        " view_height=100).dxf.id = 1\n"
                                        "s.add_viewport(center=(50, 50), size=(40, 40), view_center_point=(0, 0),"
                                        " view_height=10).dxf.id = 5\n"
                                        "s.add_viewport(center=(150, 50), size=(40, 40), view_center_point=(0, 0),"
                                        " view_height=10).dxf.id = 7\n")))
        GTEST_FAIL() << "python3-ezdxf is not installed (scripts/setup.sh installs it)";
    // Switching to the sheet turns TILEMODE off, and CVPORT then counts the sheet's own viewports,
    // with 1 for the paper.
    database->setCurrentLayout(OdString(u"Sheet"));
    ASSERT_FALSE(database->getTILEMODE());
    EXPECT_EQ(Cvport(), 1);

    // The numbers 1, 5 and 7 come from the ids given in the script. They have gaps, so a number is
    // looked up and not treated as a position.
    for (const int number : {7, 5, 1})
        EXPECT_TRUE(SetCvport(number)) << number;
    EXPECT_EQ(Cvport(), 1);
    EXPECT_TRUE(SetCvport(5));
    EXPECT_EQ(Cvport(), 5);
    EXPECT_FALSE(SetCvport(6)) << "the sheet has no viewport 6";
    EXPECT_EQ(Cvport(), 5);

    // The sheet's view shows the paper, window 1.
    OdDbLayoutPtr layout = database->currentLayoutId().safeOpenObject();
    OdDbObjectId paper;
    // Finds the paper's viewport by its number rather than by its place in the array.
    for (const OdDbObjectId& id : layout->getViewportArray())
        if (OdDbViewport::cast(id.openObject())->number() == 1)
            paper = id;
    ASSERT_FALSE(paper.isNull());
    ASSERT_NE(DeviceView(), nullptr);
    EXPECT_EQ(Own().FindViewByWindowId(1), DeviceView());
    EXPECT_EQ(Own().FindViewByWindowId(paper), DeviceView());
    // CVPORT is still 5, but the device's view shows the whole sheet, so it is found only as
    // window 1.
    EXPECT_EQ(Own().FindViewByWindowId(5), nullptr);
}

TEST_F(ViewportWindows, ADrawingWithoutDocumentHasNoViews)
{
    OpenNewDrawing();
    // This database is created directly by the host services and is not opened through the
    // document manager, so no document and no view belong to it.
    OdDbDatabasePtr loose = oddbCurrentHostAppServices()->createDatabase(true, OdDb::kMetric);
    auto* own = dynamic_cast<CHmDatabaseImpl*>(loose.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->FindViewByWindowId(2), nullptr);
    // The open document still finds its own view under the same number, so the lookup is per
    // database and not shared.
    EXPECT_EQ(Own().FindViewByWindowId(2), DeviceView());
}

} // namespace
