// The system's view and layout extensions and the raster-image overrule:
// in place for the run, in place of what the library's classes carried
// before, and all gone again after shutdown.

#include "LibraryStartupTestSupport.h"

#include "app/CHmProtocolExtensions.h"
#include "document/CHmLayoutPaper.h"
#include "host/CHmAbstractViewPE.h"
#include "host/CHmRasterImageExplodeOverrule.h"

#include "drawing/OdAbstractViewPE.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLayoutPaperPE.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbTransformOverrule.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"
#include "drawing/OdGsView.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using AppTest::ClassNames;

// Holds functions instead of class pointers because the table is filled before the tests run,
// while the class descriptors are wanted only when a test asks for them.
struct Slot
{
    OdRxClass* (*subject)();
    OdRxClass* (*protocol)();
    const char* name;
};

// Every extension the start-up attaches.
const Slot kSlots[] = {
    {&OdGsView::desc, &OdAbstractViewPE::desc, "view of OdGsView"},
    {&OdDbViewport::desc, &OdAbstractViewPE::desc, "view of OdDbViewport"},
    {&OdDbViewportTableRecord::desc, &OdAbstractViewPE::desc, "view of OdDbViewportTableRecord"},
    {&OdDbViewTableRecord::desc, &OdAbstractViewPE::desc, "view of OdDbViewTableRecord"},
    {&OdDbViewport::desc, &OdDbAbstractViewportData::desc, "viewport data of OdDbViewport"},
    {&OdDbViewportTableRecord::desc, &OdDbAbstractViewportData::desc, "viewport data of OdDbViewportTableRecord"},
    {&OdDbViewTableRecord::desc, &OdDbAbstractViewportData::desc, "viewport data of OdDbViewTableRecord"},
    {&OdDbLayout::desc, &OdDbLayoutPaperPE::desc, "paper of OdDbLayout"},
};

// The extension each class carries for each protocol, by their own, not
// inherited, entries: what shutdown must leave empty.
std::vector<std::string> AttachedExtensions()
{
    // Names are gathered in table order, so a failed comparison with the empty list shows which
    // slots were left over.
    std::vector<std::string> attached;
    for (const Slot& slot : kSlots) {
        OdRxObjectPtr extension = slot.subject()->getX(slot.protocol());
        if (!extension.isNull())
            attached.push_back(slot.name);
    }
    return attached;
}

// A view extension of the library's that start-up must replace.
class LibraryViewportData : public OdDbAbstractViewportData
{
public:
    // The return values are plain constants; the tests compare the object's address to tell
    // whether it is still attached and do not call these functions themselves.
    OdGePoint3d target(const OdRxObject*) const override { return OdGePoint3d(); }
    OdGeVector3d direction(const OdRxObject*) const override { return OdGeVector3d(0, 0, 1); }
    OdGeVector3d upVector(const OdRxObject*) const override { return OdGeVector3d(0, 1, 0); }
    double fieldWidth(const OdRxObject*) const override { return 1; }
    double fieldHeight(const OdRxObject*) const override { return 1; }
    bool isPerspective(const OdRxObject*) const override { return false; }
    double lensLength(const OdRxObject*) const override { return 50; }
    OdGeVector2d viewOffset(const OdRxObject*) const override { return OdGeVector2d(); }
    RenderMode renderMode(const OdRxObject*) const override { return k2DOptimized; }
    void setRenderMode(OdRxObject*, RenderMode) const override {}
    void setView(OdRxObject*, const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, bool,
                 const OdGeVector2d&) const override
    {
    }
    bool viewExtents(const OdRxObject*, OdGeExtents3d&) const override { return false; }
};

// Adds the global overrule switch to what the base fixture keeps track of, since start-up turns it
// on for the whole process.
class ProtocolExtensionsStartup : public AppTest::LibraryStartupTest
{
protected:
    void SetUp() override
    {
        LibraryStartupTest::SetUp();
        wasOverruling = OdRxOverrule::isOverruling();
    }
    void TearDown() override
    {
        // The base class cleans up first and the switch is put back last, so that nothing done
        // during the cleanup can change it afterwards.
        LibraryStartupTest::TearDown();
        OdRxOverrule::setIsOverruling(wasOverruling);
    }

    bool wasOverruling = false;
};

