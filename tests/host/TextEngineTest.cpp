// Texts drawn by the text engine as character outlines into a geometry sink:
// where they land, how big, which way; control codes; the drawing-root hook
// that forwards to the engine, and pictures of drawings that draw their
// texts through it.

#include "host/CHmDbExtensionImplHooks.h"
#include "host/CHmDbRootExtensionImpl.h"
#include "host/CHmTextEngine.h"

#include "ViewImageTestSupport.h"

#include "drawing/CHmHookInterfaces.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbRenderToImage.h"
#include "drawing/OdDbText.h"
#include "drawing/OdError.h"
#include "drawing/OdGiCommonDraw.h"
#include "drawing/OdGiConveyorGeometry.h"
#include "drawing/OdGiTextStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One polyline or polygon as the sink received it. The points and the normal are copied, because
// the arrays handed to a callback need not outlive the call.
struct Primitive
{
    bool filled = false;
    std::vector<OdGePoint3d> points;
    // Keeps its default value when the callback was given a null normal.
    OdGeVector3d normal;
    // Kept as the bare address, so a test can check that the very vector it passed in came
    // through. It must not be read after that vector is gone.
    const OdGeVector3d* extrusion = nullptr;
};

// Keeps the primitives in the order they arrive; the filled flag is what later tells a polygon
// from a polyline.
class RecordingConveyor : public OdGiConveyorGeometry
{
public:
    void polylineProc(int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                      const OdGeVector3d* extrusion, OdGsMarker) override
    {
        record(false, numPoints, vertexList, normal, extrusion);
    }
    void polygonProc(int32_t numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                     const OdGeVector3d* extrusion) override
    {
        record(true, numPoints, vertexList, normal, extrusion);
    }

    std::vector<Primitive> primitives;

private:
    // Both callbacks end here. The count must not be negative, and the array must hold at least
    // that many points.
    void record(bool filled, int32_t count, const OdGePoint3d* points, const OdGeVector3d* normal,
                const OdGeVector3d* extrusion)
    {
        Primitive primitive;
        primitive.filled = filled;
        primitive.points.assign(points, points + count);
        if (normal)
            primitive.normal = *normal;
        primitive.extrusion = extrusion;
        primitives.push_back(primitive);
    }
};

// Fails on the first primitive it is sent, so a text has to produce at least one outline before
// the error shows up.
class ThrowingConveyor : public OdGiConveyorGeometry
{
public:
    void polylineProc(int32_t, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGsMarker) override
    {
        throw OdError(eOutOfMemory);
    }
    void polygonProc(int32_t, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*) override
    {
        throw OdError(eOutOfMemory);
    }
};

// The smallest drawing context that can hand a sink to the engine. It does not own the sink, which
// has to outlive it; a null sink is allowed and serves as the failing case.
class Context : public OdGiCommonDraw
{
public:
    explicit Context(OdGiConveyorGeometry* sink) : m_sink(sink) {}
    OdGiConveyorGeometry* geometry() const override { return m_sink; }

private:
    OdGiConveyorGeometry* m_sink;
};

// The extent of everything drawn, measured along the text's own axes from
// its position: u along the baseline, v up, w off the plane.
struct LocalBox
{
    // The limits start out reversed, so the first point sets both ends. If no point is measured,
    // the minimum stays above the maximum and width() is negative, so a sink that may be empty has
    // to be ruled out first.
    double uMin = std::numeric_limits<double>::max();
    double uMax = -std::numeric_limits<double>::max();
    double vMin = std::numeric_limits<double>::max();
    double vMax = -std::numeric_limits<double>::max();
    // Holds an absolute distance, so it can start at zero, unlike the signed limits above.
    double wMax = 0.0;
    double width() const { return uMax - uMin; }
};

