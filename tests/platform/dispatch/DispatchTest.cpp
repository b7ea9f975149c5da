/*
 * Checks late-bound calls, object lifetime, event connections, enumerators and the two object
 * registries. The counter class feeds most of the tests: its member table turns a name into a
 * number, and Call uses that number to invoke the getter, setter or lambda behind it. The
 * recording sink stands at the other end of a connection point and notes what is fired at it.
 * Module lock count, class table and running object table are shared by the process, so the tests
 * compare with a starting count or remove what they registered.
 */
#include "dispatch/CHmDispatch.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A small class with a getter and setter pair, a method with an optional
// argument, and a member declared but not built.
class CHmCounterObject : public CHmDispatch
{
public:
    const CHmMemberTable& Members() const override
    {
        // Built on the first call and shared by all counters afterwards. Nothing in it may
        // therefore belong to one instance; handlers get their object as self.
        static const CHmMemberTable table = [] {
            CHmMemberTable members(QStringLiteral("ICounter"));
            CHmMemberTableBuilder<CHmCounterObject>(members)
                .Get("Value", 1, &CHmCounterObject::GetValue)
                .Put("Value", 1, &CHmCounterObject::PutValue)
                .Get("Enabled", 2, &CHmCounterObject::GetEnabled)
                .Method("Add", 3, 1, 2,
                        [](CHmCounterObject& self, const CHmDispArgs& args, CHmDispVariant& result) {
                            // The handler works on args[1] without asking for the argument count,
                            // so it relies on a left-out optional argument reading as absent. The
                            // numbers 1 and 2 given to Method are the fewest and most arguments:
                            // none or three are refused with DISP_E_BADPARAMCOUNT.
                            int32_t amount = 0;
                            HRESULT hr = HmFromVariant(args[0], amount);
                            if (HmFailed(hr))
                                return hr;
                            int32_t times = 1;
                            // An absent second argument keeps the default of 1, whether it was
                            // left out or passed as Missing. A present one that does not convert
                            // ends the call before m_value changes.
                            if (!args[1].IsAbsent() && HmFailed(hr = HmFromVariant(args[1], times)))
                                return hr;
                            self.m_value += amount * times;
                            // The answer is the new total, not the amount added: with 5 stored,
                            // Add(2) gives 7.
                            result = CHmDispVariant::I4(self.m_value);
                            return S_OK;
                        })
                .NotImplemented("Eval", 4, kHmInvokeMethod, 1);
            return members;
        }();
        return table;
    }

    HRESULT GetValue(int32_t* value)
    {
        *value = m_value;
        return S_OK;
    }
    HRESULT PutValue(int32_t value)
    {
        m_value = value;
        return S_OK;
    }
    HRESULT GetEnabled(VARIANT_BOOL* value)
    {
        *value = VARIANT_TRUE;
        return S_OK;
    }

private:
    int32_t m_value = 0;
};

// Takes the same two steps as a late-bound caller. A failed name lookup is returned as it is and
// Invoke is not reached, which is how an unknown name yields DISP_E_UNKNOWNNAME.
HRESULT Call(CHmDispatch& object, const char* name, int kind, const CHmDispArgs& args, CHmDispVariant& result)
{
    int32_t dispid = 0;
    const HRESULT hr = object.GetIDOfName(QString::fromLatin1(name), dispid);
    return HmFailed(hr) ? hr : object.Invoke(dispid, kind, args, result);
}

TEST(DispatchTest, MembersAreFoundByNameAndChecked)
{
    CHmRefPtr<CHmCounterObject> counter(new CHmCounterObject);
    struct InvokeCase
    {
        const char* what;
        const char* name;
        int kind;
        CHmDispArgs args;
        HRESULT result;
        // Left empty when there is no value to compare, as for a put or a failure.
        CHmDispVariant value;
    };
    // The rows share one counter and depend on their order. The put stores 5, the refused put
    // leaves it, then the three Add calls give 5+2=7, 7+1=8 and 8+1*2=10. A new row that changes
    // the value shifts all totals after it. The differing letter case of "value" and "VALUE" shows
    // that names are matched without regard to case.
    const InvokeCase cases[] = {
        {"put converts text", "value", kHmInvokePut, {CHmDispVariant::String(QStringLiteral("5"))}, S_OK, {}},
        {"get after put", "VALUE", kHmInvokeGet, {}, S_OK, CHmDispVariant::I4(5)},
        {"put of a wrong type", "Value", kHmInvokePut, {CHmDispVariant::String(QStringLiteral("five"))},
         DISP_E_TYPEMISMATCH, {}},
        {"Boolean getter", "Enabled", kHmInvokeGet, {}, S_OK, CHmDispVariant::Bool(true)},
        {"no setter", "Enabled", kHmInvokePut, {CHmDispVariant::Bool(false)}, DISP_E_MEMBERNOTFOUND, {}},
        {"optional argument left out", "Add", kHmInvokeMethod, {CHmDispVariant::I2(2)}, S_OK, CHmDispVariant::I4(7)},
        {"optional argument missing", "Add", kHmInvokeMethod, {CHmDispVariant::I2(1), CHmDispVariant::Missing()},
         S_OK, CHmDispVariant::I4(8)},
        {"both arguments", "Add", kHmInvokeMethod, {CHmDispVariant::I2(1), CHmDispVariant::I2(2)}, S_OK,
         CHmDispVariant::I4(10)},
        {"too few", "Add", kHmInvokeMethod, {}, DISP_E_BADPARAMCOUNT, {}},
        {"too many", "Add", kHmInvokeMethod, {CHmDispVariant::I2(1), CHmDispVariant::I2(1), CHmDispVariant::I2(1)},
         DISP_E_BADPARAMCOUNT, {}},
        {"not implemented", "Eval", kHmInvokeMethod, {CHmDispVariant::String(QStringLiteral("x"))}, E_NOTIMPL, {}},
        {"unknown name", "Frobnicate", kHmInvokeMethod, {}, DISP_E_UNKNOWNNAME, {}},
    };
    for (const InvokeCase& c : cases) {
        CHmDispVariant result;
        EXPECT_EQ(c.result, Call(*counter, c.name, c.kind, c.args, result)) << c.what;
        if (c.result == S_OK && !c.value.IsEmpty()) {
            EXPECT_TRUE(result == c.value) << c.what;
        }
    }
}

