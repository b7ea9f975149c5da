// The add-on interface as a module sees it: the table's slots in the slot
// list's order, result-buffer lists, ERRNO, refusals of foreign records, and
// the database hook's guard. Each test calls through the table handed to
// modules, on the interface of a new drawing.
#include "AddOnTestSupport.h"

#include "api/CZEBWrapper.h"
#include "api/ZebMemory.h"
#include "api/ZebNames.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "kernel/CHmDatabase.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using AddOnInterface = AddOnTest::Interface;

// Reads the slot list from the source tree and gives back the operation names in file order, so a
// name's position in the result is its slot index. The name is the field before the first '|'.
// Blank lines and lines that start with '#' are passed over and take up no index.
QStringList SlotListNames()
{
    QFile file(QStringLiteral(ORLIX_SOURCE_DIR "/api/ZebSlots.list"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one. If the file does not open, the list stays empty and the size check of the
    // calling test stops there.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList names;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names << line.section(QLatin1Char('|'), 0, 0).trimmed();
    }
    return names;
}

TEST(AddOnTable, HoldsTheSlotListsOperationsInItsOrder)
{
    const QStringList names = SlotListNames();
    // Fatal, because the rows are compared with these names by index: one line too many or too few
    // would make every later row look wrong.
    ASSERT_EQ(names.size(), 653);
    EXPECT_EQ(ZEB_ADDON_SLOT_COUNT, 653u);
    const ZebAddOnTable& table = CZEBWrapper::Table();
    EXPECT_EQ(table.size, sizeof(ZebAddOnTable));
    EXPECT_EQ(table.slotCount, 653u);
    EXPECT_EQ(table.version, ZEB_ADDON_VERSION);
    // The slots start one pointer after the HMAPI member. Slot n then lies at first + n *
    // sizeof(void*): with pointers of 8 bytes, slot 2 is 16 bytes past the first.
    const std::size_t first = offsetof(ZebAddOnTable, HMAPI) + sizeof(void*);
    // One row per slot, checked in a loop: a body of some two thousand
    // assertions takes the sanitizer build many minutes to compile.
    struct Slot
    {
        std::size_t index;
        std::size_t offset;
        const char* name;
        const void* function;
    };
    // The include file is expanded here with macros of this test, so each slot entry becomes one
    // row: its index, the offset of its member, its name as text and the function in the table.
    // Both kinds of slot use the same macro, since the checks are the same for them. The function
    // is cast to a plain pointer only to be compared with null.
    const Slot rows[] = {
#define ZEB_TYPED_SLOT(index, name, member)                                                                 \
    {(index), offsetof(ZebAddOnTable, member), #name, reinterpret_cast<const void*>(table.member)},
#define ZEB_GENERIC_SLOT ZEB_TYPED_SLOT
#include "api/ZebSlots.inc"
#undef ZEB_TYPED_SLOT
#undef ZEB_GENERIC_SLOT
    };
    int seen = 0;
    for (const Slot& slot : rows) {
        // Modules reach an operation by its place in the table, so the offset must follow from the
        // index alone. Two members swapped in the struct would leave its size as it was and still
        // fail here.
        EXPECT_EQ(slot.offset, first + slot.index * sizeof(void*)) << slot.name;
        EXPECT_EQ(names.value(int(slot.index)), QString::fromLatin1(slot.name));
        EXPECT_NE(slot.function, nullptr) << slot.name;
        ++seen;
    }
    // An entry left out of the include file would simply not be looped over; the count shows it.
    // The size check after it shows that nothing follows the last slot.
    EXPECT_EQ(seen, 653);
    EXPECT_EQ(sizeof(ZebAddOnTable), first + 653 * sizeof(void*));
    // Where the two descriptions of the table differ, the order kept is the one whose operations are specified.
    const std::pair<int, const char*> anchors[] = {
        {0, "Destructor"},          {152, "AngToSA"},        {154, "RToSA"},
        {160, "ReadDoubleA"},       {263, "ReservedSlot263"}, {307, "NewDrawingA"},
        {308, "NewDrawingW"},       {327, "GetBackgroundColor"}, {352, "GetExtents"},
        {454, "CurveGetClosestPointTo"}, {455, "CurveGetClosestPointToProjection"}, {644, "EngineRequestImpl"},
    };
    // The loop over the rows shows only that list and struct agree with each other. These fixed
    // pairs also catch a change made to both in the same way.
    for (const auto& anchor : anchors)
        EXPECT_EQ(names.value(anchor.first), QString::fromLatin1(anchor.second)) << anchor.first;
}

TEST_F(AddOnInterface, AnOperationNotProvidedAnswersErrorWithErrnoAndADeadHandleAnswersError)
{
    EXPECT_EQ(t.PushResourceModule(api), ZEB_RTERROR);
    EXPECT_EQ(Errno(), ZEB_ERRNO_NOT_PROVIDED);
    // A call that succeeds right after one that failed: were ERRNO not cleared first, the value of
    // the call before would still be read here.
    EXPECT_EQ(t.GetResType(api, 10), ZEB_RT3DPOINT);
    EXPECT_EQ(Errno(), 0) << "every operation clears ERRNO first";
    // An arbitrary number and not the address of an interface, so an operation that followed it
    // unchecked would read memory that is not its own. Operations that give back a code answer
    // ZEB_RTERROR, those that give back a pointer answer null.
    const ZebApi forged = reinterpret_cast<ZebApi>(uintptr_t(0x12345));
    EXPECT_EQ(t.PushResourceModule(forged), ZEB_RTERROR);
    EXPECT_EQ(t.RelRbW(forged, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.NewRbW(forged, 62), nullptr);
}

// Each row is a group code and the type expected for it. Neighbours show where a range ends: 160
// and 169 give 5005, but 170 gives 5003. Some codes come back unchanged, such as 5009, 2001, 85,
// 480 and -3.
TEST_F(AddOnInterface, GetResTypeMapsGroupCodes)
{
    const std::pair<int, int> cases[] = {
        {0, 5005},    {1000, 5005}, {2000, 5005}, {1004, 5022}, {310, 5022}, {319, 5022}, {1071, 5010},
        {340, 5006},  {-1, 5006},   {330, 5006},  {2001, 2001}, {1080, 1080}, {85, 85},    {5009, 5009},
        {160, 5005},  {169, 5005},  {170, 5003},
        {10, 5009},   {40, 5001},   {50, 5004},   {62, 5003},   {90, 5010},   {-4, 5005},  {-3, -3},
        {1010, 5009}, {1040, 5001}, {1070, 5003}, {999, 5005},  {480, 480},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.GetResType(api, c.first), c.second) << c.first;
}

TEST_F(AddOnInterface, BuildListWFollowsTheArgumentTypes)
{
    const zeb_wchar text[] = {'a', 'b', 0};
    const double point[3] = {1, 2, 3};
    // The arguments are pairs of a type and a value, and a 0 where a type is due ends the list.
    // The compiler does not check variadic arguments, so each value must have the C++ type its
    // code calls for: here a text pointer, then a pointer to three doubles.
    zeb_resbufW* list = t.BuildListW(api, ZEB_RTSTR, text, 10, point, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->restype, ZEB_RTSTR);
    EXPECT_EQ(std::memcmp(list->resval.rstring, text, sizeof(text)), 0);
    // Same characters at another address: the record keeps a copy, so the caller's array need not
    // outlive the list.
    EXPECT_NE(list->resval.rstring, text);
    ASSERT_NE(list->rbnext, nullptr);
    EXPECT_EQ(list->rbnext->restype, 10);
    EXPECT_EQ(list->rbnext->resval.rpoint[2], 3.0);
    EXPECT_EQ(list->rbnext->rbnext, nullptr);
    EXPECT_EQ(t.RelRbW(api, list), ZEB_RTNORM);

    // A plain 0 would end the argument list, so a record of group 0 is asked for with ZEB_RTDXF0.
    // The record made carries 0 as its type.
    zeb_resbufW* group0 = t.BuildListW(api, ZEB_RTDXF0, text, 0);
    ASSERT_NE(group0, nullptr);
    EXPECT_EQ(group0->restype, 0);
    EXPECT_EQ(group0->resval.rstring[1], 'b');
    // A record the module made with NewRbW and linked behind goes with the list.
    group0->rbnext = t.NewRbW(api, 62);
    EXPECT_EQ(t.RelRbW(api, group0), ZEB_RTNORM);

    const double xy[2] = {4, 5};
    // ZEB_RTPOINT takes two coordinates. The array holds no third one, so z must come from the
    // drawing and not from behind the array.
    zeb_resbufW* flat = t.BuildListW(api, ZEB_RTPOINT, xy, 0);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->resval.rpoint[1], 5.0);
    EXPECT_EQ(flat->resval.rpoint[2], 0.0) << "the elevation of the new drawing";
    t.RelRbW(api, flat);

    // One type that is not accepted refuses the whole list: no partial list comes back, and ERRNO
    // gives the reason.
    EXPECT_EQ(t.BuildListW(api, 5011, 1, 0), nullptr);
    EXPECT_EQ(Errno(), ZEB_ERRNO_BAD_TYPE);
    // Null is not by itself an error. Nothing was asked for here, and ERRNO stays 0, unlike after
    // the refused type above.
    EXPECT_EQ(t.BuildListW(api, 0), nullptr);
    EXPECT_EQ(t.BuildListW(api, ZEB_RTNONE), nullptr);
    EXPECT_EQ(Errno(), 0);
}

TEST_F(AddOnInterface, NewCopyAndReleaseKeepTheirContracts)
{
    // Counted before anything is made and compared at the end, so the test does not depend on how
    // many blocks were live already.
    const std::size_t before = ZebMemory::LiveCount();
    zeb_resbufW* one = t.NewRbW(api, 62);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->restype, 62);
    EXPECT_EQ(one->resval.rint, 0);
    EXPECT_EQ(one->rbnext, nullptr);
    EXPECT_EQ(t.RelRbW(api, nullptr), ZEB_RTNORM);

    // The output starts as a valid record, so the null seen after the failed copy must have been
    // written by the call. The record itself is still held in the other variable and is released
    // from there.
    zeb_resbufW* copy = one;
    EXPECT_EQ(t.CopyListW(api, nullptr, &copy), ZEB_RTERROR);
    EXPECT_EQ(copy, nullptr);

    const zeb_wchar text[] = {'x', 0};
    zeb_resbufW* source = t.BuildListW(api, ZEB_RTSTR, text, 62, 7, 0);
    ASSERT_EQ(t.CopyListW(api, source, &copy), ZEB_RTNORM);
    // Released before the copy is read: a copy that shared strings or records with its source
    // would be reading freed memory below.
    t.RelRbW(api, source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->resval.rstring[0], 'x') << "the copy owns its string";
    EXPECT_EQ(copy->rbnext->resval.rint, 7);
    t.RelRbW(api, copy);
    t.RelRbW(api, one);
    EXPECT_EQ(ZebMemory::LiveCount(), before);
}

TEST_F(AddOnInterface, FreeingARecordTwiceOrOneMadeWithMallocIsRefused)
{
    zeb_resbufW* freed = t.NewRbW(api, 1);
    ASSERT_EQ(t.RelRbW(api, freed), ZEB_RTNORM);
    // Zeroed, so the record looks like a proper empty one. Only where the memory came from tells
    // it apart from a record of the interface.
    auto* foreign = static_cast<zeb_resbufW*>(std::calloc(1, sizeof(zeb_resbufW)));
    zeb_resbufA* foreignA = static_cast<zeb_resbufA*>(std::calloc(1, sizeof(zeb_resbufA)));
    char* block = static_cast<char*>(std::malloc(8));
    struct Case
    {
        const char* what;
        int result;
    };
    // The calls run while the array is filled, in the order of the rows, as braces guarantee.
    // ERRNO is read after the loop and so belongs to the last call, the one to Free.
    const Case cases[] = {
        {"freed twice", t.RelRbW(api, freed)},
        {"made with malloc", t.RelRbW(api, foreign)},
        {"ANSI made with malloc", t.RelRbA(api, foreignA)},
        {"string from malloc", t.FreeStringA(api, block)},
        {"block from malloc", t.Free(api, block)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, ZEB_RTERROR) << c.what;
    }
    EXPECT_EQ(Errno(), ZEB_ERRNO_FOREIGN_BLOCK);
    // A refused block still belongs to its caller. Had the interface freed these blocks after all,
    // they would be freed a second time here.
    std::free(foreign);
    std::free(foreignA);
    std::free(block);

    // A foreign record behind ours: ours is freed, the walk stops there.
    zeb_resbufW* ours = t.NewRbW(api, 1);
    auto* tail = static_cast<zeb_resbufW*>(std::calloc(1, sizeof(zeb_resbufW)));
    ours->rbnext = tail;
    // The answer is an error although the first record was released, so the caller must not use or
    // release that record again. The tail stays the caller's to free.
    EXPECT_EQ(t.RelRbW(api, ours), ZEB_RTERROR);
    std::free(tail);
}

TEST_F(AddOnInterface, ListOperationsWorkWhileTheInterfaceIsUnbound)
{
    // Takes the drawing away but leaves the handle in use. Making and releasing records needs only
    // the handle, while the hook and the command below must answer with an error and not reach for
    // a drawing.
    wrapper->BindDocument(nullptr);
    zeb_resbufW* one = t.NewRbW(api, 62);
    EXPECT_NE(one, nullptr);
    EXPECT_EQ(t.RelRbW(api, one), ZEB_RTNORM);
    EXPECT_EQ(t.AddDatabaseHookW(api, nullptr, nullptr), ZEB_RTERROR);
    EXPECT_EQ(t.CommandW(api, ZEB_RTSTR, nullptr, 0), ZEB_RTERROR);
    wrapper->BindDocument(document);
}

TEST_F(AddOnInterface, CharacterClassesAreRangeChecked)
{
    const struct
    {
        // A pointer to a member of the table, where the member is itself a function pointer. One
        // row can so name any operation that takes a handle and an int.
        int (*ZebAddOnTable::*op)(ZebApi, int);
        int code, expected;
    } cases[] = {
        {&ZebAddOnTable::IsDigit, -1, 0},      {&ZebAddOnTable::IsDigit, '7', 1},
        {&ZebAddOnTable::IsDigit, 0x10FFFF, 0}, {&ZebAddOnTable::IsAlpha, 'A', 1},
        {&ZebAddOnTable::IsAlpha, '1', 0},     {&ZebAddOnTable::IsAlpha, -200, 0},
        {&ZebAddOnTable::ToUpper, 'a', 'A'},   {&ZebAddOnTable::ToUpper, -5, -5},
        {&ZebAddOnTable::ToLower, 'Q', 'q'},   {&ZebAddOnTable::IsSpace, 0x7FFFFFFF, 0},
    };
    // Picks the slot out of the table, then calls it. The C library's character functions are
    // defined only for EOF and the values of an unsigned char, so codes such as -200 or 0x10FFFF
    // need an answer of their own: 0 for a class, the code itself for ToUpper(-5).
    for (const auto& c : cases)
        EXPECT_EQ((t.*c.op)(api, c.code), c.expected) << c.code;
}

// The callback stands in for an add-on that changes the entity it is told
// of: the document reports that change while the first report still runs.
int g_calls = 0;
// The callback is a plain function that receives only a name, so the test passes it the interface
// and the object through these globals. They must be set before the first event is fired.
CZEBWrapper* g_wrapper = nullptr;
OdDbObjectId g_id;
// Reads the hook count, reports a change of the same object from inside the callback, and reads
// the count again. If the nested report replaced or cleared the outer event, the two counts differ
// and the callback answers ZEB_RTERROR.
int ModifyingCallback(const ZebName*)
{
    ++g_calls;
    const ZebAddOnTable& table = CZEBWrapper::Table();
    const int outer = table.GetHookCount(g_wrapper->Handle());
    g_wrapper->FireObjectEvent(CHmAddOnWrapper::kObjectModified, g_id);
    // The outer event is the one read again after the nested report.
    return outer == table.GetHookCount(g_wrapper->Handle()) ? ZEB_RTNORM : ZEB_RTERROR;
}

TEST_F(AddOnInterface, ADatabaseHookThatModifiesItsEntityRunsOnce)
{
    g_calls = 0;
    g_wrapper = wrapper;
    g_id = database->getModelSpaceId();
    ASSERT_EQ(t.AddDatabaseHookW(api, &ModifyingCallback, nullptr), ZEB_RTNORM);
    // Adding the same callback again succeeds but makes no second entry. That is why one removal
    // below is enough and the second one answers ZEB_RTNOTHING.
    ASSERT_EQ(t.AddDatabaseHookW(api, &ModifyingCallback, nullptr), ZEB_RTNORM);
    EXPECT_EQ(t.IsHookActive(api), ZEB_RTNORM);
    EXPECT_EQ(wrapper->FireObjectEvent(CHmAddOnWrapper::kEntityAppended, g_id), ZEB_RTNORM);
    EXPECT_EQ(g_calls, 1) << "one entry for the callback added twice, and no nested run";
    // The event is over, so no count of it may be left for a caller outside a callback.
    EXPECT_EQ(t.GetHookCount(api), 0);
    EXPECT_EQ(t.RemoveDatabaseHook(api, &ModifyingCallback), ZEB_RTNORM);
    EXPECT_EQ(t.RemoveDatabaseHook(api, &ModifyingCallback), ZEB_RTNOTHING);
    EXPECT_EQ(t.IsHookActive(api), ZEB_RTERROR);
}

} // namespace

