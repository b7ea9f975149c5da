// The Application, its Documents and each Document on the program's own
// document manager, with a main window of the application tests.

#include "AutomationTestSupport.h"

#include "app/CHmApplicationRegistry.h"
#include "app/CHmSystemServicesImpl.h"
#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDocument.h"
#include "automation/CHmCadDocuments.h"
#include "commands/HmSaveQuestion.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"

#include <QRegularExpression>

namespace {

// The base fixture has opened one new drawing and made app and documents before a test body runs,
// so document index 0 is taken from the start. A test that needs a second drawing makes it itself
// with SecondDrawing.
class AutomationObjects : public AutomationTest::ApplicationWithDrawing
{
protected:
    AutomationObjects() : ApplicationWithDrawing(u"AUTOMATIONTESTS") {}

    // Goes straight to the document manager, so the tests do not depend on the automation Add
    // member they also check. The new drawing takes index 1, behind the fixture's. The name and
    // error text are dropped, so callers have to check the returned pointer for null.
    CHmDocument* SecondDrawing()
    {
        CHmString name;
        CHmString error;
        return manager->CreateNewDocument(CHmString(), 0, name, error);
    }
    // Appends a line to model space, which is enough for the drawing to count as changed when
    // Close looks at it. The block table record has to be opened for write before an entity can be
    // appended.
    static void Change(CHmDocument* drawing)
    {
        OdDbDatabase* db = OdDbDatabase::cast(drawing->GetHmDatabase()).get();
        OdDbBlockTableRecordPtr modelSpace =
            OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(10, 20, 0));
        modelSpace->appendOdDbEntity(line);
    }
    HRESULT Item(const CHmDispVariant& index, CHmDispatchPtr& document)
    {
        return documents->Item(index, &document);
    }
};

// With two drawings open the range is 0 to 1, so 2 is the first index past it. The refusals differ
// by the stage that fails: 60000 converts but is out of range, -1 fails as an overflow, and a name
// cannot be made a number. This collection does not look drawings up by name.
TEST_F(AutomationObjects, ItemTakesAnIndexInRangeOnly)
{
    ASSERT_NE(nullptr, SecondDrawing());
    struct IndexCase
    {
        const char* what;
        CHmDispVariant index;
        HRESULT result;
        // Position in the manager's list, or -1 where no document may come back; the loop branches
        // on the sign.
        int documentAt;
    };
    const IndexCase cases[] = {
        {"first by number", CHmDispVariant::I4(0), S_OK, 0},
        {"second by digits", CHmDispVariant::String(QStringLiteral("1")), S_OK, 1},
        {"past the last", CHmDispVariant::I2(2), E_INVALIDARG, -1},
        {"far past the last", CHmDispVariant::I4(60000), E_INVALIDARG, -1},
        {"negative", CHmDispVariant::I4(-1), DISP_E_OVERFLOW, -1},
        {"a name", CHmDispVariant::String(QStringLiteral("Drawing1.dxf")), DISP_E_TYPEMISMATCH, -1},
    };
    for (const IndexCase& c : cases) {
        // Declared inside the loop so that each case starts with an empty pointer and an object
        // from an earlier case cannot pass for this one's answer.
        CHmDispatchPtr found;
        EXPECT_EQ(c.result, Item(c.index, found)) << c.what;
        if (c.documentAt < 0) {
            EXPECT_FALSE(found) << c.what;
            continue;
        }
        // Stops the test on null, because the next statement calls through the pointer.
        ASSERT_TRUE(found) << c.what;
        // Compares the drawings behind the objects. The downcast holds because the Documents
        // collection hands out CHmCadDocument objects.
        EXPECT_EQ(manager->GetDocumentAt(uint16_t(c.documentAt)),
                  static_cast<CHmCadDocument*>(found.get())->GetDocument())
            << c.what;
    }
    // Takes the text the four refused cases may have left, so that it does not reach a later test.
    HmTakeErrorText();
}