TEST(DispatchTest, EveryLiveObjectHoldsTheModuleUntilItsLastRelease)
{
    // Counting from the present value keeps objects that are alive elsewhere in the process out of
    // the result.
    const int before = HmModuleLockCount();
    {
        CHmRefPtr<CHmCounterObject> first(new CHmCounterObject);
        CHmDispatchPtr second(new CHmCounterObject);
        EXPECT_EQ(before + 2, HmModuleLockCount());
        CHmDispatchPtr copy = second;
        // The copy still holds the second object, so the count stays at two more: it follows
        // objects, not references.
        second.reset();
        EXPECT_EQ(before + 2, HmModuleLockCount());
    }
    EXPECT_EQ(before, HmModuleLockCount());
}

// Writes down what it hears and can then run a callback, which lets a test change the connections
// in the middle of a Fire.
class CHmRecordingSink : public CHmEventSink
{
public:
    HRESULT OnEvent(int32_t dispid, const CHmDispArgs& args) override
    {
        heard.push_back(dispid);
        // An event without arguments adds to heard but not to texts, so the two lists need not
        // have the same length.
        if (!args.empty())
            texts.push_back(args.front().Text());
        if (onEvent)
            onEvent();
        return S_OK;
    }
    std::vector<int32_t> heard;
    std::vector<QString> texts;
    std::function<void()> onEvent;
};

TEST(DispatchTest, ConnectionPointCookiesAndSlots)
{
    CHmMemberTable events(QStringLiteral("_DEvents"));
    CHmConnectionPoint point(events);
    CHmRefPtr<CHmRecordingSink> sinks[5] = {new CHmRecordingSink, new CHmRecordingSink, new CHmRecordingSink,
                                            new CHmRecordingSink, new CHmRecordingSink};
    // Starts at 99 so that the zero below proves the refused Advise wrote to it.
    uint32_t cookie = 99;
    EXPECT_EQ(E_POINTER, point.Advise(nullptr, cookie));
    EXPECT_EQ(0u, cookie);
    uint32_t cookies[5] = {};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(S_OK, point.Advise(sinks[i].get(), cookies[i]));
    EXPECT_EQ(1u, cookies[0]);
    EXPECT_EQ(2u, cookies[1]);
    EXPECT_EQ(4u, point.SlotCount());
    // Four sinks fill the four slots; the fifth doubles them to eight. A cookie is the slot's
    // index plus one, so this sink in slot 4 gets 5.
    ASSERT_EQ(S_OK, point.Advise(sinks[4].get(), cookies[4]));
    EXPECT_EQ(8u, point.SlotCount());
    EXPECT_EQ(5u, cookies[4]);

    EXPECT_EQ(S_OK, point.Unadvise(1));
    // A cookie already given back, zero, and 9, which lies past the eight slots, are all refused
    // in the same way.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point.Unadvise(1));
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point.Unadvise(0));
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point.Unadvise(9));
    // The emptied first slot is taken again.
    ASSERT_EQ(S_OK, point.Advise(sinks[0].get(), cookie));
    // Cookies are reused with their slots: a stale copy of cookie 1 would now name this new
    // connection.
    EXPECT_EQ(1u, cookie);

    // A sink that unadvises a later one while it is called: that one is not
    // called any more.
    sinks[0]->onEvent = [&] { point.Unadvise(cookies[1]); };
    // Slots are called in order, so sink 0 removes sink 1 before its turn comes. Sink 4 further on
    // is still reached, so the removal does not end the round.
    point.Fire(17, {CHmDispVariant::String(QStringLiteral("LINE"))});
    EXPECT_EQ(std::vector<int32_t>{17}, sinks[0]->heard);
    EXPECT_TRUE(sinks[1]->heard.empty());
    EXPECT_EQ(std::vector<QString>{QStringLiteral("LINE")}, sinks[4]->texts);

    // With a limit of four slots the point cannot grow for a fifth sink, and Advise says so.
    CHmConnectionPoint limited(events, 4);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(S_OK, limited.Advise(sinks[i].get(), cookie));
    EXPECT_EQ(CONNECT_E_ADVISELIMIT, limited.Advise(sinks[4].get(), cookie));
}

