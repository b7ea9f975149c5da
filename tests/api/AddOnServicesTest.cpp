// The add-on interface's select and mouse hooks, LISP symbols and calls
// without an engine, applications, symbol names, window ids, images and the
// undo record, each called through the table as a module calls it.
#include "AddOnTestSupport.h"

#include "api/CHmImages.h"
#include "api/ZebHooksMore.h"
#include "api/ZebNames.h"
#include "api/ZebServices.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "app/CHmApplicationRegistry.h"
#include "kernel/CHmAppVariables.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Each test calls the add-on table t with the handle api, as a module would, then checks the
// return code against what the drawing, the hook state or the image store shows. The fixture's
// base supplies the wrapper, document, database and services. Hooks are plain function pointers
// with no context argument, so the callbacks report through file-level globals that tests clear
// before reading. Several tests unbind the document to see the error answers, then bind it again.
// State set outside the wrapper, such as the application registry or the entity list functions, is
// put back before the test ends.
class AddOnServices : public AddOnTest::Interface
{
protected:
    OdDbObjectId AddLine(double x)
    {
        // The block record must be open for write to take an entity. It and the line are let go on
        // return, so the caller is left with the id alone.
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(x, 0, 0));
        line->setEndPoint(OdGePoint3d(x, 10, 0));
        return space->appendOdDbEntity(line);
    }
    // Goes through the fixture's document and not through the wrapper's binding, so a test can
    // still change the set while the wrapper is unbound.
    CHmMainSelectionSet& Pickfirst() { return *CHmDocumentImpl::From(document)->GetMainSelectionSet(); }
};

// Returns by value. Keep the result in a named variable when its characters are passed on through
// Z, since Z only borrows them.
std::u16string U(const char* text)
{
    return QString::fromUtf8(text).toStdU16String();
}

// The pointer reaches into the given string and is good only while that string lives unchanged.
// The cast relies on zeb_wchar being as wide as char16_t.
const zeb_wchar* Z(const std::u16string& text)
{
    return reinterpret_cast<const zeb_wchar*>(text.c_str());
}

// The objects Hear was told of, in call order. It outlives a test, so whoever compares it has to
// clear it first.
std::vector<OdDbObjectId> g_heard;
// What Hear returns to the interface. A test that sets a refusal has to set ZEB_RTNORM again, or
// hooks in later tests would refuse too.
int g_answer = ZEB_RTNORM;
// Stores the object id behind the name, so the list can be compared directly with the ids AddLine
// returned.
int Hear(const ZebName* name)
{
    g_heard.push_back(ZebNames::ObjectOf(*name));
    return g_answer;
}
// Behaves as Hear does but has another address, which is what tells two hook entries apart.
int HearToo(const ZebName* name)
{
    return Hear(name);
}