// Close works on all drawings or none: one changed drawing out of two keeps both open, and the
// count stays 2. The error text has to name the changed drawing alone, so the user knows which one
// to save.
TEST_F(AutomationObjects, CloseRefusesWhileADrawingWouldLoseItsChangesAndNamesIt)
{
    CHmDocument* second = SecondDrawing();
    ASSERT_NE(nullptr, second);
    Change(second);
    // Keeps a reference across the close, so that the object outlives its drawing and can be asked
    // once more at the end.
    CHmDispatchPtr held;
    ASSERT_EQ(S_OK, Item(CHmDispVariant::I4(1), held));

    EXPECT_EQ(E_FAIL, documents->Close());
    // Taken once into a local, since two checks read the same text.
    const QString text = HmTakeErrorText();
    EXPECT_TRUE(text.contains(HmShownDrawingName(second))) << text.toStdString();
    EXPECT_FALSE(text.contains(HmShownDrawingName(document))) << text.toStdString();
    EXPECT_EQ(2, manager->GetDocumentCount());

    // DBMOD 0 marks a drawing as having no unsaved changes. With both drawings reset nothing would
    // be lost, and the same Close call now goes through.
    database->setDBMOD(0);
    HmDatabaseOf(second->GetHmDatabase())->setDBMOD(0);
    EXPECT_EQ(S_OK, documents->Close());
    EXPECT_EQ(0, manager->GetDocumentCount());
    // The object a client kept answers, as a closed drawing's object does.
    QString name = QStringLiteral("kept");
    EXPECT_EQ(E_FAIL, static_cast<ICadDocument&>(*held).get_Name(&name));
    // The preset text shows that a failing getter leaves the caller's string as it was.
    EXPECT_EQ(QStringLiteral("kept"), name);
}

// The Application's name members speak for the active document, not for the program. Strings and
// objects differ once no document is open: the three text getters fail, while ActiveDocument
// succeeds with a null object.
TEST_F(AutomationObjects, NamesOfTheActiveDocumentFailWithoutOne)
{
    QString name;
    ASSERT_EQ(S_OK, app->get_Name(&name));
    EXPECT_EQ(HmShownDrawingName(document), name);
    manager->CloseAllDocuments();
    using Getter = HRESULT (CHmCadApplication::*)(QString*);
    // The three getters share one signature, so a pointer to member lets one loop body check them
    // all.
    for (Getter getter : {&CHmCadApplication::get_Name, &CHmCadApplication::get_FullName,
                          &CHmCadApplication::get_Path}) {
        QString value = QStringLiteral("untouched");
        // The outer parentheses are needed because a call binds tighter than the pointer to member
        // operator.
        EXPECT_EQ(E_FAIL, (app.get()->*getter)(&value));
        EXPECT_EQ(QStringLiteral("untouched"), value);
    }
    CHmDispatchPtr active;
    // Having no active document is a valid answer here, so a client must test the object and not
    // just the result.
    EXPECT_EQ(S_OK, app->get_ActiveDocument(&active));
    EXPECT_FALSE(active);
    HmTakeErrorText();
}

// The values run 0, 1, 0, -1, 2, so the window changes state on the first four puts that need it
// and stays shown on the last. The value 2 guards against a comparison with VARIANT_TRUE in place
// of a test for non-zero.
TEST_F(AutomationObjects, AnyNonZeroVisibleShowsTheMainWindow)
{
    struct VisibleCase
    {
        int16_t value;
        bool shown;
    };
    for (const VisibleCase& c : {VisibleCase{0, false}, VisibleCase{1, true}, VisibleCase{0, false},
                                 VisibleCase{-1, true}, VisibleCase{2, true}}) {
        EXPECT_EQ(S_OK, app->put_Visible(VARIANT_BOOL(c.value)));
        EXPECT_EQ(c.shown, frame->isVisible()) << c.value;
        // Starts as false, so in the shown cases the getter must really write its answer.
        VARIANT_BOOL visible = VARIANT_FALSE;
        EXPECT_EQ(S_OK, app->get_Visible(&visible));
        // What is read back is normalised: after a put of 1 or 2 the getter answers VARIANT_TRUE,
        // which is -1, and not the number put.
        EXPECT_EQ(c.shown ? VARIANT_TRUE : VARIANT_FALSE, visible) << c.value;
    }
    // The last case leaves the window shown, so it is hidden before the fixture takes it down.
    frame->hide();
}

