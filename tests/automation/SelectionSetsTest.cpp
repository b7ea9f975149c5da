// The Document's selection sets: the collection over the drawing's table of
// live sets, selecting by window, crossing, last and filter, the entities a
// set hands out and takes back by their ObjectID, erasing, deleting, and
// the filter a client gives as group codes and values.

#include "AutomationTestSupport.h"

#include "api/CZEBSelectionSets.h"
#include "api/CZEBWrapper.h"
#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDatabase.h"
#include "automation/CHmCadDocument.h"
#include "automation/CHmCadDocumentTools.h"
#include "automation/CHmCadObjects.h"
#include "automation/CHmCadDocuments.h"
#include "automation/CHmCadSelectionSets.h"
#include "automation/HmSelectionFilterConversion.h"
#include "document/CHmDocumentImpl.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"

namespace {

// Builds a one-dimensional array variant whose first index is lower. Two values with lower 1 give
// the bound {2, 1} and land at indices 1 and 2; with the default they land at 0 and 1.
CHmDispVariant Array(uint16_t type, const std::vector<CHmDispVariant>& values, int32_t lower = 0)
{
    auto array = std::make_shared<CHmSafeArray>(type, std::vector<CHmSafeArray::Bound>{{uint32_t(values.size()), lower}});
    for (size_t i = 0; i < values.size(); ++i)
        array->PutElement(lower + int32_t(i), values[i]);
    return CHmDispVariant::Array(array);
}

CHmDispVariant Text(const char* text)
{
    return CHmDispVariant::String(QString::fromLatin1(text));
}

// An object of another program that claims an ObjectID.
class Claimant : public CHmDispatch
{
public:
    explicit Claimant(int32_t id) : m_id(id) {}
    const CHmMemberTable& Members() const override
    {
        // Built on the first call and shared by every Claimant, so the table must hold nothing
        // that belongs to one object. The number itself comes from m_id through the getter.
        static const CHmMemberTable table = [] {
            CHmMemberTable members(QStringLiteral("Claimant"));
            CHmMemberTableBuilder<Claimant>(members).Get("ObjectID", 1, &Claimant::get_ObjectID);
            return members;
        }();
        return table;
    }
    HRESULT get_ObjectID(int32_t* id)
    {
        *id = m_id;
        return S_OK;
    }

private:
    int32_t m_id;
};

// Fixture that holds the document's selection set collection and puts layers A and B in the
// drawing. The helpers draw straight into the database, while the results are read back through
// the automation objects, so a test compares the two sides by handle.
class SelectionSets : public AutomationTest::DocumentObject
{
protected:
    SelectionSets() : DocumentObject(u"SELECTIONSETSTESTS") {}

