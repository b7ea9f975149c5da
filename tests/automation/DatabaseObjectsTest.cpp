// A drawing's database reached through its Document: collections, objects,
// the lookup by handle and ObjectID, and what is left once the drawing is
// closed.

#include "AutomationTestSupport.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbSymbolTable.h"

namespace {

// Adds one line to the fixture's drawing and reaches everything through member names, as a
// late-bound client does. The helpers below are the one route to the objects; database is used
// beside them to check what really happened in the drawing.
class DatabaseObjects : public AutomationTest::ApplicationWithDrawing
{
protected:
    DatabaseObjects() : ApplicationWithDrawing(u"DATABASEOBJECTTESTS") {}

    void SetUp() override
    {
        ApplicationWithDrawing::SetUp();
        ASSERT_EQ(S_OK, documents->Item(CHmDispVariant::I4(0), &cadDocument));
        // The record is a local smart pointer, so model space does not stay open for write once
        // SetUp ends. The tests open it again through automation.
        OdDbBlockTableRecordPtr model =
            OdDbBlockTableRecord::cast(database->getModelSpaceId().openObject(OdDb::kForWrite).get());
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(10, 20, 0));
        // Kept so that a test can compare handles and see the erasure in the drawing itself.
        lineId = model->appendOdDbEntity(line);
    }
    void TearDown() override
    {
        // Let go before the base class takes down the Application and the drawing behind it.
        cadDocument.reset();
        ApplicationWithDrawing::TearDown();
    }

    // Does what a client does in two steps: asks for the dispid by name, then invokes it. A failed
    // lookup is returned as it is, so callers cannot tell from the result which step refused.
    static HRESULT Run(CHmDispatch& object, const char* member, int kind, const CHmDispArgs& args,
                       CHmDispVariant& result)
    {
        int32_t dispid = 0;
        const HRESULT hr = object.GetIDOfName(QString::fromLatin1(member), dispid);
        return HmFailed(hr) ? hr : object.Invoke(dispid, kind, args, result);
    }
    // For reads that have to work: a failure is recorded with the member's name, and an empty
    // variant goes back to the caller. Tests that expect a refusal use Run.
    static CHmDispVariant Get(CHmDispatch& object, const char* member)
    {
        CHmDispVariant result;
        EXPECT_EQ(S_OK, Run(object, member, kHmInvokeGet, {}, result)) << member;
        return result;
    }
    // Picks the kind of call by the arguments: none means a property read, some mean a method. A
    // method without arguments therefore has to go through Call, as Delete does.
    static CHmDispatchPtr Object(CHmDispatch& object, const char* member, const CHmDispArgs& args = {})
    {
        CHmDispVariant result;
        EXPECT_EQ(S_OK, Run(object, member, args.empty() ? kHmInvokeGet : kHmInvokeMethod, args, result))
            << member;
        // Wraps the object in a pointer of its own before result goes out of scope and drops its
        // hold.
        return CHmDispatchPtr(result.ObjectValue());
    }
    // The new value travels as the single argument of the put, and what Invoke writes as a result
    // is ignored.
    static HRESULT Put(CHmDispatch& object, const char* member, const CHmDispVariant& value)
    {
        CHmDispVariant unused;
        return Run(object, member, kHmInvokePut, {value}, unused);
    }
    static HRESULT Call(CHmDispatch& object, const char* member, const CHmDispArgs& args, CHmDispVariant& result)
    {
        return Run(object, member, kHmInvokeMethod, args, result);
    }

    CHmDispatchPtr cadDocument;
    OdDbObjectId lineId;
};

