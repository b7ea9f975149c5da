/*
 * Exercises the runtime class system with a small tree of shape classes: registration, creation by
 * name, protocol extensions, smart pointers, cloning and the dictionaries underneath. The fixture
 * enters the test classes before each test and removes them afterwards, parents first in and last
 * out. TestShape counts its living objects in a static, so every test that uses the fixture is
 * also checked for leaks and double frees. The dictionary and class tests at the end use plain
 * TEST, because they need only classes the library registers itself.
 */
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxDictionary.h"
#include "drawing/OdRxObjectImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A small class tree: TestShape (abstract) <- TestSquare, TestCircle, and a
// protocol extension class TestShapePE with two implementations.

class TestShape : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(TestShape);

public:
    // Shared by all shapes, since the derived classes construct and destroy their TestShape part.
    // It is never reset, so an object leaked in one test makes the later ones fail too.
    static int s_alive;
    TestShape() { ++s_alive; }
    // A copy runs the destructor like any other object, so without counting it here the total
    // would end below zero.
    TestShape(const TestShape& other) : OdRxObject(other) { ++s_alive; }
    ~TestShape() override { --s_alive; }
    double size = 0.0;
};
int TestShape::s_alive = 0;

class TestSquare : public TestShape
{
    ODRX_DECLARE_MEMBERS(TestSquare);

public:
    void copyFrom(const OdRxObject* source) override
    {
        // The conversion throws before size is touched, so a failed copy leaves this object as it
        // was. The smart pointer also holds source for the length of the copy.
        OdSmartPtr<TestSquare> other = source; // raises when source is no square
        size = other->size;
    }
};

class TestCircle : public TestShape
{
    ODRX_DECLARE_MEMBERS(TestCircle);
};

// The class itself serves as the key under which an extension is attached: addX, queryX and delX
// all take TestShapePE::desc(). Callers then work through describe() and need not know the
// implementation.
class TestShapePE : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(TestShapePE);

public:
    virtual OdString describe() const = 0;
};

// Declares no class members of its own and is never registered, so at run time it counts as a
// TestShapePE. Two objects of it differ only in the name they return.
class TestNamedPE : public TestShapePE
{
public:
    explicit TestNamedPE(const char* name) : m_name(name) {}
    OdString describe() const override { return m_name; }

private:
    OdString m_name;
};

// The numbers and strings given for TestSquare can be read back from its class object: 31 is the
// class version, 7 the maintenance version and 0x401 the proxy flags.
ODRX_DEFINE_ABSTRACT_MEMBERS(TestShape, OdRxObject)
ODRX_DEFINE_MEMBERS_EX(TestSquare, TestShape, &odrxPseudoConstructor<TestSquare>, 31, 7, 0x401,
                       "TESTSQUARE", "OrlixTests")
ODRX_DEFINE_MEMBERS(TestCircle, TestShape)
ODRX_DEFINE_ABSTRACT_MEMBERS(TestShapePE, OdRxObject)

namespace {

class OdRxObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TestShape has to come before TestSquare and TestCircle, because a class whose parent is
        // not registered raises eNotInitializedYet.
        TestShape::rxInit();
        TestSquare::rxInit();
        TestCircle::rxInit();
        TestShapePE::rxInit();
    }
    void TearDown() override
    {
        TestShapePE::rxUninit();
        TestCircle::rxUninit();
        TestSquare::rxUninit();
        TestShape::rxUninit();
        // The locals of the test body are gone by now, so any count other than zero is a real leak
        // or an extra destruction.
        EXPECT_EQ(TestShape::s_alive, 0) << "an object leaked or was freed twice";
    }

    static OdSmartPtr<TestShapePE> extension(const char* name)
    {
        // The first template argument is the class to construct, with name passed to its
        // constructor; the second is the type the returned pointer has.
        return OdRxObjectImpl<TestNamedPE, TestShapePE>::createObject(name);
    }
};

// Turns an action into its error code so that tests can compare it in one line. An action that
// returns normally gives eOk, and an exception that is not an OdError passes through and fails the
// test.
OdResult codeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const OdError& e) {
        return e.code();
    }
    return eOk;
}

