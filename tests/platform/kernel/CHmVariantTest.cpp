/*
 * Tests a variant that can be empty or hold numbers, text, a colour, points, a vector or a list of
 * choices with a current one. Choices builds such a list, and EveryType builds one value per type
 * for saving, loading and comparing. The other tests cover damaged bytes, exact equality,
 * conversions that report failure through a flag, and text forms. A collection holds further
 * variants, so its round trip covers nested values as well.
 */
#include "kernel/CHmVariant.h"

#include "KernelTestPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds a new collection on each call, so a test may change its own without touching another.
CHmVariant Choices()
{
    CHmVariantCollection collection;
    collection.elements.emplace_back(CHmVariant(int32_t(0)), CHmVariant("ByLayer"));
    collection.elements.emplace_back(CHmVariant(int32_t(1)), CHmVariant(u"Gr\u00FCn"));
    // The units flag on 2.5 has to survive inside a nested value, not just on a variant of its
    // own.
    collection.elements.emplace_back(CHmVariant(int32_t(-1)), CHmVariant(2.5, true));
    // An index into elements and not a key. Index 1 happens to have key 1, but index 2 has key -1.
    collection.currentIndex = 1;
    collection.allowFreeText = true;
    return CHmVariant(collection);
}

// One value of every type, with the type number callers switch on.
struct TypedValue
{
    const char* name;
    CHmVariant value;
    CHmVariant::Type type;
};

// No two rows may compare equal, because the round-trip test compares all pairs and expects
// equality only where a row meets itself.
std::vector<TypedValue> EveryType()
{
    // The smallest integer is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit
    // int, and the minus sign applies only after the literal has its type.
    return {
        {"empty", CHmVariant(), CHmVariant::kEmpty},
        {"real", CHmVariant(-0.1, true), CHmVariant::kReal},
        {"string", CHmVariant(u"\u56FE\U0001F600 text"), CHmVariant::kString},
        {"integer", CHmVariant(int32_t(-2147483647 - 1)), CHmVariant::kInteger},
        {"colour", CHmVariant::FromColorIndex(256), CHmVariant::kColor},
        {"collection", Choices(), CHmVariant::kCollection},
        {"bool", CHmVariant(true), CHmVariant::kBool},
        {"int16", CHmVariant(int16_t(-32768)), CHmVariant::kInt16},
        {"int64", CHmVariant(int64_t(std::numeric_limits<int64_t>::max())), CHmVariant::kInt64},
        {"point2d", CHmVariant(OdGePoint2d(1.5, -2.25)), CHmVariant::kPoint2d},
        {"point3d", CHmVariant(OdGePoint3d(1e300, -0.0, 3.0)), CHmVariant::kPoint3d},
        {"vector3d", CHmVariant(OdGeVector3d(0.0, 0.0, 1.0)), CHmVariant::kVector3d},
        {"element", CHmVariant(CHmVariantCollectionElement(CHmVariant(int32_t(-1)), CHmVariant(0.75))),
         CHmVariant::kCollectionElement},
    };
}

// Saves each value to bytes and loads them into another variant. The pair loop then compares in
// both directions, so equality must be symmetric too.
TEST(CHmVariant, EveryTypeSavesAndLoadsToAnEqualValue)
{
    const auto values = EveryType();
    for (const TypedValue& typed : values) {
        SCOPED_TRACE(typed.name);
        EXPECT_EQ(typed.value.GetType(), typed.type);
        // Holds an unrelated integer first, so Load has to replace the type and the value. No row
        // holds 99.
        CHmVariant loaded(int32_t(99));
        ASSERT_TRUE(loaded.Load(typed.value.Save()));
        EXPECT_EQ(loaded.GetType(), typed.type);
        EXPECT_TRUE(loaded == typed.value);
        EXPECT_EQ(loaded.UseUnitsConversion(), typed.value.UseUnitsConversion());
        EXPECT_EQ(loaded.GetString(), typed.value.GetString());
    }
    // Values of different types are never equal, even when they read alike.
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = 0; j < values.size(); ++j)
            EXPECT_EQ(values[i].value == values[j].value, i == j) << values[i].name << " vs " << values[j].name;
}

// The damage is no bytes, foreign bytes, one byte cut off and one byte too many. The last case
// means that leftover bytes count as damage even after a whole value.
TEST(CHmVariant, DamagedBytesLoadAsEmptyAndReportIt)
{
    const QByteArray good = Choices().Save();
    const QByteArray damaged[] = {
        QByteArray(),
        QByteArray("not a variant"),
        good.left(good.size() - 1),
        good + QByteArray(1, '\0'),
    };
    for (const QByteArray& bytes : damaged) {
        // A failed Load does not keep the old text, so a caller that still needs the old value
        // must hold a copy.
        CHmVariant value("kept?");
        EXPECT_FALSE(value.Load(bytes));
        EXPECT_TRUE(value.IsEmpty());
    }
}