// Projects each recorded point onto the text's axes. With position (10, 10, 0), direction (0, 2,
// 0) and up (-1, 0, 0), the point (9, 13, 0) has the offset (-1, 3, 0) and so gives u = 3 and v =
// 1.
LocalBox Measure(const RecordingConveyor& sink, const OdGePoint3d& position, const OdGeVector3d& direction,
                 const OdGeVector3d& up)
{
    // Scaling both axes to unit length makes the dot products true distances, whatever length the
    // caller's vectors have.
    const OdGeVector3d along = direction.normal();
    const OdGeVector3d upward = up.normal();
    // The axes have to be perpendicular, as they are in these tests; only then is this a unit
    // vector and w the real distance from the plane.
    const OdGeVector3d normal = along.crossProduct(upward);
    LocalBox box;
    for (const Primitive& primitive : sink.primitives) {
        for (const OdGePoint3d& point : primitive.points) {
            const OdGeVector3d offset = point - position;
            box.uMin = std::min(box.uMin, offset.dotProduct(along));
            box.uMax = std::max(box.uMax, offset.dotProduct(along));
            box.vMin = std::min(box.vMin, offset.dotProduct(upward));
            box.vMax = std::max(box.vMax, offset.dotProduct(upward));
            box.wMax = std::max(box.wMax, std::fabs(offset.dotProduct(normal)));
        }
    }
    return box;
}

// Naming one font for the tests keeps their measurements comparable. The obliquing angle is in
// radians, and the text is drawn as outlines until setFilled is called.
OdGiTextStyle Style(double size, double xScale = 1.0, double oblique = 0.0)
{
    OdGiTextStyle style;
    style.setFont(OdString("DejaVu Sans"));
    style.setTextSize(size);
    style.setXScale(xScale);
    style.setObliquingAngle(oblique);
    return style;
}

// Calls the overload that takes the sink directly, which reports success but no new position. The
// length is passed explicitly, so the string's own size decides how much is drawn.
bool Draw(RecordingConveyor& sink, const std::u16string& text, const OdGiTextStyle& style,
          const OdGePoint3d& position = OdGePoint3d(0.0, 0.0, 0.0),
          const OdGeVector3d& direction = OdGeVector3d(1.0, 0.0, 0.0),
          const OdGeVector3d& up = OdGeVector3d(0.0, 1.0, 0.0), bool raw = false,
          const OdGeVector3d* extrusion = nullptr)
{
    return CHmTextEngine::drawText(&sink, position, direction, up, text.c_str(), int32_t(text.size()), raw, &style,
                                   extrusion);
}

