// The Document's drawing members on the program's own document manager:
// variables by name, undo marks, object snap, purge, Wblock, save types and
// the security parameters object.

#include "AppTestSupport.h"

#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDocument.h"
#include "automation/CHmCadDocumentDrawing.h"
#include "automation/CHmCadDocuments.h"
#include "automation/CHmSecurityParams.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Drives the drawing members of a document wrapper and checks what they did, partly by reading
// back through the same members and partly on the database beneath. The fixture opens a new
// drawing, reaches its wrapper through the application's Documents collection and passes calls on
// through Drawing(). Tests on the fixture share its app, wrapper and database, so a value set
// early in a test is what the later steps of that test start from. The tests at the end for save
// formats, security parameters and the layer state manager need no drawing and stand outside the
// fixture.
class DocumentDrawing : public AppTest::ServicesWithDocument
{
protected:
    DocumentDrawing() : ServicesWithDocument(u"DOCUMENTDRAWINGTESTS") {}

    // The base class has to be set up and a drawing open before the collection is asked, because
    // Item(0) needs a document to answer with. A failed ASSERT here leaves SetUp early; googletest
    // then skips the test body but still runs TearDown, so TearDown must cope with an empty
    // wrapper or app.
    void SetUp() override
    {
        ServicesWithDocument::SetUp();
        OpenNewDrawing();
        ASSERT_EQ(S_OK, CHmCadApplication::Create(&app));
        CHmDispatchPtr collection;
        ASSERT_EQ(S_OK, app->get_Documents(&collection));
        CHmDispatchPtr item;
        ASSERT_EQ(S_OK, static_cast<CHmCadDocuments&>(*collection).Item(CHmDispVariant::I4(0), &item));
        // The local item ends with SetUp, so this member is what holds the wrapper for the test
        // body. The cast is unchecked and relies on the collection handing out CHmCadDocument
        // objects.
        wrapper = CHmRefPtr<CHmCadDocument>(static_cast<CHmCadDocument*>(item.get()));
    }
    void TearDown() override
    {
        // The wrapper and the application are let go before the base class takes down the services
        // and the document beneath them.
        wrapper.reset();
        app.reset();
        HmRevokeApplicationFromROT();
        HmTakeErrorText();
        ServicesWithDocument::TearDown();
    }
    CHmCadDocumentDrawing& Drawing() { return wrapper->Drawing(); }
    // Reads a variable for direct comparison. A failed read is recorded with the variable's name
    // but does not stop the test; the caller then compares whatever the variant holds.
    CHmDispVariant Get(const char* name)
    {
        CHmDispVariant value;
        EXPECT_EQ(S_OK, Drawing().GetVariable(QString::fromLatin1(name), &value)) << name;
        return value;
    }
    OdDbObjectId AddLayer(const char* name)
    {
        OdSmartPtr<OdDbSymbolTable> layers =
            OdDbSymbolTable::cast(database->getLayerTableId().openObject(OdDb::kForWrite));
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OdString(name));
        return layers->add(layer.get());
    }
    // Adds a line to model space that ends at (10, 20, 0) and keeps its default start point. The
    // layer is given by name, so callers pass "0" or a layer they added before.
    OdDbObjectId AddLine(const char* layer)
    {
        OdDbBlockTableRecordPtr modelSpace =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(10, 20, 0));
        line->setLayer(OdString(layer));
        return modelSpace->appendOdDbEntity(line);
    }

    // The Name an object handed out tells; empty for no object.
    static QString NameOf(const CHmDispVariant& value)
    {
        // A variant of another type is treated like a null object, so both end in the empty
        // string. The checks below run left to right: the name lookup fills dispid before Invoke
        // uses it.
        CHmDispatch* object = value.Type() == VT_DISPATCH ? value.ObjectValue() : nullptr;
        int32_t dispid = 0;
        CHmDispVariant name;
        if (!object || HmFailed(object->GetIDOfName(QStringLiteral("Name"), dispid))
            || HmFailed(object->Invoke(dispid, kHmInvokeGet, {}, name)))
            return QString();
        return name.Text();
    }

    CHmRefPtr<CHmCadApplication> app;
    CHmRefPtr<CHmCadDocument> wrapper;
};

