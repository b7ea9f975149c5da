// The document manager's list: new drawings, numbers, the current document,
// closing in the middle and at the end, closing everything while reactors
// open and close documents, and the reactor fan-out's rules.

#include "DocumentManagerTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace DocumentManagerTest;

namespace {

// Doc takes a position in the list, which is not the document's number: after a close the two can
// differ. Names shows both in list order, as in "D1:0", so one comparison checks the order and the
// numbering.
class DocumentManager : public Fixture
{
protected:
    // Three new drawings D1, D2, D3 numbered 0, 1, 2; D3 is current.
    void MakeThree()
    {
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(NewDrawing(), nullptr);
        TakeLog();
    }
    CHmDocument* Doc(int index) { return manager->GetDocumentAt(uint16_t(index)); }
    QStringList Names()
    {
        QStringList names;
        for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
            names << QStringLiteral("%1:%2").arg(NameOf(Doc(i))).arg(Doc(i)->GetHmNumber());
        return names;
    }
};

} // namespace

// Follows a creation from end to end: the manager makes the document, sends a request list to the
// command processing, is called back from there to make the drawing, and activates the result. All
// of this is over when NewDrawing returns, because the processing runs requests at once in its
// default mode.
TEST_F(DocumentManager, NewDrawingIsMadeAnnouncedAndCurrent)
{
    CHmDocument* document = NewDrawing();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(manager->GetDocumentCount(), 1);
    EXPECT_EQ(manager->GetCurrentDocument(), document);
    EXPECT_EQ(document->GetHmNumber(), 0);
    ASSERT_NE(document->GetHmDatabase(), nullptr);
    EXPECT_TRUE(static_cast<FakeDocument*>(document)->activated);

    EXPECT_EQ(TakeLog(), QStringList({"CreateStarted(D1)", "DatabaseAttached(D1)", "Created(D1)",
                                      "ToBeActivated(D1)", "Activated(D1)", "BecameCurrent(D1)"}));
    EXPECT_EQ(site->quiescent, QStringList({"D1"}));
    EXPECT_EQ(site->appMessages, QStringList({"1 Drawing1.dxf"}));

    // The request told "._DOCINIT" what to make; history stays out of it.
    ASSERT_EQ(processing.requests.size(), 1u);
    // The positions matter, since the command finds its values by index. Item 1 picks the kind of
    // work, item 2 is -1 because no document was current before, and nine items means indexes 0 to
    // 8, the highest that DocInitProcessing::Run reads.
    const DocInitProcessing::Request& request = processing.requests.front();
    EXPECT_EQ(request.Text(0), QStringLiteral("._DOCINIT"));
    EXPECT_EQ(request.Type(1), int(OdResBuf::kRtInt16));
    EXPECT_EQ(request.Int(1), 42);
    EXPECT_EQ(request.Int(2), -1);
    EXPECT_TRUE(request.historyDisabled);
    EXPECT_EQ(request.items.size(), 9u);

    // A new drawing: automatic name, no file type, not titled, in use by nobody.
    OdDbDatabase* database = OdDbDatabase::cast(document->GetHmDatabase()).get();
    const CHmFileData& facts = site->facts[database];
    EXPECT_EQ(facts.GetFileName().qString(), QStringLiteral("Drawing1.dxf"));
    EXPECT_EQ(facts.GetFileType(), int(CHmFileData::kUnknown));
    EXPECT_FALSE(facts.IsReadOnly());
    EXPECT_FALSE(site->titled[database]);
}

TEST_F(DocumentManager, NewDrawingUnitsFollowTheCode)
{
    CHmDocument* metric = manager->CreateNewDocument(CHmString(), kHmNewMetric, OdString(), CHmString("a.dxf"));
    CHmDocument* imperial = manager->CreateNewDocument(CHmString(), kHmNewImperial, OdString(), CHmString());
    ASSERT_NE(metric, nullptr);
    ASSERT_NE(imperial, nullptr);
    EXPECT_EQ(OdDbDatabase::cast(metric->GetHmDatabase())->getMEASUREMENT(), OdDb::kMetric);
    EXPECT_EQ(OdDbDatabase::cast(imperial->GetHmDatabase())->getMEASUREMENT(), OdDb::kEnglish);
    EXPECT_EQ(site->facts[metric->GetHmDatabase()].GetFileName().qString(), QStringLiteral("a.dxf"));
}

