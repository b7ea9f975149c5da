// Selections that modules make through the user input and the status texts
// they write: the mode string's key and the input's mode code; windows and
// crossings given by points, through the module's filter; a selection that
// finds nothing answers an error and names no set; GrText's boxes.

#include "AddOnTestSupport.h"

#include "api/ZebSsGetModes.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLine.h"
#include "kernel/CHmAppVariables.h"
#include "kernel/CHmSystemServices.h"

#include <QString>

namespace {

TEST(AddOnSelectionModes, TheFirstKeyOfTheModeStringGivesTheInputsModeCode)
{
    struct Case
    {
        const char* mode;
        bool firstGiven;
        const char* key;
        int code;
    };
    // The key is the part after the underscore, without option marks such as ":S" and "+": "_:S_W"
    // gives W and "_+L" gives L. With no key the code depends on the first argument, 1 without it
    // and 14 with it. X and A share 11.
    const Case cases[] = {
        {"", false, "", 1},         {"_:S", false, "", 1},      {"", true, "", 14},
        {"_W", true, "W", 9},       {"_C", true, "C", 3},       {"_CP", true, "CP", 5},
        {"_WP", true, "WP", 10},    {"_F", true, "F", 6},       {"_CL", false, "CL", 4},
        {"_I", false, "I", 2},      {"_L", false, "L", 7},      {"_P", false, "P", 8},
        {"_X", false, "X", 11},     {"_A", false, "A", 11},     {"_:S_W", true, "W", 9},
        {"_+L", false, "L", 7},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        const QString key = ZebSelection::ModeKey(QString::fromLatin1(test.mode));
        EXPECT_EQ(key, QString::fromLatin1(test.key));
        EXPECT_EQ(ZebSelection::ModeCode(key, test.firstGiven), test.code);
    }
}

class AddOnInteractive : public AddOnTest::Interface
{
protected:
    const zeb_wchar* W(const char16_t* text) { return reinterpret_cast<const zeb_wchar*>(text); }
    OdDbObjectId Circle(double x, const char16_t* layer)
    {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(OdGePoint3d(x, 0, 0));
        circle->setRadius(1.0);
        const OdDbObjectId id = AppendToModelSpace(circle.get());
        if (layer) {
            OdDbEntityPtr(OdDbEntity::cast(id.openObject(OdDb::kForWrite).get()))->setLayer(OdString(layer));
        }
        return id;
    }
    // Lies on the x axis like the circles, so a test can work out what a window or fence touches
    // from x values alone.
    OdDbObjectId Line(double from, double to)
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(from, 0, 0));
        line->setEndPoint(OdGePoint3d(to, 0, 0));
        return AppendToModelSpace(line.get());
    }
    // The count of the set a selection made, or its code when it made none.
    int Selected(const char16_t* mode, const void* first, const double second[3], const zeb_resbufW* filter)
    {
        // Starts with words other than zero, so the check after a failure proves that the call
        // cleared the name and did not just leave it.
        ZebName set{{7, 7}};
        const int code = t.SsGetW(api, W(mode), first, second, filter, &set);
        // Handing back the code in place of a count lets the table state both outcomes in a single
        // expected column.
        if (code != ZEB_RTNORM) {
            EXPECT_EQ(set.words[0], 0u);
            EXPECT_EQ(set.words[1], 0u);
            return code;
        }
        int32_t count = -1;
        EXPECT_EQ(t.SsLength(api, &set, &count), ZEB_RTNORM);
        // Each set is freed once it is counted, so the cases do not pile up open sets.
        EXPECT_EQ(t.SsFree(api, &set), ZEB_RTNORM);
        return count;
    }
};