TEST_F(ProtocolExtensionsStartup, TheRunCarriesTheSystemsExtensionsAndShutdownTakesThemAll)
{
    // A slot already filled here would make the later checks meaningless, so the test stops at
    // once.
    ASSERT_EQ(AttachedExtensions(), std::vector<std::string>{});
    // Lives in the outer scope because the class keeps hold of the object after addX, and it must
    // outlast the services that replace it.
    OdStaticRxObject<LibraryViewportData> libraryData;
    OdDbViewportTableRecord::desc()->addX(OdDbAbstractViewportData::desc(), &libraryData);
    {
        // The services live in a block of their own, so the checks after it see the state once
        // both shutdown and destructor have run.
        CHmSystemServicesImpl services(application);
        services.SetMessageBoxPresenter(messages.Presenter());
        services.InitializeDrawingLibrary(nullptr, nullptr, nullptr);
        ASSERT_FALSE(services.IsExitRequested());
        EXPECT_TRUE(AreHmProtocolExtensionsRegistered());

        // Every slot is filled, with the system's extension of that kind.
        EXPECT_EQ(AttachedExtensions().size(), std::size(kSlots));
        OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::createObject();
        // Looks the extension up through an object, the way drawing code would, instead of reading
        // the class's own entry as AttachedExtensions does.
        OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(record.get());
        ASSERT_FALSE(data.isNull());
        EXPECT_NE(data.get(), &libraryData) << "the library's extension gives way";
        EXPECT_TRUE(data->isKindOf(CHmAbstractViewportTableRecordPE::desc()));
        // One object answers for both protocols: the view lookup and the viewport data lookup on
        // the same record must give the same pointer.
        EXPECT_EQ(OdAbstractViewPE::cast(record.get()).get(), data.get());
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        EXPECT_TRUE(OdAbstractViewPE::cast(viewport.get())->isKindOf(CHmAbstractViewportPE::desc()));
        OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
        EXPECT_TRUE(OdAbstractViewPE::cast(view.get())->isKindOf(CHmAbstractViewTableRecordPE::desc()));
        EXPECT_TRUE(OdDbLayout::desc()->getX(OdDbLayoutPaperPE::desc())->isKindOf(OdDbLayoutPaperPE::desc()));
        // The run-time class above only shows the protocol, so the C++ type is checked as well to
        // be sure that the system's own paper is attached.
        EXPECT_NE(dynamic_cast<CHmLayoutPaper*>(OdDbLayout::desc()->getX(OdDbLayoutPaperPE::desc()).get()),
                  nullptr);
        // The extensions' classes must also be found by name, which is the list that ClassNames is
        // compared against after shutdown.
        for (const char* name : {"CHmGsViewGate", "CHmAbstractViewPE", "CHmAbstractViewportPE",
                                 "CHmAbstractViewportTableRecordPE", "CHmAbstractViewTableRecordPE"})
            EXPECT_NE(odrxFindClass(OdString(name)), nullptr) << name;

        // Raster images are overruled for the run.
        EXPECT_TRUE(OdRxOverrule::isOverruling());
        OdDbRasterImagePtr image = OdDbRasterImage::createObject();
        image->setImageSize(4, 4);
        EXPECT_TRUE(OdRxOverrule::hasOverrule(image.get(), OdDbTransformOverrule::desc()));
        OdRxObjectPtrArray pieces;
        EXPECT_EQ(image->explode(pieces), eOk);
        // While overruled, the 4 by 4 image explodes into four pieces. After shutdown the same
        // call returns eNotApplicable, so the pieces come from the overrule and not from the
        // library.
        EXPECT_EQ(pieces.size(), 4u);

        // Called explicitly while the services still exist, as the test is about this step taking
        // back everything that start-up attached.
        services.UninitializeDrawingLibrary();
    }
    EXPECT_FALSE(AreHmProtocolExtensionsRegistered());
    EXPECT_EQ(AttachedExtensions(), std::vector<std::string>{});
    EXPECT_TRUE(OdRxOverrule::overrulesOf(OdDbRasterImage::desc()).isEmpty());
    EXPECT_EQ(GetHmRasterImageExplodeOverrule(), nullptr);
    // The class names match those noted before start-up, so no class stays registered whose
    // extension is gone.
    EXPECT_EQ(ClassNames(), classesBefore);
    OdDbRasterImagePtr image = OdDbRasterImage::createObject();
    OdRxObjectPtrArray pieces;
    EXPECT_EQ(image->explode(pieces), eNotApplicable);
}

TEST_F(ProtocolExtensionsStartup, RegisteringTwiceAttachesOnceAndRemovingWithoutRegisteringDoesNothing)
{
    OdStaticRxObject<LibraryViewportData> libraryData;
    OdDbViewport::desc()->addX(OdDbAbstractViewportData::desc(), &libraryData);
    // With nothing registered this must not clear the slots by class and protocol alone, or it
    // would throw out an extension that belongs to someone else.
    UnregisterHmProtocolExtensions();
    EXPECT_EQ(OdDbViewport::desc()->getX(OdDbAbstractViewportData::desc()).get(), &libraryData)
        << "nothing registered, nothing removed";

    RegisterHmProtocolExtensions();
    OdRxObjectPtr first = OdDbViewport::desc()->getX(OdAbstractViewPE::desc());
    RegisterHmProtocolExtensions();
    // The same pointer after the second call shows that the attached extension was kept, not
    // replaced by a new one.
    EXPECT_EQ(OdDbViewport::desc()->getX(OdAbstractViewPE::desc()).get(), first.get());
    // The test's own reference is dropped before the removal, as it would otherwise keep the
    // extension alive after its class is gone.
    first = OdRxObjectPtr();
    UnregisterHmProtocolExtensions();
    // The library's object, attached at the top, is gone as well: registering replaced it, and
    // unregistering empties the slot without putting it back.
    EXPECT_EQ(AttachedExtensions(), std::vector<std::string>{});
    EXPECT_EQ(ClassNames(), classesBefore);
}

TEST_F(ProtocolExtensionsStartup, AStartThatFailsHalfWayIsTakenBack)
{
    // A class of one of the view extensions' names makes registration fail
    // after the layout paper is attached.
    OdRxClass* clash = newOdRxClass(OdString(u"CHmAbstractViewportPE"), OdRxObject::desc());
    // The exception leaves registration half done: the layout paper is attached, but the view
    // extensions are not complete.
    EXPECT_THROW(RegisterHmProtocolExtensions(), OdError);
    // Unregistering therefore has to work from a partial state too, taking back what was attached
    // before the exception.
    UnregisterHmProtocolExtensions();
    // The clashing class is the test's own and must go before the names are compared, or it would
    // show up as a leftover.
    deleteOdRxClass(clash);
    EXPECT_EQ(AttachedExtensions(), std::vector<std::string>{});
    EXPECT_EQ(ClassNames(), classesBefore);
}

} // namespace
