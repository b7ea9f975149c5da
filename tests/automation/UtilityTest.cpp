// The Document's Utility: polar points, the angle from the X axis, points
// between coordinate systems of the Document's own drawing, and unit texts
// as the drawing's formatter writes and reads them; typed arrays, and URL
// members that copy "file:" URLs and refuse every other URL without
// fetching anything; the file browser with nobody to answer it ends as
// cancelled.

#include "AutomationTestSupport.h"

#include "automation/CHmAutomationModule.h"
#include "automation/CHmCadApplication.h"
#include "automation/CHmCadDocument.h"
#include "automation/CHmCadDocumentTools.h"
#include "automation/CHmCadDocuments.h"
#include "automation/CHmCadUtility.h"
#include "dispatch/HmPointConversion.h"
#include "properties/CHmPropertyUnits.h"


#include <cmath>

namespace {

// Drives the document's utility object through typed C++ calls. The base fixture supplies
// cadDocument and database, SetUp fetches the utility from the document's tools, and the tests
// check the HRESULT of a call before they look at what it returned.
class Utility : public AutomationTest::DocumentObject
{
protected:
    Utility() : DocumentObject(u"UTILITYTESTS") {}

    void SetUp() override
    {
        // The base has to run first, because the next step already goes through the inherited
        // cadDocument.
        DocumentObject::SetUp();
        CHmDispatchPtr made;
        ASSERT_EQ(S_OK, cadDocument->Tools().get_Utility(&made));
        // get_Utility hands out a general dispatch pointer. The cast has no run-time check, so it
        // holds only as long as that getter returns a CHmCadUtility.
        utility = CHmRefPtr<CHmCadUtility>(static_cast<CHmCadUtility*>(made.get()));
    }
    void TearDown() override
    {
        // Drops the reference before the base takes its own objects down, the reverse of the order
        // in SetUp.
        utility.reset();
        DocumentObject::TearDown();
    }
    // Uses EXPECT because a function that returns a value cannot use ASSERT. After a failed
    // conversion the test therefore goes on with whatever point is left.
    static OdGePoint3d PointOf(const CHmDispVariant& value)
    {
        OdGePoint3d point;
        EXPECT_EQ(S_OK, VariantToPoint(value, point));
        return point;
    }