TEST_F(AddOnServices, SelectHooksKeepOneEntryPerCallbackWithoutAnApplicationName)
{
    // Both additions answer ZEB_RTNORM, although the second adds nothing. The two removals of Hear
    // below show it: the first finds the entry, the second finds none.
    EXPECT_EQ(t.AddSelectHookW(api, &Hear, nullptr), ZEB_RTNORM);
    EXPECT_EQ(t.AddSelectHookW(api, &Hear, nullptr), ZEB_RTNORM);
    EXPECT_EQ(t.AddSelectHookA(api, &HearToo, "APP"), ZEB_RTNORM);
    EXPECT_EQ(t.RemoveSelectHook(api, &HearToo), ZEB_RTNOTHING) << "only an entry without a name is removed";
    EXPECT_EQ(t.RemoveSelectHook(api, &Hear), ZEB_RTNORM);
    EXPECT_EQ(t.RemoveSelectHook(api, &Hear), ZEB_RTNOTHING) << "the callback added twice stood once";
    EXPECT_EQ(t.RemoveAllSelectHooks(api), ZEB_RTNORM);

    // Starts as a callback that was never set here, so the null read afterwards proves that the
    // call wrote the previous state.
    ZebHookCallback previous = &HearToo;
    EXPECT_EQ(t.SetSelectHookState(api, &Hear, &previous), ZEB_RTNORM);
    EXPECT_EQ(previous, nullptr);
    // Passing null clears the state and hands back the callback it replaces, here Hear from the
    // call before.
    EXPECT_EQ(t.SetSelectHookState(api, nullptr, &previous), ZEB_RTNORM);
    EXPECT_EQ(previous, &Hear);
    EXPECT_EQ(wrapper->FireSelection(), ZEB_RTNORM) << "no pending set: nothing to tell";
    EXPECT_EQ(t.ResetSelectHook(api), ZEB_RTNORM);

    // With no document bound, the add, remove and mode calls have nowhere to look and answer
    // ZEB_RTERROR, even the mode query, which otherwise returns a mask.
    wrapper->BindDocument(nullptr);
    EXPECT_EQ(t.AddSelectHookW(api, &Hear, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.RemoveSelectHook(api, &Hear), ZEB_RTERROR);
    EXPECT_EQ(t.RemoveAllSelectHooks(api), ZEB_RTERROR);
    EXPECT_EQ(t.GetMouseHookMode(api), ZEB_RTERROR);
    wrapper->BindDocument(document);
}

TEST_F(AddOnServices, TheSelectListHearsOfEachEntityThatComesIntoThePickfirstSetOnce)
{
    const OdDbObjectId first = AddLine(0), second = AddLine(5);
    g_heard.clear();
    // With Hear refusing, the test can tell the two paths apart: the pick-first set ignores the
    // answer, while RunSelectHooks passes it on.
    g_answer = ZEB_RTERROR;
    ASSERT_EQ(t.AddSelectHookW(api, &Hear, nullptr), ZEB_RTNORM);
    Pickfirst().Append(first, false);
    Pickfirst().Append(second, false);
    // The first line is already a member, so this third append is no news and g_heard stays at two
    // entries.
    Pickfirst().Append(first, false);
    EXPECT_EQ(g_heard, (std::vector<OdDbObjectId>{first, second}));
    EXPECT_TRUE(Pickfirst().IsMember(first)) << "a refusal does not take back what the user selected";
    EXPECT_EQ(wrapper->RunSelectHooks(first), ZEB_RTERROR);

    // Emptying the set makes the first line new again. Without this, the silence checked below
    // could come from the duplicate rule and not from the removed hooks.
    Pickfirst().Clear();
    g_heard.clear();
    t.RemoveAllSelectHooks(api);
    Pickfirst().Append(first, false);
    EXPECT_TRUE(g_heard.empty());
    g_answer = ZEB_RTNORM;
}

std::vector<int> g_mouseCodes;
// The two values checked are x of the first point and z of the second, 1 and 6 for the points
// (1,2,3) and (4,5,6). Swapped or shifted points would fail here.
int Mouse(int code, const double first[3], const double second[3])
{
    g_mouseCodes.push_back(code);
    EXPECT_EQ(first[0], 1.0);
    EXPECT_EQ(second[2], 6.0);
    return ZEB_RTNORM;
}

TEST_F(AddOnServices, TheMouseHookKeepsAMaskOfThreeBitsAndCallsOnlyForThem)
{
    // Each pair is the mask given and the mask kept. The results fit a value cut to signed 16 bits
    // and then held between 0 and 7: 0x10003 becomes 3, 8 becomes 7 and -1 becomes 0. Plain
    // masking with 7 would instead turn 8 into 0 and -1 into 7.
    const std::pair<int, int> masks[] = {{8, 7}, {-1, 0}, {3, 3}, {0x10003, 3}, {0, 0}, {7, 7}};
    for (const auto& mask : masks) {
        EXPECT_EQ(t.SetMouseHook(api, &Mouse, mask.first), ZEB_RTNORM);
        EXPECT_EQ(t.GetMouseHookMode(api), mask.second) << mask.first;
    }
    g_mouseCodes.clear();
    // Mask 5 is 1 + 4, so of the codes 1, 2 and 4 sent below, only 2 is held back from the
    // callback.
    t.SetMouseHook(api, &Mouse, 5);
    CHmAppVariables* variables = GetHmSystemServices()->GetAppVariables();
    const OdResBufPtr before = variables->GetValue(OdString("SHORTCUTMENU"));
    for (int code : {1, 2, 4})
        ZebHooks::RunMouseHook(code, OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 6));
    EXPECT_EQ(g_mouseCodes, (std::vector<int>{1, 4}));
    const OdResBufPtr after = variables->GetValue(OdString("SHORTCUTMENU"));
    // The variable may have no value in this setup. The comparison is made only when there was one
    // before the calls.
    if (!before.isNull()) {
        ASSERT_FALSE(after.isNull());
        EXPECT_EQ(after->getInt32(), before->getInt32()) << "SHORTCUTMENU comes back after the call";
    }
    EXPECT_EQ(t.RemoveMouseHook(api), ZEB_RTNORM);
    EXPECT_EQ(t.GetMouseHookMode(api), 0);
    // With the hook removed, the call answers ZEB_RTNORM and reaches no callback. The zero points
    // would also fail the checks in Mouse if it were still called.
    EXPECT_EQ(ZebHooks::RunMouseHook(1, OdGePoint3d(), OdGePoint3d()), ZEB_RTNORM);
    EXPECT_EQ(g_mouseCodes.size(), 2u);
}