// The stages have to run in this order. The fallback to the owner can be seen only before a
// process-wide Application is registered, and the last stage needs both Applications to have
// existed side by side.
TEST_F(AutomationObjects, TheApplicationPropertyAnswersTheProcessesOwnOrElseTheOwner)
{
    CHmDispatchPtr answered;
    ASSERT_EQ(S_OK, documents->get_Application(&answered));
    EXPECT_EQ(app.get(), answered.get()) << "without the process's own Application, the owner";

    // The system services answer no Application until the hook is set.
    CHmSystemServicesImpl::SetApplicationDispatchHook(nullptr);
    EXPECT_EQ(nullptr, CHmSystemServicesImpl::GetApplicationDispatch());
    CHmSystemServicesImpl::SetApplicationDispatchHook(&HmApplicationDispatch);
    EXPECT_EQ(nullptr, CHmSystemServicesImpl::GetApplicationDispatch()) << "no process-wide Application yet";

    // Makes the process-wide Application that HmGetApplicationObject answers from here on. The
    // fixture's TearDown revokes it, so the test does not.
    HmRegisterApplicationInROT(false, false);
    CHmCadApplication* processWide = HmGetApplicationObject();
    ASSERT_NE(nullptr, processWide);
    // The same collection answered app a moment ago, so the property looks the Application up on
    // each call and does not keep the one it found first.
    ASSERT_EQ(S_OK, documents->get_Application(&answered));
    EXPECT_EQ(processWide, answered.get());
    // The hook hands out a reference of the caller's own.
    const uint32_t before = processWide->AddRef() - 1;
    // AddRef answered the count with this probe's reference included, and one less is the count
    // before it. This Release undoes the probe: from 3, AddRef answers 4, before becomes 3 and the
    // count is 3 again.
    processWide->Release();
    CHmDispatch* handed = CHmSystemServicesImpl::GetApplicationDispatch();
    EXPECT_EQ(static_cast<CHmDispatch*>(processWide), handed);
    // With a count of 3 the hook raises it to 4 and this Release answers 3. A hook that added no
    // reference would give 2 here and cost someone else theirs.
    EXPECT_EQ(before, handed->Release()) << "one reference was the caller's";
    // The hook is static and would outlive the test.
    CHmSystemServicesImpl::SetApplicationDispatchHook(nullptr);

    // A client's Application going away leaves the process's own with its
    // collection.
    documents = nullptr;
    // documents is a bare pointer that app keeps valid, so it is cleared before app is let go.
    // TearDown repeats both steps, which does nothing on null.
    app.reset();
    CHmDispatchPtr processDocuments;
    EXPECT_EQ(S_OK, processWide->get_Documents(&processDocuments));
    int32_t count = 0;
    EXPECT_EQ(S_OK, static_cast<ICadDocuments&>(*processDocuments).get_Count(&count));
    // Both Applications look at the same document manager, so the fixture's drawing is counted
    // here too.
    EXPECT_EQ(1, count);
    CHmDispatchPtr active;
    EXPECT_EQ(S_OK, processWide->get_ActiveDocument(&active));
    EXPECT_TRUE(active);
}

TEST_F(AutomationObjects, AddAndOpenAnswerTheNewDocumentsObject)
{
    CHmDispatchPtr added;
    // A missing template argument asks for a drawing made without a template.
    ASSERT_EQ(S_OK, documents->Add(CHmDispVariant::Missing(), &added));
    ASSERT_TRUE(added);
    // The added drawing also becomes the current one.
    EXPECT_EQ(manager->GetCurrentDocument(), static_cast<CHmCadDocument*>(added.get())->GetDocument());
    // A new drawing has the name it would be saved under, and no place yet.
    QString text;
    EXPECT_EQ(S_OK, static_cast<ICadDocument&>(*added).get_FullName(&text));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Drawing\\d+\\.dxf$")).match(text).hasMatch())
        << text.toStdString();
    EXPECT_EQ(S_OK, static_cast<ICadDocument&>(*added).get_Path(&text));
    EXPECT_EQ(QString(), text);

    EXPECT_EQ(E_FAIL, documents->Add(CHmDispVariant::String(QStringLiteral("/no/such/template.dwt")), &added));
    // added still held the object from the first call, so this shows that a failed Add clears the
    // out pointer.
    EXPECT_FALSE(added);

    const QString path = AppTest::PrivateSample(QStringLiteral("automation"));
    CHmDispatchPtr opened;
    // The read-only argument is given as the number 1 and is converted to true.
    ASSERT_EQ(S_OK, documents->Open(path, CHmDispVariant::I2(1), CHmDispVariant::Missing(), &opened));
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    EXPECT_EQ(S_OK, static_cast<ICadDocument&>(*opened).get_ReadOnly(&readOnly));
    EXPECT_EQ(VARIANT_TRUE, readOnly);
    QString fullName;
    EXPECT_EQ(S_OK, static_cast<ICadDocument&>(*opened).get_FullName(&fullName));
    EXPECT_EQ(path, fullName);
    EXPECT_EQ(S_OK, static_cast<ICadDocument&>(*opened).get_Path(&text));
    // For a drawing opened from disk get_Path answers the same text as get_FullName, file name
    // included; get_Name gives the last part alone.
    EXPECT_EQ(path, text);
    EXPECT_EQ(S_OK, static_cast<ICadDocument&>(*opened).get_Name(&text));
    EXPECT_EQ(QStringLiteral("sample.dxf"), text);
    // The path is good, so the refusal can come only from text that does not read as a yes or no.
    EXPECT_EQ(DISP_E_TYPEMISMATCH,
              documents->Open(path, CHmDispVariant::String(QStringLiteral("perhaps")), CHmDispVariant(), &opened));
    // Empty variants pass for the optional arguments, so E_FAIL speaks of the path.
    EXPECT_EQ(E_FAIL, documents->Open(QStringLiteral("/no/such/drawing.dxf"), CHmDispVariant(), CHmDispVariant(),
                                      &opened));
    HmTakeErrorText();
}