// Compares addresses: as long as someone holds an automation object, asking again by another route
// answers that same object and not a second wrapper for the same table.
TEST_F(DatabaseObjects, CollectionsAreTheSameObjectsThroughTheDocumentAndItsDatabase)
{
    CHmDispatchPtr layers = Object(*cadDocument, "Layers");
    ASSERT_TRUE(layers);
    EXPECT_EQ(layers.get(), Object(*cadDocument, "Layers").get());
    CHmDispatchPtr viaDatabase = Object(*cadDocument, "Database");
    // Both temporaries live until the end of the statement, so the addresses are compared while
    // both objects are held. Taken one after the other they could match by mere reuse of memory.
    EXPECT_EQ(Object(*cadDocument, "ModelSpace").get(), Object(*viaDatabase, "ModelSpace").get());
    // Every collection the drawing keeps answers, and so does every object
    // about the drawing as a whole.
    for (const char* member : {"ModelSpace", "PaperSpace", "Blocks", "Groups", "DimStyles", "Layers", "Linetypes",
                               "Dictionaries", "RegisteredApplications", "TextStyles", "UserCoordinateSystems",
                               "Views", "Viewports", "Layouts", "Materials", "PlotConfigurations"})
        EXPECT_TRUE(Object(*cadDocument, member)) << member;
    for (const char* member : {"Preferences", "FileDependencies", "SummaryInfo", "SectionManager"})
        EXPECT_TRUE(Object(*cadDocument, member)) << member;
}

TEST_F(DatabaseObjects, ObjectsLiveOnlyWhileHeldAndKeepTheirObjectId)
{
    CHmDispatchPtr model = Object(*cadDocument, "ModelSpace");
    // Counted with model already held, so the line's object is the only one that can raise it.
    const int before = HmModuleLockCount();
    int64_t objectId = 0;
    {
        // The inner block decides how long this object lives. Only the number objectId leaves it.
        CHmDispatchPtr line = Object(*model, "Item", {CHmDispVariant::I4(0)});
        objectId = Get(*line, "ObjectID").Integer();
        EXPECT_EQ(before + 1, HmModuleLockCount());
    }
    // Walking a drawing leaves nothing behind; an object asked for again
    // is the same drawing object under the same ObjectID.
    EXPECT_EQ(before, HmModuleLockCount());
    CHmDispatchPtr again = Object(*model, "Item", {CHmDispVariant::I4(0)});
    EXPECT_EQ(objectId, Get(*again, "ObjectID").Integer());
    // again is still held, so the lookup by ObjectID has to give that same object back. The id is
    // read as 64 bits and narrowed here, because the argument is a 32-bit integer.
    EXPECT_EQ(again.get(), Object(*cadDocument, "ObjectIdToObject", {CHmDispVariant::I4(int32_t(objectId))}).get());
}

// Two changes that succeed are followed by two that are refused, and the undo steps are then
// counted by what they bring back. The layer begins with colour 7 and turned on.
TEST_F(DatabaseObjects, EachChangeIsAnUndoStepAndARefusalLeavesNone)
{
    CHmDispatchPtr layers = Object(*cadDocument, "Layers");
    CHmDispatchPtr zero = Object(*layers, "Item", {CHmDispVariant::I4(0)});
    // Starts a record before the first put, so the steps undone below are those of this test.
    database->startUndoRecord();
    ASSERT_EQ(S_OK, Put(*zero, "Color", CHmDispVariant::I4(3)));
    ASSERT_EQ(S_OK, Put(*zero, "LayerOn", CHmDispVariant::Bool(false)));
    // 900 is no colour a layer can take, so the argument is at fault; the Freeze below has a good
    // argument but is refused because layer 0 is the current one, hence E_FAIL.
    EXPECT_EQ(E_INVALIDARG, Put(*zero, "Color", CHmDispVariant::I4(900)));
    EXPECT_EQ(E_FAIL, Put(*zero, "Freeze", CHmDispVariant::Bool(true)));
    // The refusals left no step: one undo takes back the layer turned off,
    // the next its colour.
    database->undo();
    // The first undo turns the layer on again and leaves colour 3; the second brings back 7. Had a
    // refusal left a step, the first undo would have been spent on it and LayerOn would still be
    // false.
    EXPECT_TRUE(Get(*zero, "LayerOn").BoolValue());
    EXPECT_EQ(3, Get(*zero, "Color").Integer());
    database->undo();
    EXPECT_EQ(7, Get(*zero, "Color").Integer());
}