TEST_F(DocumentManager, UnknownRequestCodeDoesNothing)
{
    for (const int32_t code : {4, 31, 33, 37, 41, 45, -1}) {
        EXPECT_EQ(manager->OpenDocumentFile(CHmString("x.dxf"), nullptr, code, OdString()), nullptr) << code;
    }
    // The last code comes to 42, the value the manager itself writes into item 1 of its request
    // for a new drawing. Given by a caller it is refused, before any notification or request.
    for (const int32_t code : {2, 39, 41, 43 - 1}) {
        EXPECT_EQ(manager->CreateNewDocument(CHmString(), code, OdString(), CHmString()), nullptr) << code;
    }
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(processing.requests.empty());
}

// The document had been announced, so reactors hear of the cancellation and then of the
// destruction. No drawing was bound, hence no DatabaseAttached or DatabaseDetached and no file
// name after D1 in the last entry.
TEST_F(DocumentManager, FailedDocInitCancelsTheDocument)
{
    processing.mode = DocInitProcessing::Mode::kFail;
    EXPECT_EQ(NewDrawing(), nullptr);
    EXPECT_EQ(manager->GetDocumentCount(), 0);
    EXPECT_EQ(manager->GetCurrentDocument(), nullptr);
    EXPECT_EQ(TakeLog(), QStringList({"CreateStarted(D1)", "CreateCanceled(D1)", "ToBeDestroyed(D1)",
                                      "Destroyed(D1)"}));
}

TEST_F(DocumentManager, QueuedDocInitReturnsThePendingDocument)
{
    ASSERT_NE(NewDrawing(), nullptr);
    processing.mode = DocInitProcessing::Mode::kQueue;
    processing.requests.clear();
    TakeLog();

    // A queued request leaves the document in the list, without a drawing and not current; D1
    // stays current until the command has run.
    CHmDocument* pending = NewDrawing();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(manager->GetDocumentCount(), 2);
    EXPECT_EQ(pending->GetHmDatabase(), nullptr);
    EXPECT_NE(manager->GetCurrentDocument(), pending);
    EXPECT_EQ(processing.requests.front().Int(2), 0) << "the number of the document active before";

    // The command runs once the document stops waiting.
    ASSERT_EQ(processing.RunQueued()->restype(), 5100);
    // The drawing goes into the pending document rather than into a new one, and D1 is deactivated
    // no earlier than this.
    EXPECT_NE(pending->GetHmDatabase(), nullptr);
    EXPECT_EQ(manager->GetCurrentDocument(), pending);
    EXPECT_EQ(TakeLog(), QStringList({"CreateStarted(D2)", "DatabaseAttached(D2)", "Created(D2)",
                                      "ToBeDeactivated(D1)", "ToBeActivated(D2)", "Activated(D2)",
                                      "BecameCurrent(D2)"}));
}

TEST_F(DocumentManager, ClosingTheMiddleDocumentKeepsTheCurrentOneAndFreesItsNumber)
{
    MakeThree();
    CHmDocument* last = Doc(2);
    ASSERT_EQ(manager->GetCurrentDocument(), last);

    manager->CloseDocument(Doc(1));
    EXPECT_EQ(Names(), QStringList({"D1:0", "D3:2"}));
    EXPECT_EQ(manager->GetCurrentDocument(), last);
    EXPECT_EQ(TakeLog(), QStringList({"ToBeDestroyed(D2)", "DatabaseDetached(D2)", "Destroyed(D2 Drawing2.dxf)"}));

    // The freed number is the next one given.
    ASSERT_NE(NewDrawing(), nullptr);
    // The new document goes to the end of the list although it takes the free number, so D4 has
    // position 2 and number 1.
    EXPECT_EQ(Names(), QStringList({"D1:0", "D3:2", "D4:1"}));
    EXPECT_EQ(manager->FindDocumentByNumber(1), Doc(2));
    // 1 + 65536 is 65537, and its low 16 bits are 1 again, which is D4's number.
    EXPECT_EQ(manager->FindDocumentByNumber(1 + 65536), Doc(2)) << "numbers compare as 16-bit values";
}