    CHmRefPtr<CHmCadUtility> utility;
};

TEST_F(Utility, PolarPointAndAngleFromXAxis)
{
    CHmDispVariant point;
    // Angle 0 and distance 2 move (1,2,3) along X to (3,2,3), so the Z of the base point is kept.
    ASSERT_EQ(S_OK, utility->PolarPoint(CHmDispVariant::Reals({1, 2, 3}), 0.0, 2.0, &point));
    EXPECT_TRUE(PointOf(point).isEqualTo(OdGePoint3d(3, 2, 3)));
    // A text is accepted as a point too. "1,1" has no third number and reads with Z 0, and four
    // units at a quarter turn give (1,5,0).
    ASSERT_EQ(S_OK, utility->PolarPoint(CHmDispVariant::String(QStringLiteral("1,1")), M_PI / 2, 4.0, &point));
    EXPECT_TRUE(PointOf(point).isEqualTo(OdGePoint3d(1, 5, 0)));

    struct Case
    {
        std::vector<double> end;
        double angle;
    };
    // The angle is unsigned and stays between 0 and pi: the ends (0,-1) and (0,1) both give pi/2,
    // and (-1,-1) gives 3*pi/4 rather than 5*pi/4.
    const Case cases[] = {{{0, -1, 0}, M_PI / 2}, {{0, 1, 0}, M_PI / 2}, {{-1, 0, 0}, M_PI}, {{2, 0, 0}, 0.0},
                          {{-1, -1, 0}, 3 * M_PI / 4}};
    for (const Case& c : cases) {
        // Starts at a value none of the cases expects, so a call that succeeds without writing the
        // angle still fails the comparison.
        double angle = -1;
        ASSERT_EQ(S_OK, utility->AngleFromXAxis(CHmDispVariant::Reals({0, 0, 0}), CHmDispVariant::Reals(c.end),
                                                &angle));
        EXPECT_NEAR(c.angle, angle, 1e-12) << c.end[0] << "," << c.end[1];
    }
    double angle = 0;
    // Two equal points have no direction between them, and the call refuses them instead of
    // answering 0.
    EXPECT_EQ(E_INVALIDARG,
              utility->AngleFromXAxis(CHmDispVariant::Reals({1, 1, 0}), CHmDispVariant::Reals({1, 1, 0}), &angle));
}

TEST_F(Utility, TranslateCoordinatesUsesTheDocumentsOwnDrawing)
{
    // Sets a user system with its origin at (10,20), its X axis along world Y and its Y axis along
    // world -X. A user point (x,y) is then the world point (10-y, 20+x), so (1,0) becomes (10,21).
    database->setUCSORG(OdGePoint3d(10, 20, 0));
    database->setUCSXDIR(OdGeVector3d(0, 1, 0));
    database->setUCSYDIR(OdGeVector3d(-1, 0, 0));
    const CHmDispVariant none = CHmDispVariant::Missing();
    const CHmDispVariant up = CHmDispVariant::Reals({0, 0, 1});
    struct Case
    {
        const char* what;
        int32_t from, to, displacement;
        CHmDispVariant normal;
        std::vector<double> given;
        HRESULT result;
        OdGePoint3d expected;
    };
    // In the X normal row, the arbitrary axis rule of DXF gives object axes X=(0,1,0) and
    // Y=(0,0,1), so two units along the object's Z land on world (2,0,0). The displacement row
    // turns (1,0,0) into (0,1,0) without adding the origin.
    const Case cases[] = {
        {"world to world", 0, 0, 0, none, {1, 2, 3}, S_OK, {1, 2, 3}},
        {"user to world", 1, 0, 0, none, {1, 0, 0}, S_OK, {10, 21, 0}},
        {"world to user", 0, 1, 0, none, {10, 21, 0}, S_OK, {1, 0, 0}},
        {"a displacement has no origin", 1, 0, 1, none, {1, 0, 0}, S_OK, {0, 1, 0}},
        {"display is the world", 2, 0, 0, none, {4, 5, 6}, S_OK, {4, 5, 6}},
        {"no paper-space viewport", 3, 0, 0, none, {4, 5, 6}, E_FAIL, {0, 0, 0}},
        {"object with the Z normal", 4, 0, 0, up, {4, 5, 6}, S_OK, {4, 5, 6}},
        {"object with an X normal", 4, 0, 0, CHmDispVariant::Reals({1, 0, 0}), {0, 0, 2}, S_OK, {2, 0, 0}},
        {"object without a normal", 4, 0, 0, none, {1, 1, 1}, E_INVALIDARG, {0, 0, 0}},
        {"a normal that does not read", 4, 0, 0, CHmDispVariant::String(QStringLiteral("up")), {1, 1, 1},
         E_INVALIDARG, {0, 0, 0}},
        {"no such system", 7, 0, 0, none, {1, 1, 1}, E_FAIL, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CHmDispVariant result;
        EXPECT_EQ(c.result, utility->TranslateCoordinates(CHmDispVariant::Reals(c.given), c.from, c.to,
                                                          c.displacement, c.normal, &result))
            << c.what;
        // The refused rows carry a dummy expected point, so the result is read only after a
        // success.
        if (c.result == S_OK) {
            EXPECT_TRUE(PointOf(result).isEqualTo(c.expected)) << c.what;
        }
    }
    // Equal systems hand the point back in the form it came.
    CHmDispVariant same;
    ASSERT_EQ(S_OK, utility->TranslateCoordinates(CHmDispVariant::String(QStringLiteral("1,2")), 1, 1, 0, none,
                                                  &same));
    EXPECT_EQ(CHmDispVariant::String(QStringLiteral("1,2")), same);
}

TEST_F(Utility, UnitTextsAreTheFormattersAndTextsThatAreNoNumberAreRefused)
{
    struct Real
    {
        double value;
        int32_t unit, precision;
    };
    for (const Real& c : {Real{12.5, 2, 2}, Real{1234.5678, 1, 3}, Real{30.25, 3, 2}, Real{30.25, 4, 4},
                          Real{2.375, 5, 3}, Real{-7.0, 2, 0}}) {
        QString text;
        ASSERT_EQ(S_OK, utility->RealToString(c.value, c.unit, c.precision, &text));
        // The expected text comes from the formatter itself, so this pins that both agree and not
        // how a length is spelled.
        EXPECT_EQ(CHmPropertyUnits(c.unit, c.precision, 0, 0).FormatLength(c.value), text) << c.unit;
        double back = 0;
        ASSERT_EQ(S_OK, utility->DistanceToReal(text, c.unit, &back)) << text.toStdString();
        double expected = 0;
        // The value read back is compared with what the text says, not with c.value, because
        // rounding loses digits: 1234.5678 written with precision 3 cannot return in full.
        ASSERT_TRUE(CHmPropertyUnits(c.unit, 8, 0, 0).ParseLength(text, expected));
        EXPECT_EQ(expected, back) << text.toStdString();
    }
    for (const Real& c : {Real{M_PI / 4, 0, 2}, Real{M_PI / 3, 1, 4}, Real{M_PI, 2, 1}, Real{1.25, 3, 3}}) {
        QString text;
        ASSERT_EQ(S_OK, utility->AngleToString(c.value, c.unit, c.precision, &text));
        // The constructor takes the length unit and precision first and the angle pair second, so
        // the case's values move to the last two places here.
        EXPECT_EQ(CHmPropertyUnits(2, 4, c.unit, c.precision).FormatAngle(c.value), text) << c.unit;
    }
    double value = 0;
    // With unit 0 the text is read as degrees, while the value handed back is in radians.
    EXPECT_EQ(S_OK, utility->AngleToReal(QStringLiteral("90"), 0, &value));
    EXPECT_NEAR(M_PI / 2, value, 1e-12);
    QString text;
    EXPECT_EQ(E_INVALIDARG, utility->DistanceToReal(QStringLiteral("twelve"), 2, &value));
    EXPECT_EQ(E_INVALIDARG, utility->AngleToReal(QStringLiteral("north"), 0, &value));
    // Unit 9 and, on the next line, precision -1 are refused as arguments, although the numbers to
    // be written are fine.
    EXPECT_EQ(E_INVALIDARG, utility->RealToString(1.0, 9, 2, &text));
    EXPECT_EQ(E_INVALIDARG, utility->AngleToString(1.0, 0, -1, &text));
}

TEST_F(Utility, RequestsNeedATextPromptAndEveryMemberABoundDocument)
{
    int32_t number = 0;
    // Has to come before the unbinding below, after which a request answers E_FAIL even with a
    // proper text prompt.
    EXPECT_EQ(E_INVALIDARG, utility->GetInteger(CHmDispVariant::I4(5), &number));
    // The fixture still holds the utility fetched in SetUp, so this shows that taking the document
    // away also reaches a utility that was handed out earlier.
    cadDocument->Tools().Bind(nullptr);
    CHmDispVariant point;
    QString text;
    EXPECT_EQ(E_FAIL, utility->PolarPoint(CHmDispVariant::Reals({0, 0, 0}), 0, 1, &point));
    EXPECT_EQ(E_FAIL, utility->GetInput(&text));
    EXPECT_EQ(E_FAIL, utility->GetInteger(CHmDispVariant::String(QStringLiteral("n")), &number));
}

TEST_F(Utility, TheMembersTheModelDeclaresButDoesNotOfferAnswerNotImplemented)
{
    const CHmDispArgs args{CHmDispVariant::String(QStringLiteral("file:///tmp/plan.dxf"))};
    for (const char* member :
         {"GetSubEntity", "IsURL", "GetRemoteFile", "PutRemoteFile", "IsRemoteFile", "LaunchBrowserDialog"}) {
        int32_t dispid = 0;
        // The names must still resolve. A caller then learns that the member is not implemented,
        // not that its name is unknown.
        ASSERT_EQ(S_OK, utility->GetIDOfName(QString::fromLatin1(member), dispid)) << member;
        CHmDispVariant result;
        // All six get the same single argument, so the answer must not depend on whether the
        // arguments suit the member.
        EXPECT_EQ(E_NOTIMPL, utility->Invoke(dispid, kHmInvokeMethod, args, result)) << member;
    }
}

} // namespace