TEST_F(DatabaseObjects, ItemTakesAnIndexOrANameInAnyLetterCase)
{
    // Makes sure the Defpoints layer exists, so the table has a name whose letter case can be
    // varied.
    database->getLayerDefpointsId(true);
    CHmDispatchPtr layers = Object(*cadDocument, "Layers");
    OdDbSymbolTablePtr table = database->getLayerTableId().safeOpenObject();
    // The count comes from the symbol table itself, so the collection is measured against the
    // drawing.
    EXPECT_EQ(int64_t(table->numEntries()), Get(*layers, "Count").Integer());
    struct ItemCase
    {
        const char* what;
        CHmDispVariant index;
        HRESULT result;
        // The stored spelling expected back, or null where the case is refused.
        const char* name;
    };
    // The text DEFPOINTS finds the layer, and its name reads back as stored, Defpoints. A negative
    // index is refused as an invalid argument here, while the Documents collection reports an
    // overflow. An error variant is neither number nor text and is a type mismatch.
    const ItemCase cases[] = {
        {"first by number", CHmDispVariant::I4(0), S_OK, "0"},
        {"by name", CHmDispVariant::String(QStringLiteral("0")), S_OK, "0"},
        {"by name in other case", CHmDispVariant::String(QStringLiteral("DEFPOINTS")), S_OK, "Defpoints"},
        {"past the last", CHmDispVariant::I4(int32_t(table->numEntries())), E_INVALIDARG, nullptr},
        {"negative", CHmDispVariant::I4(-1), E_INVALIDARG, nullptr},
        {"unknown name", CHmDispVariant::String(QStringLiteral("Roof")), E_INVALIDARG, nullptr},
        {"no index", CHmDispVariant::Error(E_FAIL), DISP_E_TYPEMISMATCH, nullptr},
    };
    for (const ItemCase& c : cases) {
        CHmDispVariant found;
        EXPECT_EQ(c.result, Call(*layers, "Item", {c.index}, found)) << c.what;
        // Looks into the answer just for cases that expect one.
        if (c.name) {
            ASSERT_NE(nullptr, found.ObjectValue()) << c.what;
            EXPECT_EQ(QString::fromLatin1(c.name), Get(*found.ObjectValue(), "Name").Text()) << c.what;
        }
    }
}

// Runs one sequence against each collection: count, Add, count again, then read the name and find
// the object by it. The argument lists differ because a block needs an origin and a coordinate
// system needs an origin and two axes before the name.
TEST_F(DatabaseObjects, EachCollectionAddsWhatItsTableTakes)
{
    // One name serves for all collections, since names need to be unique only within a table.
    const CHmDispVariant name = CHmDispVariant::String(QStringLiteral("Added"));
    const CHmDispVariant origin = CHmDispVariant::Reals({0, 0, 0});
    struct AddCase
    {
        const char* collection;
        CHmDispArgs args;
        HRESULT result;
    };
    // In the skewed case both axes point along x, from (1,0,0) and (2,0,0), so they span no plane.
    // The padded name starts with a space. Layers without arguments fails on the count before a
    // name is looked at, and ModelSpace knows Add but does not carry it out.
    const AddCase cases[] = {
        {"Layers", {name}, S_OK},
        {"Linetypes", {name}, S_OK},
        {"TextStyles", {name}, S_OK},
        {"DimStyles", {name}, S_OK},
        {"RegisteredApplications", {name}, S_OK},
        {"Views", {name}, S_OK},
        {"Viewports", {name}, S_OK},
        {"Blocks", {origin, name}, S_OK},
        {"UserCoordinateSystems",
         {origin, CHmDispVariant::Reals({1, 0, 0}), CHmDispVariant::Reals({0, 1, 0}), name},
         S_OK},
        {"UserCoordinateSystems",
         {origin, CHmDispVariant::Reals({1, 0, 0}), CHmDispVariant::Reals({2, 0, 0}),
          CHmDispVariant::String(QStringLiteral("Skewed"))},
         E_INVALIDARG},
        {"Dictionaries", {name}, S_OK},
        {"Layouts", {name}, S_OK},
        {"Layers", {CHmDispVariant::String(QStringLiteral(" padded"))}, E_INVALIDARG},
        {"Layers", {}, DISP_E_BADPARAMCOUNT},
        {"Groups", {name}, S_OK},
        {"PlotConfigurations", {name}, S_OK},
        {"Materials", {name}, S_OK},
        {"ModelSpace", {name}, E_NOTIMPL},
    };
    for (const AddCase& c : cases) {
        CHmDispatchPtr collection = Object(*cadDocument, c.collection);
        // Read anew for each case, because Layers and UserCoordinateSystems come up more than once
        // and have grown by then.
        const int64_t before = Get(*collection, "Count").Integer();
        CHmDispVariant added;
        EXPECT_EQ(c.result, Call(*collection, "Add", c.args, added)) << c.collection;
        // A refusal must leave the count alone, which shows that no half-made record stays in the
        // table.
        EXPECT_EQ(before + (c.result == S_OK ? 1 : 0), Get(*collection, "Count").Integer()) << c.collection;
        if (c.result != S_OK)
            continue;
        ASSERT_NE(nullptr, added.ObjectValue()) << c.collection;
        EXPECT_EQ(QStringLiteral("Added"), Get(*added.ObjectValue(), "Name").Text()) << c.collection;
        CHmDispVariant found;
        EXPECT_EQ(S_OK, Call(*collection, "Item", {name}, found)) << c.collection;
        // added still holds the object, so Item has to answer that one.
        EXPECT_EQ(added.ObjectValue(), found.ObjectValue()) << c.collection;
    }
}

