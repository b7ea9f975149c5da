/*
 * Exercises the drawing containers and id types through their public calls: storage shared between
 * array copies until a write, index checks, editing steps, handles as hexadecimal text, and object
 * ids as ordered, hashed and integer-convertible values. The tests share no state, but inside a
 * test the steps build on each other, so an expectation holds only after the edits before it.
 */
#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdError.h"
#include "drawing/OdString.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <functional>
#include <map>
#include <unordered_set>

namespace {

TEST(OdArrayTest, CopiesShareUntilOneChanges)
{
    OdArray<OdString> a{"x", "y"};
    OdArray<OdString> b = a;
    EXPECT_TRUE(a.sharesStorageWith(b));

    b[0] = "changed"; // non-const access separates b
    EXPECT_FALSE(a.sharesStorageWith(b));
    EXPECT_EQ(a[0], OdString("x"));
    EXPECT_EQ(b[0], OdString("changed"));

    OdArray<OdString> c = a;
    const OdArray<OdString>& constC = c;
    EXPECT_EQ(constC[1], OdString("y"));
    EXPECT_TRUE(a.sharesStorageWith(c)); // reading does not separate

    // A non-const asArrayPtr() hands out a writable pointer, so it must separate c first;
    // otherwise this write would show through in a.
    c.asArrayPtr()[1] = "z";
    EXPECT_EQ(a[1], OdString("y"));
    EXPECT_EQ(c[1], OdString("z"));
}

TEST(OdArrayTest, IndexOutOfRangeRaisesInvalidIndex)
{
    OdIntArray a{1, 2, 3};
    const OdIntArray empty;
    // With three elements, 3 is the first bad index for at and removeAt, while insertAt takes 3 as
    // an append and refuses from 4 on.
    const std::function<void()> cases[] = {
        [&] { a.at(3); },
        [&] { a[7] = 0; },
        [&] { a.removeAt(3); },
        [&] { a.insertAt(4, 9); },
        [&] { a.setAt(10, 1); },
        [&] { empty.first(); },
        [&] { empty.last(); },
        [&] { a.removeSubArray(1, 3); },
    };
    for (const auto& access : cases) {
        try {
            access();
            ADD_FAILURE() << "no error";
        } catch (const OdError_InvalidIndex& e) {
            EXPECT_EQ(e.code(), eInvalidIndex);
        }
    }
    // A refused call must leave the contents as they were, with no half-done edit.
    EXPECT_EQ(a, (OdIntArray{1, 2, 3}));
}

TEST(OdArrayTest, EditingOperations)
{
    OdIntArray a;
    EXPECT_EQ(a.append(5), 0u);
    EXPECT_EQ(a.append(7), 1u);
    // Starts from {5, 7}: 6 goes between them, 8 goes in at index 3, which equals the length, and
    // 4 goes in front.
    a.insertAt(1, 6).insertAt(3, 8).insertAt(0, 4);
    EXPECT_EQ(a, (OdIntArray{4, 5, 6, 7, 8}));
    a.removeAt(0).removeSubArray(1, 2);
    EXPECT_EQ(a, (OdIntArray{5, 8}));

    // Starts at 99 to show that find writes the result. In {5, 8, 5} a search from index 1 skips
    // the first 5 and reports 2.
    OdIntArray::size_type at = 99;
    a.push_back(5);
    EXPECT_TRUE(a.find(5, at, 1));
    EXPECT_EQ(at, 2u);
    EXPECT_TRUE(a.contains(8));
    EXPECT_FALSE(a.contains(8, 2));
    // Only the first match goes: {5, 8, 5} becomes {8, 5}.
    EXPECT_TRUE(a.remove(5));
    EXPECT_EQ(a, (OdIntArray{8, 5}));
    EXPECT_FALSE(a.remove(42));

    a.setLogicalLength(4);
    EXPECT_EQ(a.size(), 4u);
    // Growing from two to four elements fills the new places with zero.
    EXPECT_EQ(a[3], 0);
    a.resize(1);
    EXPECT_EQ(a.last(), 8);
    a.clear();
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.asArrayPtr(), nullptr);

    OdArray<bool> flags;
    flags.resize(3, true);
    flags[1] = false;
    int set = 0;
    for (bool f : flags)
        set += f;
    EXPECT_EQ(set, 2);

    // Parentheses reserve room and leave the length at zero; braces would make a single element of
    // value 100.
    OdIntArray reserved(100);
    EXPECT_TRUE(reserved.isEmpty());
    EXPECT_GE(reserved.physicalLength(), 100u);
}

TEST(OdListTest, IsAList)
{
    OdList<int> list{1, 2};
    list.push_front(0);
    list.remove(1);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front(), 0);
}

TEST(OdDbHandleTest, HexTextBothWays)
{
    struct Case
    {
        const char* text;
        OdUInt64 value;
        bool valid;
    };
    // Refused text yields the value 0, just as "0" does, so only isValidText tells the two apart.
    // Sixteen digits fill 64 bits.
    const Case cases[] = {
        {"0", 0, true},
        {"1F", 0x1F, true},
        {"1f", 0x1F, true},
        {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull, true},
        {"", 0, false},
        {"xyz", 0, false},
        {"0x1F", 0, false},
        {"-1", 0, false},
        {"+1", 0, false},
        {"10000000000000000", 0, false}, // 17 digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OdDbHandle(c.text).value(), c.value) << c.text;
        EXPECT_EQ(OdDbHandle::isValidText(c.text), c.valid) << c.text;
    }
    EXPECT_EQ(OdDbHandle(0x2ABull).ascii(), OdString("2AB"));
    EXPECT_EQ(OdDbHandle().ascii(), OdString("0"));
    EXPECT_EQ(OdDbHandle(OdDbHandle(0xBEEF).ascii()), OdDbHandle(0xBEEF));
    OdDbHandle h(9);
    ++h;
    EXPECT_EQ(h.ascii(), OdString("A"));
}

TEST(OdDbObjectIdTest, ValueTypeAndKey)
{
    // Elements of one array lie in index order, which makes a < b predictable.
    int records[3];
    const OdDbObjectId a(reinterpret_cast<OdDbStub*>(&records[0]));
    const OdDbObjectId b(reinterpret_cast<OdDbStub*>(&records[1]));
    EXPECT_TRUE(OdDbObjectId::kNull.isNull());
    EXPECT_FALSE(OdDbObjectId::kNull.isValid());
    EXPECT_TRUE(a.isValid());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);

    // Through a 64-bit integer in a QVariant and back.
    const QVariant stored = QVariant::fromValue<qulonglong>(a.asOldId());
    EXPECT_EQ(OdDbObjectId::fromOldId(stored.toULongLong()), a);

    std::map<OdDbObjectId, int> ordered{{b, 2}, {a, 1}};
    EXPECT_EQ(ordered.begin()->second, 1);
    std::unordered_set<OdDbObjectId> hashed{a, b, a};
    EXPECT_EQ(hashed.size(), 2u);
    OdDbObjectIdArray ids{a, b};
    EXPECT_TRUE(ids.contains(b));
}

} // namespace
