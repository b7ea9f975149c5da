// Selection sets and selection filters through the add-on table: reference
// counts of live sets, names that answer nothing once freed, the options
// masks of mode strings, what "L", "A", "P" and "X" take of a sheet, and the
// filter's groups, operators and errors.
#include "AddOnTestSupport.h"

#include "api/CZEBSelectionSets.h"
#include "api/ZebFilter.h"
#include "api/ZebNames.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"
#include "render/CHmSelectionSet.h"

#include <QString>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Entities are drawn in model space and then handled by ZebName, as an add-on does it. Lists given
// to Keep and texts made by W live until the end of the test, so they can be built inside a call
// or a table of cases without being released one by one.
class AddOnSelection : public AddOnTest::Interface
{
protected:
    void TearDown() override
    {
        // The lists go back through the interface that made them, so this comes before the base
        // fixture is taken down.
        for (zeb_resbufW* list : lists)
            t.RelRbW(api, list);
        Interface::TearDown();
    }
    // Takes over the list and returns the same pointer, so it can be wrapped around BuildListW in
    // place. A list kept here must not be released by the test as well.
    zeb_resbufW* Keep(zeb_resbufW* list)
    {
        lists.push_back(list);
        return list;
    }
    // A wide literal that lives as long as the test.
    const zeb_wchar* W(const char* text)
    {
        const QString wide = QString::fromUtf8(text);
        // The characters are copied, since those of the QString are gone when this method returns.
        texts.emplace_back(reinterpret_cast<const char16_t*>(wide.utf16()), size_t(wide.size()));
        return reinterpret_cast<const zeb_wchar*>(texts.back().c_str());
    }
    OdDbObjectId Append(OdDbEntity* entity)
    {
        // Gives the entity the drawing's current settings before it is appended.
        entity->setDatabaseDefaults(database);
        OdDbBlockTableRecordPtr space =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
        return space->appendOdDbEntity(entity);
    }
    ZebName Circle(double radius, const char* layer = nullptr)
    {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(radius);
        const OdDbObjectId id = Append(circle.get());
        // Without a layer name the circle stays on the layer it got from the drawing's defaults.
        if (layer) {
            OdDbSymbolTablePtr layers =
                OdDbSymbolTable::cast(database->getLayerTableId().openObject(OdDb::kForWrite).get());
            // Several circles may name the same layer, so it is made only the first time. It has
            // to exist before the entity is put on it by name.
            if (!layers->has(OdString(layer))) {
                OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
                record->setName(OdString(layer));
                layers->add(record.get());
            }
            OdDbEntity::cast(id.openObject(OdDb::kForWrite).get())->setLayer(OdString(layer));
        }
        return ZebNames::ForObject(id);
    }
    ZebName Line()
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(5, 0, 0));
        return ZebNames::ForObject(Append(line.get()));
    }
    // The expectation does not stop the test: when the selection fails, the zero name is returned
    // and the checks that follow report it too.
    ZebName SelectAll(const zeb_resbufW* filter = nullptr)
    {
        ZebName set{{0, 0}};
        EXPECT_EQ(t.SsGetW(api, W("X"), nullptr, nullptr, filter, &set), ZEB_RTNORM);
        return set;
    }
    // A refused set gives -1, which keeps it apart from an empty live one, whose length is 0.
    int32_t Length(const ZebName& set)
    {
        int32_t count = -1;
        return t.SsLength(api, &set, &count) == ZEB_RTNORM ? count : -1;
    }

    std::vector<zeb_resbufW*> lists;
    // A deque: the texts handed out stay where they are.
    std::deque<std::u16string> texts;
};