// Draws "HH" because the flat feet and tops of that letter end on the baseline and at the capital
// height, without the overshoot of round letters.
TEST(TextEngine, CapitalsSitOnThePositionAtTheTextSizeAlongTheDirection)
{
    struct Case
    {
        const char* name;
        OdGePoint3d position;
        // Not always of unit length: "running up" passes a vector of length 2 and "slanted
        // baseline" one of length √2. The text must still come out at the style's size.
        OdGeVector3d direction;
        OdGeVector3d up;
        double size;
        double xScale;
    };
    const Case cases[] = {
        {"plain", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 1.0},
        {"moved and big", {100, -50, 7}, {1, 0, 0}, {0, 1, 0}, 25.0, 1.0},
        {"small", {3, 4, 0}, {1, 0, 0}, {0, 1, 0}, 0.01, 1.0},
        {"running up", {10, 10, 0}, {0, 2, 0}, {-1, 0, 0}, 5.0, 1.0},
        {"slanted baseline", {1, 2, 3}, {1, 1, 0}, {-1, 1, 0}, 2.0, 1.0},
        {"standing in x-z", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 3.0, 1.0},
        {"wide", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4.0, 2.0},
        {"narrow", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4.0, 0.5},
    };
    // Zero means that nothing has been measured yet. The first case sets the reference that the
    // later ones have to match.
    double widthPerUnit = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConveyor sink;
        ASSERT_TRUE(Draw(sink, u"HH", Style(c.size, c.xScale), c.position, c.direction, c.up));
        ASSERT_FALSE(sink.primitives.empty());
        const LocalBox box = Measure(sink, c.position, c.direction, c.up);
        // Grows with the text: 0.5 for size 25, but 0.0002 for size 0.01. A fixed tolerance would
        // be meaningless at one end or the other.
        const double tolerance = 0.02 * c.size;
        EXPECT_NEAR(box.vMin, 0.0, tolerance) << "on the baseline";
        EXPECT_NEAR(box.vMax, c.size, tolerance) << "capitals as high as the size";
        // The limit never falls below 1e-9, so tiny texts are not held to less than rounding
        // error.
        EXPECT_NEAR(box.wMax, 0.0, 1e-9 * std::max(1.0, c.size)) << "in the text's plane";
        EXPECT_GE(box.uMin, -tolerance) << "starting at the position";
        // The first stem may stand a little in from the position, but by less than a quarter of
        // the scaled size. For "wide" that is 0.25 * 4 * 2 = 2 units.
        EXPECT_LT(box.uMin, 0.25 * c.size * c.xScale);
        // The width follows the size and the x-scale, nothing else.
        const double perUnit = box.width() / (c.size * c.xScale);
        // "wide" divides its width by 4 * 2 = 8 and "narrow" by 4 * 0.5 = 2, so both must arrive
        // at the figure the plain text gave.
        if (widthPerUnit == 0.0)
            widthPerUnit = perUnit;
        EXPECT_NEAR(perUnit, widthPerUnit, 0.01 * widthPerUnit);
    }
}

// Obliquing is a shear along the baseline: a point at height v moves by v * tan(angle). Points on
// the baseline stay, and the top of a 10 high H moves by 10 * tan(15°), about 2.68.
TEST(TextEngine, ObliquingLeansTheTopsForward)
{
    const double size = 10.0;
    const double angle = 15.0 * M_PI / 180.0;
    RecordingConveyor upright;
    RecordingConveyor leaning;
    ASSERT_TRUE(Draw(upright, u"H", Style(size)));
    ASSERT_TRUE(Draw(leaning, u"H", Style(size, 1.0, angle)));
    const OdGePoint3d origin(0, 0, 0);
    const LocalBox a = Measure(upright, origin, {1, 0, 0}, {0, 1, 0});
    const LocalBox b = Measure(leaning, origin, {1, 0, 0}, {0, 1, 0});
    EXPECT_NEAR(b.uMin, a.uMin, 0.01 * size) << "the foot stays";
    EXPECT_NEAR(b.uMax, a.uMax + size * std::tan(angle), 0.01 * size) << "the top moves on";
    // A shear leaves heights alone, whereas a rotation would lower the top; hence the much tighter
    // tolerance here.
    EXPECT_NEAR(b.vMax, a.vMax, 1e-9);
}

