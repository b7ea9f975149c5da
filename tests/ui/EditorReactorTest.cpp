#include "../app/AppTestSupport.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "kernel/CHmCustomEvent.h"
#include "ui/CHmEditorReactorImpl.h"

namespace {

class EditorReactors : public AppTest::StartedServices
{
protected:
    void SetUp() override
    {
        StartedServices::SetUp();
        manager = services->GetDocumentManager();
    }
    void TearDown() override
    {
        manager->CloseAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.frame = nullptr;
        StartedServices::TearDown();
        frame.reset();
    }
    CHmDocument* NewDrawing()
    {
        CHmString name;
        CHmString error;
        return manager->CreateNewDocument(CHmString(), 0, name, error);
    }
    static OdDbObjectId AddLine(CHmDocument* document)
    {
        OdDbDatabase* db = OdDbDatabase::cast(document->GetHmDatabase()).get();
        OdDbBlockTableRecordPtr modelSpace =
            OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(1, 1, 0));
        return modelSpace->appendOdDbEntity(line);
    }

    std::unique_ptr<AppTest::FakeMainFrame> frame;
    CHmDocumentManager* manager = nullptr;
};

} // namespace

TEST_F(EditorReactors, OrthoModeIsReportedToTheMainWindowOnlyWhenThereIsOne)
{
    OdStaticRxObject<CHmEditorReactorImpl> reactor;
    reactor.sysVarChanged(nullptr, OdString(u"ORTHOMODE"));
    frame = std::make_unique<AppTest::FakeMainFrame>();
    application.frame = frame.get();
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    QCoreApplication::sendPostedEvents(frame.get());
    const int before = frame->Count(kHmEventOrthoModeChanged);
    reactor.sysVarChanged(OdDbDatabase::cast(document->GetHmDatabase()).get(), OdString(u"ORTHOMODE"));
    reactor.sysVarChanged(nullptr, OdString(u"OSMODE"));
    QCoreApplication::sendPostedEvents(frame.get());
    EXPECT_EQ(frame->Count(kHmEventOrthoModeChanged), before + 1);
    EXPECT_EQ(before, 0) << "nothing was posted while there was no main window";
}

TEST_F(EditorReactors, ATopLevelCommandLetsGoOfThePickFirstSelectionButTheSelectionCommandKeepsIt)
{
    frame = std::make_unique<AppTest::FakeMainFrame>();
    application.frame = frame.get();
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    CHmMainSelectionSet* selection = CHmDocumentImpl::From(document)->GetMainSelectionSet();
    ASSERT_NE(selection, nullptr);
    const OdDbObjectId line = AddLine(document);
    OdStaticRxObject<CHmGripUpdateReactorImpl> reactor;
    auto run = [](OdEdCommandContext*) {};
    OdEdCommandPtr select = OdEdFunctionCommand::createObject(OdString(u"UITESTS"), OdString(u"_MAINSELECT"),
                                                             OdString(u"MAINSELECT"), 0, run);
    OdEdCommandPtr erase = OdEdFunctionCommand::createObject(OdString(u"UITESTS"), OdString(u"_ERASE"),
                                                            OdString(u"ERASE"), 0, run);
    selection->Append(line, false);
    reactor.commandEnded(select.get(), nullptr);
    EXPECT_TRUE(selection->IsMember(line));
    reactor.commandEnded(erase.get(), nullptr);
    EXPECT_FALSE(selection->IsMember(line));
}
