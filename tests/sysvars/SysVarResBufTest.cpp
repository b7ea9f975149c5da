// A variable's value from the result buffer a caller hands in by name: what
// fits the type is taken, what does not is refused, never narrowed.

#include "sysvars/HmSysVarResBuf.h"

#include "drawing/OdError.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Fills the buffer through its setter after creating it, unlike the other cases, which pass the
// value to newRb.
OdResBufPtr Point2d(double x, double y)
{
    OdResBufPtr point = OdResBuf::newRb(OdResBuf::kRtPoint2d);
    point->setPoint2d(OdGePoint2d(x, y));
    return point;
}

struct Case
{
    const char* title;
    HmSysVarType type;
    OdResBufPtr buffer;
    // Holds the exact type expected as well as the value: OdInt16(-3), not just -3.
    std::optional<CHmSysVarValue> taken; // nothing: refused
};

TEST(SysVarResBuf, TakesWhatFitsTheTypeAndRefusesTheRest)
{
    // Numbers pass only if they fit: 32767 goes into 16 bits, 70000 does not. The exception is a
    // negative 32-bit value for an unsigned variable, whose bits are kept, so -1 becomes
    // 0xFFFFFFFF. A point loses its z going to 2-D and gains a z of 0 going to 3-D. Texts are not
    // parsed into numbers, nor numbers printed into texts.
    const std::vector<Case> cases = {
        {"16-bit from 16-bit", HmSysVarType::Int16, OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(-3)), OdInt16(-3)},
        {"16-bit from 32-bit in range", HmSysVarType::Int16, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(32767)),
         OdInt16(32767)},
        {"16-bit from 70000", HmSysVarType::Int16, OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(70000)), {}},
        {"16-bit from a text", HmSysVarType::Int16, OdResBuf::newRb(OdResBuf::kRtString, OdString(u"5")), {}},
        {"16-bit from nothing", HmSysVarType::Int16, OdResBuf::newRb(OdResBuf::kRtNone), {}},
        {"flag from 1", HmSysVarType::Bool, OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1)), true},
        {"flag from 2", HmSysVarType::Bool, OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(2)), {}},
        {"8-bit from 200", HmSysVarType::Int8, OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(200)), {}},
        {"unsigned from a negative 32-bit value, bit for bit", HmSysVarType::UInt32,
         OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(-1)), OdUInt32(0xFFFFFFFFu)},
        {"real from an integer", HmSysVarType::Double, OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(3)), 3.0},
        {"real from a text", HmSysVarType::Double, OdResBuf::newRb(OdResBuf::kRtString, OdString(u"3")), {}},
        {"text keeps every character", HmSysVarType::String,
         OdResBuf::newRb(OdResBuf::kRtString, OdString(u"Pläne – 東京")), OdString(u"Pläne – 東京")},
        {"text from a number", HmSysVarType::String, OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(1)), {}},
        {"2-D point from a 3-D one", HmSysVarType::Point2d,
         OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(1.0, 2.0, 3.0)), OdGePoint2d(1.0, 2.0)},
        {"3-D point from a 2-D one", HmSysVarType::Point3d, Point2d(1.0, 2.0), OdGePoint3d(1.0, 2.0, 0.0)},
        {"point from a real", HmSysVarType::Point3d, OdResBuf::newRb(OdResBuf::kRtDouble, 1.0), {}},
        {"line weight beyond 16 bits", HmSysVarType::LineWeight,
         OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(70000)), {}},
        {"object id from a text", HmSysVarType::ObjectId, OdResBuf::newRb(OdResBuf::kRtString, OdString(u"x")),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CHmSysVarValue value;
        const bool taken = HmSysVarFromResBuf(c.type, c.buffer.get(), nullptr, value);
        // Must stop the test on a mismatch, since the expected value is dereferenced below.
        ASSERT_EQ(taken, c.taken.has_value());
        if (taken) {
            // Comparing the values would also fail for different types, but this line shows that
            // the type was the reason.
            EXPECT_EQ(value.index(), c.taken->index());
            EXPECT_TRUE(value == *c.taken);
        }
    }
}

// The same conversion in the form that returns the value itself, so a refusal has to come as an
// exception carrying the variable's name.
TEST(SysVarResBuf, ARefusalByTypeNamesTheVariable)
{
    // The temporary buffer lives until the end of the full expression, so the raw pointer stays
    // valid throughout the call.
    EXPECT_EQ(HmSysVarTakeResBuf<OdInt16>(OdResBuf::newRb(OdResBuf::kRtInt16, OdInt16(7)).get(), nullptr, "OSMODE"),
              7);
    try {
        HmSysVarTakeResBuf<OdInt16>(OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(70000)).get(), nullptr, "OSMODE");
        // Reached only if 70000 was accepted, which could only mean it was cut to 16 bits.
        FAIL() << "narrowed";
    } catch (const OdError_InvalidSysvarValue& error) {
        EXPECT_EQ(error.name().qString(), QStringLiteral("OSMODE"));
    }
    // A null buffer is refused like a wrong type, even for a text; it does not count as an empty
    // string.
    EXPECT_THROW(HmSysVarTakeResBuf<OdString>(nullptr, nullptr, "MODEMACRO"), OdError_InvalidSysvarValue);
}

// The kind follows the type held, not the size of the number: the same 5 goes out as a 16-bit or a
// 32-bit buffer.
TEST(SysVarResBuf, AValueGoesOutInTheKindOfItsType)
{
    EXPECT_EQ(HmSysVarToResBuf(CHmSysVarValue(std::in_place_type<OdInt16>, OdInt16(5)))->restype(),
              OdResBuf::kRtInt16);
    EXPECT_EQ(HmSysVarToResBuf(CHmSysVarValue(std::in_place_type<OdInt32>, OdInt32(5)))->restype(),
              OdResBuf::kRtInt32);
    EXPECT_EQ(HmSysVarToResBuf(CHmSysVarValue(std::in_place_type<double>, 0.5))->restype(), OdResBuf::kRtDouble);
    EXPECT_EQ(HmSysVarToResBuf(CHmSysVarValue(std::in_place_type<OdString>, OdString(u"a")))->restype(),
              OdResBuf::kRtString);
    EXPECT_EQ(HmSysVarToResBuf(CHmSysVarValue(std::in_place_type<OdGePoint2d>, OdGePoint2d(1, 2)))->restype(),
              OdResBuf::kRtPoint2d);
}

} // namespace