TEST(TextEngine, OutlinesAreClosedAndCarryThePlaneAndTheExtrusion)
{
    const OdGeVector3d extrusion(0, 0, 2.5);
    RecordingConveyor outlines;
    // The baseline runs along +y and up points to -x, so direction cross up is (0, 0, 1), the
    // normal expected below.
    ASSERT_TRUE(Draw(outlines, u"Ob", Style(1.0), {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, false, &extrusion));
    // Each hole is an outline of its own. Two letters without their holes would give only two
    // primitives.
    ASSERT_GE(outlines.primitives.size(), 3u) << "O and b have holes";
    for (const Primitive& primitive : outlines.primitives) {
        EXPECT_FALSE(primitive.filled);
        // Three points are the least for a closed outline that repeats its first point. This also
        // rules out the two-point segments used for under- and overlines.
        ASSERT_GE(primitive.points.size(), 3u);
        EXPECT_TRUE(primitive.points.front().isEqualTo(primitive.points.back()));
        EXPECT_TRUE(primitive.normal.isEqualTo(OdGeVector3d(0, 0, 1)));
        // Compares addresses, not values: the engine has to hand on the caller's pointer itself.
        EXPECT_EQ(primitive.extrusion, &extrusion);
    }

    OdGiTextStyle filled = Style(1.0);
    // The fill flag alone moves the output from polylineProc to polygonProc.
    filled.setFilled(true);
    RecordingConveyor areas;
    ASSERT_TRUE(Draw(areas, u"Ob", filled));
    ASSERT_FALSE(areas.primitives.empty());
    for (const Primitive& primitive : areas.primitives) {
        EXPECT_TRUE(primitive.filled);
        // No extrusion was passed this time, and the sink has to see that as null, not as a zero
        // vector.
        EXPECT_EQ(primitive.extrusion, nullptr);
    }
}

TEST(TextEngine, ControlCodesUnlessRaw)
{
    struct Case
    {
        std::u16string written;
        std::u16string drawn;
    };
    // Codes work in either case. Three percent signs give one, and %%065 and %%66 give the
    // characters numbered 65 and 66, with or without the leading zero. The line codes vanish from
    // the text, while a single percent sign, an unknown code and a trailing %% stay as written.
    const Case cases[] = {
        {u"90%%d", u"90\u00B0"},
        {u"90%%D", u"90\u00B0"},
        {u"%%p0.5", u"\u00B10.5"},
        {u"%%c20", u"\u230020"},
        {u"100%%%", u"100%"},
        {u"%%uunder%%U and %%oover%%O", u"under and over"},
        {u"%%065%%66", u"AB"},
        {u"50% off", u"50% off"},
        {u"%%x", u"%%x"},
        {u"ends %%", u"ends %%"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.written).toStdString());
        EXPECT_EQ(CHmTextEngine::textToDraw(c.written.c_str(), int32_t(c.written.size()), false),
                  QString::fromStdU16String(c.drawn));
        // In raw mode the text must come back exactly as written, codes included.
        EXPECT_EQ(CHmTextEngine::textToDraw(c.written.c_str(), int32_t(c.written.size()), true),
                  QString::fromStdU16String(c.written));
    }

    // Drawn, the raw text shows three characters where the other shows one.
    RecordingConveyor raw;
    RecordingConveyor processed;
    ASSERT_TRUE(Draw(raw, u"%%d", Style(1.0), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true));
    ASSERT_TRUE(Draw(processed, u"%%d", Style(1.0), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false));
    const LocalBox rawBox = Measure(raw, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const LocalBox degreeBox = Measure(processed, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Two percent signs and a d bring more contours than the one degree sign that the processed
    // text comes down to.
    EXPECT_GT(raw.primitives.size(), processed.primitives.size());
    EXPECT_GT(rawBox.width(), 2.0 * degreeBox.width());
    EXPECT_GT(degreeBox.vMin, 0.3) << "a degree sign floats above the baseline";
}

// How far the baseline moves past the characters, drawn raw.
double AdvanceOf(const std::u16string& characters, const OdGiTextStyle& style)
{
    RecordingConveyor sink;
    // Goes through the context because that overload moves the position; the one taking a sink has
    // no way to report an advance.
    Context context(&sink);
    // Starting at zero makes the final x the advance itself. For an empty string it has to remain
    // 0, which is where a line opening the text begins.
    OdGePoint3d position(0, 0, 0);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(CHmTextEngine::drawText(&context, position, characters.c_str(), int32_t(characters.size()), &style,
                                        CHmTextEngine::kRawText));
    return position.x;
}

TEST(TextEngine, UnderAndOverlinesSpanTheirCharacters)
{
    const double size = 10.0;
    const OdGiTextStyle style = Style(size);
    // Line heights are fractions of the text size: at size 10 the underline lies at -2 and the
    // overline at 12.
    const double under = -0.2 * size;
    const double over = 1.2 * size;
    struct Line
    {
        double height;
        std::u16string before; // the characters drawn before the line starts
        std::u16string spanned;
    };
    struct Case
    {
        std::u16string written;
        bool raw;
        std::vector<Line> lines;
    };
    // Each code switches its line on or off, and a line still on at the end of the text is closed
    // there, as in a%%ob. The two kinds are independent and may overlap. Where no character lies
    // between on and off, or after the last on, no line is drawn.
    const Case cases[] = {
        {u"%%uab%%u", false, {{under, u"", u"ab"}}},
        {u"a%%ob", false, {{over, u"a", u"b"}}},
        {u"%%uab%%u", true, {}},
        {u"x%%Uab%%Ucd", false, {{under, u"x", u"ab"}}},
        {u"%%ua%%ob%%uc%%o", false, {{under, u"", u"ab"}, {over, u"a", u"bc"}}},
        {u"%%u%%uab", false, {}},
        {u"ab%%o", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.written).toStdString() + (c.raw ? " raw" : ""));
        RecordingConveyor sink;
        ASSERT_TRUE(Draw(sink, c.written, style, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, c.raw));
        // Character outlines are closed; the lines are the open segments.
        std::vector<const Primitive*> segments;
        for (const Primitive& primitive : sink.primitives)
            if (primitive.points.size() == 2)
                segments.push_back(&primitive);
        // The exact count comes first, so a surplus line fails the test even when each expected
        // one is found below.
        ASSERT_EQ(segments.size(), c.lines.size());
        for (const Line& line : c.lines) {
            // A line runs from advance to advance, not along the visible edges of the letters. In
            // a%%ob it goes from the advance of "a" to the advance of "ab".
            const double start = AdvanceOf(line.before, style);
            const double end = AdvanceOf(line.before + line.spanned, style);
            // The order in which the lines were sent does not matter, but each one must run from
            // its start to its end.
            const auto found = std::find_if(segments.begin(), segments.end(), [&](const Primitive* segment) {
                const OdGePoint3d& a = segment->points[0];
                const OdGePoint3d& b = segment->points[1];
                return std::fabs(a.y - line.height) < 1e-9 && std::fabs(b.y - line.height) < 1e-9 &&
                       std::fabs(a.x - start) < 1e-9 && std::fabs(b.x - end) < 1e-9;
            });
            EXPECT_NE(found, segments.end()) << "a line at " << line.height << " from " << start << " to " << end;
        }
    }
}

TEST(TextEngine, LengthLimitsTheText)
{
    // The length is given because construction from the bare literal would stop at the embedded 0
    // and lose "CD".
    const std::u16string text(u"AB\0CD", 5);
    RecordingConveyor sink;
    // A length of zero, a null text and a size of zero are each a success that draws nothing. In
    // the first two calls even the style may be null.
    EXPECT_TRUE(CHmTextEngine::drawText(&sink, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, text.c_str(), 0, false, nullptr,
                                        nullptr));
    EXPECT_TRUE(CHmTextEngine::drawText(&sink, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, nullptr, 5, false, nullptr,
                                        nullptr));
    OdGiTextStyle zero = Style(0.0);
    EXPECT_TRUE(Draw(sink, u"AB", zero));
    EXPECT_TRUE(sink.primitives.empty()) << "nothing to draw is no failure";

    const OdGiTextStyle style = Style(1.0);
    RecordingConveyor toZero;
    RecordingConveyor two;
    RecordingConveyor one;
    // A negative length means up to the first 0, so this draws "AB" although the string holds five
    // characters.
    ASSERT_TRUE(CHmTextEngine::drawText(&toZero, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, text.c_str(), -1, false, &style,
                                        nullptr));
    ASSERT_TRUE(Draw(two, u"AB", style));
    ASSERT_TRUE(CHmTextEngine::drawText(&one, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, text.c_str(), 1, false, &style,
                                        nullptr));
    const auto right = [](const RecordingConveyor& sink) {
        return Measure(sink, OdGePoint3d(0, 0, 0), {1, 0, 0}, {0, 1, 0}).uMax;
    };
    // The same number of outlines and the same right edge together show that "CD" was not drawn.
    EXPECT_EQ(toZero.primitives.size(), two.primitives.size());
    EXPECT_DOUBLE_EQ(right(toZero), right(two)) << "up to the first 0";
    EXPECT_LT(right(one), right(two));

    // A missing sink is a failure when there is something to draw, unlike the empty texts above.
    EXPECT_FALSE(CHmTextEngine::drawText(static_cast<OdGiConveyorGeometry*>(nullptr), {0, 0, 0}, {1, 0, 0},
                                         {0, 1, 0}, u"A", 1, false, &style, nullptr));
}

TEST(TextEngine, ContextDrawingMovesThePositionOnAndReadsTheRawFlag)
{
    const OdGiTextStyle style = Style(2.0);
    RecordingConveyor sink;
    Context context(&sink);
    OdGePoint3d position(5, 5, 0);
    ASSERT_TRUE(CHmTextEngine::drawText(&context, position, u"HH", 2, &style, 0));
    // Measured from the starting point written out again, since the call has already moved the
    // position variable.
    const LocalBox box = Measure(sink, OdGePoint3d(5, 5, 0), {1, 0, 0}, {0, 1, 0});
    EXPECT_NEAR(box.vMax, 2.0, 0.04);
    EXPECT_DOUBLE_EQ(position.y, 5.0);
    // The advance includes the space after the last letter, so x ends at or slightly beyond the
    // ink, by less than 1.0, which is half the text size.
    EXPECT_GE(position.x, 5.0 + box.uMax - 0.01) << "past the last character";
    EXPECT_LT(position.x, 5.0 + box.uMax + 1.0);

    RecordingConveyor raw;
    RecordingConveyor processed;
    Context rawContext(&raw);
    Context processedContext(&processed);
    OdGePoint3d a(0, 0, 0);
    OdGePoint3d b(0, 0, 0);
    ASSERT_TRUE(CHmTextEngine::drawText(&rawContext, a, u"%%p", 3, &style, CHmTextEngine::kRawText));
    ASSERT_TRUE(CHmTextEngine::drawText(&processedContext, b, u"%%p", 3, &style, 0));
    // Raw, the code advances by three characters; processed, by the single plus-minus sign.
    EXPECT_GT(a.x, 2.0 * b.x);

    Context noSink(nullptr);
    // Neither failing call may move the position, so a caller can still draw the text from the
    // same place.
    OdGePoint3d kept(1, 2, 3);
    EXPECT_FALSE(CHmTextEngine::drawText(&noSink, kept, u"A", 1, &style, 0));
    EXPECT_FALSE(CHmTextEngine::drawText(static_cast<OdGiCommonDraw*>(nullptr), kept, u"A", 1, &style, 0));
    EXPECT_TRUE(kept.isEqualTo(OdGePoint3d(1, 2, 3)));
}

// Installs the hooks for each test and removes them afterwards. The tests of TextWithoutHook
// assert that no root extension is set, so a hook left behind would fail them.
class TextThroughHook : public ::testing::Test
{
protected:
    void SetUp() override { InstallHmHooks(); }
    void TearDown() override { RemoveHmHooks(); }
};

// Draws one text by three routes, straight from the engine, through the hook and through the
// library's helper, and takes the first as the reference for the others.
TEST_F(TextThroughHook, TheHookDrawsWhatTheEngineDraws)
{
    CHmDbRootExtension* hook = GetHmDbRootExtension();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->GetTextEngine(), &CHmTextEngine::Instance());

    const OdGiTextStyle style = Style(3.0);
    const OdGeVector3d extrusion(0, 0, 1);
    RecordingConveyor direct;
    RecordingConveyor hooked;
    RecordingConveyor helper;
    ASSERT_TRUE(Draw(direct, u"%%dA", style, {1, 2, 0}, {0, 1, 0}, {-1, 0, 0}, false, &extrusion));
    // The length 4 counts the characters as written, %%d and A. The code must still be replaced on
    // this route, or the outline counts would differ.
    ASSERT_TRUE(hook->DrawText(&hooked, {1, 2, 0}, {0, 1, 0}, {-1, 0, 0}, u"%%dA", 4, false, &style, &extrusion));
    ASSERT_TRUE(odDbDrawTextThroughHook(&helper, {1, 2, 0}, {0, 1, 0}, {-1, 0, 0}, u"%%dA", 4, false, &style,
                                        &extrusion));
    // Equal outline counts, equal point counts and equal starting points stand for the same
    // drawing.
    for (const RecordingConveyor* sink : {&hooked, &helper}) {
        ASSERT_EQ(sink->primitives.size(), direct.primitives.size());
        for (size_t i = 0; i < direct.primitives.size(); ++i) {
            ASSERT_EQ(sink->primitives[i].points.size(), direct.primitives[i].points.size());
            EXPECT_TRUE(sink->primitives[i].points.front().isEqualTo(direct.primitives[i].points.front()));
            EXPECT_EQ(sink->primitives[i].extrusion, &extrusion);
        }
    }

    RecordingConveyor common;
    Context context(&common);
    OdGePoint3d position(0, 0, 0);
    // The context route has to reach the sink and also move the caller's position on.
    ASSERT_TRUE(hook->DrawTextCommon(&context, position, u"AB", 2, &style, 0));
    EXPECT_FALSE(common.primitives.empty());
    EXPECT_GT(position.x, 0.0);
}