TEST_F(DocumentManager, ClosingTheCurrentDocumentMakesTheLastOneCurrent)
{
    MakeThree();
    CHmDocument* first = Doc(0);
    manager->SetCurrentDocument(Doc(1));
    TakeLog();

    // D2 is deactivated before it is destroyed, and D3 is activated after D2 has been reported
    // destroyed, so a reactor hears the whole end of one before the start of the next.
    manager->CloseDocument(Doc(1));
    EXPECT_EQ(manager->GetCurrentDocument(), Doc(1)) << "the last of the list, D3";
    EXPECT_EQ(TakeLog(), QStringList({"ToBeDeactivated(D2)", "ToBeDestroyed(D2)", "DatabaseDetached(D2)",
                                      "Destroyed(D2 Drawing2.dxf)", "ToBeActivated(D3)", "Activated(D3)",
                                      "BecameCurrent(D3)"}));

    manager->CloseDocument(Doc(1));
    manager->CloseDocument(first);
    EXPECT_EQ(manager->GetCurrentDocument(), nullptr);
    // The filter is case sensitive, so "ToBeDeactivated" does not match. Closing D3 activates D1;
    // closing D1, the last one left, activates nothing.
    EXPECT_EQ(TakeLog().filter(QStringLiteral("Activated")), QStringList({"ToBeActivated(D1)", "Activated(D1)"}));
}

TEST_F(DocumentManager, SettingTheCurrentDocument)
{
    MakeThree();
    CHmDocument* current = manager->GetCurrentDocument();
    // The current one again, and a document the manager does not hold: nothing.
    EXPECT_EQ(manager->SetCurrentDocument(current), current);
    OdSmartPtr<FakeDocument> stranger = OdRxObjectImpl<FakeDocument>::createObject();
    EXPECT_EQ(manager->SetCurrentDocument(stranger.get()), current);
    EXPECT_TRUE(log.isEmpty());

    // The return value is the document that was current before the call, so this switch to D1
    // still returns D3.
    EXPECT_EQ(manager->SetCurrentDocument(Doc(0)), current);
    EXPECT_EQ(TakeLog(), QStringList({"ToBeDeactivated(D3)", "ToBeActivated(D1)", "Activated(D1)",
                                      "BecameCurrent(D1)"}));
}

TEST_F(DocumentManager, ClosingADocumentNotHeldOnlyNotifies)
{
    MakeThree();
    OdSmartPtr<FakeDocument> stranger = OdRxObjectImpl<FakeDocument>::createObject();
    stranger->name = QStringLiteral("S");
    manager->CloseDocument(stranger.get());
    // FakeSite::Close sets this flag, so false shows that the manager told its reactors without
    // closing the document.
    EXPECT_FALSE(stranger->closed);
    EXPECT_EQ(manager->GetDocumentCount(), 3);
    EXPECT_EQ(manager->GetCurrentDocument(), Doc(2));
    EXPECT_EQ(TakeLog(), QStringList({"ToBeDestroyed(S)", "Destroyed(S)"}));
}

TEST_F(DocumentManager, CloseAllClosesLastFirst)
{
    MakeThree();
    manager->CloseAllDocuments();
    EXPECT_EQ(manager->GetDocumentCount(), 0);
    EXPECT_EQ(TakeLog().filter(QStringLiteral("ToBeDestroyed")),
              QStringList({"ToBeDestroyed(D3)", "ToBeDestroyed(D2)", "ToBeDestroyed(D1)"}));
}