namespace {

std::u16string U(const char* text)
{
    return QString::fromUtf8(text).toStdU16String();
}

// Gives a view of the string and not a copy, so the string must outlive every use of the pointer.
// The tests keep their strings in named variables for this reason.
const zeb_wchar* ZebText(const std::u16string& text)
{
    return reinterpret_cast<const zeb_wchar*>(text.c_str());
}

TEST_F(AddOnInterface, CommandWRefusesBadArgumentListsAndRunsNothing)
{
    const std::u16string line = U("_LINE");
    EXPECT_EQ(t.CommandW(api, 0), ZEB_RTNOTHING);
    // ZEB_RTLB has no value after it, so the 0 that follows already ends the arguments and the
    // list stays open. The same holds for ZEB_RTLE in the ANSI call below.
    EXPECT_EQ(t.CommandW(api, ZEB_RTSTR, ZebText(line), ZEB_RTLB, 0), ZEB_RTERROR) << "a list begin without its end";
    EXPECT_EQ(t.CommandW(api, ZEB_RTSTR, ZebText(line), 5011, 1, 0), ZEB_RTERROR);
    EXPECT_EQ(Errno(), ZEB_ERRNO_BAD_TYPE);
    EXPECT_EQ(t.CommandA(api, 0), ZEB_RTNOTHING);
    EXPECT_EQ(t.CommandA(api, ZEB_RTSTR, "_LINE", ZEB_RTLE, 0), ZEB_RTERROR) << "a list end without its begin";
    EXPECT_EQ(t.CommandA(api, ZEB_RTSTR, "_LINE", 5011, 1, 0), ZEB_RTERROR);
    EXPECT_EQ(Errno(), ZEB_ERRNO_BAD_TYPE);
    EXPECT_EQ(database->getModelSpaceId().isNull(), false);
}

TEST_F(AddOnInterface, CmdWLeavesTheCallersRecordsAsTheyAre)
{
    const std::u16string name = U("_NO-SUCH-COMMAND");
    const double xy[2] = {3, 4};
    zeb_resbufW* request = t.BuildListW(api, ZEB_RTSTR, ZebText(name), ZEB_RTPOINT, xy, 0);
    ASSERT_NE(request, nullptr);
    // The answer is left unchecked, since the command does not exist and only the records matter.
    // They must keep their links, types and values, and the release at the end must succeed, which
    // it would not if CmdW had freed them.
    t.CmdW(api, request);
    ASSERT_NE(request->rbnext, nullptr);
    EXPECT_EQ(request->rbnext->restype, ZEB_RTPOINT);
    EXPECT_EQ(request->rbnext->resval.rpoint[0], 3.0);
    EXPECT_EQ(t.RelRbW(api, request), ZEB_RTNORM);
}

TEST_F(AddOnInterface, StringsAndBlocksComeAndGoThroughTheInterface)
{
    // A length of 0 still gives a block, an empty string with its ending zero. Alloc differs: 0
    // bytes give null.
    zeb_wchar* wide = t.AllocStringW(api, 0);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], 0);
    char* narrow = t.AllocStringA(api, 3);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow[0], 0);
    EXPECT_EQ(t.Alloc(api, 0), nullptr);
    EXPECT_EQ(t.FreeStringW(api, wide), ZEB_RTNORM);
    EXPECT_EQ(t.FreeStringA(api, narrow), ZEB_RTNORM);
    EXPECT_EQ(t.FreeStringA(api, narrow), ZEB_RTERROR) << "freed twice";
    // Null counts as nothing to free and is accepted, unlike a block that was freed before.
    EXPECT_EQ(t.FreeStringA(api, nullptr), ZEB_RTNORM);
}