// The rows run in order on one drawing, so a refused row expects the value an earlier row left.
// USERI1 becomes 1234 in the first row and must still be 1234 after 70000 and 40000 are refused;
// cutting 40000 to 16 bits would give 40000 - 65536 = -25536.
TEST_F(DocumentDrawing, SetVariableRefusesWhatDoesNotFitAndKeepsTheValue)
{
    struct Case
    {
        const char* what;
        const char* name;
        CHmDispVariant value;
        HRESULT result;
        // The value expected on reading back, in the variable's own type: an I4 of 1234 put into
        // USERI1 comes back as an I2. An empty variant means that the row checks the result code
        // only.
        CHmDispVariant after;
    };
    const Case cases[] = {
        {"a 32-bit number that fits", "USERI1", CHmDispVariant::I4(1234), S_OK, CHmDispVariant::I2(1234)},
        {"70000 is no 16-bit number", "USERI1", CHmDispVariant::I4(70000), E_FAIL, CHmDispVariant::I2(1234)},
        {"40000 is not cut to -25536", "USERI1", CHmDispVariant::I4(40000), E_FAIL, CHmDispVariant::I2(1234)},
        {"a 16-bit number", "USERI1", CHmDispVariant::I2(-5), S_OK, CHmDispVariant::I2(-5)},
        {"digits", "USERI1", CHmDispVariant::String(QStringLiteral("300")), S_OK, CHmDispVariant::I2(300)},
        {"true is 1", "USERI1", CHmDispVariant::Bool(true), S_OK, CHmDispVariant::I2(1)},
        {"an integer for a real", "TEXTSIZE", CHmDispVariant::I4(2), S_OK, CHmDispVariant::R8(2.0)},
        {"digits for a real", "TEXTSIZE", CHmDispVariant::String(QStringLiteral("2.5")), S_OK,
         CHmDispVariant::R8(2.5)},
        {"words for a real", "TEXTSIZE", CHmDispVariant::String(QStringLiteral("big")), E_FAIL,
         CHmDispVariant::R8(2.5)},
        {"a point of three", "INSBASE", CHmDispVariant::Reals({1, 2, 3}), S_OK, CHmDispVariant::Reals({1, 2, 3})},
        {"a point of four", "INSBASE", CHmDispVariant::Reals({4, 5, 6, 7}), E_FAIL,
         CHmDispVariant::Reals({1, 2, 3})},
        {"a read-only variable", "DWGNAME", CHmDispVariant::String(QStringLiteral("x.dxf")), E_ACCESSDENIED,
         CHmDispVariant()},
        {"no such variable", "NOSUCHVARIABLE", CHmDispVariant::I4(1), E_FAIL, CHmDispVariant()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, Drawing().SetVariable(QString::fromLatin1(c.name), c.value)) << c.what;
        if (c.after.IsEmpty())
            continue;
        CHmDispVariant value;
        // ASSERT rather than EXPECT, since after a failed read there is no value worth comparing.
        ASSERT_EQ(S_OK, Drawing().GetVariable(QString::fromLatin1(c.name), &value)) << c.what;
        EXPECT_EQ(c.after, value) << c.what;
    }
    // A refusal names the variable.
    EXPECT_EQ(E_FAIL, Drawing().SetVariable(QStringLiteral("USERI1"), CHmDispVariant::I4(70000)));
    // The last refusal in the loop concerned another variable, so USERI1 is refused once more just
    // before the error text is taken.
    EXPECT_TRUE(HmTakeErrorText().contains(QStringLiteral("USERI1")));
}

// The type of the answer belongs to the variable: a 16-bit integer, a real, a string or an array
// of reals. The current layer is told by its name, not by an object or id.
TEST_F(DocumentDrawing, GetVariableAnswersInTheVariablesKind)
{
    EXPECT_EQ(VT_I2, Get("USERI1").Type());
    EXPECT_EQ(VT_R8, Get("TEXTSIZE").Type());
    EXPECT_EQ(CHmDispVariant::String(QStringLiteral("0")), Get("CLAYER"));
    EXPECT_EQ(VT_ARRAY | VT_R8, Get("INSBASE").Type());
    // The variable exists, as the first check showed, so this refusal comes from the null result
    // pointer and not from the name.
    EXPECT_EQ(E_INVALIDARG, Drawing().GetVariable(QStringLiteral("USERI1"), nullptr));
    CHmDispVariant value;
    EXPECT_EQ(E_FAIL, Drawing().GetVariable(QStringLiteral("NOSUCHVARIABLE"), &value));
}

