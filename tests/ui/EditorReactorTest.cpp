/*
 * Drives the editor reactors and checks what they do to the main window's event queue, the
 * pick-first selection, the ORTHOMODE and DYNASNAP pair, and the messages sent to add-on
 * applications. The fixture starts the services and opens drawings through the document manager,
 * while a case that needs a main window puts a fake one into the application. Reactor methods are
 * called by hand with command objects whose bodies do nothing, except in one case that registers
 * the reactor with the editor and sets variables the normal way. Events for the window are posted,
 * so a case must send the queue before it counts them.
 */
#include "../app/AppTestSupport.h"

#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdEditor.h"
#include "kernel/CHmCustomEvent.h"
#include "ui/CHmDocumentWindowImpl.h"
#include "ui/CHmEditorReactorImpl.h"
#include "kernel/CHmDocumentPartsFactory.h"
#include "input/HmInputVariables.h"
#include "host/CHmHostAppServicesImpl.h"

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
        // The drawings close while the services and the fake frame still exist. No event loop runs
        // here, so widgets left to deleteLater go only when the deferred deletes are sent by hand.
        manager->CloseAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The application holds a plain pointer to the frame. It is cleared before the services
        // stop, and the frame itself is freed last, so nothing follows a dead pointer on the way
        // down.
        application.frame = nullptr;
        StartedServices::TearDown();
        frame.reset();
    }
    CHmDocument* NewDrawing()
    {
        // A drawing that can't be created comes back as null, and the callers assert on that
        // before they use it.
        CHmString name;
        CHmString error;
        return manager->CreateNewDocument(CHmString(), 0, name, error);
    }
    static OdDbObjectId AddLine(CHmDocument* document)
    {
        OdDbDatabase* db = OdDbDatabase::cast(document->GetHmDatabase()).get();
        // Model space stays open for writing until the smart pointer goes at the end of the
        // function, so the record is closed again before a caller works with the returned id.
        OdDbBlockTableRecordPtr modelSpace =
            OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(1, 1, 0));
        return modelSpace->appendOdDbEntity(line);
    }

    // Empty until a case creates it, which lets a case begin with no main window at all.
    std::unique_ptr<AppTest::FakeMainFrame> frame;
    CHmDocumentManager* manager = nullptr;
};

} // namespace

TEST_F(EditorReactors, OrthoModeIsReportedToTheMainWindowOnlyWhenThereIsOne)
{
    OdStaticRxObject<CHmEditorReactorImpl> reactor;
    // With no frame and no database given, the reactor has nobody to tell. The last check of the
    // case proves that this call left nothing queued for later.
    reactor.sysVarChanged(nullptr, OdString(u"ORTHOMODE"));
    frame = std::make_unique<AppTest::FakeMainFrame>();
    application.frame = frame.get();
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    // Delivers what opening the drawing posted, so that the count taken next is a clean starting
    // point.
    QCoreApplication::sendPostedEvents(frame.get());
    const int before = frame->Count(kHmEventOrthoModeChanged);
    reactor.sysVarChanged(OdDbDatabase::cast(document->GetHmDatabase()).get(), OdString(u"ORTHOMODE"));
    // Another variable changing must not be reported as ortho. If it were, the count would rise by
    // two instead of one.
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
    // The command objects serve only for their names and flags. The reactor is called directly, so
    // this body does not run.
    auto run = [](OdEdCommandContext*) {};
    OdEdCommandPtr select = OdEdFunctionCommand::createObject(OdString(u"UITESTS"), OdString(u"_MAINSELECT"),
                                                             OdString(u"MAINSELECT"), 0, run);
    OdEdCommandPtr erase = OdEdFunctionCommand::createObject(OdString(u"UITESTS"), OdString(u"_ERASE"),
                                                            OdString(u"ERASE"), 0, run);
    selection->Append(line, false);
    // The keeping command comes first because the erase after it empties the same selection, and
    // both checks share the one line.
    reactor.commandEnded(select.get(), nullptr);
    EXPECT_TRUE(selection->IsMember(line));
    reactor.commandEnded(erase.get(), nullptr);
    EXPECT_FALSE(selection->IsMember(line));

    // The commands that make the selection, and the one that shows its
    // properties, keep it too.
    for (const char16_t* keeper : {u"_PSELECT", u"_SMARTSELECT", u"_PROPERTIES"}) {
        // The erase above removed the line, so it has to go back in. On later passes it is still a
        // member, and appending it again must do no harm.
        selection->Append(line, false);
        // Skipping one character drops the underscore, so "_PSELECT" gets the local name
        // "PSELECT".
        OdEdCommandPtr command = OdEdFunctionCommand::createObject(OdString(u"UITESTS"), OdString(keeper),
                                                                  OdString(keeper + 1), 0, run);
        reactor.commandEnded(command.get(), nullptr);
        EXPECT_TRUE(selection->IsMember(line)) << OdString(keeper).qString().toStdString();
    }
}

