/*
 * Checks how variants change type, how arrays store and return elements, and how result codes turn
 * into names and back. The conversion table gives for each source the target type, the result code
 * and the value wanted. The array test then shows the same conversion at work when an element is
 * stored. Result names are taken through both directions, with a spelled-out number for a code
 * that has no name.
 */
#include "dispatch/CHmDispVariant.h"
#include "dispatch/HmResult.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The expected value is left empty in rows that must fail, because it is compared after a success
// only.
struct ChangeCase
{
    const char* what;
    CHmDispVariant from;
    uint16_t to;
    HRESULT result;
    CHmDispVariant expected;
};

TEST(DispVariantTest, ChangeTypeFollowsTheConversionRules)
{
    // A value of the right kind but outside the target's range gives DISP_E_OVERFLOW: 40000 is
    // above the 32767 of I2, 256 above the 255 of UI1, and 1e39 beyond a single. Something that
    // cannot be read as the target at all gives DISP_E_TYPEMISMATCH. Halves go to the even
    // neighbour, so 2.5 becomes 2 and 3.5 becomes 4. True becomes -1 as a number, yet any non-zero
    // number becomes true. Empty converts to zero or empty text, while Missing is refused.
    const ChangeCase cases[] = {
        {"digits to UI2", CHmDispVariant::String(QStringLiteral(" 2 ")), VT_UI2, S_OK, CHmDispVariant::UI2(2)},
        {"name to UI2", CHmDispVariant::String(QStringLiteral("Drawing1.dxf")), VT_UI2, DISP_E_TYPEMISMATCH, {}},
        {"negative to UI2", CHmDispVariant::I4(-1), VT_UI2, DISP_E_OVERFLOW, {}},
        {"too big for I2", CHmDispVariant::I4(40000), VT_I2, DISP_E_OVERFLOW, {}},
        {"real rounds half to even", CHmDispVariant::R8(2.5), VT_I4, S_OK, CHmDispVariant::I4(2)},
        {"real rounds half to even up", CHmDispVariant::R8(3.5), VT_I2, S_OK, CHmDispVariant::I2(4)},
        {"any non-zero is true", CHmDispVariant::I2(1), VT_BOOL, S_OK, CHmDispVariant::Bool(true)},
        {"zero is false", CHmDispVariant::R8(0.0), VT_BOOL, S_OK, CHmDispVariant::Bool(false)},
        {"true is -1", CHmDispVariant::Bool(true), VT_I4, S_OK, CHmDispVariant::I4(-1)},
        {"word true", CHmDispVariant::String(QStringLiteral("TRUE")), VT_BOOL, S_OK, CHmDispVariant::Bool(true)},
        {"text no Boolean", CHmDispVariant::String(QStringLiteral("maybe")), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {"Boolean to text", CHmDispVariant::Bool(false), VT_BSTR, S_OK,
         CHmDispVariant::String(QStringLiteral("False"))},
        {"integer to text", CHmDispVariant::I4(-12), VT_BSTR, S_OK, CHmDispVariant::String(QStringLiteral("-12"))},
        {"real to text", CHmDispVariant::R8(1.25), VT_BSTR, S_OK, CHmDispVariant::String(QStringLiteral("1.25"))},
        {"empty to text", CHmDispVariant(), VT_BSTR, S_OK, CHmDispVariant::String(QString())},
        {"empty to I4", CHmDispVariant(), VT_I4, S_OK, CHmDispVariant::I4(0)},
        {"missing to text", CHmDispVariant::Missing(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {"object to I4", CHmDispVariant::Object(nullptr), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"array to text", CHmDispVariant::Reals({1, 2}), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {"text to real", CHmDispVariant::String(QStringLiteral("1e3")), VT_R8, S_OK, CHmDispVariant::R8(1000)},
        {"UI1 range", CHmDispVariant::I4(256), VT_UI1, DISP_E_OVERFLOW, {}},
        {"real to single", CHmDispVariant::R8(0.1), VT_R4, S_OK, CHmDispVariant::R4(0.1f)},
        {"single range", CHmDispVariant::R8(1e39), VT_R4, DISP_E_OVERFLOW, {}},
        {"single to integer", CHmDispVariant::R4(2.5f), VT_I4, S_OK, CHmDispVariant::I4(2)},
        {"reference followed", CHmDispVariant::Ref(std::make_shared<CHmDispVariant>(CHmDispVariant::I2(7))),
         VT_BSTR, S_OK, CHmDispVariant::String(QStringLiteral("7"))},
    };
    for (const ChangeCase& c : cases) {
        CHmDispVariant out;
        EXPECT_EQ(c.result, c.from.ChangeType(out, c.to)) << c.what;
        if (HmSucceeded(c.result)) {
            EXPECT_TRUE(out == c.expected) << c.what;
        }
    }
}

TEST(DispVariantTest, ArraysKeepTheirBoundsAndConvertStoredElements)
{
    // Three elements from lower bound 1, so the valid indices run from 1 to 1 + 3 - 1 = 3. Indices
    // 0 and 4 below lie just outside.
    CHmSafeArray array(VT_R8, {{3, 1}});
    // The text is converted to the array's element type as it is stored, which is why it reads
    // back as a real further down. Text that is no number is refused at this point, not when it is
    // read.
    EXPECT_EQ(S_OK, array.PutElement(1, CHmDispVariant::String(QStringLiteral("4.5"))));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, array.PutElement(2, CHmDispVariant::String(QStringLiteral("x"))));
    EXPECT_EQ(DISP_E_BADINDEX, array.PutElement(0, CHmDispVariant::R8(1)));
    int32_t lower = 0, upper = 0;
    EXPECT_EQ(S_OK, array.GetLBound(1, lower));
    EXPECT_EQ(S_OK, array.GetUBound(1, upper));
    EXPECT_EQ(1, lower);
    EXPECT_EQ(3, upper);
    // Dimensions are counted from 1 and this array has one, so asking for the second is a bad
    // index.
    EXPECT_EQ(DISP_E_BADINDEX, array.GetLBound(2, lower));
    CHmDispVariant element;
    ASSERT_EQ(S_OK, array.GetElement(1, element));
    EXPECT_EQ(VT_R8, element.Type());
    EXPECT_DOUBLE_EQ(4.5, element.Real());
    EXPECT_EQ(DISP_E_BADINDEX, array.GetElement(4, element));
}

TEST(DispVariantTest, ResultNamesRoundTrip)
{
    // Success and failure codes both need a name that leads back to the same number.
    for (HRESULT code : {S_OK, E_FAIL, E_INVALIDARG, E_NOTIMPL, DISP_E_TYPEMISMATCH, CONNECT_E_NOCONNECTION}) {
        HRESULT back = 0;
        ASSERT_TRUE(HmResultFromName(HmResultName(code), back)) << HmResultName(code).toStdString();
        EXPECT_EQ(code, back);
    }
    EXPECT_EQ(QStringLiteral("E_FAIL"), HmResultName(HRESULT(0x80004005u)));
    // A code without a name is written as its eight hex digits after a fixed prefix, so the number
    // is not lost. The cast is needed because the literal is too large for a signed 32-bit value.
    EXPECT_EQ(QStringLiteral("HRESULT_0x80001234"), HmResultName(HRESULT(0x80001234u)));
}

} // namespace