// Marks are counted: two starts followed by one end leave the database's undo block open, and only
// the second end closes it. A surplus end succeeds without effect.
TEST_F(DocumentDrawing, UndoMarksNestAndEndWithTheDrawing)
{
    CHmCadDocumentDrawing& drawing = Drawing();
    EXPECT_EQ(S_OK, drawing.EndUndoMark()); // none open: nothing to end
    EXPECT_FALSE(database->isUndoBlockStarted());
    EXPECT_EQ(S_OK, drawing.StartUndoMark());
    EXPECT_EQ(S_OK, drawing.StartUndoMark());
    EXPECT_EQ(S_OK, drawing.EndUndoMark());
    EXPECT_TRUE(database->isUndoBlockStarted());
    EXPECT_EQ(S_OK, drawing.EndUndoMark());
    EXPECT_FALSE(database->isUndoBlockStarted());

    // A mark left open does not block recording once the document is gone.
    EXPECT_EQ(S_OK, drawing.StartUndoMark());
    EXPECT_TRUE(database->isUndoBlockStarted());
    // Detaches the wrapper from its document while one mark is still open. The fixture's database
    // lives on, so it can be asked whether the block was closed; after that a new mark is refused
    // with E_FAIL.
    wrapper->SetDocument(nullptr);
    EXPECT_FALSE(database->isUndoBlockStarted());
    EXPECT_EQ(E_FAIL, drawing.StartUndoMark());
}

// Suspending adds the bit 16384 to OSMODE and leaves the snap bits alone: 7 becomes 7 + 16384 =
// 16391, which still fits a 16-bit integer. Switching on again removes that bit and brings back 7.
TEST_F(DocumentDrawing, ObjectSnapModeSuspendsAndKeepsTheRunningSnaps)
{
    CHmCadDocumentDrawing& drawing = Drawing();
    ASSERT_EQ(S_OK, drawing.SetVariable(QStringLiteral("OSMODE"), CHmDispVariant::I4(7)));
    VARIANT_BOOL on = VARIANT_FALSE;
    EXPECT_EQ(S_OK, drawing.get_ObjectSnapMode(&on));
    EXPECT_EQ(VARIANT_TRUE, on);
    EXPECT_EQ(S_OK, drawing.put_ObjectSnapMode(VARIANT_FALSE));
    EXPECT_EQ(CHmDispVariant::I2(7 | 16384), Get("OSMODE"));
    // The variable still holds VARIANT_TRUE from the first read, so finding VARIANT_FALSE shows
    // that the call wrote its answer.
    EXPECT_EQ(S_OK, drawing.get_ObjectSnapMode(&on));
    EXPECT_EQ(VARIANT_FALSE, on);
    EXPECT_EQ(S_OK, drawing.put_ObjectSnapMode(VARIANT_TRUE));
    EXPECT_EQ(CHmDispVariant::I2(7), Get("OSMODE"));
}

TEST_F(DocumentDrawing, ObjectSnapModeReadsBackWhatWasPut)
{
    CHmCadDocumentDrawing& drawing = Drawing();
    struct Case
    {
        int before;
        VARIANT_BOOL put;
        int after;
    };
    // Without running snaps, on sets the endpoint snap; off keeps the snaps.
    const Case cases[] = {
        {0, VARIANT_TRUE, 1},          {0, VARIANT_FALSE, 0},         {1, VARIANT_FALSE, 1 | 16384},
        {3, VARIANT_TRUE, 3},          {16384, VARIANT_TRUE, 1},      {16384 | 5, VARIANT_TRUE, 5},
        {16384 | 5, VARIANT_FALSE, 16384 | 5},
    };
    for (const Case& c : cases) {
        // OSMODE is set afresh for every row, so these rows do not depend on their order.
        ASSERT_EQ(S_OK, drawing.SetVariable(QStringLiteral("OSMODE"), CHmDispVariant::I4(c.before)));
        EXPECT_EQ(S_OK, drawing.put_ObjectSnapMode(c.put));
        EXPECT_EQ(CHmDispVariant::I2(OdInt16(c.after)), Get("OSMODE")) << c.before;
        VARIANT_BOOL on = VARIANT_FALSE;
        EXPECT_EQ(S_OK, drawing.get_ObjectSnapMode(&on));
        EXPECT_EQ(c.put, on) << c.before;
    }
}