TEST_F(AddOnSelection, ASetHeldTwiceSurvivesOneFreeAndAFreedNameAnswersNothingAnywhere)
{
    const ZebName circle = Circle(1);
    Line();
    const ZebName set = SelectAll();
    EXPECT_EQ(Length(set), 2);
    // The set is now held twice. The first free leaves it alive with its 2 members, the second
    // ends it, and the third finds nothing to free.
    EXPECT_EQ(t.SsAddRef(api, &set), ZEB_RTNORM);
    EXPECT_EQ(t.SsFree(api, &set), ZEB_RTNORM);
    EXPECT_EQ(Length(set), 2);
    EXPECT_EQ(t.SsFree(api, &set), ZEB_RTNORM);
    EXPECT_EQ(t.SsFree(api, &set), ZEB_RTERROR);
    EXPECT_EQ(t.SsAddRef(api, &set), ZEB_RTERROR);

    ZebName out{{0, 0}};
    // 7 is neither the old length nor 0, so the check below shows that SsLength sets the count to
    // 0 when it refuses a set.
    int32_t count = 7;
    struct Case
    {
        const char* what;
        int result;
    };
    // The circle is a proper entity of the drawing, so each refusal can only be due to the freed
    // set.
    const Case cases[] = {
        {"SsLength", t.SsLength(api, &set, &count)},
        {"SsName", t.SsName(api, &set, 0, &out)},
        {"SsMemb", t.SsMemb(api, &circle, &set)},
        {"SsDel", t.SsDel(api, &circle, &set)},
        {"SsEraseAll", t.SsEraseAll(api, &set)},
        {"SsAdd", t.SsAdd(api, &circle, &set, &out)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, ZEB_RTERROR) << c.what;
    EXPECT_EQ(count, 0);
    // A forged name does no better.
    const ZebName forged{{12345, 0}};
    // The error number 2 that follows is what a name that leads to no set leaves behind.
    EXPECT_EQ(t.SsLength(api, &forged, &count), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 2);
}

TEST_F(AddOnSelection, RebindingTheInterfaceFreesEveryLiveSet)
{
    Circle(1);
    const ZebName set = SelectAll();
    // Even binding the same document again starts afresh: a name handed out before it no longer
    // leads to a set.
    wrapper->BindDocument(wrapper->GetDocument());
    EXPECT_EQ(Length(set), -1);
}

TEST_F(AddOnSelection, NamesIndexesAndMembership)
{
    const ZebName first = Circle(1);
    const ZebName second = Line();
    const ZebName set = SelectAll();
    ZebName entity{{0, 0}};
    // Indexes count from 0 and the set keeps the drawing order, so 1 is the line, which was drawn
    // second.
    ASSERT_EQ(t.SsName(api, &set, 1, &entity), ZEB_RTNORM);
    EXPECT_EQ(std::memcmp(&entity, &second, sizeof(entity)), 0);
    // With two members 0 and 1 are valid; these are the nearest values outside on either side.
    for (int32_t index : {-1, 2}) {
        EXPECT_EQ(t.SsName(api, &set, index, &entity), ZEB_RTERROR) << index;
        EXPECT_EQ(Errno(), 88) << index;
    }
    // The code is the answer: ZEB_RTNORM for a member, ZEB_RTERROR for an entity that is not in
    // the set.
    EXPECT_EQ(t.SsMemb(api, &first, &set), ZEB_RTNORM);
    EXPECT_EQ(t.SsDel(api, &first, &set), ZEB_RTNORM);
    EXPECT_EQ(t.SsMemb(api, &first, &set), ZEB_RTERROR);
    EXPECT_EQ(Length(set), 1);
}

TEST_F(AddOnSelection, AnEntityLeavesEverySetThatHoldsItNotOnlyTheFirst)
{
    const ZebName circle = Circle(1);
    const ZebName line = Line();
    ZebName onlyLine{{0, 0}};
    // With a null set, SsAdd makes a new one holding just this entity. It is the control: it never
    // held the circle and must keep its length of 1.
    ASSERT_EQ(t.SsAdd(api, &line, nullptr, &onlyLine), ZEB_RTNORM);
    const ZebName both = SelectAll();
    const ZebName again = SelectAll();
    EXPECT_EQ(t.SsRemoveFromAll(api, &circle), ZEB_RTNORM);
    EXPECT_EQ(Length(both), 1);
    EXPECT_EQ(Length(again), 1);
    EXPECT_EQ(Length(onlyLine), 1);
    // No set holds the circle any longer, so there is nothing to remove and the call reports it.
    EXPECT_EQ(t.SsRemoveFromAll(api, &circle), ZEB_RTERROR);
}

TEST_F(AddOnSelection, SsAddMakesANewSetOrGrowsALiveOne)
{
    const ZebName circle = Circle(1);
    ZebName set{{0, 0}};
    // Neither an entity nor a set is given, and the result is a live set with no members.
    ASSERT_EQ(t.SsAdd(api, nullptr, nullptr, &set), ZEB_RTNORM);
    EXPECT_EQ(Length(set), 0);
    ZebName same{{0, 0}};
    EXPECT_EQ(t.SsAdd(api, &circle, &set, &same), ZEB_RTNORM);
    // Adding to a live set answers with that set's own name; no second set is made.
    EXPECT_EQ(std::memcmp(&same, &set, sizeof(set)), 0);
    EXPECT_EQ(Length(set), 1);
    // A zero name is not the same as a null pointer. It claims to be a set, so it is refused
    // instead of starting a new one.
    const ZebName none{{0, 0}};
    EXPECT_EQ(t.SsAdd(api, &circle, &none, &same), ZEB_RTERROR);
}

TEST_F(AddOnSelection, ModeXWithAFilterAndModeAWithout)
{
    Circle(2, "A");
    Circle(1, "B");
    Circle(3, "C");
    Line();
    // Asks for circles that are not on layer "c". The radii play no part; the layers do, and since
    // "c" also means C, the circles on A and B remain.
    const zeb_resbufW* filter = Keep(t.BuildListW(api, ZEB_RTDXF0, W("CIRCLE"), -4, W("<NOT"), 8, W("c"), -4,
                                                  W("NOT>"), 0));
    EXPECT_EQ(Length(SelectAll(filter)), 2);
    ZebName all{{0, 0}};
    // The same filter is passed, but mode A takes no notice of it: the three circles and the line
    // make 4.
    EXPECT_EQ(t.SsGetW(api, W("A"), nullptr, nullptr, filter, &all), ZEB_RTNORM);
    EXPECT_EQ(Length(all), 4);
    // Nothing selected: no set and no name.
    const zeb_resbufW* nothing = Keep(t.BuildListW(api, ZEB_RTDXF0, W("ARC"), 0));
    ZebName none{{0, 0}};
    EXPECT_EQ(t.SsGetW(api, W("_X"), nullptr, nullptr, nothing, &none), ZEB_RTERROR);
    // Joining the two words by "or" gives 0 only if both are 0, so the output name was left empty.
    EXPECT_EQ(none.words[0] | none.words[1], 0u);
}

// On a sheet whose own viewport it got after what it held (as a sheet gets
// it when first shown), "L" gives the last object drawn and "A", the user's
// ALL, leaves out the sheet's own viewport, which stands for the paper; "X"
// lists the sheet as the drawing holds it, its own viewport too.
TEST_F(AddOnSelection, OnASheetLastAndAllLeaveItsOwnViewportAndXListsIt)
{
    // The selection modes work on the current layout, so the sheet has to be the current one
    // before anything is selected.
    database->setCurrentLayout(OdString(u"Layout1"));
    OdDbLayoutPtr layout = database->findLayoutNamed(OdString(u"Layout1")).safeOpenObject();
    // The sheet holds what this test puts on it, no more.
    {
        OdDbBlockTableRecordPtr block = layout->getBlockTableRecordId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
            it->objectId().safeOpenObject(OdDb::kForWrite)->erase();
    }
    // Entities go onto the sheet in the order of the calls, and that order decides what was drawn
    // last.
    const auto onSheet = [&](OdDbEntity* entity) {
        entity->setDatabaseDefaults(database);
        OdDbBlockTableRecordPtr block = layout->getBlockTableRecordId().safeOpenObject(OdDb::kForWrite);
        return ZebNames::ForObject(block->appendOdDbEntity(entity));
    };
    // Number 1 marks the sheet's own viewport; the one made with number 2 is an ordinary viewport
    // drawn on it.
    const auto viewport = [&](int number) {
        OdDbViewportPtr made = OdDbViewport::createObject();
        made->setNumber(OdInt16(number));
        return onSheet(made.get());
    };
    // A refused selection becomes the zero name, so the caller can tell it from a set by looking
    // at the words.
    const auto select = [&](const char* mode) {
        ZebName set{{0, 0}};
        return t.SsGetW(api, W(mode), nullptr, nullptr, nullptr, &set) == ZEB_RTNORM ? set : ZebName{{0, 0}};
    };

    // Only its own: nothing was drawn last.
    const ZebName own = viewport(1);
    ZebName none = select("L");
    EXPECT_EQ(none.words[0] | none.words[1], 0u);
    // Removed so that it can be made again further down, after the other objects. Only then does
    // "L" have to step over it to reach the circle.
    ZebNames::ObjectOf(own).safeOpenObject(OdDb::kForWrite)->erase();

    const ZebName model = viewport(2);
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setRadius(3);
    const ZebName drawn = onSheet(circle.get());
    // The last object appended, and yet not the answer to "L".
    const ZebName last = viewport(1);
    ZebName entity{{0, 0}};
    const ZebName lastSet = select("_L");
    ASSERT_EQ(Length(lastSet), 1);
    ASSERT_EQ(t.SsName(api, &lastSet, 0, &entity), ZEB_RTNORM);
    EXPECT_EQ(std::memcmp(&entity, &drawn, sizeof(entity)), 0);
    const ZebName all = select("A");
    // The ordinary viewport and the circle count, the sheet's own viewport does not; "X" below
    // finds all three.
    EXPECT_EQ(Length(all), 2);
    EXPECT_EQ(t.SsMemb(api, &model, &all), ZEB_RTNORM);
    EXPECT_EQ(t.SsMemb(api, &last, &all), ZEB_RTERROR);
    const ZebName listed = select("X");
    EXPECT_EQ(Length(listed), 3);
    EXPECT_EQ(t.SsMemb(api, &last, &listed), ZEB_RTNORM);
    // A previous set made of "X" gives it back without the sheet's own.
    OdDbObjectIdArray previous;
    // The sheet's own viewport is put first, so it must be dropped wherever it stands and not just
    // at the end.
    for (const ZebName& name : {last, model, drawn})
        previous.push_back(ZebNames::ObjectOf(name));
    CHmSelectionSetImplPrivate::SetPrevious(database, previous);
    const ZebName again = select("P");
    // The previous set is kept outside the fixture, by database, so it is cleared here. The set
    // already made from it stays usable.
    CHmSelectionSetImplPrivate::ForgetPrevious(database);
    EXPECT_EQ(Length(again), 2);
    EXPECT_EQ(t.SsMemb(api, &last, &again), ZEB_RTERROR);
    EXPECT_EQ(t.SsMemb(api, &drawn, &again), ZEB_RTNORM);
}

// No drawing is needed: the mask is worked out from the mode string alone. The empty mode gives
// 0x7F1FF; "_-L" takes bit 0x2 away and leaves 0x7F1FD, and "_+L" gives 0x53002, which has that
// bit. Keys add up: "_+A_+L" is 0x5300A, the mask of "_+L" with 0x8 added. The lower-case "_+p" is
// read as a key too.
TEST(AddOnSelectionMask, ModeKeysGiveTheirMasks)
{
    const struct
    {
        const char* mode;
        uint32_t mask;
    } cases[] = {
        {"", 0x7F1FF},       {"_+A_+L", 0x5300A}, {"_+L", 0x53002},     {"+#", 0x5B10A},
        {"_+p", 0x5B000},    {"_+M_+L", 0x57002}, {"_+A_+M", 0x57008}, {"_-B", 0x5F1EF},
        {"_-#", 0x7B0F5},    {"_-A_-M", 0x7B1F7}, {"_-L", 0x7F1FD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZebSelection::OptionsMask(QString::fromLatin1(c.mode)), c.mask) << c.mode;
}

class AddOnFilter : public AddOnSelection
{
protected:
    // (0 type) (8 layer) and the other groups given.
    zeb_resbufW* Entity(std::initializer_list<zeb_resbufW*> more = {})
    {
        zeb_resbufW* head = nullptr;
        for (zeb_resbufW* part : more) {
            if (!head) {
                head = part;
                continue;
            }
            zeb_resbufW* tail = head;
            while (tail->rbnext)
                tail = tail->rbnext;
            tail->rbnext = part;
        }
        return Keep(head);
    }
    ZebFilter::Outcome Evaluate(const zeb_resbufW* filter, const zeb_resbufW* entity)
    {
        return ZebFilter::Evaluate(filter, entity);
    }
};

TEST_F(AddOnFilter, ValuesOperatorsGroupsAndErrors)
{
    // The centre is the circle's own point, the corner the one in the filter. With ">,<,*" the
    // parts are compared one by one: 3 > 1 and 1 < 2 hold and the third is free, so the circle
    // passes. With "<=,=,*" it fails at once, as 3 is not <= 1.
    const double centre[3] = {3, 1, 5}, corner[3] = {1, 2, 0};
    // There is no group 62 here. The filter then treats the colour as 256, by layer: asking for 1
    // fails and asking for 256 passes.
    zeb_resbufW* circle = Keep(t.BuildListW(api, ZEB_RTDXF0, W("CIRCLE"), 8, W("X"), 10, centre, 40, 2.0, 0));
    zeb_resbufW* text = Keep(t.BuildListW(api, ZEB_RTDXF0, W("TEXT"), 8, W("0"), 1, W("ABC"), 0));
    zeb_resbufW* closed = Keep(t.BuildListW(api, ZEB_RTDXF0, W("LWPOLYLINE"), 70, 1, 0));
    struct Case
    {
        const char* what;
        const zeb_resbufW* entity;
        zeb_resbufW* filter;
        // 0 means that the entity passes the filter, 1 that it does not. A faulty filter also
        // gives 1, and only the error number tells the two apart.
        int result;
        int errnoValue;
    };
    // Types and layers ignore case, but the text in group 1 does not, so "abc" misses "ABC". In
    // the "or" row the layer matches although the colour does not; on the text entity neither
    // does. XOR takes exactly two operands: with three it ends in error 41, even though just one
    // of them, layer X, would match. The misplaced or unknown operators give 38, while a group
    // left open to the end has its own number, 36.
    const Case cases[] = {
        {"type", circle, t.BuildListW(api, ZEB_RTDXF0, W("circle"), 0), 0, 0},
        {"contents keep case", text, t.BuildListW(api, 1, W("abc"), 0), 1, 0},
        {"wildcard", text, t.BuildListW(api, 1, W("A*"), 0), 0, 0},
        {"colour by layer", circle, t.BuildListW(api, 62, 1, 0), 1, 0},
        {"default colour", circle, t.BuildListW(api, 62, 256, 0), 0, 0},
        {"or", circle, t.BuildListW(api, -4, W("<OR"), 8, W("x"), 62, 1, -4, W("OR>"), 0), 0, 0},
        {"or on 0", text, t.BuildListW(api, -4, W("<or"), 8, W("X"), 62, 1, -4, W("or>"), 0), 1, 0},
        {"not", circle, t.BuildListW(api, -4, W("<NOT"), ZEB_RTDXF0, W("CIRCLE"), -4, W("NOT>"), 0), 1, 0},
        {"not other", text, t.BuildListW(api, -4, W("<NOT"), ZEB_RTDXF0, W("CIRCLE"), -4, W("NOT>"), 0), 0, 0},
        {"relational", circle, t.BuildListW(api, -4, W(">"), 40, 1.5, 0), 0, 0},
        {"relational fails", circle, t.BuildListW(api, -4, W("<="), 40, 1.5, 0), 1, 0},
        {"point triple", circle, t.BuildListW(api, -4, W(">,<,*"), 10, corner, 0), 0, 0},
        {"point triple y equal", circle, t.BuildListW(api, -4, W("<=,=,*"), 10, corner, 0), 1, 0},
        {"bits", closed, t.BuildListW(api, -4, W("&"), 70, 1, 0), 0, 0},
        {"xor of three", circle,
         t.BuildListW(api, -4, W("<XOR"), 8, W("X"), 8, W("Y"), 8, W("Z"), -4, W("XOR>"), 0), 1, 41},
        {"unclosed", circle, t.BuildListW(api, -4, W("<AND"), 8, W("X"), 0), 1, 36},
        {"stray closing", circle, t.BuildListW(api, 8, W("X"), -4, W("AND>"), 0), 1, 38},
        {"other closing", circle, t.BuildListW(api, -4, W("<OR"), 8, W("X"), -4, W("AND>"), 0), 1, 38},
        {"opening at the end", circle, t.BuildListW(api, 8, W("X"), -4, W("<OR"), 0), 1, 38},
        {"unknown text", circle, t.BuildListW(api, -4, W("<MAYBE"), 0), 1, 38},
        {"code out of range", circle, t.BuildListW(api, 1100, W("X"), 0), 1, 43},
    };
    for (const Case& c : cases) {
        // Kept before the evaluation, so the list is released at the end whatever the checks find.
        Keep(c.filter);
        const ZebFilter::Outcome outcome = Evaluate(c.filter, c.entity);
        EXPECT_EQ(outcome.result, c.result) << c.what;
        EXPECT_EQ(outcome.errnoValue, c.errnoValue) << c.what;
    }
}

// The lists differ in case only and must match, and that must not be reached by changing the case
// of the strings in place: they belong to the caller, who may use the filter again.
TEST_F(AddOnFilter, NeitherListIsChangedByTheComparison)
{
    zeb_resbufW* entity = Keep(t.BuildListW(api, ZEB_RTDXF0, W("Circle"), 8, W("Mixed"), 0));
    zeb_resbufW* filter = Keep(t.BuildListW(api, ZEB_RTDXF0, W("circle"), 8, W("mIXED"), 0));
    EXPECT_EQ(Evaluate(filter, entity).result, 0);
    const auto text = [](const zeb_resbufW* rb) {
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(rb->resval.rstring));
    };
    EXPECT_EQ(text(entity), QStringLiteral("Circle"));
    EXPECT_EQ(text(entity->rbnext), QStringLiteral("Mixed"));
    EXPECT_EQ(text(filter), QStringLiteral("circle"));
    EXPECT_EQ(text(filter->rbnext), QStringLiteral("mIXED"));
}

TEST_F(AddOnFilter, TooDeepANestingFailsAndTheNextEvaluationStartsAfresh)
{
    zeb_resbufW* entity = Keep(t.BuildListW(api, ZEB_RTDXF0, W("LINE"), 0));
    zeb_resbufW* filter = nullptr;
    // Points at the link to be filled next: first the head itself, then the rbnext of the node
    // just added. So the empty list needs no special case, and the chain grows without being
    // walked each time.
    zeb_resbufW** tail = &filter;
    for (int i = 0; i < 1001; ++i) {
        *tail = t.BuildListW(api, -4, W("<AND"), 0);
        tail = &(*tail)->rbnext;
    }
    *tail = t.BuildListW(api, ZEB_RTDXF0, W("LINE"), 0);
    tail = &(*tail)->rbnext;
    // As many closings as openings, so the filter is balanced and only its depth can be at fault.
    for (int i = 0; i < 1001; ++i) {
        *tail = t.BuildListW(api, -4, W("AND>"), 0);
        tail = &(*tail)->rbnext;
    }
    // The pieces are linked into one chain by now, so keeping the head is enough; keeping a piece
    // as well would release it twice.
    Keep(filter);
    EXPECT_EQ(Evaluate(filter, entity).errnoValue, 42);
    // One plain group right after the failure: had the depth reached before been carried over,
    // this would fail as well.
    zeb_resbufW* simple = Keep(t.BuildListW(api, -4, W("<AND"), ZEB_RTDXF0, W("LINE"), -4, W("AND>"), 0));
    EXPECT_EQ(Evaluate(simple, entity).result, 0);
}

TEST_F(AddOnFilter, SsFilterMatchJudgesAnEntityOfTheDrawing)
{
    const ZebName circle = Circle(2, "A");
    zeb_resbufW* onA = Keep(t.BuildListW(api, 8, W("a"), 0));
    zeb_resbufW* onB = Keep(t.BuildListW(api, 8, W("B"), 0));
    // The answer here is 1 for a match and 0 for none, the reverse of the result of Evaluate. A
    // null filter asks for nothing, so any proper entity passes it.
    EXPECT_EQ(t.SsFilterMatch(api, &circle, onA), 1);
    EXPECT_EQ(t.SsFilterMatch(api, &circle, onB), 0);
    EXPECT_EQ(t.SsFilterMatch(api, &circle, nullptr), 1);
    // A name that leads to no entity also answers 0, so only the error number tells it from an
    // entity that does not match.
    const ZebName forged{{77, 0}};
    EXPECT_EQ(t.SsFilterMatch(api, &forged, onA), 0);
    EXPECT_EQ(Errno(), 2);
}

} // namespace

namespace {

TEST_F(AddOnSelection, ThePickFirstSetTakesOnlyALiveSet)
{
    const ZebName circle = Circle(1);
    const ZebName set = SelectAll();
    CHmMainSelectionSet* pickfirst = CHmDocumentImpl::From(document)->GetMainSelectionSet();
    // The members are taken over, not the set: the circle stays picked after the set is freed
    // below.
    ASSERT_EQ(t.SetPickfirstSet(api, &set), ZEB_RTNORM);
    EXPECT_TRUE(pickfirst->IsMember(ZebNames::ObjectOf(circle)));
    ASSERT_EQ(t.SsFree(api, &set), ZEB_RTNORM);
    EXPECT_EQ(t.SetPickfirstSet(api, &set), ZEB_RTERROR);
    // The refused call must not have emptied the selection on its way to the error.
    EXPECT_TRUE(pickfirst->IsMember(ZebNames::ObjectOf(circle)));
    // A null pointer is a request to clear the selection, unlike a freed name, which is an error.
    EXPECT_EQ(t.SetPickfirstSet(api, nullptr), ZEB_RTNORM);
    EXPECT_TRUE(pickfirst->GetIds().empty());
}

} // namespace