TEST_F(AddOnServices, TheEventsObjectIsReadAndChangedOnlyThroughEntityListsAndDuringAnEvent)
{
    const ZebName none{{0, 0}};
    EXPECT_EQ(t.SetHookFilterW(api, nullptr), 0) << "outside an event no document holds its object";
    EXPECT_EQ(t.GetHookDataW(api, &none, 0), nullptr);
    const OdDbObjectId line = AddLine(0);
    const ZebName name = ZebNames::ForObject(line);
    EXPECT_EQ(t.GetHookDataW(api, &name, 0), nullptr) << "no entity lists plugged in";

    int modified = 0;
    // These functions take the place of the entity list code. They capture locals by reference, so
    // they have to be replaced before the test returns, which the last line does.
    ZebHooks::EntityListAccess().get = [&](CZEBWrapper& holder, const ZebName*, bool) {
        EXPECT_EQ(&holder, wrapper);
        return t.NewRbW(api, 8);
    };
    ZebHooks::EntityListAccess().modify = [&](CZEBWrapper& holder, const zeb_resbufW*) {
        EXPECT_EQ(&holder, wrapper);
        ++modified;
        return int(ZEB_RTNORM);
    };
    zeb_resbufW* data = t.GetHookDataW(api, &name, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->restype, 8);
    // The list made by the get function belongs to the caller of GetHookDataW, who releases it.
    t.RelRbW(api, data);
    // AddDatabaseHookW takes a plain function pointer, and only a lambda without captures converts
    // to one. The wrapper and the table therefore reach it through statics.
    static CZEBWrapper* s_wrapper;
    static const ZebAddOnTable* s_table;
    // Assigned here and not in the declarations, because a static's initializer runs only once and
    // a repeated run of the test would keep the first run's wrapper.
    s_wrapper = wrapper;
    s_table = &t;
    ASSERT_EQ(t.AddDatabaseHookW(api, [](const ZebName*) { return s_table->SetHookFilterW(s_wrapper->Handle(), nullptr); },
                                 nullptr),
              ZEB_RTNORM);
    // Appending the line raises the database event, the hook calls SetHookFilterW inside it, and
    // the modify function counts one call. The same call outside an event returned 0 at the top of
    // the test.
    AddLine(20);
    EXPECT_EQ(modified, 1) << "during an event the list goes to the object's document";
    t.RemoveAllDatabaseHooks(api);
    ZebHooks::EntityListAccess() = ZebHooks::EntityLists{};
}

TEST_F(AddOnServices, SymbolsAndCallsNeedTheDocumentsLispEngine)
{
    const std::u16string name = U("x");
    zeb_resbufW* value = t.NewRbW(api, ZEB_RTSHORT);
    // Points at a real record beforehand, so a null afterwards shows that the failing call cleared
    // it. The record stays reachable through value.
    zeb_resbufW* out = value;
    EXPECT_EQ(t.GetSymW(api, Z(name), &out), ZEB_RTERROR);
    EXPECT_EQ(out, nullptr) << "the result pointer is cleared first";
    EXPECT_EQ(t.PutSymW(api, Z(name), value), ZEB_RTERROR);
    out = value;
    // The same record is both the argument list and the starting value of out. The call clears
    // only the pointer, so value is still released once below.
    EXPECT_EQ(t.InvokeW(api, value, &out), ZEB_RTERROR);
    EXPECT_EQ(out, nullptr);
    zeb_resbufA* narrow = nullptr;
    EXPECT_EQ(t.GetSymA(api, nullptr, &narrow), ZEB_RTERROR);
    EXPECT_EQ(narrow, nullptr);
    t.RelRbW(api, value);
    const std::u16string command = U("HELLO"), empty;
    EXPECT_EQ(t.RegisterLispCommandW(api, Z(command), Z(empty), Z(empty)), ZEB_RTERROR) << "an empty topic";
    EXPECT_EQ(t.RegisterLispCommandA(api, "", "", "topic"), ZEB_RTERROR) << "an empty name";
    EXPECT_EQ(t.RegisterLispCommandA(api, "NO-SUCH-COMMAND", "", "topic"), ZEB_RTERROR);
}