TEST_F(DocumentManager, CloseAllSurvivesReactorsThatCloseAndOpenDocuments)
{
    MakeThree();
    CHmDocument* first = Doc(0);
    bool opened = false;
    QStringList other;
    LogReactor meddler(other);
    // The closing starts at D3, whose notification closes D1 and adds D4 to the list being
    // emptied. The manager therefore can't rely on positions or a count taken at the start: D4 has
    // to go too, and D1 must not be destroyed twice.
    meddler.onNotification = [&](const QString& what, const CHmDocument* document) {
        // Closing D3 closes D1 too, and opens one new drawing.
        if (what == QLatin1String("ToBeDestroyed") && NameOf(document) == QLatin1String("D3")) {
            manager->CloseDocument(first);
            if (!opened) {
                opened = true;
                ASSERT_NE(NewDrawing(), nullptr);
            }
        }
    };
    manager->AddReactor(&meddler);
    manager->CloseAllDocuments();
    manager->RemoveReactor(&meddler);

    EXPECT_EQ(manager->GetDocumentCount(), 0);
    EXPECT_EQ(manager->GetCurrentDocument(), nullptr);
    // Every document destroyed exactly once.
    const QStringList destroyed = TakeLog().filter(QRegularExpression(QStringLiteral("^Destroyed")));
    EXPECT_EQ(destroyed.size(), 4);
    // A space follows the name because each of the four had a drawing, so an entry reads like
    // "Destroyed(D1 Drawing1.dxf)". The anchored pattern above has already left out the
    // ToBeDestroyed entries.
    for (const char* name : {"D1", "D2", "D3", "D4"})
        EXPECT_EQ(destroyed.filter(QStringLiteral("(%1 ").arg(QLatin1String(name))).size(), 1) << name;
}

TEST_F(DocumentManager, ReactorsAddedOrRemovedDuringANotification)
{
    QStringList second;
    QStringList third;
    LogReactor removed(second, QStringLiteral("B:"));
    LogReactor added(third, QStringLiteral("C:"));
    LogReactor first(log, QStringLiteral("A:"));
    first.onNotification = [&](const QString& what, const CHmDocument*) {
        if (what == QLatin1String("CreateStarted")) {
            manager->RemoveReactor(&removed);
            manager->AddReactor(&added);
            manager->AddReactor(&first); // already there: nothing changes
        }
    };
    // The fixture's own reactor steps aside, since it writes to the same log as first. The order
    // of the next two calls matters: first has to be told before removed in order to take it out
    // before its turn.
    manager->RemoveReactor(&reactor);
    manager->AddReactor(&first);
    manager->AddReactor(&removed);

    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_TRUE(second.isEmpty()) << "removed before its turn";
    // Added during CreateStarted: heard from the next notification on.
    ASSERT_FALSE(third.isEmpty());
    EXPECT_EQ(third.front(), QStringLiteral("C:DatabaseAttached(D1)"));
    EXPECT_EQ(log.filter(QStringLiteral("A:Created")).size(), 1) << "told once despite the second AddReactor";

    // These reactors are locals and have to leave the manager before they go out of scope. The
    // fixture's reactor returns to its place, as the fixture's destructor removes it.
    manager->RemoveReactor(&first);
    manager->RemoveReactor(&added);
    manager->AddReactor(&reactor);
}

TEST_F(DocumentManager, FindersAndIdle)
{
    MakeThree();
    OdRxObject* database = Doc(1)->GetHmDatabase();
    EXPECT_EQ(manager->FindDocumentByDatabase(database), Doc(1));
    EXPECT_EQ(manager->FindDocumentByDatabase(nullptr), nullptr);
    EXPECT_EQ(manager->FindDocumentByFileName(CHmString("DRAWING2.DXF")), Doc(1));
    EXPECT_EQ(manager->FindDocumentByFileName(CHmString("none.dxf")), nullptr);
    EXPECT_EQ(manager->GetDocumentAt(3), nullptr);
}

TEST_F(DocumentManager, ResourceModulesHandTheTopOver)
{
    // A module is handed over when it becomes the top: 7 and 9 when pushed, 7 again when 9 is
    // popped. The pop on the empty stack and the pop of the last module hand over nothing, which
    // leaves three values.
    std::vector<quintptr> handed;
    manager->SetResourceModuleHandOver([&](quintptr module) { handed.push_back(module); });
    manager->PopResourceModule();
    manager->PushResourceModule(7);
    manager->PushResourceModule(9);
    manager->PopResourceModule();
    manager->PopResourceModule();
    EXPECT_EQ(handed, (std::vector<quintptr>{7, 9, 7}));
}