TEST_F(OdRxObjectTest, ClassesDeriveAndCreateByName)
{
    OdRxObjectPtr made = odrxCreateObject("TestSquare");
    ASSERT_FALSE(made.isNull());
    // isA names the exact class of the object, while isKindOf also accepts every ancestor, so the
    // base pointer type of made plays no part.
    EXPECT_EQ(made->isA(), TestSquare::desc());
    EXPECT_TRUE(made->isKindOf(TestShape::desc()));
    EXPECT_TRUE(made->isKindOf(OdRxObject::desc()));
    EXPECT_FALSE(made->isKindOf(TestCircle::desc()));

    EXPECT_TRUE(TestSquare::desc()->isDerivedFrom(TestShape::desc()));
    EXPECT_FALSE(TestShape::desc()->isDerivedFrom(TestSquare::desc()));
    EXPECT_EQ(TestSquare::desc()->myParent(), TestShape::desc());
    EXPECT_EQ(TestSquare::desc()->name(), OdString("TestSquare"));
    EXPECT_EQ(odrxFindClass("TestCircle"), TestCircle::desc());

    EXPECT_FALSE(TestShape::cast(made).isNull());
    // cast answers a wrong type or a null argument with null, unlike the converting smart pointer,
    // which raises for a wrong type.
    EXPECT_TRUE(TestCircle::cast(made).isNull());
    EXPECT_TRUE(TestShape::cast(nullptr).isNull());

    // An abstract class has no pseudo-constructor: create gives nothing.
    EXPECT_TRUE(TestShape::desc()->create().isNull());
    EXPECT_TRUE(odrxCreateObject("TestShape").isNull());
    EXPECT_FALSE(TestCircle::createObject().isNull());
}

TEST_F(OdRxObjectTest, ClassDescriptionFromTheDefinition)
{
    const OdRxClass* c = TestSquare::desc();
    EXPECT_EQ(c->dxfName(), OdString("TESTSQUARE"));
    EXPECT_EQ(c->appName(), OdString("OrlixTests"));
    // Starts with a value the class does not have, so a 7 can only have been written by the call.
    int maint = -1;
    EXPECT_EQ(c->getClassVersion(&maint), 31);
    EXPECT_EQ(maint, 7);
    EXPECT_EQ(c->proxyFlags(), 0x401u);
    // The short definition macro gives no DXF name, and the class then answers with an empty
    // string.
    EXPECT_EQ(TestCircle::desc()->dxfName(), OdString());
}

TEST_F(OdRxObjectTest, RegistrationErrors)
{
    // Taken before the failures, to show afterwards that the same class object is still the
    // registered one.
    const OdRxClass* registered = TestSquare::desc();
    struct Case
    {
        const char* what;
        std::function<void()> action;
        OdResult expected;
    };
    // An unknown name raises, whereas a known abstract class only creates null. The missing parent
    // of "Orphan" must be noticed before the name is entered, since it may not be found
    // afterwards.
    const Case cases[] = {
        {"second registration", [] { TestSquare::rxInit(); }, eExtendedError},
        {"same name through newOdRxClass",
         [] { newOdRxClass("TestCircle", OdRxObject::desc()); }, eExtendedError},
        {"unknown class by name", [] { odrxCreateObject("NoSuchClass"); }, eNotInitializedYet},
        {"parent not registered", [] { newOdRxClass("Orphan", nullptr); }, eNotInitializedYet},
        {"deleting a null class", [] { deleteOdRxClass(nullptr); }, eNotInitializedYet},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codeOf(c.action), c.expected) << c.what;

    // The failed second registration left the first one in place.
    EXPECT_EQ(TestSquare::desc(), registered);
    EXPECT_EQ(odrxFindClass("TestSquare"), registered);
    EXPECT_EQ(odrxFindClass("Orphan"), nullptr);
}

TEST_F(OdRxObjectTest, UnregisteredClassGives254)
{
    // TestCircle can go alone because no other class derives from it. Once it is gone, creating
    // it, removing it again and asking for it by name all raise the same code.
    TestCircle::rxUninit();
    EXPECT_EQ(odrxFindClass("TestCircle"), nullptr);
    EXPECT_EQ(codeOf([] { TestCircle::createObject(); }), eNotInitializedYet);
    EXPECT_EQ(codeOf([] { TestCircle::rxUninit(); }), eNotInitializedYet);
    EXPECT_EQ(codeOf([] { odrxCreateObject("TestCircle"); }), eNotInitializedYet);
    TestCircle::rxInit(); // for TearDown
}