// An error raised by the sink has to travel through the engine and the hook to the caller as an
// OdError, and not be turned into a false result.
TEST_F(TextThroughHook, TheEnginesExceptionsPassThrough)
{
    CHmDbRootExtension* hook = GetHmDbRootExtension();
    ASSERT_NE(hook, nullptr);
    const OdGiTextStyle style = Style(1.0);
    ThrowingConveyor sink;
    EXPECT_THROW(hook->DrawText(&sink, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u"A", 1, false, &style, nullptr), OdError);
    Context context(&sink);
    OdGePoint3d position(0, 0, 0);
    EXPECT_THROW(hook->DrawTextCommon(&context, position, u"A", 1, &style, 0), OdError);
    EXPECT_THROW(odDbDrawTextThroughHook(&sink, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u"A", 1, false, &style), OdError);
}

TEST(TextWithoutHook, TheLibraryIsLeftToDrawItself)
{
    // The results below mean something only while no extension is set, so the test stops here
    // otherwise.
    ASSERT_EQ(GetHmDbRootExtension(), nullptr);
    const OdGiTextStyle style = Style(1.0);
    RecordingConveyor sink;
    // False tells the caller that nobody took the text and that it has to draw it itself.
    EXPECT_FALSE(odDbDrawTextThroughHook(&sink, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u"A", 1, false, &style));

    // The base class declines both drawing calls and has no engine, so a derived hook overrides
    // just what it wants to take over.
    CHmDbRootExtension plain;
    Context context(&sink);
    OdGePoint3d position(1, 1, 1);
    EXPECT_FALSE(plain.DrawText(&sink, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u"A", 1, false, &style, nullptr));
    EXPECT_FALSE(plain.DrawTextCommon(&context, position, u"A", 1, &style, 0));
    EXPECT_EQ(plain.GetTextEngine(), nullptr);
    // Declining must leave no trace: outlines already sent would appear twice once the caller
    // draws the text itself, and a moved position would shift it.
    EXPECT_TRUE(sink.primitives.empty());
    EXPECT_TRUE(position.isEqualTo(OdGePoint3d(1, 1, 1)));
}