TEST_F(AddOnServices, LoadedApplicationsFollowTheFlags)
{
    // The names listed for the flags, joined by "|".
    const auto listed = [&](int flags) {
        zeb_resbufA* names = nullptr;
        EXPECT_EQ(t.GetLoadedAppsA(api, flags, &names), ZEB_RTNORM) << flags;
        QStringList said;
        // Walks the whole chain before releasing it, copying each name into a QString. An empty
        // list leaves said empty, and the join gives an empty string.
        for (zeb_resbufA* rb = names; rb; rb = rb->rbnext) {
            EXPECT_EQ(rb->restype, ZEB_RTSTR);
            said << QString::fromUtf8(rb->resval.rstring);
        }
        t.RelRbA(api, names);
        return said.join(QLatin1Char('|')).toStdString();
    };
    // The registry is asked for through this function at call time. It captures the fixture, so it
    // must be unset again before the fixture goes away, as the end of the test does.
    ZebServices::SetApplicationRegistry([this]() -> CHmApplications* { return services->GetApplications(); });
    services->GetApplications()->RegisterApplication(CHmString(QStringLiteral("/opt/walls/Walls.zrx")))
        ->SetType(CHmAppInfo::kTypeListed);
    EXPECT_EQ(listed(4), "/OPT/WALLS/WALLS.ZRX") << "the registry's applications by their paths, upper-cased";
    // 0x104 is 0x100 plus 4: the 4 picks the same kind as in the line above, and the 0x100 cuts
    // each path to its last part.
    EXPECT_EQ(listed(0x104), "WALLS.ZRX") << "0x100 drops the folders";
    // Searched for and not compared whole, since asking for every kind may list other names as
    // well.
    EXPECT_NE(listed(0).find("/OPT/WALLS/WALLS.ZRX"), std::string::npos) << "no kind asked for: every kind";
    EXPECT_EQ(listed(0x100), "") << "0x100 only shortens names: nothing is collected";
    zeb_resbufW* list = t.NewRbW(api, 1);
    // Keeps the record's address, because the call sets list to null without releasing what it
    // pointed to.
    zeb_resbufW* made = list;
    EXPECT_EQ(t.GetLoadedAppsW(api, 0x100, &list), ZEB_RTNORM);
    EXPECT_EQ(list, nullptr) << "the pointer given is cleared when nothing is listed";
    t.RelRbW(api, made);
    EXPECT_EQ(t.GetLoadedAppsW(api, 0, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.LoadAppA(api, "/no/such/module.so"), ZEB_RTERROR) << "a file that does not load";
    EXPECT_EQ(t.UnloadAppA(api, "never-loaded"), ZEB_RTERROR);
    // Without a registry the interface answers errors and lists what it knows itself.
    ZebServices::SetApplicationRegistry(nullptr);
    EXPECT_EQ(listed(0x104), "");
    EXPECT_EQ(t.LoadAppA(api, "anything.so"), ZEB_RTERROR);
    EXPECT_EQ(t.UnloadAppA(api, "anything"), ZEB_RTERROR);
}

TEST_F(AddOnServices, SymbolNamesAreCheckedAsTableRecordNames)
{
    // Modes 0 and 1 are accepted, and the same good name fails under 2 and -1. Spaces inside a
    // name, a hyphen, an underscore and a letter beyond ASCII pass, while a leading space, an
    // empty name, an angle bracket and a vertical bar do not.
    const struct
    {
        const char* name;
        int mode;
        int answer;
    } cases[] = {
        {"DOOR", 0, ZEB_RTNORM},   {"DOOR", 1, ZEB_RTNORM},   {"DOOR", 2, ZEB_RTERROR}, {"DOOR", -1, ZEB_RTERROR},
        {"A<B", 0, ZEB_RTERROR},   {" DOOR", 0, ZEB_RTERROR}, {"", 0, ZEB_RTERROR},     {"a b-c_1", 1, ZEB_RTNORM},
        {"x|y", 1, ZEB_RTERROR},   {"Tür", 0, ZEB_RTNORM},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.IsValidSymbolNameA(api, c.name, c.mode), c.answer) << c.name << " " << c.mode;
    // The longest name accepted is 255 characters. The parentheses matter: with braces each string
    // would hold two characters, the number and the letter.
    const std::u16string longest(255, u'A'), tooLong(256, u'A');
    EXPECT_EQ(t.IsValidSymbolNameW(api, Z(longest), 0), ZEB_RTNORM);
    EXPECT_EQ(t.IsValidSymbolNameW(api, Z(tooLong), 0), ZEB_RTERROR);
    // Even a valid name is refused when no document is bound, so the answer depends on more than
    // the text.
    wrapper->BindDocument(nullptr);
    EXPECT_EQ(t.IsValidSymbolNameA(api, "DOOR", 0), ZEB_RTERROR);
    wrapper->BindDocument(document);
}

TEST_F(AddOnServices, WindowIdsAreGivenOnlyWithBothPlacesToPutThem)
{
    // The starting values are markers: a main of 7 after the refused call shows that nothing was
    // written, and an area other than 9 after the good one shows that something was.
    uint64_t main = 7, area = 9;
    EXPECT_EQ(t.GetMainWindowHandles(api, &main, nullptr), ZEB_RTERROR);
    EXPECT_EQ(main, 7u) << "nothing is stored";
    EXPECT_EQ(t.GetMainWindowHandles(api, nullptr, &area), ZEB_RTERROR);
    EXPECT_EQ(t.GetMainWindowHandles(api, &main, &area), ZEB_RTNORM);
    EXPECT_EQ(main, uint64_t(frame->GetWidget()->winId()));
    EXPECT_NE(area, 9u);
}

TEST_F(AddOnServices, ImagesComeFromFilesQtCanReadAndAreKnownByLibraryAndName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("picture.png"));
    // The unusual size of 3 by 2 is what the lookup below compares, proving that this picture was
    // read and stored.
    QImage(3, 2, QImage::Format_RGB32).save(picture);
    const QString broken = folder.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Begins with the PNG signature, so the file exists and looks like a PNG by its first bytes,
    // and the refusal has to come from decoding.
    file.write("\x89PNG\r\n\x1a\nnot an image");
    file.close();
    // Named so that the constData pointers stay valid through all the calls below.
    const QByteArray path = picture.toUtf8(), bad = broken.toUtf8();

    EXPECT_EQ(t.AddImageLibA(api, "LIB", "one", path.constData(), 5), ZEB_RTNORM);
    EXPECT_EQ(t.GetImageTypeA(api, "lib", "ONE"), 5) << "names compare without case";
    EXPECT_EQ(CHmImages::Find(QStringLiteral("LIB"), QStringLiteral("one")).size(), QSize(3, 2));
    EXPECT_EQ(t.AddImageLibA(api, "LIB", "two", bad.constData(), 5), ZEB_RTERROR);
    EXPECT_EQ(t.AddImageLibA(api, "LIB", "two", "/no/such/file.png", 5), ZEB_RTERROR);
    EXPECT_EQ(t.AddImageLibA(api, "LIB", "two", path.constData(), 0), ZEB_RTERROR) << "type 0 is no type";
    EXPECT_EQ(t.AddImageLibA(api, "", "two", path.constData(), 1), ZEB_RTERROR);
    // None of the four refused additions left an entry behind: the type of an image that is not
    // there reads as 0, which is why 0 cannot be given as a type.
    EXPECT_EQ(t.GetImageTypeA(api, "LIB", "two"), 0);
    EXPECT_EQ(t.AddImageLibA(api, "LIB", "two", path.constData(), -3), ZEB_RTNORM);
    EXPECT_EQ(t.GetImageTypeA(api, "LIB", "two"), -3) << "the 16-bit type sign-extended";
    EXPECT_EQ(t.DelImageLibA(api, "LIB", "one"), ZEB_RTNORM);
    EXPECT_EQ(t.DelImageLibA(api, "LIB", "one"), ZEB_RTERROR);
    // Image one is already gone by now, so two is what this removes, as the next line confirms.
    EXPECT_EQ(t.DelImageLibA(api, "LIB", ""), ZEB_RTNORM) << "an empty name takes the whole library";
    EXPECT_EQ(t.GetImageTypeA(api, "LIB", "two"), 0);
    // The image service needs no drawing.
    wrapper->BindDocument(nullptr);
    EXPECT_EQ(t.AddImageLibA(api, "LIB", "one", path.constData(), 5), ZEB_RTNORM);
    // Images are kept apart from the document and can outlast the test, so the library is emptied
    // again.
    EXPECT_EQ(t.DelImageLibA(api, "LIB", ""), ZEB_RTNORM);
    wrapper->BindDocument(document);
}