TEST_F(AddOnInteractive, WindowsAndCrossingsByPointsSelectThroughTheFilterAndNothingFoundIsAnError)
{
    Circle(0, nullptr);
    Circle(4, nullptr);
    Line(5, 7);
    // Group 8 is the layer. The three entities were given no layer and are expected on "0", so
    // this filter keeps all of them, while the one for OTHER keeps none, which must answer an
    // error and not an empty set.
    zeb_resbufW* onZero = t.BuildListW(api, 8, W(u"0"), 0);
    zeb_resbufW* onOther = t.BuildListW(api, 8, W(u"OTHER"), 0);
    // The circles cover x from -1 to 1 and from 3 to 5, the line from 5 to 7. A window from -2 to
    // 6 holds both circles whole but only part of the line, so it selects 2, and a crossing
    // selects 3.
    const double low[3] = {-2, -2, 0}, high[3] = {6, 2, 0}, far[3] = {100, 100, 0}, farther[3] = {110, 110, 0};
    // This square ends at x = 2, before the second circle begins at 3, so the polygon window finds
    // one circle.
    const double corners[][3] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    zeb_resbufW* square = t.BuildListW(api, ZEB_RT3DPOINT, corners[0], ZEB_RT3DPOINT, corners[1], ZEB_RT3DPOINT,
                                       corners[2], ZEB_RT3DPOINT, corners[3], 0);
    // A vertical fence at x = 6 cuts the line and misses the second circle, which ends at 5.
    const double across[][3] = {{6, -2, 0}, {6, 2, 0}};
    zeb_resbufW* fence = t.BuildListW(api, ZEB_RT3DPOINT, across[0], ZEB_RT3DPOINT, across[1], 0);
    struct Case
    {
        const char16_t* mode;
        // Untyped because its meaning follows the mode: a point for W and C, a list of points for
        // WP and F.
        const void* first;
        const double* second;
        const zeb_resbufW* filter;
        int expected;
    };
    const Case cases[] = {
        {u"_W", low, high, nullptr, 2},       {u"_C", low, high, nullptr, 3},
        {u"_C", low, high, onZero, 3},        {u"_C", low, high, onOther, ZEB_RTERROR},
        {u"_W", far, farther, nullptr, ZEB_RTERROR}, {u"_CL", nullptr, nullptr, nullptr, ZEB_RTERROR},
        {u"_WP", square, nullptr, nullptr, 1},    {u"_F", fence, nullptr, nullptr, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(QString::fromUtf16(test.mode).toStdString());
        EXPECT_EQ(Selected(test.mode, test.first, test.second, test.filter), test.expected);
    }
    // The cases only borrow these lists, so they are released after the loop has run through the
    // table.
    t.RelRbW(api, onZero);
    t.RelRbW(api, onOther);
    t.RelRbW(api, square);
    t.RelRbW(api, fence);
}

TEST_F(AddOnInteractive, TheAnsiFormConvertsThePointsOfAPolygon)
{
    Circle(0, nullptr);
    Circle(4, nullptr);
    const double corners[][3] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    zeb_resbufA* square = t.BuildListA(api, ZEB_RT3DPOINT, corners[0], ZEB_RT3DPOINT, corners[1], ZEB_RT3DPOINT,
                                       corners[2], ZEB_RT3DPOINT, corners[3], 0);
    ZebName set{{0, 0}};
    // The polygon arrives as a list of narrow records. Finding exactly the circle at 0 shows that
    // its coordinates survive the way to the wide form.
    ASSERT_EQ(t.SsGetA(api, "_WP", square, nullptr, nullptr, &set), ZEB_RTNORM);
    int32_t count = 0;
    EXPECT_EQ(t.SsLength(api, &set, &count), ZEB_RTNORM);
    EXPECT_EQ(count, 1);
    t.SsFree(api, &set);
    t.RelRbA(api, square);
}

TEST_F(AddOnInteractive, StatusTextsGoToTheirBoxAndNoBoxClearsBoth)
{
    // These variables belong to the system services and not to the drawing, so the texts are read
    // back from there.
    CHmAppVariables* variables = GetHmSystemServices()->GetAppVariables();
    ASSERT_NE(variables, nullptr);
    const OdString macro(u"MODEMACRO");
    // Box -1 writes its text to MODEMACRO, which makes the effect of the later calls visible.
    int box = -1;
    EXPECT_EQ(t.GrTextW(api, W(u"set by a module"), &box, 0), ZEB_RTNORM);
    EXPECT_EQ(variables->GetString(macro).qstring(), QStringLiteral("set by a module"));
    // A box number that is not known answers ZEB_RTNIL, and the earlier text must remain.
    box = 5;
    EXPECT_EQ(t.GrTextW(api, W(u"nowhere"), &box, 0), ZEB_RTNIL);
    EXPECT_EQ(variables->GetString(macro).qstring(), QStringLiteral("set by a module"));
    // Box -2 is accepted but is a separate one, so "status" must not turn up in MODEMACRO.
    box = -2;
    EXPECT_EQ(t.GrTextA(api, "status", &box, 0), ZEB_RTNORM);
    EXPECT_EQ(variables->GetString(macro).qstring(), QStringLiteral("set by a module"));
    // With no box the text argument is ignored and the texts are cleared. The answer is ZEB_RTNIL
    // although the call took effect, so that code alone does not mean that nothing happened.
    EXPECT_EQ(t.GrTextW(api, W(u"ignored"), nullptr, 0), ZEB_RTNIL);
    EXPECT_TRUE(variables->GetString(macro).isEmpty());
}

TEST_F(AddOnInteractive, ARubberBandIsRefusedForAnUnknownModeAListOfOtherThanTwoPointsAtMostOrNoDrawing)
{
    const double point[3] = {1, 2, 0};
    // One point more than a rubber band accepts.
    zeb_resbufW* three = t.BuildListW(api, ZEB_RT3DPOINT, point, ZEB_RT3DPOINT, point, ZEB_RT3DPOINT, point, 0);
    zeb_resbufW* text = t.BuildListW(api, ZEB_RTSTR, W(u"no point"), 0);
    EXPECT_EQ(t.SetRubberBandW(api, 7, nullptr), ZEB_RTERROR);
    // Both lists are passed with mode 0 and not with the refused 7, so the refusal has to come
    // from the list itself.
    EXPECT_EQ(t.SetRubberBandW(api, 0, three), ZEB_RTERROR);
    EXPECT_EQ(t.SetRubberBandW(api, 0, text), ZEB_RTERROR);
    // The drawing is unbound last, so that the refusals above cannot be put down to a missing one.
    wrapper->BindDocument(nullptr);
    EXPECT_EQ(t.ClearRubberBand(api), ZEB_RTERROR);
    t.RelRbW(api, three);
    t.RelRbW(api, text);
}

} // namespace