TEST_F(EditorReactors, OrthoAndPolarTrackingExcludeEachOtherInEveryDrawing)
{
    // DYNASNAP is read and set for the whole application, ORTHOMODE for one drawing. Two drawings
    // are needed to show that a change of the first reaches the second kind everywhere.
    CHmDocument* first = NewDrawing();
    CHmDocument* second = NewDrawing();
    ASSERT_TRUE(first && second);
    OdStaticRxObject<CHmEditorReactorImpl> reactor;
    auto* firstDb = OdDbDatabase::cast(first->GetHmDatabase()).get();
    auto* secondDb = OdDbDatabase::cast(second->GetHmDatabase()).get();
    auto setOrtho = [](OdDbDatabase* db, int value) {
        OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value));
        db->setSysVar(OdString(u"ORTHOMODE"), rb.get());
    };

    // Both bits are set, 0x18 in all. The reactor has to clear 0x8 and leave 0x10, so a result of
    // 0 would mean it wiped the whole variable.
    HmInputSetAppInt(u"DYNASNAP", 0x8 | 0x10);
    setOrtho(firstDb, 1);
    reactor.sysVarChanged(firstDb, OdString(u"ORTHOMODE"));
    EXPECT_EQ(HmInputAppInt(u"DYNASNAP", -1), 0x10) << "ortho on turns polar tracking off, nothing else";

    // The first drawing still has ortho on from the step above, so both drawings now have
    // something to turn off.
    setOrtho(secondDb, 1);
    HmInputSetAppInt(u"DYNASNAP", 0x8);
    // An application variable belongs to no drawing, so the database is null and the reactor has
    // to find the open drawings by itself.
    reactor.sysVarChanged(nullptr, OdString(u"DYNASNAP"));
    EXPECT_EQ(HmInputDrawingInt(firstDb, u"ORTHOMODE"), 0);
    EXPECT_EQ(HmInputDrawingInt(secondDb, u"ORTHOMODE"), 0);
}

TEST_F(EditorReactors, OrthoModeSetInTheDrawingReachesTheReactorThatTurnsPolarTrackingOff)
{
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    auto* db = OdDbDatabase::cast(document->GetHmDatabase()).get();
    OdStaticRxObject<CHmEditorReactorImpl> reactor;
    // The editor keeps a pointer to an object on this stack, so it must be removed before the case
    // ends. The checks in between are EXPECTs for that reason: an ASSERT would return early and
    // leave the pointer behind.
    odedEditor()->addReactor(&reactor);
    // Each way the program sets ORTHOMODE: the variable's set path, as a
    // typed ORTHOMODE, the status-bar button and F8 take it.
    for (const int value : {1, 0, 1}) {
        HmInputSetAppInt(u"DYNASNAP", 0x8 | 0x10);
        OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value));
        db->setSysVar(OdString(u"ORTHOMODE"), rb.get());
        EXPECT_EQ(HmInputAppInt(u"DYNASNAP", -1), value ? 0x10 : 0x8 | 0x10) << value;
    }
    // Polar tracking turned on turns ortho off again.
    HmInputSetAppInt(u"DYNASNAP", 0x8);
    EXPECT_EQ(HmInputDrawingInt(db, u"ORTHOMODE"), 0);
    odedEditor()->removeReactor(&reactor);
}