// Checks both directions: activating a layout changes the space, and putting the space changes the
// layout. Space 1 goes with the Model layout and 0 with Layout1.
TEST_F(DocumentDrawing, LayoutAndSpaceFollowEachOther)
{
    CHmCadDocumentDrawing& drawing = Drawing();
    CHmDispVariant layout;
    // Starts at -1, which is neither space, so a call that wrote nothing would show.
    int32_t space = -1;
    // The layout itself is handed out; a layout object is taken back.
    ASSERT_EQ(S_OK, drawing.GetActiveLayout(&layout));
    EXPECT_EQ(QStringLiteral("Model"), NameOf(layout));
    // Keeps the Model layout object, because layout is overwritten by the next read; the object is
    // then put back in place of a name.
    const CHmDispVariant model = layout;
    EXPECT_EQ(S_OK, drawing.PutActiveLayout(CHmDispVariant::String(QStringLiteral("Layout1"))));
    EXPECT_EQ(S_OK, drawing.get_ActiveSpace(&space));
    EXPECT_EQ(0, space);
    ASSERT_EQ(S_OK, drawing.GetActiveLayout(&layout));
    EXPECT_EQ(QStringLiteral("Layout1"), NameOf(layout));
    EXPECT_EQ(S_OK, drawing.PutActiveLayout(model));
    EXPECT_EQ(S_OK, drawing.get_ActiveSpace(&space));
    EXPECT_EQ(1, space);
    // Layout1 is made active first, so that the space read after the two refused calls, still 0,
    // shows that neither the unknown layout name nor the space number 2 changed anything.
    EXPECT_EQ(S_OK, drawing.PutActiveLayout(CHmDispVariant::String(QStringLiteral("Layout1"))));
    EXPECT_EQ(E_FAIL, drawing.PutActiveLayout(CHmDispVariant::String(QStringLiteral("Nowhere"))));
    EXPECT_EQ(E_INVALIDARG, drawing.put_ActiveSpace(2));
    EXPECT_EQ(S_OK, drawing.get_ActiveSpace(&space));
    EXPECT_EQ(0, space);
    EXPECT_EQ(S_OK, drawing.put_ActiveSpace(1));
    ASSERT_EQ(S_OK, drawing.GetActiveLayout(&layout));
    EXPECT_EQ(QStringLiteral("Model"), NameOf(layout));
}

// Three added layers differ in what refers to them: nothing, a line, or only the drawing's current
// layer setting. Just the first may go. The records at the end must survive although the test
// itself makes nothing that uses them.
TEST_F(DocumentDrawing, PurgeAllErasesOnlyWhatNothingNames)
{
    const OdDbObjectId unused = AddLayer("Unused");
    const OdDbObjectId used = AddLayer("Used");
    const OdDbObjectId current = AddLayer("Current");
    AddLine("Used");
    ASSERT_EQ(S_OK, Drawing().PutActiveRecord(CHmCadDocumentDrawing::kLayer,
                                              CHmDispVariant::String(QStringLiteral("Current"))));
    EXPECT_EQ(S_OK, Drawing().PurgeAll());
    // The ids were kept from before the purge, and an id can still be asked about its object after
    // that object is erased.
    EXPECT_TRUE(unused.isErased());
    EXPECT_FALSE(used.isErased());
    EXPECT_FALSE(current.isErased());
    EXPECT_FALSE(database->getLayerZeroId().isErased());
    EXPECT_FALSE(database->getLinetypeContinuousId().isErased());
    EXPECT_FALSE(database->getTextStyleStandardId().isErased());
    EXPECT_FALSE(database->getModelSpaceId().isErased());
}