TEST_F(OdRxObjectTest, DeleteOdRxClassRefusesAClassItDoesNotHold)
{
    // A raw pointer that must not be used after deleteOdRxClass.
    OdRxClass* mine = newOdRxClass("TestTemporary", OdRxObject::desc());
    deleteOdRxClass(mine);
    EXPECT_EQ(odrxFindClass("TestTemporary"), nullptr);

    // A class object that was never entered.
    OdSmartPtr<OdRxClass> stray = OdRxObjectImpl<OdRxClass>::createObject();
    // The refusal leaves the object with stray, which still frees it at the end of the test.
    EXPECT_EQ(codeOf([&] { deleteOdRxClass(stray.get()); }), eNotInitializedYet);
}

TEST_F(OdRxObjectTest, ProtocolExtensionsAreReplacedInheritedAndRemoved)
{
    OdRxClass* shapeClass = TestShape::desc();
    OdRxClass* squareClass = TestSquare::desc();
    OdRxClass* pe = TestShapePE::desc();
    OdSmartPtr<TestShapePE> general = extension("shape");
    OdSmartPtr<TestShapePE> special = extension("square");
    OdSmartPtr<TestShapePE> newer = extension("square, newer");

    // addX returns the extension that was there before, so null means the place was free.
    EXPECT_TRUE(shapeClass->addX(pe, general).isNull());
    OdSmartPtr<TestSquare> square = TestSquare::createObject();
    OdSmartPtr<TestCircle> circle = TestCircle::createObject();

    // Found through the parent class, for both kinds of shape.
    EXPECT_EQ(OdSmartPtr<TestShapePE>(square->queryX(pe))->describe(), OdString("shape"));
    // A circle is no TestShapePE itself; cast finds the extension attached to one of its classes
    // and returns that object.
    EXPECT_EQ(TestShapePE::cast(circle)->describe(), OdString("shape"));

    // The class's own extension hides the parent's; addX returns what it replaced.
    EXPECT_TRUE(squareClass->addX(pe, special).isNull());
    EXPECT_EQ(TestShapePE::cast(square)->describe(), OdString("square"));
    // special is handed back and not destroyed, so the caller could put it in place again.
    EXPECT_EQ(squareClass->addX(pe, newer).get(), special.get());
    EXPECT_EQ(TestShapePE::cast(square)->describe(), OdString("square, newer"));
    EXPECT_EQ(TestShapePE::cast(circle)->describe(), OdString("shape"));

    // delX returns what it removed; the parent's shows through again.
    EXPECT_EQ(squareClass->delX(pe).get(), newer.get());
    // delX looks only at the class it is called on. The second call finds nothing there, although
    // TestShape still has an extension that queries on a square reach.
    EXPECT_TRUE(squareClass->delX(pe).isNull());
    EXPECT_EQ(TestShapePE::cast(square)->describe(), OdString("shape"));

    EXPECT_EQ(shapeClass->delX(pe).get(), general.get());
    EXPECT_TRUE(square->queryX(pe).isNull());
    try {
        // queryX reports a missing extension with null, x by raising an error that names both the
        // class of the object and the class asked for.
        square->x(pe);
        ADD_FAILURE() << "x() without an extension must raise";
    } catch (const OdError_NotThatKindOfClass& e) {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
        EXPECT_EQ(e.objectClassName(), OdString("TestSquare"));
        EXPECT_EQ(e.expectedClassName(), OdString("TestShapePE"));
    }
}

TEST_F(OdRxObjectTest, ExtensionsAreHeldByTheClass)
{
    OdSmartPtr<TestShapePE> pe = extension("held");
    EXPECT_EQ(pe->numRefs(), 1u);
    TestShape::desc()->addX(TestShapePE::desc(), pe);
    // One reference is ours and one belongs to the class, so an extension stays alive after its
    // creator lets go and until delX removes it.
    EXPECT_EQ(pe->numRefs(), 2u);
    TestShape::desc()->delX(TestShapePE::desc());
    EXPECT_EQ(pe->numRefs(), 1u);
}