TEST_F(AddOnServices, OneUndoRecordHoldsTheChangesOfACallSequenceUntilItsFlagIsCleared)
{
    const OdString variable("USERI1");
    const auto set = [&](int value) { database->setSysVar(variable, OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value)).get()); };
    const auto value = [&] { return database->getSysVar(variable)->getInt16(); };
    // Opens a record of its own for the value 1, so the undo below has a known value to return to.
    database->startUndoRecord();
    set(1);
    EXPECT_EQ(t.StartUndoRecord(api), ZEB_RTNORM);
    set(2);
    EXPECT_EQ(t.StartUndoRecord(api), ZEB_RTNORM) << "the record is open: no new one";
    set(3);
    database->startUndoRecord();
    // The records are now {1} and {2, 3}, and the undo returns to 1. Had the second
    // StartUndoRecord opened another record, the value would be 2.
    database->undo();
    EXPECT_EQ(value(), 1) << "one undo takes back both changes of the sequence, and only them";

    wrapper->ResetUndoFlag();
    EXPECT_EQ(t.StartUndoRecord(api), ZEB_RTNORM);
    set(4);
    // Clearing the flag between the two changes gives the records {4} and {5}, so one undo returns
    // to 4. Left set, both would share a record and the undo would go back to 1.
    wrapper->ResetUndoFlag();
    EXPECT_EQ(t.StartUndoRecord(api), ZEB_RTNORM);
    set(5);
    database->startUndoRecord();
    database->undo();
    EXPECT_EQ(value(), 4) << "a cleared flag opens a record of its own";

    wrapper->BindDocument(nullptr);
    EXPECT_EQ(t.StartUndoRecord(api), ZEB_RTERROR);
    wrapper->BindDocument(document);
}

} // namespace