// A selection set of the objects with the given handles, as the Wblock
// member reads one: Count, and Item answering objects that tell a Handle.
class HandleObject : public CHmDispatch
{
public:
    explicit HandleObject(QString handle) : m_handle(std::move(handle)) {}
    // The table is built once, on the first call, and shared by all objects of the class. That is
    // why the callback takes the object as self and casts it instead of capturing a particular
    // one.
    const CHmMemberTable& Members() const override
    {
        static const CHmMemberTable table = [] {
            CHmMemberTable members(QStringLiteral("ICadEntity"));
            members.Add(QStringLiteral("Handle"), 1).get = [](CHmDispatch& self, CHmDispVariant& result) {
                result = CHmDispVariant::String(static_cast<HandleObject&>(self).m_handle);
                return S_OK;
            };
            return members;
        }();
        return table;
    }

private:
    QString m_handle;
};

class HandleSet : public CHmDispatch
{
public:
    explicit HandleSet(QStringList handles) : m_handles(std::move(handles)) {}
    const CHmMemberTable& Members() const override
    {
        static const CHmMemberTable table = [] {
            CHmMemberTable members(QStringLiteral("ICadSelectionSet"));
            members.Add(QStringLiteral("Count"), 1).get = [](CHmDispatch& self, CHmDispVariant& result) {
                result = CHmDispVariant::I4(int32_t(static_cast<HandleSet&>(self).m_handles.size()));
                return S_OK;
            };
            CHmMember& item = members.Add(QStringLiteral("Item"), 0);
            // Declares exactly one argument, the index; the callback reads args[0] without
            // checking a count of its own.
            item.requiredArgs = item.maxArgs = 1;
            item.call = [](CHmDispatch& self, const CHmDispArgs& args, CHmDispVariant& result) {
                // QStringList::value answers an index out of range with an empty string, so Item
                // then hands out an object with an empty Handle instead of failing.
                const QString handle = static_cast<HandleSet&>(self).m_handles.value(int(args[0].Integer()));
                result = CHmDispVariant::Object(new HandleObject(handle));
                return S_OK;
            };
            return members;
        }();
        return table;
    }

private:
    QStringList m_handles;
};

// The target starts with known text. Refused calls must leave those bytes and the folder listing
// as they were; the call that succeeds must put a drawing in their place that can be read back.
TEST_F(DocumentDrawing, WblockReplacesTheTargetOnlyWithACompleteDrawing)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("block.dxf"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("what was here\n");
    // Closing flushes the text to disk, so Wblock meets the finished file and not one still open
    // here.
    file.close();
    const OdDbObjectId line = AddLine("0");
    // The handle's text form is how the set below refers to the line.
    const QString handle = line.getHandle().ascii().qString();

    // Unusable sets and names fail before anything is written.
    CHmRefPtr<HandleSet> bad(new HandleSet({QStringLiteral("FFFFFF")}));
    EXPECT_EQ(E_FAIL, Drawing().Wblock(target, CHmDispVariant::Object(bad.get())));
    EXPECT_EQ(E_INVALIDARG, Drawing().Wblock(target, CHmDispVariant::Object(nullptr)));
    EXPECT_EQ(E_FAIL, Drawing().Wblock(folder.filePath(QStringLiteral("block.dwg")),
                                       CHmDispVariant::Object(bad.get())));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("what was here\n"), file.readAll());
    file.close();
    // The listing also shows that the refused calls left no block.dwg and no partly written file
    // beside the target.
    EXPECT_EQ(QStringList{QStringLiteral("block.dxf")}, QDir(folder.path()).entryList(QDir::Files));

    CHmRefPtr<HandleSet> good(new HandleSet({handle}));
    EXPECT_EQ(S_OK, Drawing().Wblock(target, CHmDispVariant::Object(good.get())));
    // The result is read into a second database, so the count below comes from the file and not
    // from the drawing it was taken from.
    OdDbDatabasePtr written = oddbCreateDatabase(nullptr, false);
    written->readFile(OdString(target));
    OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(written->getModelSpaceId().openObject().get());
    int lines = 0;
    // Objects that are not lines cast to null and add 0, so the total is 1 only if the chosen
    // line, and no other, was written.
    for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done(); it->step())
        lines += OdDbLine::cast(it->objectId().openObject()).isNull() ? 0 : 1;
    EXPECT_EQ(1, lines);
    EXPECT_EQ(QStringList{QStringLiteral("block.dxf")}, QDir(folder.path()).entryList(QDir::Files));
}