TEST_F(OdRxObjectTest, SmartPointerCountsReferences)
{
    OdSmartPtr<TestSquare> a = TestSquare::createObject();
    // A plain pointer watches the count without changing it.
    TestSquare* raw = a.get();
    EXPECT_EQ(raw->numRefs(), 1u);
    {
        OdSmartPtr<TestSquare> b = a;
        EXPECT_EQ(raw->numRefs(), 2u);
        OdSmartPtr<TestShape> base = a; // up-cast adds a reference
        EXPECT_EQ(raw->numRefs(), 3u);
        OdSmartPtr<TestSquare> down = base; // down-cast through queryX
        EXPECT_EQ(raw->numRefs(), 4u);
        OdRxObjectPtr root = a;
        EXPECT_EQ(raw->numRefs(), 5u);
        // Moving hands b's reference over, so the count stays at 5 and b is left null.
        OdSmartPtr<TestSquare> moved = std::move(b);
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(raw->numRefs(), 5u);
        const OdSmartPtr<TestSquare>& alias = moved;
        // An assignment that dropped the old reference before taking the new one could destroy an
        // object held only by the pointer being assigned.
        moved = alias; // self-assignment keeps the reference
        EXPECT_EQ(raw->numRefs(), 5u);
        moved.release();
        EXPECT_TRUE(moved.isNull());
        EXPECT_EQ(raw->numRefs(), 4u);
    }
    // Of the pointers in the block only base, down and root still held the object at its end, b
    // and moved being empty: 4 less 3 leaves the one in a.
    EXPECT_EQ(raw->numRefs(), 1u);

    // detach hands the reference out; attach takes one over.
    TestSquare* detached = a.detach();
    EXPECT_TRUE(a.isNull());
    // The reference still counts but no smart pointer owns it now, so the object would leak if
    // nobody attached it.
    EXPECT_EQ(detached->numRefs(), 1u);
    OdSmartPtr<TestSquare> c;
    // attach takes the reference over without adding one. The constructor used for d does add one,
    // and would leave the object one too high if it were used here.
    c.attach(detached);
    EXPECT_EQ(detached->numRefs(), 1u);
    OdSmartPtr<TestSquare> d(detached); // from a raw pointer: adds one
    EXPECT_EQ(detached->numRefs(), 2u);
    d = nullptr;
    EXPECT_EQ(detached->numRefs(), 1u);
    EXPECT_EQ(TestShape::s_alive, 1);
    // Assigning an empty pointer drops the last reference and destroys the object, so raw and
    // detached dangle from here on.
    c = OdSmartPtr<TestSquare>();
    EXPECT_EQ(TestShape::s_alive, 0);
}

TEST_F(OdRxObjectTest, FailedConversionRaisesAndLeaksNothing)
{
    OdSmartPtr<TestCircle> circle = TestCircle::createObject();
    OdRxObjectPtr asObject = circle;
    ASSERT_EQ(circle->numRefs(), 2u);
    try {
        OdSmartPtr<TestSquare> square = asObject;
        ADD_FAILURE() << "a circle is no square";
    } catch (const OdError_NotThatKindOfClass& e) {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
        EXPECT_EQ(e.description(), OdString("Object of class TestCircle can't be cast to TestSquare."));
    }
    // Still circle and asObject: a reference taken while trying the conversion has been given
    // back.
    EXPECT_EQ(circle->numRefs(), 2u);

    OdSmartPtr<TestSquare> target = TestSquare::createObject();
    EXPECT_THROW(target = asObject, OdError_NotThatKindOfClass);
    EXPECT_FALSE(target.isNull()); // the failed assignment left it alone
    EXPECT_EQ(circle->numRefs(), 2u);

    OdSmartPtr<TestSquare> empty;
    // Going through an empty smart pointer raises an OdError instead of reading from address zero.
    EXPECT_THROW(empty->size = 1.0, OdError);
}