TEST_F(DatabaseObjects, LayersAreAddedAndTheirPropertiesReadAndSet)
{
    CHmDispatchPtr layers = Object(*cadDocument, "Layers");
    const int64_t before = Get(*layers, "Count").Integer();
    CHmDispatchPtr added = Object(*layers, "Add", {CHmDispVariant::String(QStringLiteral("Furniture"))});
    ASSERT_TRUE(added);
    EXPECT_EQ(before + 1, Get(*layers, "Count").Integer());
    // A name already there answers the layer that has it.
    EXPECT_EQ(added.get(), Object(*layers, "Add", {CHmDispVariant::String(QStringLiteral("FURNITURE"))}).get());
    CHmDispVariant refused;
    // The character < is not allowed in a layer name, so nothing is added.
    EXPECT_EQ(E_INVALIDARG, Call(*layers, "Add", {CHmDispVariant::String(QStringLiteral("a<b"))}, refused));

    EXPECT_EQ(S_OK, Put(*added, "Color", CHmDispVariant::I4(5)));
    EXPECT_EQ(S_OK, Put(*added, "LayerOn", CHmDispVariant::Bool(false)));
    EXPECT_EQ(S_OK, Put(*added, "Freeze", CHmDispVariant::Bool(true)));
    EXPECT_EQ(S_OK, Put(*added, "Lock", CHmDispVariant::Bool(true)));
    OdDbLayerTableRecordPtr record;
    // Goes to the layer record in the drawing. Reading the values back through the automation
    // object alone could not show that they were stored there.
    record = OdDbLayerTableRecord::cast(OdDbSymbolTable::cast(database->getLayerTableId().safeOpenObject().get())
                                            ->getAt(OdString("Furniture"), OdDb::kForRead)
                                            .get());
    // The record is used right below, so a layer not found ends the test here.
    ASSERT_FALSE(record.isNull());
    EXPECT_TRUE(record->isOff());
    EXPECT_TRUE(record->isFrozen());
    EXPECT_TRUE(record->isLocked());
    EXPECT_EQ(5, Get(*added, "Color").Integer());
    EXPECT_FALSE(Get(*added, "LayerOn").BoolValue());

    // Colours a layer cannot have, and freezing the layer one draws on,
    // are refused and change nothing.
    for (int32_t colour : {0, 256, -1})
        EXPECT_EQ(E_INVALIDARG, Put(*added, "Color", CHmDispVariant::I4(colour))) << colour;
    EXPECT_EQ(5, Get(*added, "Color").Integer());
    CHmDispatchPtr current = Object(*layers, "Item", {CHmDispVariant::String(QStringLiteral("0"))});
    // Layer 0 is the current layer of this new drawing. The added layer took the same Freeze
    // above, so the refusal is about being current and not about the value.
    EXPECT_EQ(E_FAIL, Put(*current, "Freeze", CHmDispVariant::Bool(true)));
    EXPECT_FALSE(Get(*current, "Freeze").BoolValue());
}