    void SetUp() override
    {
        // The base goes first, because cadDocument and database, both used below, come from it.
        DocumentObject::SetUp();
        CHmDispatchPtr made;
        ASSERT_EQ(S_OK, cadDocument->Tools().get_SelectionSets(&made));
        // The cast is unchecked: it relies on get_SelectionSets handing out this very class.
        collection_ = CHmRefPtr<CHmCadSelectionSets>(static_cast<CHmCadSelectionSets*>(made.get()));
        AddLayer("A");
        AddLayer("B");
    }
    void TearDown() override
    {
        // The collection is let go before the base takes the document down, so the test holds no
        // reference to it past that point.
        collection_.reset();
        DocumentObject::TearDown();
    }
    void AddLayer(const char* name)
    {
        OdSmartPtr<OdDbSymbolTable> layers =
            OdDbSymbolTable::cast(database->getLayerTableId().openObject(OdDb::kForWrite));
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OdString(name));
        // The name is set before the add, because a symbol table finds its records by name.
        layers->add(layer.get());
    }
    // Puts the entity on a layer by name and appends it to model space. The layer has to exist
    // already; SetUp makes A and B for this. The returned id is what the tests later compare by
    // handle or ask whether it was erased.
    OdDbObjectId Append(OdDbEntity* entity, const char* layer)
    {
        entity->setLayer(OdString(layer));
        OdDbBlockTableRecordPtr modelSpace =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
        return modelSpace->appendOdDbEntity(entity);
    }
    OdDbObjectId Circle(double x, double y, double r, const char* layer)
    {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(OdGePoint3d(x, y, 0));
        circle->setRadius(r);
        return Append(circle.get(), layer);
    }
    OdDbObjectId Line(double x0, double y0, double x1, double y1, const char* layer)
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(x0, y0, 0));
        line->setEndPoint(OdGePoint3d(x1, y1, 0));
        return Append(line.get(), layer);
    }
    // Makes a set through the collection, as a client would. A failed call is recorded but does
    // not end the test, since a helper that returns a value can only use EXPECT.
    CHmRefPtr<CHmCadSelectionSet> Add(const char* name)
    {
        CHmDispatchPtr set;
        EXPECT_EQ(S_OK, collection_->Add(QString::fromLatin1(name), &set));
        return CHmRefPtr<CHmCadSelectionSet>(static_cast<CHmCadSelectionSet*>(set.get()));
    }
    int32_t Count(CHmCadSelectionSet& set)
    {
        // Starts at -1, so a call that writes nothing cannot pass for an empty set.
        int32_t count = -1;
        EXPECT_EQ(S_OK, set.get_Count(&count));
        return count;
    }
    // The handles of the set's entities, in its order.
    std::vector<OdUInt64> Handles(CHmCadSelectionSet& set)
    {
        std::vector<OdUInt64> handles;
        for (int32_t i = 0; i < Count(set); ++i) {
            CHmDispatchPtr entity;
            EXPECT_EQ(S_OK, set.Item(CHmDispVariant::I4(i), &entity));
            handles.push_back(static_cast<CHmCadDbItem&>(*entity).Handle());
        }
        return handles;
    }
    // Gives the automation object of an entity or layer by its id, so a test can pass AddItems
    // something that no set has handed out.
    CHmDispatchPtr ObjectOf(const OdDbObjectId& id)
    {
        return CHmCadDatabase::Of(database)->ObjectFor(id);
    }
    // Reaches the engine's own table of sets from the document, past the collection. A test uses
    // it to add or release a set the way an add-on would.
    CZEBSelectionSets& Table()
    {
        return dynamic_cast<CZEBWrapper*>(CHmDocumentImpl::From(document)->GetHmAPI())->SelectionSets();
    }

    CHmRefPtr<CHmCadSelectionSets> collection_;
};

// Sets are told apart by position and object, not by name. Deleting the first moves the second
// from index 1 to index 0, and the next new set takes index 1.
TEST_F(SelectionSets, AddKeepsSetsOfOneNameApartAndDeleteTakesTheEntryOut)
{
    CHmRefPtr<CHmCadSelectionSet> first = Add("Same");
    CHmRefPtr<CHmCadSelectionSet> second = Add("Same");
    ASSERT_NE(first.get(), second.get());
    int32_t count = 0;
    ASSERT_EQ(S_OK, collection_->get_Count(&count));
    EXPECT_EQ(2, count);
    struct Case
    {
        const char* what;
        CHmDispVariant index;
        HRESULT result;
        CHmCadSelectionSet* set;
    };
    // With two sets the valid indices are 0 and 1, given as an integer of either size or as
    // digits. The failures differ: letters are a type mismatch, a negative number is an overflow,
    // and 2, the count itself, is an invalid argument.
    const Case cases[] = {
        {"index 0", CHmDispVariant::I4(0), S_OK, first.get()},
        {"index 1", CHmDispVariant::I2(1), S_OK, second.get()},
        {"the digit 1", Text("1"), S_OK, second.get()},
        {"letters", Text("one"), DISP_E_TYPEMISMATCH, nullptr},
        {"-1", CHmDispVariant::I4(-1), DISP_E_OVERFLOW, nullptr},
        {"the count", CHmDispVariant::I4(2), E_INVALIDARG, nullptr},
    };
    for (const Case& c : cases) {
        CHmDispatchPtr got;
        EXPECT_EQ(c.result, collection_->Item(c.index, &got)) << c.what;
        // Compares identity: the collection has to hand out the same object that Add returned. In
        // the failing cases nothing may be handed out, so got stays null.
        EXPECT_EQ(static_cast<CHmDispatch*>(c.set), got.get()) << c.what;
    }

    EXPECT_EQ(S_OK, first->Delete());
    // Deleting twice is allowed and answers S_OK again. The count of 1 below shows that the second
    // call does not take out the other set's entry.
    EXPECT_EQ(S_OK, first->Delete());
    ASSERT_EQ(S_OK, collection_->get_Count(&count));
    EXPECT_EQ(1, count);
    CHmDispatchPtr got;
    ASSERT_EQ(S_OK, collection_->Item(CHmDispVariant::I4(0), &got));
    EXPECT_EQ(static_cast<CHmDispatch*>(second.get()), got.get());
    // The object outlives its entry, because first still holds a reference to it; from then on it
    // can only answer with a failure.
    EXPECT_EQ(E_FAIL, first->get_Count(&count));
    // The deleted set's engine set is nobody's any more: a new set never
    // answers for it.
    EXPECT_EQ(nullptr, first->EngineSet());
    CHmRefPtr<CHmCadSelectionSet> third = Add("Third");
    ASSERT_EQ(S_OK, collection_->Item(CHmDispVariant::I4(1), &got));
    EXPECT_EQ(static_cast<CHmDispatch*>(third.get()), got.get());
    EXPECT_EQ(0, Count(*second));
}

