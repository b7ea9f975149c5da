/*
 * Checks the conversions between variants and points, vectors and point lists. Small builders make
 * the awkward inputs, and tables run them through the readers. The lenient reader takes text,
 * arrays of reals, references and an empty variant; the strict ones take arrays of reals alone.
 * The readers also differ in how they treat an array whose lower bound is not zero, and in what
 * they leave behind on failure, so the expected coordinates matter as much as the result codes.
 */
#include "dispatch/HmPointConversion.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The point is compared on failure too, so a refused row states what the reader must leave there.
struct PointCase
{
    const char* what;
    CHmDispVariant value;
    HRESULT result;
    OdGePoint3d point;
};

// Each bound is an element count followed by a lower index, so this is a 3 by 2 array of reals.
// The lenient reader must refuse it although its elements have the right type.
CHmDispVariant TwoDimensional()
{
    return CHmDispVariant::Array(std::make_shared<CHmSafeArray>(
        VT_R8, std::vector<CHmSafeArray::Bound>{{3, 0}, {2, 0}}));
}

// PutElement wants absolute indices, hence lower + i: with a lower bound of 1, three values go to
// 1, 2 and 3.
CHmDispVariant RealsFrom(int32_t lower, const std::vector<double>& values)
{
    auto array = std::make_shared<CHmSafeArray>(VT_R8, std::vector<CHmSafeArray::Bound>{{uint32_t(values.size()), lower}});
    for (size_t i = 0; i < values.size(); ++i)
        array->PutElement(lower + int32_t(i), CHmDispVariant::R8(values[i]));
    return CHmDispVariant::Array(array);
}

CHmDispVariant Text(const char* text)
{
    return CHmDispVariant::String(QString::fromLatin1(text));
}

TEST(PointConversionTest, LenientReaderTakesTextArraysAndReferences)
{
    // Text is read token by token up to the third, and the first unreadable token after x ends the
    // reading: "4,y,6" gives 4, 0, 0 and never uses the 6. Arrays are read at indices 0, 1 and 2
    // whatever their lower bound. With values 1, 2, 3 stored from index 1, index 0 is missing and
    // stays 0, and the last value is not read, which gives 0, 1, 2.
    const PointCase cases[] = {
        {"x and y", Text("10,20"), S_OK, {10, 20, 0}},
        {"three numbers", Text(" 1 , -2.5 , 3e1 "), S_OK, {1, -2.5, 30}},
        {"empty second token ends the reading", Text("10,,5"), S_OK, {10, 0, 0}},
        {"text after the third token ignored", Text("1,2,3,4"), S_OK, {1, 2, 3}},
        {"leading number of a token", Text("1.5x,2"), S_OK, {1.5, 2, 0}},
        {"first token not a number", Text("abc,1"), E_INVALIDARG, {0, 0, 0}},
        {"empty text", Text(""), E_INVALIDARG, {0, 0, 0}},
        {"second token not a number", Text("4,y,6"), S_OK, {4, 0, 0}},
        {"empty variant is the origin", CHmDispVariant(), S_OK, {0, 0, 0}},
        {"two reals", CHmDispVariant::Reals({3, 4}), S_OK, {3, 4, 0}},
        {"three reals", CHmDispVariant::Reals({3, 4, 5}), S_OK, {3, 4, 5}},
        {"array by reference",
         CHmDispVariant::Ref(std::make_shared<CHmDispVariant>(CHmDispVariant::Reals({7, 8, 9}))), S_OK, {7, 8, 9}},
        {"text by reference", CHmDispVariant::Ref(std::make_shared<CHmDispVariant>(Text("5,6"))), S_OK, {5, 6, 0}},
        {"other lower bound reads absolute indices", RealsFrom(1, {1, 2, 3}), S_OK, {0, 1, 2}},
        {"two dimensions", TwoDimensional(), E_INVALIDARG, {0, 0, 0}},
        {"a number is the wrong type", CHmDispVariant::R8(1), E_INVALIDARG, {0, 0, 0}},
        {"strings are the wrong array", CHmDispVariant::Strings({QStringLiteral("1")}), E_INVALIDARG, {0, 0, 0}},
    };
    for (const PointCase& c : cases) {
        // Starting at -1 shows that the reader sets all three coordinates, also when it fails: the
        // refused rows expect the origin.
        OdGePoint3d point(-1, -1, -1);
        EXPECT_EQ(c.result, VariantToPoint(c.value, point)) << c.what;
        EXPECT_DOUBLE_EQ(c.point.x, point.x) << c.what;
        EXPECT_DOUBLE_EQ(c.point.y, point.y) << c.what;
        EXPECT_DOUBLE_EQ(c.point.z, point.z) << c.what;
    }
}