TEST_F(DatabaseObjects, ObjectsAreFoundByHandleAndByObjectId)
{
    CHmDispatchPtr model = Object(*cadDocument, "ModelSpace");
    ASSERT_EQ(1, Get(*model, "Count").Integer());
    CHmDispatchPtr line = Object(*model, "Item", {CHmDispVariant::I4(0)});
    ASSERT_TRUE(line);
    EXPECT_EQ(QStringLiteral("LINE"), Get(*line, "ObjectName").Text());
    EXPECT_EQ(QStringLiteral("0"), Get(*line, "Layer").Text());
    const QString handle = Get(*line, "Handle").Text();
    // The automation text has to match the handle of the line that SetUp appended, which ties the
    // object to that very entity.
    EXPECT_EQ(lineId.getHandle().ascii().qString(), handle);
    const int64_t objectId = Get(*line, "ObjectID").Integer();
    // A second read has to give the same number: an ObjectID is settled once and not drawn afresh
    // for each request.
    EXPECT_EQ(objectId, Get(*line, "ObjectID").Integer());
    // The handle is put in lower case on purpose, as hexadecimal digits are accepted either way.
    EXPECT_EQ(line.get(), Object(*cadDocument, "HandleToObject", {CHmDispVariant::String(handle.toLower())}).get());
    EXPECT_EQ(line.get(), Object(*cadDocument, "ObjectIdToObject", {CHmDispVariant::I4(int32_t(objectId))}).get());

    struct Unknown
    {
        const char* member;
        CHmDispVariant key;
        HRESULT result;
    };
    // Ids that were not given out, 0 and negative ones are invalid arguments, whereas text that is
    // no number is a type mismatch. A handle is text to begin with, so bad digits and an empty
    // text count as invalid arguments too.
    const Unknown unknown[] = {
        {"ObjectIdToObject", CHmDispVariant::I4(int32_t(objectId) + 1000), E_INVALIDARG},
        {"ObjectIdToObject", CHmDispVariant::I4(0), E_INVALIDARG},
        {"ObjectIdToObject", CHmDispVariant::I4(-5), E_INVALIDARG},
        {"ObjectIdToObject", CHmDispVariant::String(QStringLiteral("many")), DISP_E_TYPEMISMATCH},
        {"HandleToObject", CHmDispVariant::String(QStringLiteral("FFFFFF")), E_INVALIDARG},
        {"HandleToObject", CHmDispVariant::String(QStringLiteral("not hex")), E_INVALIDARG},
        {"HandleToObject", CHmDispVariant::String(QString()), E_INVALIDARG},
    };
    for (const Unknown& c : unknown) {
        CHmDispVariant found;
        EXPECT_EQ(c.result, Call(*cadDocument, c.member, {c.key}, found)) << c.member;
        // A refused lookup must not leave an object in the result.
        EXPECT_EQ(nullptr, found.ObjectValue()) << c.member;
    }

    // A layer the drawing lacks is refused; Delete erases the line, whose
    // object then answers E_FAIL.
    EXPECT_EQ(E_INVALIDARG, Put(*line, "Layer", CHmDispVariant::String(QStringLiteral("Nowhere"))));
    CHmDispVariant unused;
    EXPECT_EQ(S_OK, Call(*line, "Delete", {}, unused));
    EXPECT_TRUE(lineId.isErased());
    // An erased entity stays known to the database, which is why lineId can still be asked, but
    // the collection no longer counts it.
    EXPECT_EQ(0, Get(*model, "Count").Integer());
    CHmDispVariant name;
    // Uses Run because the failure is expected; Get would record it as an error.
    EXPECT_EQ(E_FAIL, Run(*line, "Layer", kHmInvokeGet, {}, name));
    // The number was good before the Delete. After it, the lookup refuses it like an id nobody was
    // given.
    EXPECT_EQ(E_INVALIDARG, Call(*cadDocument, "ObjectIdToObject", {CHmDispVariant::I4(int32_t(objectId))}, name));
}