// The count covers every set in the engine's table, but only sets made through the collection have
// an object. A client that walks from 0 to the count must therefore expect E_INVALIDARG at some
// indices.
TEST_F(SelectionSets, ASetAnAddOnMadeIsCountedButHasNoObject)
{
    CZEBSelectionSetPtr moduleSet = CZEBSelectionSets::Create(document);
    // Added first, so the add-on's set takes index 0 and pushes Mine to index 1.
    Table().Add(moduleSet.get());
    CHmRefPtr<CHmCadSelectionSet> mine = Add("Mine");
    int32_t count = 0;
    ASSERT_EQ(S_OK, collection_->get_Count(&count));
    EXPECT_EQ(2, count);
    CHmDispatchPtr got;
    EXPECT_EQ(E_INVALIDARG, collection_->Item(CHmDispVariant::I4(0), &got));
    ASSERT_EQ(S_OK, collection_->Item(CHmDispVariant::I4(1), &got));
    EXPECT_EQ(static_cast<CHmDispatch*>(mine.get()), got.get());
    // Once an add-on lets the set go, the object answers E_FAIL.
    Table().Release(mine->EngineSet());
    EXPECT_EQ(E_FAIL, mine->get_Count(&count));
}

TEST_F(SelectionSets, SelectsByWindowCrossingAndFilterAndErasesWhatItHolds)
{
    // The selection box runs from (0, 0) to (30, 30). This circle spans 8 to 12 and the one on
    // layer B spans 18 to 22, so both lie wholly inside. The line runs from x 15 to x 40 and cuts
    // the edge at 30. The circle at (100, 100) is far outside.
    const OdDbObjectId inside = Circle(10, 10, 2, "A");
    const OdDbObjectId across = Line(15, 10, 40, 10, "A");
    const OdDbObjectId otherLayer = Circle(20, 20, 2, "B");
    const OdDbObjectId outside = Circle(100, 100, 2, "A");
    CHmRefPtr<CHmCadSelectionSet> set = Add("Work");
    const CHmDispVariant p1 = CHmDispVariant::Reals({0, 0, 0});
    const CHmDispVariant p2 = CHmDispVariant::Reals({30, 30, 0});
    // Stands for an optional argument the client left out, here the points or the filter.
    const CHmDispVariant none = CHmDispVariant::Missing();

    ASSERT_EQ(S_OK, set->Select(acSelectionSetWindow, p1, p2, none, none));
    // A window takes only what lies wholly inside, so the line that ends at x 40 is left out.
    EXPECT_EQ((std::vector<OdUInt64>{inside.getHandle(), otherLayer.getHandle()}), Handles(*set));
    // The set is emptied between selections, so each check sees the result of one Select alone.
    ASSERT_EQ(S_OK, set->Clear());
    ASSERT_EQ(S_OK, set->Select(acSelectionSetCrossing, p1, p2, none, none));
    // Crossing also takes what the box edge cuts: the two circles from before and the line.
    EXPECT_EQ(3, Count(*set));
    ASSERT_EQ(S_OK, set->Clear());
    // Circles on layer A, anywhere.
    const CHmDispVariant types = Array(VT_I2, {CHmDispVariant::I2(0), CHmDispVariant::I2(8)});
    // Codes and values pair up by position, 0 with CIRCLE and 8 with A, and an entity has to meet
    // both pairs. The line fails the first pair and the circle on B fails the second.
    const CHmDispVariant values = Array(VT_VARIANT, {Text("CIRCLE"), Text("A")});
    ASSERT_EQ(S_OK, set->Select(acSelectionSetAll, none, none, types, values));
    EXPECT_EQ((std::vector<OdUInt64>{inside.getHandle(), outside.getHandle()}), Handles(*set));
    // A filter of other bounds selects nothing and says so.
    const CHmDispVariant shorter = Array(VT_I2, {CHmDispVariant::I2(0)});
    EXPECT_EQ(E_INVALIDARG, set->Select(acSelectionSetAll, none, none, shorter, values));
    // The refused call leaves the two circles of the selection before it in place.
    EXPECT_EQ(2, Count(*set));
    // Modes a member does not serve.
    for (int32_t mode : {int32_t(acSelectionSetFence), 8})
        EXPECT_EQ(E_FAIL, set->Select(mode, p1, p2, none, none)) << mode;

    // Taken out by the object the set handed out.
    CHmDispatchPtr first;
    ASSERT_EQ(S_OK, set->Item(CHmDispVariant::I4(0), &first));
    // RemoveItems wants an array and refuses a bare object, unlike AddItems below, which takes
    // either.
    EXPECT_EQ(E_INVALIDARG, set->RemoveItems(CHmDispVariant::Object(first.get())));
    ASSERT_EQ(S_OK, set->RemoveItems(Array(VT_DISPATCH, {CHmDispVariant::Object(first.get())})));
    EXPECT_EQ((std::vector<OdUInt64>{outside.getHandle()}), Handles(*set));
    ASSERT_EQ(S_OK, set->AddItems(CHmDispVariant::Object(ObjectOf(across).get())));
    EXPECT_EQ(2, Count(*set));

    // Erase acts on the drawing as well as on the set. At this point the set holds outside and
    // across, so these two are erased. The circle taken out by RemoveItems survives, and so does
    // the one on layer B, which was only in selections since cleared.
    ASSERT_EQ(S_OK, set->Erase());
    EXPECT_EQ(0, Count(*set));
    EXPECT_TRUE(outside.isErased());
    EXPECT_TRUE(across.isErased());
    EXPECT_FALSE(inside.isErased());
    EXPECT_FALSE(otherLayer.isErased());
}