TEST_F(EditorReactors, ACommandOfItsOwnSelectionLetsGoOfThePickFirstSetWhenItStarts)
{
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    CHmMainSelectionSet* selection = CHmDocumentImpl::From(document)->GetMainSelectionSet();
    ASSERT_NE(selection, nullptr);
    const OdDbObjectId line = AddLine(document);
    OdStaticRxObject<CHmEditorReactorImpl> reactor;
    auto run = [](OdEdCommandContext*) {};
    // Each row gives a command's name, its flags and whether the line should still be selected
    // after the command starts. The name serves as global and local name alike.
    struct Case
    {
        const char16_t* name;
        OdUInt32 flags;
        bool kept;
    } cases[] = {
        {u"_ERASE", OdEdCommand::kUsesPickfirst, true},
        {u"._MAINSELECT", 0, true},
        {u"_PSELECT", 0, true},
        {u"_PROPERTIES", OdEdCommand::kTransparent, true},
        {u"_LINE", 0, false},
    };
    for (const Case& test : cases) {
        // Putting the line back at the start of each pass makes the rows independent of their
        // order, even after one that empties the set.
        selection->Append(line, false);
        OdEdCommandPtr command =
            OdEdFunctionCommand::createObject(OdString(u"UITESTS"), OdString(test.name), OdString(test.name), test.flags, run);
        reactor.commandWillStart(command.get(), nullptr);
        EXPECT_EQ(selection->IsMember(line), test.kept) << OdString(test.name).qString().toStdString();
    }
}

TEST_F(EditorReactors, AReferenceEditedInPlaceNamesItselfInTheWindowTitle)
{
    frame = std::make_unique<AppTest::FakeMainFrame>();
    application.frame = frame.get();
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    auto* window = qobject_cast<CHmDocumentWindowImpl*>(document->GetDocumentWindowWidget());
    ASSERT_NE(window, nullptr);
    CHmHostAppServicesImpl* host = services->GetHostAppServices();
    host->setREFEDITNAME(OdString(u"DOOR"));
    // The title is rebuilt by an explicit call after each change of the name, so the case does not
    // depend on the setter refreshing it.
    window->UpdateTitle();
    // Only the front is compared, because the rest of the title comes from the name the new
    // drawing was given.
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("DOOR-in-"))) << window->windowTitle().toStdString();
    host->setREFEDITNAME(OdString());
    window->UpdateTitle();
    EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("-in-")));
}

namespace {

// The add-on interface of a document, keeping the messages it is asked to send.
class MessageWrapper : public CHmAddOnWrapper
{
public:
    // The list belongs to the factory, so the factory has to outlive every wrapper it hands out.
    explicit MessageWrapper(std::vector<std::pair<int, QString>>& sent) : m_sent(sent) {}
    void BindDocument(CHmDocument*) override {}
    void ResetCallState() override {}
    int FireObjectEvent(int, const OdDbObjectId&) override { return 0; }
    OdDbObjectId GetWatchedObjectId() const override { return OdDbObjectId(); }
    void SetWatchedObjectId(const OdDbObjectId&) override {}
    void NotifyApps(int message, const CHmString* text) override
    {
        // A message without text is kept with an empty string, so it still counts and holds its
        // place in the order.
        m_sent.emplace_back(message, text ? text->qstring() : QString());
    }

private:
    std::vector<std::pair<int, QString>>& m_sent;
};

class MessageWrapperFactory : public CHmDocumentPartsFactory
{
public:
    std::unique_ptr<CHmAddOnWrapper> CreateAddOnWrapper(CHmDocument&) override
    {
        return std::make_unique<MessageWrapper>(sent);
    }
    // One list for all wrappers, so messages from several documents would appear in the order they
    // were sent.
    std::vector<std::pair<int, QString>> sent;
};

} // namespace

TEST_F(EditorReactors, AddOnApplicationsHearASaveBeginAndComplete)
{
    MessageWrapperFactory factory;
    // Registered before the drawing is created, so that the drawing gets its wrapper from this
    // factory. It is declared after the factory and therefore goes first.
    CHmDocumentPartsFactoryRegistration registration(factory);
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    OdStaticRxObject<CHmEditorReactorImpl> reactor;
    auto* db = OdDbDatabase::cast(document->GetHmDatabase()).get();
    // Drops whatever was sent while the drawing was being created, leaving just the two save
    // messages to compare.
    factory.sent.clear();
    // Nothing is written to disk. The two notifications pass the path on as text, first as message
    // 4 and then as message 5.
    reactor.beginSaveEx(db, OdString(u"/drawings/a.dxf"), 0, 0);
    reactor.saveComplete(db, OdString(u"/drawings/a.dxf"));
    const std::vector<std::pair<int, QString>> expected{{4, QStringLiteral("/drawings/a.dxf")},
                                                         {5, QStringLiteral("/drawings/a.dxf")}};
    EXPECT_EQ(factory.sent, expected);
    // The factory and its list are locals and are gone by the time TearDown closes drawings, so
    // the drawing that writes to the list must close here.
    manager->CloseAllDocuments();
}