// Deletes and renames share one drawing and build on each other: the layer that could not be
// deleted is the one that is later made current and renamed.
TEST_F(DatabaseObjects, OnlyWhatNothingUsesIsDeletedAndStandardNamesStay)
{
    CHmDispatchPtr layers = Object(*cadDocument, "Layers");
    CHmDispatchPtr walls = Object(*layers, "Add", {CHmDispVariant::String(QStringLiteral("Walls"))});
    CHmDispatchPtr empty = Object(*layers, "Add", {CHmDispVariant::String(QStringLiteral("Empty"))});
    CHmDispatchPtr zero = Object(*layers, "Item", {CHmDispVariant::String(QStringLiteral("0"))});
    CHmDispatchPtr line = Object(*Object(*cadDocument, "ModelSpace"), "Item", {CHmDispVariant::I4(0)});
    // Puts the line on Walls, named here in lower case, so that this layer is in use and Empty is
    // not.
    ASSERT_EQ(S_OK, Put(*line, "Layer", CHmDispVariant::String(QStringLiteral("walls"))));
    CHmDispatchPtr blocks = Object(*cadDocument, "Blocks");
    // The insertion point is given as the text 5,5, which is accepted for a point as well as an
    // array of numbers.
    CHmDispatchPtr chair = Object(*blocks, "Add", {CHmDispVariant::String(QStringLiteral("5,5")),
                                                   CHmDispVariant::String(QStringLiteral("Chair"))});
    ASSERT_TRUE(chair);
    CHmDispatchPtr model = Object(*cadDocument, "ModelSpace");
    // Index 0 of a fresh drawing's text styles is a style that came with it, not one this test
    // made.
    CHmDispatchPtr style = Object(*Object(*cadDocument, "TextStyles"), "Item", {CHmDispVariant::I4(0)});
    struct DeleteCase
    {
        const char* what;
        CHmDispatch* object;
        HRESULT result;
    };
    // The first five are refused with E_FAIL for what they are or what depends on them: a layer in
    // use, layer 0, a whole table, model space and a text style. The last two are of the test's
    // own making and nothing refers to them.
    const DeleteCase deletes[] = {
        {"a layer that holds the line", walls.get(), E_FAIL},
        {"layer 0", zero.get(), E_FAIL},
        {"the layer table", layers.get(), E_FAIL},
        {"model space", model.get(), E_FAIL},
        {"a text style", style.get(), E_FAIL},
        {"an empty layer", empty.get(), S_OK},
        {"a block nothing inserts", chair.get(), S_OK},
    };
    for (const DeleteCase& c : deletes) {
        CHmDispVariant unused;
        EXPECT_EQ(c.result, Call(*c.object, "Delete", {}, unused)) << c.what;
    }
    // Asks the table itself by name, to see that the layer is gone from the drawing and not just
    // from the collection.
    EXPECT_FALSE(OdDbSymbolTable::cast(database->getLayerTableId().safeOpenObject().get())->has(OdString("Empty")));
    EXPECT_TRUE(OdDbSymbolTable::cast(database->getLayerTableId().safeOpenObject().get())->has(OdString("Walls")));

    // The layer one draws on stays the current one under its new name.
    const OdDbObjectId wallsId =
        OdDbSymbolTable::cast(database->getLayerTableId().safeOpenObject().get())->getAt(OdString("Walls"));
    // Makes Walls current before the renames, so the last check can tell whether its id survived.
    database->setCLAYER(wallsId);
    struct RenameCase
    {
        const char* what;
        CHmDispatch* object;
        const char* name;
        HRESULT result;
    };
    // Tried in this order so that walls keeps its old name through the two refusals. The text a|b
    // fails for its character, 0 because another layer has it, and layer 0 itself cannot be
    // renamed whatever the new name.
    const RenameCase renames[] = {
        {"layer 0", zero.get(), "Zero", E_FAIL},
        {"to a name in use", walls.get(), "0", E_INVALIDARG},
        {"to no valid name", walls.get(), "a|b", E_INVALIDARG},
        {"to a free name", walls.get(), "Outer", S_OK},
    };
    for (const RenameCase& c : renames)
        EXPECT_EQ(c.result, Put(*c.object, "Name", CHmDispVariant::String(QString::fromLatin1(c.name)))) << c.what;
    // The line refers to its layer by id, so it shows the new name without having been touched.
    EXPECT_EQ(QStringLiteral("Outer"), Get(*line, "Layer").Text());
    // The id is the same before and after, so the rename changed the record in place and did not
    // make a new one.
    EXPECT_EQ(wallsId, database->getCLAYER());
}