namespace {

TEST_F(AddOnServices, ItemsAreMadeOnlyUnderACodeOfTheirKind)
{
    const std::u16string text = U("wall");
    const double point[3] = {1, 2, 3};
    const ZebName name{{0, 0}};
    const char bytes[] = {1, 2, 3};
    // One call to an item maker and the code it should return: 0 when the item is made, -1 when
    // the group code does not fit its kind of value.
    struct Case
    {
        const char* what;
        std::function<int(zeb_resbufW**)> make;
        int made;
    };
    // The lambdas hold references to text, point, name and bytes, which must outlive the table. A
    // null byte pointer with a length of 3 still makes an item, and so does a null string in the
    // checked form.
    const Case cases[] = {
        {"string under 8", [&](zeb_resbufW** out) { return t.AddStringItem(api, 8, Z(text), out); }, 0},
        {"string under 1000", [&](zeb_resbufW** out) { return t.AddStringItem(api, 1000, Z(text), out); }, 0},
        {"string under 62", [&](zeb_resbufW** out) { return t.AddStringItem(api, 62, Z(text), out); }, -1},
        {"null string checked", [&](zeb_resbufW** out) { return t.AddStringItemChecked(api, 8, nullptr, out); }, 0},
        {"short under 62", [&](zeb_resbufW** out) { return t.AddShortItem(api, 62, 5, out); }, 0},
        {"short under 1000", [&](zeb_resbufW** out) { return t.AddShortItem(api, 1000, 5, out); }, -1},
        {"long under 90", [&](zeb_resbufW** out) { return t.AddLongItem(api, 90, 70000, out); }, 0},
        {"real under 40", [&](zeb_resbufW** out) { return t.AddRealItem(api, 40, 2.5, out); }, 0},
        {"real under 50", [&](zeb_resbufW** out) { return t.AddRealItem(api, 50, 0.5, out); }, 0},
        {"real under 8", [&](zeb_resbufW** out) { return t.AddRealItem(api, 8, 0.5, out); }, -1},
        {"point under 10", [&](zeb_resbufW** out) { return t.AddPointItem(api, 10, point, out); }, 0},
        {"name under 330", [&](zeb_resbufW** out) { return t.AddNameItem(api, 330, &name, out); }, 0},
        {"binary under 310", [&](zeb_resbufW** out) { return t.AddBinaryItem(api, 310, bytes, 3, out); }, 0},
        {"binary of no bytes", [&](zeb_resbufW** out) { return t.AddBinaryItem(api, 310, nullptr, 3, out); }, 0},
        {"empty under 5016", [&](zeb_resbufW** out) { return t.AddEmptyItem(api, ZEB_RTLB, out); }, 0},
        {"empty under 1000", [&](zeb_resbufW** out) { return t.AddEmptyItem(api, 1000, out); }, -1},
    };
    for (const Case& c : cases) {
        // An address that is never followed. It separates a refusal that writes null into the
        // caller's pointer, as required here, from one that leaves the pointer alone.
        zeb_resbufW* item = reinterpret_cast<zeb_resbufW*>(uintptr_t(1));
        EXPECT_EQ(c.make(&item), c.made) << c.what;
        if (c.made == 0) {
            ASSERT_NE(item, nullptr) << c.what;
            EXPECT_EQ(item->rbnext, nullptr);
            EXPECT_EQ(t.RelRbW(api, item), ZEB_RTNORM) << c.what;
        } else {
            EXPECT_EQ(item, nullptr) << c.what;
        }
    }
    zeb_resbufW* item = nullptr;
    ASSERT_EQ(t.AddStringItem(api, 1000, Z(text), &item), 0);
    EXPECT_EQ(item->restype, 1000);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(item->resval.rstring)), QStringLiteral("wall"));
    // The chain forms of the conversions take the list both ways.
    zeb_resbufA* narrow = t.ConvertToAList(api, item);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->restype, 1000);
    EXPECT_STREQ(narrow->resval.rstring, "wall");
    zeb_resbufW* wide = t.ConvertToWList(api, narrow);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->restype, 1000);
    EXPECT_EQ(t.ConvertToWList(api, nullptr), nullptr);
    // Each conversion made a new list and left its source alone, so all three are released, each
    // by the function of its own width.
    t.RelRbW(api, item);
    t.RelRbW(api, wide);
    t.RelRbA(api, narrow);
    EXPECT_EQ(t.AddShortItem(api, 62, 1, nullptr), -1);
    EXPECT_EQ(t.ResetCallState(api), ZEB_RTNORM);
}