TEST_F(OdRxObjectTest, StaticObjectsIgnoreCounting)
{
    {
        OdStaticRxObject<TestSquare> fixed;
        fixed.size = 4.0;
        {
            // The object lives on the stack, so no smart pointer may ever delete it. Its count
            // reads 1 whatever is added or released.
            OdSmartPtr<TestSquare> p1(&fixed);
            OdSmartPtr<TestShape> p2 = p1;
            OdRxObjectPtr p3 = p2;
            EXPECT_EQ(fixed.numRefs(), 1u);
            p1.release();
            // The arrow calls release on the object, the dot above on the pointer. These two are
            // surplus, as p2 and p3 release once more at the end of the block, and would destroy a
            // counted object too early.
            p3->release();
            p3->release();
            EXPECT_EQ(fixed.numRefs(), 1u);
        }
        EXPECT_EQ(TestShape::s_alive, 1);
        EXPECT_EQ(fixed.size, 4.0); // still a valid object
    }
    // The end of the scope destroyed it, exactly once.
    EXPECT_EQ(TestShape::s_alive, 0);
}

TEST_F(OdRxObjectTest, CloneUsesTheClassAndCopyFrom)
{
    OdSmartPtr<TestSquare> square = TestSquare::createObject();
    square->size = 2.5;
    // clone creates a new object through the class and fills it with copyFrom, so the 2.5 arrives
    // by way of TestSquare's override.
    OdSmartPtr<TestSquare> copy = square->clone();
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy.get(), square.get());
    EXPECT_EQ(copy->size, 2.5);

    // TestCircle keeps the root's copyFrom, which copies nothing.
    OdSmartPtr<TestCircle> circle = TestCircle::createObject();
    // The error comes after the new circle was made; the count in TearDown shows that it was freed
    // again.
    EXPECT_EQ(codeOf([&] { circle->clone(); }), eNotApplicable);
    EXPECT_EQ(codeOf([&] { square->copyFrom(circle); }), eNotThatKindOfClass);

    EXPECT_TRUE(square->isEqualTo(square));
    // TestSquare does not override the comparison, and the inherited one goes by identity: the
    // copy has the same size and is still not equal.
    EXPECT_FALSE(square->isEqualTo(copy));
    EXPECT_EQ(square->comparedTo(copy), OdRx::kNotOrderable);
}

// A class object of the application's own, answering its accessors itself and
// entered in the class dictionary directly, as documents do.
class TestOwnClass : public OdRxClass
{
public:
    OdString name() const override { return "TestOwnClass"; }
    OdRxClass* myParent() const override { return OdRxObject::desc(); }
    OdString appName() const override { return "TESTAPP"; }
    // Leaves its argument alone, so a caller's maint keeps the value it had, 42 in the test below.
    int getClassVersion(int*) const override { return 31; }
};

TEST_F(OdRxObjectTest, ApplicationClassObjectsLiveInTheDictionary)
{
    // Static, so that the object outlives the test and the dictionary cannot be left with a
    // pointer into a dead stack frame.
    static OdStaticRxObject<TestOwnClass> ownClass;
    // Entering the object under its own name is all it takes for odrxFindClass to see it. It has
    // no pseudo-constructor, so creating by that name gives null.
    odrxClassDictionary()->putAt(ownClass.name(), &ownClass);
    EXPECT_EQ(odrxFindClass("TestOwnClass"), &ownClass);
    EXPECT_TRUE(odrxCreateObject("TestOwnClass").isNull());
    int maint = 42;
    EXPECT_EQ(ownClass.getClassVersion(&maint), 31);
    EXPECT_EQ(maint, 42);
    EXPECT_TRUE(ownClass.isDerivedFrom(OdRxObject::desc()));
    odrxClassDictionary()->remove(ownClass.name());
    EXPECT_EQ(odrxFindClass("TestOwnClass"), nullptr);
}