TEST_F(AutomationObjects, MembersNotBuiltAnswerNotImplementedAndTheDatabaseIsTheDocument)
{
    CHmDispatchPtr first;
    ASSERT_EQ(S_OK, Item(CHmDispVariant::I4(0), first));
    struct MemberCase
    {
        // Bare pointers: app and first hold the objects while the table is in use.
        CHmDispatch* object;
        const char* name;
        int kind;
        CHmDispArgs args;
        HRESULT result;
    };
    const MemberCase cases[] = {
        // An empty drawing has no extents to zoom to: the view stays.
        {app.get(), "ZoomExtents", kHmInvokeMethod, {}, S_FALSE},
        {app.get(), "MenuBar", kHmInvokeGet, {}, S_OK},
        {app.get(), "Eval", kHmInvokeMethod, {CHmDispVariant::String(QStringLiteral("(+ 1 2)"))}, E_NOTIMPL},
        {app.get(), "Preferences", kHmInvokeGet, {}, S_OK},
        {first.get(), "ModelSpace", kHmInvokeGet, {}, S_OK},
        {first.get(), "Limits", kHmInvokePut, {CHmDispVariant::Reals({0, 0, 10, 10})}, S_OK},
        {first.get(), "SummaryInfo", kHmInvokeGet, {}, S_OK},
        {first.get(), "SelectionSets", kHmInvokeGet, {}, S_OK},
        {first.get(), "ActiveSelectionSet", kHmInvokeGet, {}, S_OK},
        {first.get(), "Saved", kHmInvokeGet, {}, S_OK},
        {first.get(), "Frobnicate", kHmInvokeGet, {}, DISP_E_UNKNOWNNAME},
    };
    for (const MemberCase& c : cases) {
        int32_t dispid = 0;
        HRESULT hr = c.object->GetIDOfName(QString::fromLatin1(c.name), dispid);
        CHmDispVariant result;
        // An unknown name ends at the lookup, and its result is compared as it is. Invoking with
        // the preset dispid 0 would put another result in its place.
        if (HmSucceeded(hr))
            hr = c.object->Invoke(dispid, c.kind, c.args, result);
        // Compares exact results, since S_FALSE counts as success too and would pass a plain
        // success check.
        EXPECT_EQ(c.result, hr) << c.name;
    }
    CHmDispatchPtr database;
    ASSERT_EQ(S_OK, static_cast<ICadDocument&>(*first).get_Database(&database));
    // The Database is the very same object as the Document, so database members can be called on
    // either.
    EXPECT_EQ(first.get(), database.get());
}

TEST_F(AutomationObjects, LoadingAnAddOnAnswersWhetherItLoaded)
{
    // LoadArx, UnloadArx and ListArx reach the add-on registry through this host hook. It captures
    // the fixture, so it must be cleared before the fixture is gone.
    HmAutomationHost().applications = [this]() -> CHmApplications* { return services->GetApplications(); };
    // The folder exists and the file does not, so the load fails on the file itself.
    const QString missing = OrlixTest::MakeFolder(QStringLiteral("addons")) + QStringLiteral("/missing.so");
    EXPECT_EQ(E_FAIL, app->LoadArx(missing));
    EXPECT_TRUE(HmTakeErrorText().contains(QStringLiteral("missing.so")));
    EXPECT_EQ(E_FAIL, app->UnloadArx(QStringLiteral("never-loaded.so")));
    HmTakeErrorText();
    CHmDispVariant names;
    EXPECT_EQ(S_OK, app->ListArx(&names));
    // The answer is an array of strings even when this test has loaded nothing.
    EXPECT_EQ(VT_ARRAY | VT_BSTR, names.Type());
    HmAutomationHost().applications = nullptr;
    // Without a registry nothing can be loaded.
    EXPECT_EQ(E_FAIL, app->LoadArx(missing));
}

} // namespace