// A picture, 100 pixels over 100 drawing units, of a cyan text "HH" 8 high
// whose baseline starts at (-48, -40): pixel column 2, row 90.
QImage TextPicture()
{
    OdDbDatabasePtr db = oddbCreateDatabase(nullptr, true);
    OdDbTextPtr text = OdDbText::createObject();
    text->setPosition(OdGePoint3d(-48, -40, 0));
    text->setHeight(8);
    text->setTextString(OdString("HH"));
    text->setColorIndex(4);
    OdDbBlockTableRecordPtr modelSpace = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    modelSpace->appendOdDbEntity(text.get());
    // Lets go of the record opened for writing before the picture is rendered from the database.
    modelSpace.release();
    // One unit is one pixel and y is flipped: the column is -48 + 50 = 2 and the row is 50 - (-40)
    // = 90.
    const OdGeExtents3d area(OdGePoint3d(-50, -50, 0), OdGePoint3d(50, 50, 0));
    return odDbRenderToImage(db.get(), area, QSize(100, 100), Qt::black);
}

// Answers every text with a filled square as high as the text, on its
// baseline.
class SquareHook : public CHmDbRootExtension
{
public:
    // The style is used without a null check, and the two vectors are taken to have unit length.
    bool DrawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position, const OdGeVector3d& direction,
                  const OdGeVector3d& upVector, const OdChar*, int32_t, bool, const OdGiTextStyle* style,
                  const OdGeVector3d*) override
    {
        ++calls;
        const double size = style->textSize();
        // For the text of TextPicture the corners are (-48, -40), (-40, -40), (-40, -32) and (-48,
        // -32). The first is not repeated at the end.
        const OdGePoint3d corners[4] = {position, position + direction * size,
                                        position + direction * size + upVector * size, position + upVector * size};
        geometry->polygonProc(4, corners, nullptr, nullptr);
        // Reports the text as done, so the library does not draw it as well.
        return true;
    }
    int calls = 0;
};