TEST(PointConversionTest, StrictReadersWantArraysOfRealsOnly)
{
    struct StrictCase
    {
        const char* what;
        CHmDispVariant value;
        HRESULT result3d;
        HRESULT result2d;
    };
    // The two-dimensional reader needs indices 0 and 1 and ignores a third value, so two reals
    // satisfy it while the other misses index 2. A reference is refused even when it leads to a
    // good array, unlike in the lenient reader.
    const StrictCase cases[] = {
        {"three reals", CHmDispVariant::Reals({1, 2, 3}), S_OK, S_OK},
        {"two reals", CHmDispVariant::Reals({1, 2}), DISP_E_BADINDEX, S_OK},
        {"one real", CHmDispVariant::Reals({1}), DISP_E_BADINDEX, DISP_E_BADINDEX},
        {"text", Text("1,2,3"), E_INVALIDARG, E_INVALIDARG},
        {"reference", CHmDispVariant::Ref(std::make_shared<CHmDispVariant>(CHmDispVariant::Reals({1, 2, 3}))),
         E_INVALIDARG, E_INVALIDARG},
    };
    for (const StrictCase& c : cases) {
        OdGePoint3d point3d;
        OdGePoint2d point2d;
        EXPECT_EQ(c.result3d, VariantToPoint3d(c.value, point3d)) << c.what;
        EXPECT_EQ(c.result2d, VariantToPoint2d(c.value, point2d)) << c.what;
    }
    // A strict reader that runs out of elements keeps what it has read so far. Callers must look
    // at the result before they use the point.
    OdGePoint3d partly;
    VariantToPoint3d(CHmDispVariant::Reals({4, 5}), partly);
    EXPECT_DOUBLE_EQ(4, partly.x);
    EXPECT_DOUBLE_EQ(5, partly.y);
}

TEST(PointConversionTest, WritersMakeZeroBasedArrays)
{
    // One variant serves all three writers, so each has to replace the former content: the
    // two-element array must not keep the third value of the one before.
    CHmDispVariant value;
    ASSERT_EQ(S_OK, Point3dToVariant(value, OdGePoint3d(1, 2, 3)));
    EXPECT_TRUE(value == CHmDispVariant::Reals({1, 2, 3}));
    ASSERT_EQ(S_OK, Point2dToVariant(value, OdGePoint2d(4, 5)));
    EXPECT_TRUE(value == CHmDispVariant::Reals({4, 5}));
    ASSERT_EQ(S_OK, VectorToVariant(value, OdGeVector3d(0, 0, 1)));
    EXPECT_TRUE(value == CHmDispVariant::Reals({0, 0, 1}));
    OdGePoint3d back;
    ASSERT_EQ(S_OK, VariantToPoint3d(CHmDispVariant::Reals({1.25, 2, 3}), back));
    EXPECT_DOUBLE_EQ(1.25, back.x);
}

TEST(PointConversionTest, PointListsTakeWholePointsFromTheLowerBound)
{
    struct ListCase
    {
        const char* what;
        CHmDispVariant value;
        HRESULT result;
        std::vector<OdGePoint3d> points;
    };
    // Seven reals make 7 / 3 = 2 whole points and the seventh is dropped; two reals make none,
    // which still counts as success. Here reading begins at the array's own lower bound, so values
    // stored from index 1 come out complete.
    const ListCase cases[] = {
        {"seven reals give two points", CHmDispVariant::Reals({1, 2, 3, 4.5, 5, 6, 7}), S_OK, {{1, 2, 3}, {4.5, 5, 6}}},
        {"lower bound 1", RealsFrom(1, {9, 8, 7}), S_OK, {{9, 8, 7}}},
        {"two reals give none", CHmDispVariant::Reals({1, 2}), S_OK, {}},
        {"text is refused", Text("1,2,3"), E_INVALIDARG, {}},
    };
    for (const ListCase& c : cases) {
        OdArray<OdGePoint3d> points;
        // A leftover point that must be gone after a successful read, or the size below is one too
        // many.
        points.push_back(OdGePoint3d(-1, -1, -1));
        EXPECT_EQ(c.result, VariantToPointArray(c.value, points)) << c.what;
        // After a refusal the list's content is left unchecked, so this test promises nothing
        // about it.
        if (HmFailed(c.result))
            continue;
        ASSERT_EQ(c.points.size(), size_t(points.size())) << c.what;
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_TRUE(points[int(i)].isEqualTo(c.points[i])) << c.what;
    }
}

} // namespace