// The drawings of these tests have no LISP engine: an evaluation is an
// error then, not a success without a value, and asking again answers alike.
TEST_F(AddOnInterface, EvalLispWWithoutAnEngineIsAnError)
{
    // The whole test rests on this: with an engine present, the sum would have a value and the
    // errors expected below would not occur.
    ASSERT_FALSE(CHmDocumentImpl::From(document)->GetLispBridge()->HasEngine());
    const std::u16string sum = U("(+ 1 2)");
    for (int attempt = 0; attempt < 2; ++attempt) {
        zeb_resbufW* result = t.NewRbW(api, 1);
        // The failed call sets the result to null without releasing the record it pointed to, so a
        // second pointer is needed to release it.
        zeb_resbufW* made = result;
        EXPECT_EQ(t.EvalLispW(api, ZebText(sum), &result), ZEB_RTERROR);
        EXPECT_EQ(result, nullptr);
        t.RelRbW(api, made);
    }
    zeb_resbufA* narrow = nullptr;
    EXPECT_EQ(t.EvalLispA(api, nullptr, &narrow), ZEB_RTERROR);
    EXPECT_EQ(narrow, nullptr);
}

} // namespace

namespace {

TEST_F(AddOnInterface, XdSizeCountsTheRoomOfExtendedData)
{
    const std::u16string app = U("APP"), other = U("OTHER"), third = U("THIRD"), abc = U("abc");
    // The lists are built while the table is filled, and the records copy their texts, so the
    // temporary string in the last row may go afterwards. In that row the first name returns in
    // other letter case and is not counted as another application.
    struct Case
    {
        const char* what;
        zeb_resbufW* list;
        int32_t expected;
    } cases[] = {
        {"the application alone", t.BuildListW(api, 1001, ZebText(app), 0), 0},
        {"one 1070", t.BuildListW(api, 1001, ZebText(app), 1070, 5, 0), 6},
        {"-3 and three characters", t.BuildListW(api, -3, 1001, ZebText(app), 1000, ZebText(abc), 0), 12},
        {"two more applications", t.BuildListW(api, 1001, ZebText(app), 1001, ZebText(other), 1001, ZebText(third), 0), 6},
        {"the first name again", t.BuildListW(api, 1001, ZebText(app), 1001, U("app").c_str(), 1040, 1.0, 0), 12},
    };
    for (Case& c : cases) {
        ASSERT_NE(c.list, nullptr) << c.what;
        // Starts at -1 because 0 is a valid size, that of an application without data. A call that
        // wrote nothing would otherwise pass the first row.
        int32_t size = -1;
        EXPECT_EQ(t.XdSizeW(api, c.list, &size), ZEB_RTNORM) << c.what;
        EXPECT_EQ(size, c.expected) << c.what;
        t.RelRbW(api, c.list);
    }
    // The list that counts 12 in its wide form counts 9 here: three characters take one byte each
    // and not two, which makes three bytes less.
    zeb_resbufA* narrow = t.BuildListA(api, -3, 1001, "APP", 1000, "abc", 0);
    int32_t size = -1;
    EXPECT_EQ(t.XdSizeA(api, narrow, &size), ZEB_RTNORM);
    EXPECT_EQ(size, 9);
    t.RelRbA(api, narrow);
    zeb_resbufW* marker = t.NewRbW(api, -3);
    EXPECT_EQ(t.XdSizeW(api, marker, &size), ZEB_RTERROR) << "nothing after -3";
    EXPECT_EQ(t.XdSizeW(api, nullptr, &size), ZEB_RTERROR);
    EXPECT_EQ(t.XdSizeW(api, marker, nullptr), ZEB_RTERROR);
    t.RelRbW(api, marker);
}

TEST_F(AddOnInterface, HmapiAnswersTheActiveDocumentsInterface)
{
    // HMAPI takes no handle, which is how a module gets its first one. It must be the same handle
    // that the other tests pass in.
    EXPECT_EQ(t.HMAPI(), api);
}

} // namespace