TEST_F(TextThroughHook, PicturesDrawTextsThroughTheHook)
{
    const QImage image = TextPicture();
    const QRect bounds = ViewImageTest::DrawnBounds(image, QColor(Qt::black).rgb());
    ASSERT_FALSE(bounds.isNull());
    // Column 2 is the start of the baseline, and capitals 8 high above row 90 fill about rows 82
    // to 89. The ranges leave room for the space before the first letter and for the edge pixels.
    EXPECT_GE(bounds.left(), 1);
    EXPECT_LE(bounds.left(), 4);
    EXPECT_GE(bounds.top(), 80) << "capitals 8 pixels high";
    EXPECT_LE(bounds.top(), 83);
    EXPECT_LE(bounds.bottom(), 90) << "standing on the baseline";
    EXPECT_GE(bounds.bottom(), 88);

}

TEST(TextWithoutHook, PicturesShowWhatAHookSends)
{
    ASSERT_EQ(GetHmDbRootExtension(), nullptr);
    SquareHook square;
    // The hook lives on this test's stack, so it has to be unset again before the function
    // returns.
    SetHmDbRootExtension(&square);
    const QImage squared = TextPicture();
    // Unset before the checks, so a failing one cannot leave the pointer behind for later tests.
    SetHmDbRootExtension(nullptr);
    EXPECT_EQ(square.calls, 1);
    // A pixel inside the square. The hook sends bare geometry, so the cyan has to come from the
    // text entity's own colour.
    EXPECT_EQ(squared.pixel(6, 86), qRgb(0, 255, 255));
    // The square covers columns 2 to 9 and rows 82 to 89, that is 8 by 8 pixels from (2, 82).
    EXPECT_EQ(ViewImageTest::DrawnBounds(squared, QColor(Qt::black).rgb()), QRect(2, 82, 8, 8));
}

} // namespace