TEST_F(AddOnServices, RebindingStartsTheNextDrawingAfresh)
{
    g_heard.clear();
    const OdDbObjectId line = AddLine(0);
    ASSERT_EQ(t.AddSelectHookW(api, &Hear, nullptr), ZEB_RTNORM);
    Pickfirst().Append(line, false);
    EXPECT_EQ(g_heard.size(), 1u);
    const OdString variable("USERI1");
    const auto set = [&](int value) { database->setSysVar(variable, OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(value)).get()); };
    database->startUndoRecord();
    set(1);
    // Sets the flag that says a record is open. The rebinding below has to drop it.
    EXPECT_EQ(t.StartUndoRecord(api), ZEB_RTNORM);
    set(2);

    wrapper->BindDocument(nullptr);
    // The same wrapper and handle remain in use. Only the binding is gone, and operations on the
    // drawing fail until it is set again.
    EXPECT_EQ(t.GetHookCount(api), ZEB_RTERROR) << "unbound: operations on the drawing fail";
    // Unbound, the interface does not hear the pick-first set emptied.
    Pickfirst().Clear();
    wrapper->BindDocument(document);

    // The same entity coming in again after the rebinding is news to the hooks.
    Pickfirst().Append(line, false);
    EXPECT_EQ(g_heard.size(), 2u);
    t.RemoveAllSelectHooks(api);
    // The record opened before is not the next drawing's: its call sequence opens one of its own.
    EXPECT_EQ(t.StartUndoRecord(api), ZEB_RTNORM);
    set(3);
    database->startUndoRecord();
    // Undoing gives 2 because the 3 stood in its own record. Had the flag survived the rebinding,
    // 3 would have joined the record of 2 and the undo would have returned to 1.
    database->undo();
    EXPECT_EQ(database->getSysVar(variable)->getInt16(), 2) << "one undo takes back the change after the rebinding only";
}

} // namespace