// AddItems goes by the ObjectID an object answers, not by the object's class. A foreign object
// with the circle's number is therefore taken as the circle, while a number that was not handed
// out is refused.
TEST_F(SelectionSets, ObjectIdsResolveOnlyThroughTheTable)
{
    const OdDbObjectId circle = Circle(0, 0, 1, "A");
    const OdDbObjectId layer = database->getLayerZeroId();
    CHmRefPtr<CHmCadSelectionSet> set = Add("Ids");
    CHmDispatchPtr entity = ObjectOf(circle);
    int32_t known = 0;
    // The number has to be read before the cases are built, because the last of them claims it.
    ASSERT_EQ(S_OK, static_cast<CHmCadDbItem&>(*entity).get_ObjectID(&known));
    struct Case
    {
        const char* what;
        CHmDispatchPtr object;
        HRESULT result;
    };
    // Two kinds of refusal: a number that leads to no object is an invalid argument, while a
    // number that leads to a layer, which is no entity, gives E_NOINTERFACE.
    const Case cases[] = {
        {"a number never handed out", CHmDispatchPtr(new Claimant(987654)), E_INVALIDARG},
        {"a negative number", CHmDispatchPtr(new Claimant(-3)), E_INVALIDARG},
        {"a layer", ObjectOf(layer), E_NOINTERFACE},
        {"the circle's own number", CHmDispatchPtr(new Claimant(known)), S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, set->AddItems(CHmDispVariant::Object(c.object.get()))) << c.what;
    // Holding the circle alone shows that the three refused objects left nothing behind.
    EXPECT_EQ((std::vector<OdUInt64>{circle.getHandle()}), Handles(*set));
    // An array stops at the first object it cannot take; earlier ones stay.
    CHmRefPtr<CHmCadSelectionSet> other = Add("Other");
    // The circle comes first and is kept; the layer after it ends the call with an error. A caller
    // that sees the failure must not assume that the set is unchanged.
    EXPECT_EQ(E_NOINTERFACE,
              other->AddItems(Array(VT_DISPATCH, {CHmDispVariant::Object(entity.get()),
                                                  CHmDispVariant::Object(ObjectOf(layer).get())})));
    EXPECT_EQ(1, Count(*other));
}

// The line is drawn after the circle and so is the last entity. The filter is applied to that one
// entity and does not send the search back to an earlier match: asking for a CIRCLE succeeds with
// an empty set, asking for a LINE finds one. The filter is given here as a single code and value
// instead of arrays.
TEST_F(SelectionSets, LastKeepsTheFilter)
{
    Circle(0, 0, 1, "A");
    Line(0, 0, 5, 5, "B");
    CHmRefPtr<CHmCadSelectionSet> set = Add("Last");
    const CHmDispVariant none = CHmDispVariant::Missing();
    ASSERT_EQ(S_OK, set->Select(acSelectionSetLast, none, none, CHmDispVariant::I2(0), Text("CIRCLE")));
    EXPECT_EQ(0, Count(*set));
    ASSERT_EQ(S_OK, set->Select(acSelectionSetLast, none, none, CHmDispVariant::I2(0), Text("LINE")));
    EXPECT_EQ(1, Count(*set));
}

TEST(SelectionFilterConversion, ConvertsCodesAndValuesByTheCodesKind)
{
    struct Case
    {
        const char* what;
        CHmDispVariant types;
        CHmDispVariant values;
        HRESULT result;
        // The items in reading order, not yet linked; the loop below chains them. It stays empty
        // where the conversion fails or there is no filter.
        std::vector<OdResBufPtr> expected;
    };
    auto point = [](double x, double y, double z) { return OdResBuf::newRb(10, OdGePoint3d(x, y, z)); };
    OdResBufPtr handle = OdResBuf::newRb(5);
    // The text 2F in the handle case is read as hexadecimal, so the expected handle is 0x2F, or
    // 47.
    handle->setHandle(OdDbHandle(OdUInt64(0x2F)));
    // The code decides how its value is read: 0 and 8 want text, 10 a point, 5 a handle, 70 a
    // 16-bit number and 330 an ObjectID. A point without a third coordinate gets z 0, so "1,2"
    // becomes (1, 2, 0). The code must fit 16 bits, hence the overflow at 70000. A number given
    // for a layer is no error but leaves the item without a value. Arrays must agree in size and
    // lower bound, have one dimension, and not be mixed with a single value.
    const Case cases[] = {
        {"a type name", CHmDispVariant::I2(0), Text("LINE"), S_OK, {OdResBuf::newRb(0, OdString("LINE"))}},
        {"a code given as digits", Text("8"), Text("A"), S_OK, {OdResBuf::newRb(8, OdString("A"))}},
        {"a code given as a real", CHmDispVariant::R8(8.0), Text("A"), S_OK, {OdResBuf::newRb(8, OdString("A"))}},
        {"a code that is no number", Text("layer"), Text("A"), DISP_E_TYPEMISMATCH, {}},
        {"a code too big", CHmDispVariant::I4(70000), Text("A"), DISP_E_OVERFLOW, {}},
        {"a point as text", CHmDispVariant::I2(10), Text("1,2"), S_OK, {point(1, 2, 0)}},
        {"a point with blanks", CHmDispVariant::I2(10), Text(" 3 , 4 , 5 "), S_OK, {point(3, 4, 5)}},
        {"a point of two reals", CHmDispVariant::I2(10), CHmDispVariant::Reals({1, 2}), S_OK, {point(1, 2, 0)}},
        {"a point starting with a letter", CHmDispVariant::I2(10), Text("x,1"), E_INVALIDARG, {}},
        {"a handle", CHmDispVariant::I2(5), Text("2F"), S_OK, {handle}},
        {"a number for a layer stays unset", CHmDispVariant::I2(8), CHmDispVariant::I4(3), S_OK,
         {OdResBuf::newRb(8)}},
        {"digits for a 16-bit code", CHmDispVariant::I2(70), Text("12"), S_OK, {OdResBuf::newRb(70, OdInt16(12))}},
        {"letters for a 16-bit code", CHmDispVariant::I2(70), Text("ab"), DISP_E_TYPEMISMATCH, {}},
        {"an ObjectID never handed out", CHmDispVariant::I2(330), Array(VT_I4, {CHmDispVariant::I4(424242)}),
         E_INVALIDARG, {}},
        {"two pairs", Array(VT_I2, {CHmDispVariant::I2(0), CHmDispVariant::I2(8)}),
         Array(VT_VARIANT, {Text("CIRCLE"), Text("A")}), S_OK,
         {OdResBuf::newRb(0, OdString("CIRCLE")), OdResBuf::newRb(8, OdString("A"))}},
        {"arrays from 1", Array(VT_I4, {CHmDispVariant::I4(0), CHmDispVariant::I4(8)}, 1),
         Array(VT_VARIANT, {Text("ARC"), Text("B")}, 1), S_OK,
         {OdResBuf::newRb(0, OdString("ARC")), OdResBuf::newRb(8, OdString("B"))}},
        {"fewer codes than values", Array(VT_I2, {CHmDispVariant::I2(0)}),
         Array(VT_VARIANT, {Text("CIRCLE"), Text("A")}), E_INVALIDARG, {}},
        {"more codes than values", Array(VT_I2, {CHmDispVariant::I2(0), CHmDispVariant::I2(8)}),
         Array(VT_VARIANT, {Text("CIRCLE")}), E_INVALIDARG, {}},
        {"other lower bounds", Array(VT_I2, {CHmDispVariant::I2(0)}, 1), Array(VT_VARIANT, {Text("CIRCLE")}),
         E_INVALIDARG, {}},
        {"an array beside a value", Array(VT_I2, {CHmDispVariant::I2(0)}), Text("CIRCLE"), E_INVALIDARG, {}},
        {"a value beside an array", CHmDispVariant::I2(0), Array(VT_VARIANT, {Text("CIRCLE")}), E_INVALIDARG, {}},
        {"values of two dimensions", Array(VT_I2, {CHmDispVariant::I2(0)}),
         CHmDispVariant::Array(std::make_shared<CHmSafeArray>(
             VT_VARIANT, std::vector<CHmSafeArray::Bound>{{1, 0}, {1, 0}})),
         E_INVALIDARG, {}},
        {"no filter", CHmDispVariant(), CHmDispVariant(), S_OK, {}},
        {"a missing filter", CHmDispVariant::Missing(), CHmDispVariant::Missing(), S_OK, {}},
    };
    for (const Case& c : cases) {
        OdResBufPtr chain;
        EXPECT_EQ(c.result, HmBuildFilterResBuf(c.types, c.values, nullptr, chain)) << c.what;
        OdResBufPtr expected;
        // Links from the last item to the first, so each item points at a rest that is already
        // chained. For CIRCLE and A, the item of code 8 becomes the head first, then the item of
        // code 0 is put before it.
        for (auto it = c.expected.rbegin(); it != c.expected.rend(); ++it) {
            (*it)->setNext(expected.get());
            expected = *it;
        }
        // Checked for the failing cases too: their expected head stays null, so a half-built chain
        // beside an error would show up here.
        EXPECT_TRUE(OdResBuf::isEqualChain(expected.get(), chain.get())) << c.what;
    }
}

} // namespace