TEST(OdRxDictionaryTest, PutReplaceRemoveAndOrder)
{
    // The values are dictionaries too, simply because they are reference-counted objects that are
    // easy to create.
    OdRxDictionaryPtr dict = OdRxDictionary::createObject();
    OdRxDictionaryPtr a = OdRxDictionary::createObject();
    OdRxDictionaryPtr b = OdRxDictionary::createObject();
    OdRxDictionaryPtr c = OdRxDictionary::createObject();

    EXPECT_TRUE(dict->putAt("zeta", a).isNull());
    EXPECT_TRUE(dict->putAt("alpha", b).isNull());
    EXPECT_TRUE(dict->putAt("Mid", c).isNull());
    EXPECT_EQ(dict->numEntries(), 3u);
    // One reference is the local pointer's, the other the dictionary's.
    EXPECT_EQ(a->numRefs(), 2u);

    // Replacing returns the old object and keeps the entry's place.
    EXPECT_EQ(dict->putAt("zeta", c).get(), a.get());
    EXPECT_EQ(a->numRefs(), 1u);
    EXPECT_EQ(dict->getAt("zeta").get(), c.get());
    EXPECT_FALSE(dict->has("ZETA")); // keys are case-sensitive by default

    auto keys = [&](OdRx::DictIterType type) {
        std::vector<OdString> out;
        for (OdRxDictionaryIteratorPtr it = dict->newIterator(type); !it->done(); it->next())
            out.push_back(it->getKey());
        return out;
    };
    // Collated order is the order of entry, and zeta keeps its first place after being replaced.
    // Sorted order goes by character code, so the capital M of "Mid" comes before the small
    // letters.
    EXPECT_EQ(keys(OdRx::kDictCollated), (std::vector<OdString>{"zeta", "alpha", "Mid"}));
    EXPECT_EQ(keys(OdRx::kDictSorted), (std::vector<OdString>{"Mid", "alpha", "zeta"}));

    EXPECT_EQ(dict->remove("alpha").get(), b.get());
    EXPECT_TRUE(dict->remove("alpha").isNull());
    EXPECT_EQ(keys(OdRx::kDictCollated), (std::vector<OdString>{"zeta", "Mid"}));
    EXPECT_EQ(dict->getAt("Mid").get(), c.get()); // the index survives a removal before it
}

TEST(OdRxDictionaryTest, ManyRemovalsKeepTheRestFindableAndInOrder)
{
    OdRxDictionaryPtr dict = OdRxDictionary::createObject();
    // Has to be set while the dictionary is empty; with entries in it the call raises
    // eNotApplicable.
    dict->setCaseSensitive(false);
    constexpr int count = 1000;
    std::vector<OdRxDictionaryPtr> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(OdRxDictionary::createObject());
        dict->putAt(OdString(QStringLiteral("Key%1").arg(i)), values.back());
    }
    // Every entry but each seventh, in an order that crosses each clean-up.
    for (int i = count - 1; i >= 0; i -= 2) {
        // Multiples of 7 stay in. This loop takes the odd numbers from 999 down and the next the
        // even ones upwards, which leaves 0, 7, 14 and so on to 994, or 143 of the 1000.
        if (i % 7 == 0)
            continue;
        // The keys were entered as "Key", so the lookup must ignore case. Comparing with the value
        // of the same number catches an index that points to a wrong entry.
        EXPECT_EQ(dict->remove(OdString(QStringLiteral("KEY%1").arg(i))).get(), values[size_t(i)].get());
    }
    for (int i = 0; i < count; i += 2) {
        if (i % 7 == 0)
            continue;
        EXPECT_EQ(dict->remove(OdString(QStringLiteral("key%1").arg(i))).get(), values[size_t(i)].get());
    }
    std::vector<OdString> expected;
    for (int i = 0; i < count; i += 7) {
        // The walk is expected to return keys as they were first spelled, not folded to one case.
        expected.push_back(OdString(QStringLiteral("Key%1").arg(i)));
        EXPECT_EQ(dict->getAt(expected.back()).get(), values[size_t(i)].get()) << i;
    }
    EXPECT_EQ(dict->numEntries(), OdUInt32(expected.size()));
    EXPECT_TRUE(dict->getAt("Key1").isNull());
    // A key removed and entered again comes last.
    dict->putAt("Key1", values[1]);
    // Key1 went in the first loop, so entering it again makes a new entry behind Key994 instead of
    // reviving its old place.
    expected.push_back("Key1");
    std::vector<OdString> walked;
    for (OdRxDictionaryIteratorPtr it = dict->newIterator(); !it->done(); it->next())
        walked.push_back(it->getKey());
    EXPECT_EQ(walked, expected);
}