namespace {

// A callback that changes the entity it is told of, in the drawing: the
// document reports that change while the callback runs.
int g_colourings = 0;
// Opens the named entity for writing and sets its colour to the number of the run. A second run
// would therefore show twice, as a count of 2 and as colour 2 on the line. A name that leads to no
// entity answers ZEB_RTERROR.
int ColourIt(const ZebName* name)
{
    ++g_colourings;
    OdDbEntityPtr entity = OdDbEntity::cast(ZebNames::ObjectOf(*name).openObject(OdDb::kForWrite));
    if (entity.isNull())
        return ZEB_RTERROR;
    entity->setColorIndex(OdInt16(g_colourings));
    return ZEB_RTNORM;
}

TEST_F(AddOnInterface, ADatabaseHookThatModifiesItsEntityInTheDrawingRunsOnce)
{
    g_colourings = 0;
    OdDbObjectId id;
    {
        // The line is appended and closed before the hook is added, so its creation does not reach
        // the callback.
        OdDbBlockTableRecordPtr space = database->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(10, 0, 0));
        id = space->appendOdDbEntity(line);
    }
    ASSERT_EQ(t.AddDatabaseHookW(api, &ColourIt, nullptr), ZEB_RTNORM);
    {
        // The inner block matters: the line is closed when its pointer goes out of scope, so the
        // change has been reported by the time the count is read.
        OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(20, 0, 0));
    }
    EXPECT_EQ(g_colourings, 1);
    EXPECT_EQ(OdDbEntityPtr(id.safeOpenObject())->colorIndex(), 1) << "the callback's change stays";
    t.RemoveAllDatabaseHooks(api);
}

} // namespace