TEST_F(DatabaseObjects, LimitsAndElevationsTakeSoundValuesOnly)
{
    // Four numbers in the order lower left x and y, then upper right x and y: 1, 2, 30, 40 gives
    // the corners (1,2) and (30,40).
    EXPECT_EQ(S_OK, Put(*cadDocument, "Limits", CHmDispVariant::Reals({1, 2, 30, 40})));
    EXPECT_EQ(OdGePoint2d(1, 2), database->getLIMMIN());
    EXPECT_EQ(OdGePoint2d(30, 40), database->getLIMMAX());
    // Three numbers make no pair of corners, and 5, 5, 1, 1 puts the lower corner above the upper
    // one. Text is refused for limits, although a single point can be given as text.
    for (const CHmDispVariant& bad : {CHmDispVariant::Reals({1, 2, 3}), CHmDispVariant::Reals({5, 5, 1, 1}),
                                      CHmDispVariant::String(QStringLiteral("1,2,3,4"))})
        EXPECT_EQ(E_INVALIDARG, Put(*cadDocument, "Limits", bad));
    // The three refusals have not moved the corner set before.
    EXPECT_EQ(OdGePoint2d(30, 40), database->getLIMMAX());
    EXPECT_EQ(S_OK, Put(*cadDocument, "ElevationModelSpace", CHmDispVariant::R8(2.5)));
    // An exact comparison is sound here, because 2.5 has an exact binary form.
    EXPECT_EQ(2.5, Get(*cadDocument, "ElevationModelSpace").Real());
}

// Holds one object of each level, the document, a table and a record, across the close. Each must
// notice that the drawing is gone and answer E_FAIL instead of reaching into freed data.
TEST_F(DatabaseObjects, AClosedDrawingsObjectsAnswerEFail)
{
    CHmDispatchPtr layers = Object(*cadDocument, "Layers");
    CHmDispatchPtr layer = Object(*layers, "Item", {CHmDispVariant::I4(0)});
    // Read while the drawing is open, for use against the next drawing.
    const int64_t objectId = Get(*layer, "ObjectID").Integer();
    manager->CloseDocument(document);
    // The closed document must not be used again by the fixture; OpenNewDrawing gives it a new
    // drawing further down.
    document = nullptr;
    CHmDispVariant result;
    EXPECT_EQ(E_FAIL, Run(*cadDocument, "Layers", kHmInvokeGet, {}, result));
    EXPECT_EQ(E_FAIL, Run(*layers, "Count", kHmInvokeGet, {}, result));
    EXPECT_EQ(E_FAIL, Run(*layer, "Name", kHmInvokeGet, {}, result));
    // Its ObjectID is given to nothing else.
    OpenNewDrawing();
    CHmDispatchPtr second;
    // The first drawing has left the list, so the new one has index 0.
    ASSERT_EQ(S_OK, documents->Item(CHmDispVariant::I4(0), &second));
    // The id is looked up in a drawing that has its own layer at the same place. That it is
    // refused shows that ids are not numbered from the start again for each drawing.
    EXPECT_EQ(E_INVALIDARG, Call(*second, "ObjectIdToObject", {CHmDispVariant::I4(int32_t(objectId))}, result));
}

// The Application's members about the active drawing's view and the
// program's state, on the same drawing.
class ApplicationViewMembers : public DatabaseObjects
{
};