TEST(OdRxDictionaryTest, IteratorWalksASnapshot)
{
    OdRxDictionaryPtr dict = OdRxDictionary::createObject();
    for (const char* key : {"a", "b", "c"})
        dict->putAt(key, OdRxDictionary::createObject());
    int visited = 0;
    for (OdRxDictionaryIteratorPtr it = dict->newIterator(); !it->done(); it->next()) {
        dict->remove(it->getKey()); // the walk does not notice
        // The dictionary was the only other holder of the value and has just removed it, so the
        // iterator must keep a reference of its own.
        EXPECT_FALSE(it->object().isNull());
        ++visited;
    }
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(dict->numEntries(), 0u);

    OdRxDictionaryIteratorPtr done = dict->newIterator();
    EXPECT_TRUE(done->done());
    // At the end next() just returns false, while asking for the object raises.
    EXPECT_FALSE(done->next());
    EXPECT_EQ(codeOf([&] { done->object(); }), eIteratorDone);
}

TEST(OdRxDictionaryTest, CaseInsensitiveKeys)
{
    OdRxDictionaryPtr dict = OdRxDictionary::createObject();
    dict->setCaseSensitive(false);
    OdRxDictionaryPtr value = OdRxDictionary::createObject();
    dict->putAt("Gridmode", value);
    EXPECT_TRUE(dict->has("GRIDMODE"));
    EXPECT_EQ(dict->getAt("gridMode").get(), value.get());
    // Another spelling of the key replaces the entry instead of adding one, so the old value comes
    // back and the count stays at 1.
    EXPECT_EQ(dict->putAt("GRIDMODE", value).get(), value.get());
    EXPECT_EQ(dict->numEntries(), 1u);
    // Changing the rule of a filled dictionary would strand its keys.
    EXPECT_EQ(codeOf([&] { dict->setCaseSensitive(true); }), eNotApplicable);
}

TEST(OdRxDictionaryTest, SystemRegistryHoldsTheProcessDictionaries)
{
    // The registry must hold the very dictionaries the access functions return, not copies, which
    // is why the pointers are compared.
    OdRxDictionaryPtr registry = odrxSysRegistry();
    EXPECT_EQ(registry->getAt(ODRX_CLASS_DICTIONARY).get(), odrxClassDictionary().get());
    EXPECT_EQ(registry->getAt(ODRX_SERVICE_DICTIONARY).get(), odrxServiceDictionary().get());

    // A service entry replaced and removed, as the crypt service is.
    OdRxDictionaryPtr services = odrxServiceDictionary();
    // Class objects stand in as services, since they are at hand and easy to tell apart. The first
    // putAt returns null, the second the object it replaced.
    EXPECT_TRUE(services->putAt("OdCrypt", OdRxObject::desc()).isNull());
    EXPECT_EQ(services->putAt("OdCrypt", OdRxClass::desc()).get(), OdRxObject::desc());
    EXPECT_EQ(services->remove("OdCrypt").get(), OdRxClass::desc());
    EXPECT_FALSE(services->has("OdCrypt"));

    // A registry entry that is not a dictionary refuses to be used as one.
    registry->putAt("TestNotADictionary", OdRxObject::desc());
    // getAt returns a plain object pointer; building the dictionary pointer from it checks the
    // class and raises.
    EXPECT_THROW(OdRxDictionaryPtr(registry->getAt("TestNotADictionary")), OdError_NotThatKindOfClass);
    // The registry is shared by the whole process, so the entry must not stay behind for other
    // tests.
    registry->remove("TestNotADictionary");
}

TEST(OdRxClassTest, LibraryClassesAreRegisteredFromTheStart)
{
    for (const char* name : {"OdRxObject", "OdRxClass", "OdRxDictionary", "OdResBuf", "OdStreamBuf",
                             "OdRxModule", "OdRxSystemServices"}) {
        const OdRxClass* c = odrxFindClass(name);
        // Stops here when a class is missing, because the next step goes through the pointer.
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->isDerivedFrom(OdRxObject::desc())) << name;
    }
    // OdRxObject is the root, so a walk up the parents ends in null here.
    EXPECT_EQ(OdRxObject::desc()->myParent(), nullptr);
    // Class descriptions are objects as well, and their own class is OdRxClass.
    EXPECT_EQ(OdRxDictionary::desc()->isA(), OdRxClass::desc());
    EXPECT_TRUE(OdRxDictionary::cast(odrxCreateObject("OdRxDictionary")).get() != nullptr);
}

} // namespace