TEST(DispatchTest, EnumeratorsWalkTheirSnapshot)
{
    auto snapshot = std::make_shared<std::vector<CHmDispVariant>>(
        std::vector<CHmDispVariant>{CHmDispVariant::I4(1), CHmDispVariant::I4(2), CHmDispVariant::I4(3)});
    // The enumerator shares the vector it is given. The element appended next therefore belongs to
    // the walk, which has four values, not three.
    CHmRefPtr<CHmEnumVariant> walk(new CHmEnumVariant(snapshot));
    snapshot->push_back(CHmDispVariant::I4(4)); // the owner's later change
    std::vector<CHmDispVariant> values;
    uint32_t fetched = 0;
    EXPECT_EQ(S_OK, walk->Next(2, values, fetched));
    EXPECT_EQ(2u, fetched);
    CHmDispatchPtr clone;
    // Cloned after two values, so the copy stands before the third.
    ASSERT_EQ(S_OK, walk->Clone(&clone));
    // S_FALSE means fewer values than asked for, not failure: five are wanted and two, 3 and 4,
    // are left. At the end it comes with a fetched count of zero.
    EXPECT_EQ(S_FALSE, walk->Next(5, values, fetched));
    EXPECT_EQ(2u, fetched);
    EXPECT_EQ(S_FALSE, walk->Next(1, values, fetched));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(S_OK, walk->Reset());
    EXPECT_EQ(S_FALSE, walk->Skip(9));

    // The clone goes on from where the original was; over the bus its Next
    // answers an array.
    CHmDispVariant result;
    // The Next, Reset and Skip calls on the original have not moved the clone, so it still
    // delivers 3 and 4. S_FALSE comes through Call together with a filled result.
    EXPECT_EQ(S_FALSE, Call(*clone, "Next", kHmInvokeMethod, {CHmDispVariant::I4(5)}, result));
    ASSERT_TRUE(result.ArrayValue());
    ASSERT_EQ(2u, result.ArrayValue()->Elements().size());
    EXPECT_TRUE(result.ArrayValue()->Elements()[0] == CHmDispVariant::I4(3));
}

TEST(DispatchTest, ClassAndRunningObjectTables)
{
    CHmClassTable& classes = CHmClassTable::Instance();
    classes.Register(QStringLiteral("Test.Counter"), [](CHmDispatchPtr* out) {
        *out = CHmDispatchPtr(new CHmCounterObject);
        return S_OK;
    });
    CHmDispatchPtr made;
    EXPECT_EQ(S_OK, classes.Create(QStringLiteral("Test.Counter"), &made));
    EXPECT_TRUE(made);
    EXPECT_EQ(CO_E_CLASSSTRING, classes.Create(QStringLiteral("Test.Nothing"), &made));
    // The object from the successful Create is gone: a failed one leaves the pointer empty.
    EXPECT_FALSE(made);
    classes.Unregister(QStringLiteral("Test.Counter"));
    EXPECT_FALSE(classes.IsRegistered(QStringLiteral("Test.Counter")));

    CHmRunningObjectTable& running = CHmRunningObjectTable::Instance();
    CHmDispatchPtr first(new CHmCounterObject), second(new CHmCounterObject);
    CHmDispatchPtr found;
    // The class registration above does not count here; the running object table knows a name only
    // once an object is registered under it.
    EXPECT_EQ(MK_E_UNAVAILABLE, running.GetActiveObject(QStringLiteral("Test.Counter"), &found));
    const uint32_t one = running.Register(QStringLiteral("Test.Counter"), first.get());
    const uint32_t two = running.Register(QStringLiteral("Test.Counter"), second.get());
    EXPECT_NE(one, two);
    ASSERT_EQ(S_OK, running.GetActiveObject(QStringLiteral("Test.Counter"), &found));
    // With two objects under one name the later one is answered. Revoking it brings the earlier
    // one back, so a registration hides others but does not replace them.
    EXPECT_TRUE(found == second);
    EXPECT_EQ(S_OK, running.Revoke(two));
    EXPECT_EQ(E_INVALIDARG, running.Revoke(two));
    ASSERT_EQ(S_OK, running.GetActiveObject(QStringLiteral("Test.Counter"), &found));
    EXPECT_TRUE(found == first);
    EXPECT_EQ(S_OK, running.Revoke(one));
}

} // namespace