// Runs on one view from case to case, so the order counts: the zooms that succeed come before
// ZoomPrevious, which needs an earlier view to go back to.
TEST_F(ApplicationViewMembers, AnswerWhatTheViewAndTheProgramCanAndRefuseTheRest)
{
    CHmDispatchPtr viewports = Object(*cadDocument, "Viewports");
    // The asterisk is part of the name under which a drawing keeps its active viewport.
    CHmDispatchPtr active = Object(*viewports, "Item", {CHmDispVariant::String(QStringLiteral("*Active"))});
    CHmDispatchPtr layer = Object(*Object(*cadDocument, "Layers"), "Item", {CHmDispVariant::I4(0)});
    ASSERT_TRUE(active);
    struct MemberCase
    {
        const char* name;
        CHmDispArgs args;
        HRESULT result;
    };
    // StatusId takes a layer without complaint and answers false for it below; an empty variant is
    // an invalid argument and a number is a type mismatch. For SetShadeMode, 4 is a mode that is
    // known but not carried out, while 9 is not a mode. The zooms refuse an unknown kind such as
    // 7, a scale of -2, a height of 0 and text that is no point.
    const MemberCase cases[] = {
        {"StatusId", {CHmDispVariant::Object(active.get())}, S_OK},
        {"StatusId", {CHmDispVariant::Object(layer.get())}, S_OK},
        {"StatusId", {CHmDispVariant()}, E_INVALIDARG},
        {"StatusId", {CHmDispVariant::I4(3)}, DISP_E_TYPEMISMATCH},
        {"SetShadeMode", {CHmDispVariant::I4(1)}, S_OK},
        {"SetShadeMode", {CHmDispVariant::I4(4)}, E_NOTIMPL},
        {"SetShadeMode", {CHmDispVariant::I4(9)}, E_INVALIDARG},
        {"ZoomScaled", {CHmDispVariant::R8(2), CHmDispVariant::I4(7)}, E_INVALIDARG},
        {"ZoomScaled", {CHmDispVariant::R8(-2), CHmDispVariant::I4(1)}, E_INVALIDARG},
        {"ZoomScaled", {CHmDispVariant::R8(2), CHmDispVariant::I4(1)}, S_OK},
        {"ZoomCenter", {CHmDispVariant::String(QStringLiteral("5,5")), CHmDispVariant::R8(0)}, E_INVALIDARG},
        {"ZoomCenter", {CHmDispVariant::String(QStringLiteral("5,5")), CHmDispVariant::R8(20)}, S_OK},
        {"ZoomWindow", {CHmDispVariant::String(QStringLiteral("x")), CHmDispVariant::Reals({1, 1})}, E_INVALIDARG},
        {"ZoomWindow", {CHmDispVariant::Reals({0, 0}), CHmDispVariant::Reals({10, 20})}, S_OK},
        {"ZoomPrevious", {}, S_OK},
        {"Eval", {CHmDispVariant::String(QStringLiteral("1+1"))}, E_NOTIMPL},
        {"RunMacro", {CHmDispVariant::String(QStringLiteral("m.dvb"))}, E_NOTIMPL},
        {"ListDrx", {}, S_OK},
    };
    for (const MemberCase& c : cases) {
        // Empties the text first, so that what is found after the call was left by this case and
        // not by the one before.
        HmTakeErrorText();
        CHmDispVariant result;
        EXPECT_EQ(c.result, Call(*app, c.name, c.args, result)) << c.name;
        // Every refusal says why.
        if (HmFailed(c.result) && c.result != DISP_E_TYPEMISMATCH) {
            // Type mismatches are left out of this check: for them the result alone is required.
            EXPECT_FALSE(HmTakeErrorText().isEmpty()) << c.name;
        }
    }
    CHmDispVariant status;
    ASSERT_EQ(S_OK, Call(*app, "StatusId", {CHmDispVariant::Object(active.get())}, status));
    // The table above checked that both calls succeed; here the answers are told apart, true for
    // the active viewport and false for an object that is no viewport.
    EXPECT_TRUE(status.BoolValue());
    ASSERT_EQ(S_OK, Call(*app, "StatusId", {CHmDispVariant::Object(layer.get())}, status));
    EXPECT_FALSE(status.BoolValue());
    CHmDispVariant state;
    ASSERT_EQ(S_OK, Call(*app, "GetCadState", {}, state));
    // No command is running in the test, so the program is idle and says so.
    EXPECT_TRUE(Get(*state.ObjectValue(), "IsQuiescent").BoolValue());
    EXPECT_EQ(VT_I4, Get(*app, "LocaleId").Type());
}

} // namespace