// The version is compared for DWG types too: 12 is marked as DWG and still tells vAC1015. Numbers
// without a known format, here 48 and -1, come back marked as DWG with version 0.
TEST(SaveAsFormats, DxfTypesKeepTheirVersionAndDwgTypesAreMarked)
{
    struct Case
    {
        int32_t type;
        bool dwg;
        int version;
    };
    const Case cases[] = {{1, false, OdDb::vAC1009},  {13, false, OdDb::vAC1015}, {25, false, OdDb::vAC1018},
                          {37, false, OdDb::vAC1021}, {12, true, OdDb::vAC1015},  {14, true, OdDb::vAC1015},
                          {26, true, OdDb::vAC1018},  {48, true, 0},              {-1, true, 0}};
    for (const Case& c : cases) {
        const CHmSaveAsFormat format = HmSaveAsFormat(c.type);
        EXPECT_EQ(c.dwg, format.dwg) << c.type;
        EXPECT_EQ(c.version, format.version) << c.type;
    }
}

// Members are reached by number through Invoke, as an automation client would; number 2 holds the
// password. The first two reads check defaults before anything is put.
TEST(SecurityParams, StartsWithTheStrongestDefaultsAndASaveTakesThePassword)
{
    CHmRefPtr<CHmSecurityParams> params(new CHmSecurityParams);
    CHmDispVariant value;
    EXPECT_EQ(S_OK, params->Invoke(6, kHmInvokeGet, {}, value));
    EXPECT_EQ(CHmDispVariant::I4(128), value);
    EXPECT_EQ(S_OK, params->Invoke(5, kHmInvokeGet, {}, value));
    EXPECT_EQ(CHmDispVariant::I4(26625), value);
    EXPECT_EQ(S_OK, params->Invoke(2, kHmInvokePut, {CHmDispVariant::String(QStringLiteral("pw"))}, value));
    // Value still holds 26625 from the read before the put, so finding the password in it shows
    // that this get delivered it.
    EXPECT_EQ(S_OK, params->Invoke(2, kHmInvokeGet, {}, value));
    EXPECT_EQ(CHmDispVariant::String(QStringLiteral("pw")), value);
    EXPECT_EQ(OdString("pw"), params->TakeRecord().password);
    // TakeRecord hands the password over and does not keep it: the same member that told "pw" a
    // moment ago now tells an empty string.
    EXPECT_EQ(S_OK, params->Invoke(2, kHmInvokeGet, {}, value));
    EXPECT_EQ(CHmDispVariant::String(QString()), value);
}

// Walks the object's own member table in place of a fixed list, so a method or readable property
// added later is checked without a change here.
TEST(LayerStateManager, EveryMemberAnswersNotImplemented)
{
    // Registration comes first, because Create looks the class up by its program name.
    HmRegisterDocumentClasses();
    CHmDispatchPtr manager;
    ASSERT_EQ(S_OK, CHmClassTable::Instance().Create(QStringLiteral("TRIV_AC_X.CadLayerStateManager"), &manager));
    for (const CHmMember& member : manager->Members().Members()) {
        CHmDispVariant result;
        // A member may have a method handler, a getter or both, and is invoked once for each it
        // has. No arguments are passed, so E_NOTIMPL has to come back even from a method that
        // would otherwise want some.
        if (member.call) {
            EXPECT_EQ(E_NOTIMPL, manager->Invoke(member.dispid, kHmInvokeMethod, {}, result)) << member.name.toStdString();
        }
        if (member.get) {
            EXPECT_EQ(E_NOTIMPL, manager->Invoke(member.dispid, kHmInvokeGet, {}, result)) << member.name.toStdString();
        }
    }
}

} // namespace