// Equality has no tolerance. Doubles just above 1.0 lie about 2.2e-16 apart, so 1.0 + 1e-15 is a
// different number and counts as a change.
TEST(CHmVariant, EqualityIsExactForReals)
{
    // The comparison goes by value and not by bits, so the two zeros are equal.
    EXPECT_TRUE(CHmVariant(0.0) == CHmVariant(-0.0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(CHmVariant(nan) == CHmVariant(nan)) << "a NaN is always a change";
    EXPECT_FALSE(CHmVariant(1.0) == CHmVariant(1.0 + 1e-15));
    // The units flag is part of the value: the same number with another flag is not equal.
    EXPECT_FALSE(CHmVariant(1.0, true) == CHmVariant(1.0, false));
    EXPECT_FALSE(CHmVariant(OdGePoint3d(1, 2, 3)) == CHmVariant(OdGePoint3d(1, 2, 3 + 1e-12)));

    CHmVariant changed = Choices();
    // The elements stay the same, so the current choice alone makes the two differ.
    changed.GetCollection().currentIndex = 2;
    EXPECT_FALSE(changed == Choices());
    EXPECT_TRUE(CHmVariant(Choices()) == Choices()) << "copies are deep and equal";
}

TEST(CHmVariant, ConversionsBetweenKinds)
{
    struct Case
    {
        CHmVariant value;
        double real;
        int32_t integer;
        int16_t shortValue;
        bool flag;
        // Whether GetDouble reports success. A failed conversion also gives 0, so the number alone
        // cannot tell it from a real zero such as that of the false row.
        bool converts;
    };
    // Reals are cut towards zero and clamped to the target: 1e10 gives 2147483647 as a 32-bit
    // integer and 32767 as a 16-bit one. Text may have spaces around it or an exponent, so "1.5e2"
    // gives 150.
    const Case cases[] = {
        {CHmVariant(2.9), 2.9, 2, 2, true, true},
        {CHmVariant(-2.9), -2.9, -2, -2, true, true},
        {CHmVariant(1e10), 1e10, 2147483647, 32767, true, true},
        {CHmVariant(int32_t(40000)), 40000.0, 40000, 32767, true, true},
        {CHmVariant(int32_t(-40000)), -40000.0, -40000, -32768, true, true},
        {CHmVariant(false), 0.0, 0, 0, false, true},
        {CHmVariant(" 12 "), 12.0, 12, 12, true, true},
        {CHmVariant("1.5e2"), 150.0, 150, 150, true, true},
        {CHmVariant("abc"), 0.0, 0, 0, false, false},
        {CHmVariant(), 0.0, 0, 0, false, false},
        {CHmVariant(OdGePoint2d(1, 2)), 0.0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.GetString().toStdString());
        // Starts as the opposite of the expected answer, so a GetDouble that never set it would
        // fail.
        bool ok = !c.converts;
        EXPECT_DOUBLE_EQ(c.value.GetDouble(&ok), c.real);
        EXPECT_EQ(ok, c.converts);
        EXPECT_EQ(c.value.GetInt(), c.integer);
        EXPECT_EQ(c.value.GetInt16(), c.shortValue);
        EXPECT_EQ(c.value.GetBool(), c.flag);
    }
    EXPECT_EQ(CHmVariant(std::nan("")).GetInt(), 0);
    // Words can answer for a flag though they are not numbers.
    EXPECT_TRUE(CHmVariant("Yes").GetBool());
    EXPECT_FALSE(CHmVariant("off").GetBool());

    // A 2-D point gains a z of 0, and a 3-D one loses its z.
    EXPECT_EQ(CHmVariant(OdGePoint2d(1.5, 2)).GetPoint3d(), OdGePoint3d(1.5, 2, 0));
    EXPECT_EQ(CHmVariant(OdGePoint3d(1, 2, 3)).GetPoint2d(), OdGePoint2d(1, 2));
    // Starts as true, so the failed conversion has to clear it.
    bool ok = true;
    CHmVariant(5.0).GetPoint3d(&ok);
    EXPECT_FALSE(ok);
}

// The text of a real must be short yet exact: 0.1 prints as "0.1" and reads back to the same
// double. A collection shows the value of its current choice and not its key.
TEST(CHmVariant, TextFormsReadBackAndCollectionsShowTheirChoice)
{
    EXPECT_EQ(CHmVariant(0.1).GetString(), "0.1");
    EXPECT_EQ(CHmVariant(0.1).GetString().qstring().toDouble(), 0.1);
    EXPECT_EQ(CHmVariant(1.0 / 3.0).GetString().qstring().toDouble(), 1.0 / 3.0);
    EXPECT_EQ(CHmVariant(OdGePoint3d(1, -2.5, 0)).GetString(), "1,-2.5,0");
    EXPECT_EQ(CHmVariant(OdGePoint2d(1, -2.5)).GetString(), "1,-2.5");

    CHmVariant choices = Choices();
    EXPECT_EQ(choices.GetString(), CHmString(u"Gr\u00FCn"));
    // The collection has three elements, so 7 lies past the end and must not be used to read one.
    choices.GetCollection().currentIndex = 7;
    EXPECT_EQ(choices.GetString(), "") << "an index out of range shows nothing";

    // The palette makes a new value from a copy of one choice.
    const CHmVariant picked(Choices().GetCollection().elements[2]);
    EXPECT_EQ(picked.GetType(), CHmVariant::kCollectionElement);
    EXPECT_EQ(picked.GetCollectionElement().GetKey().GetInt(), -1);
    // Read as a number, an element goes by its value, 2.5, and not by its key, -1.
    EXPECT_DOUBLE_EQ(picked.GetDouble(), 2.5);
    EXPECT_TRUE(picked.GetCollectionElement().GetValue().UseUnitsConversion());

    // Reading the collection of another kind of value gives an empty one.
    const CHmVariant real(1.0);
    // Asking for a collection must not turn the real into one, so its type is checked again
    // afterwards.
    EXPECT_TRUE(real.GetCollection().elements.empty());
    EXPECT_EQ(real.GetType(), CHmVariant::kReal);
}

} // namespace