namespace {

TEST_F(AddOnInterface, TranslateCutsToTheBufferAndAlwaysEndsIt)
{
    // Filled with 'x', so a missing ending zero would show in the comparison. The size counts that
    // zero: four places hold "Hel" and the end.
    char narrow[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(t.TranslateA(api, "CZEBWrapper", "Hello", narrow, 4), ZEB_RTNORM);
    EXPECT_STREQ(narrow, "Hel");
    char accented[4];
    // The source has five bytes, one for 'a' and two for each accented letter. The 'a', one
    // accented letter and the ending zero fill the four places exactly.
    EXPECT_EQ(t.TranslateA(api, "CZEBWrapper", "a\xc3\xa9\xc3\xa9", accented, 4), ZEB_RTNORM);
    EXPECT_STREQ(accented, "a\xc3\xa9") << "no character is cut in half";
    EXPECT_EQ(t.TranslateA(api, "CZEBWrapper", "Hello", nullptr, 4), ZEB_RTNORM);
    EXPECT_EQ(t.TranslateA(api, "CZEBWrapper", "Hello", narrow, 0), ZEB_RTNORM);
    EXPECT_STREQ(narrow, "Hel") << "a size of 0 copies nothing";
    const std::u16string context = U("CZEBWrapper"), source = U("Hello");
    // In the wide form the size counts characters and not bytes, so 3 leaves room for "He" and the
    // ending zero.
    zeb_wchar wide[3];
    EXPECT_EQ(t.TranslateW(api, ZebText(context), ZebText(source), wide, 3), ZEB_RTNORM);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(wide)), QStringLiteral("He"));
}

} // namespace
