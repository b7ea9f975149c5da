// Selection sets described and transformed, a select hook's refusal,
// polyline fitting, LISP functions under two names and single records
// converted between the ANSI and wide forms, through the add-on table.
#include "AddOnTestSupport.h"

#include "api/ZebMemory.h"
#include "api/ZebNames.h"
#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbText.h"

#include <QString>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

// Puts lines, circles, polylines and text into model space, passes their names to the table
// functions, and reads the outcome back from the drawing or from the returned lists. Refused calls
// are checked for what they leave behind as well as for their code: the error number, an unchanged
// vertex list, an object still in place. Polylines are compared as text, with the vertex type in
// front of the coordinates, so one comparison covers order, kind and position. Lists and sets a
// test receives are its own to release.
class AddOnSetsFit : public AddOnTest::Interface
{
protected:
    // The pointer stays good for the whole test because the string is stored in texts, so it can
    // be written straight into a call.
    const zeb_wchar* W(const char* text)
    {
        texts.push_back(QString::fromUtf8(text).toStdU16String());
        return reinterpret_cast<const zeb_wchar*>(texts.back().c_str());
    }
    OdDbObjectId Append(OdDbEntity* entity) { return AppendToModelSpace(entity); }
    // One unit long, from x to x + 1 on the X axis. The transform test relies on its start y of 0
    // and on its end x of 1.
    ZebName Line(double x)
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(x, 0, 0));
        line->setEndPoint(OdGePoint3d(x + 1, 0, 0));
        return ZebNames::ForObject(Append(line.get()));
    }
    ZebName Circle()
    {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(1);
        return ZebNames::ForObject(Append(circle.get()));
    }
    // A set of the entities, in order.
    ZebName SetOf(std::initializer_list<ZebName> entities)
    {
        ZebName set{{0, 0}};
        // No entity and no set given: the call makes a new, empty set and puts its name into the
        // last argument.
        EXPECT_EQ(t.SsAdd(api, nullptr, nullptr, &set), ZEB_RTNORM);
        for (const ZebName& entity : entities) {
            // Takes the set's name as each addition hands it back. It is kept apart from set, so
            // the call does not read and write the same variable.
            ZebName same{{0, 0}};
            EXPECT_EQ(t.SsAdd(api, &entity, &set, &same), ZEB_RTNORM);
        }
        return set;
    }
    ZebName Polyline(std::initializer_list<std::pair<double, double>> points, bool closed = false)
    {
        OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
        polyline->setClosed(closed);
        // The polyline goes into the drawing empty and is then opened for write by its id to take
        // the vertices one after another.
        const OdDbObjectId id = Append(polyline.get());
        OdDb2dPolylinePtr open = OdDb2dPolyline::cast(id.openObject(OdDb::kForWrite).get());
        for (const auto& p : points) {
            OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
            vertex->setPosition(OdGePoint3d(p.first, p.second, 0));
            open->appendVertex(vertex.get());
        }
        return ZebNames::ForObject(id);
    }
    // "type:x,y" of every vertex, in order.
    QStringList Vertices(const ZebName& name)
    {
        QStringList out;
        OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(ZebNames::ObjectOf(name).openObject().get());
        for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
            OdDb2dVertexPtr v = OdDb2dVertex::cast(it->objectId().openObject().get());
            out << QStringLiteral("%1:%2,%3")
                       .arg(int(v->vertexType()))
                       .arg(v->position().x, 0, 'g', 6)
                       .arg(v->position().y, 0, 'g', 6);
        }
        return out;
    }
    int Count(const QStringList& vertices, int type)
    {
        // Anchored at the start and ended by the colon, so a type number is not found among the
        // coordinates.
        return int(vertices.filter(QRegularExpression(QStringLiteral("^%1:").arg(type))).size());
    }
    // A deque, because adding at its end leaves the strings already stored where they are. A
    // vector could move them, and the short ones keep their characters inside the object, so
    // pointers given out earlier would dangle.
    std::deque<std::u16string> texts;
};

// ---- sets ----

TEST_F(AddOnSetsFit, ASetDescribesOneMemberOrEveryMemberAndRefusesAnIndexBeyondIt)
{
    const ZebName first = Line(0), second = Line(5);
    const ZebName set = SetOf({first, second});
    zeb_resbufW* list = nullptr;
    // Members count from 0, so index 1 is the second line. The list puts brackets around a short
    // and the entity name, which is why the name is two links after the head.
    ASSERT_EQ(t.SsNameXW(api, &list, &set, 1), ZEB_RTNORM);
    std::vector<int> types;
    for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext)
        types.push_back(rb->restype);
    EXPECT_EQ(types, (std::vector<int>{ZEB_RTLB, ZEB_RTSHORT, ZEB_RTENAME, ZEB_RTLE}));
    EXPECT_EQ(ZebNames::ObjectOf(list->rbnext->rbnext->resval.rlname), ZebNames::ObjectOf(second));
    t.RelRbW(api, list);
    // An index of -1 asks for all members in one list, so two entity names are counted.
    ASSERT_EQ(t.SsNameXW(api, &list, &set, -1), ZEB_RTNORM);
    int names = 0;
    for (const zeb_resbufW* rb = list; rb; rb = rb->rbnext)
        names += rb->restype == ZEB_RTENAME ? 1 : 0;
    EXPECT_EQ(names, 2);
    t.RelRbW(api, list);
    // With two members, 0 and 1 are the valid indexes. Index 2 fails with error number 88, while a
    // set already freed fails with 2 below, so a caller can tell the two apart.
    EXPECT_EQ(t.SsNameXW(api, &list, &set, 2), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 88);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(t.SsFree(api, &set), ZEB_RTNORM);
    EXPECT_EQ(t.SsNameXW(api, &list, &set, 0), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 2);
}

TEST_F(AddOnSetsFit, ASetMovesWholeOrNotAtAll)
{
    const ZebName line = Line(0), circle = Circle();
    const ZebName set = SetOf({line, circle});
    // Row by row, with the shift in the fourth column: the 7 ends the second row and so moves y by
    // 7.
    double move[16] = {1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(t.XformSs(api, &set, move), ZEB_RTNORM);
    // Opens the line anew each time it is called, so it reads the current state and not a copy
    // from before a transform.
    auto lineStartY = [&] { return OdDbLine::cast(ZebNames::ObjectOf(line).openObject().get())->startPoint().y; };
    EXPECT_DOUBLE_EQ(lineStartY(), 7);
    EXPECT_DOUBLE_EQ(OdDbCircle::cast(ZebNames::ObjectOf(circle).openObject().get())->center().y, 7);
    // A circle refuses to be stretched: the line it follows is put back.
    const double stretch[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The line is the set's first member, so it is stretched before the circle refuses. Its end x
    // would be 2 if it were not put back, and it is 1.
    EXPECT_EQ(t.XformSs(api, &set, stretch), ZEB_RTERROR);
    EXPECT_DOUBLE_EQ(OdDbLine::cast(ZebNames::ObjectOf(line).openObject().get())->endPoint().x, 1);
    // The second row is all zeros, which presses everything onto y = 0 and has no inverse. The
    // start y staying at 7 shows that the line was not flattened.
    const double flatten[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(t.XformSs(api, &set, flatten), ZEB_RTERROR);
    EXPECT_DOUBLE_EQ(lineStartY(), 7);
}

int RefuseAll(const ZebName*)
{
    return ZEB_RTERROR;
}

TEST_F(AddOnSetsFit, AnEntityASelectHookRefusesIsTakenOutOfTheSet)
{
    const ZebName line = Line(0);
    const ZebName set = SetOf({});
    // Added after the empty set was made, so the refusal meets only the addition of the line.
    ASSERT_EQ(t.AddSelectHookW(api, &RefuseAll, nullptr), ZEB_RTNORM);
    ZebName same{{0, 0}};
    EXPECT_EQ(t.SsAdd(api, &line, &set, &same), ZEB_RTERROR);
    EXPECT_EQ(Errno(), 94);
    EXPECT_EQ(t.SsMemb(api, &line, &set), ZEB_RTERROR);
    // Starts at -1, so the 0 read below has to come from the call.
    int32_t count = -1;
    EXPECT_EQ(t.SsLength(api, &set, &count), ZEB_RTNORM);
    EXPECT_EQ(count, 0);
    t.RemoveSelectHook(api, &RefuseAll);
}

// ---- polyline fitting ----

TEST_F(AddOnSetsFit, AnOpenPolylineKeepsItsVerticesAsTheFrameWithFitPointsFromFirstToLast)
{
    const ZebName name = Polyline({{0, 0}, {5, 5}, {10, 0}});
    ASSERT_EQ(t.PolylineConvert(api, &name, 9, 0.5), ZEB_RTNORM) << "selector 9 steps by 0.05";
    const QStringList vertices = Vertices(name);
    // The original points stay at the front in their order, changed only from plain to frame
    // vertices.
    EXPECT_EQ(vertices.mid(0, 3), QStringList({"1:0,0", "1:5,5", "1:10,0"}));
    // The frame's first point, two spans of 20 points, the end point and the frame's last.
    EXPECT_EQ(Count(vertices, 2), 1 + 40 + 1 + 1);
    // The same point twice: once for the frame's first vertex and once as the start of the first
    // span. The far end repeats its point in the same way.
    EXPECT_EQ(vertices.mid(3, 2), QStringList({"2:0,0", "2:0,0"}));
    EXPECT_EQ(vertices.mid(vertices.size() - 2), QStringList({"2:10,0", "2:10,0"}));
    EXPECT_EQ(OdDb2dPolyline::cast(ZebNames::ObjectOf(name).openObject().get())->polyType(), OdDb::k2dFitCurvePoly);
    // A second fit works from the frame alone.
    ASSERT_EQ(t.PolylineConvert(api, &name, 9, 0.5), ZEB_RTNORM);
    // The earlier 43 fit points are dropped and made again. Taken as part of the frame, they would
    // give a longer list.
    EXPECT_EQ(Vertices(name), vertices);
}

TEST_F(AddOnSetsFit, TensionZeroKeepsTheFitOnTheStraightSegments)
{
    const ZebName name = Polyline({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(t.PolylineConvert(api, &name, 4, 0.0), ZEB_RTNORM);
    for (const QString& vertex : Vertices(name)) {
        const QStringList xy = vertex.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        const double x = xy[0].toDouble(), y = xy[1].toDouble();
        // The straight path runs along y = 0 to x = 10 and then up at x = 10. Each vertex, frame
        // or fit, has to lie on one of these two legs.
        EXPECT_TRUE((std::abs(y) < 1e-9 && x >= -1e-9 && x <= 10 + 1e-9) || std::abs(x - 10) < 1e-9)
            << vertex.toStdString();
    }
}

TEST_F(AddOnSetsFit, AClosedPolylineIsFittedOnceRound)
{
    const ZebName name = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    ASSERT_EQ(t.PolylineConvert(api, &name, 3, 0.5), ZEB_RTNORM);
    const QStringList vertices = Vertices(name);
    // The four corners remain as the frame, and no fifth one is added for the closing side.
    EXPECT_EQ(Count(vertices, 1), 4);
    // Four spans of twenty points; the closing span's repeat of the start is left out.
    EXPECT_EQ(Count(vertices, 2), 80);
}

TEST_F(AddOnSetsFit, ALightWeightPolylineBecomesAFittedPolylineUnderItsOwnName)
{
    OdDbPolylinePtr light = OdDbPolyline::createObject();
    light->addVertexAt(0, OdGePoint2d(0, 0));
    light->addVertexAt(1, OdGePoint2d(5, 5));
    light->addVertexAt(2, OdGePoint2d(10, 0));
    const OdDbObjectId lightId = Append(light.get());
    // Let go before the polyline is opened for write by its id below.
    light.release();
    const OdDbHandle handle = lightId.getHandle();
    // A colour given before the fit, to show that the new polyline takes over the properties of
    // the one it replaces.
    OdDbEntity::cast(lightId.openObject(OdDb::kForWrite).get())->setColorIndex(3);
    const ZebName name = ZebNames::ForObject(lightId);
    ASSERT_EQ(t.PolylineConvert(api, &name, 9, 0.5), ZEB_RTNORM);
    EXPECT_FALSE(lightId.isErased());
    EXPECT_EQ(lightId.getHandle(), handle);
    // The id now opens as the older polyline class. The cast would give null if the light-weight
    // one were still there.
    OdDb2dPolylinePtr fitted = OdDb2dPolyline::cast(lightId.openObject().get());
    ASSERT_FALSE(fitted.isNull());
    EXPECT_EQ(fitted->colorIndex(), 3);
    fitted.release();
    const QStringList vertices = Vertices(name);
    EXPECT_EQ(vertices.mid(0, 3), QStringList({"1:0,0", "1:5,5", "1:10,0"}));
    // The same sum as for the open polyline with these points: 1 + 40 + 1 + 1.
    EXPECT_EQ(Count(vertices, 2), 43);
}

TEST_F(AddOnSetsFit, AFitThatCannotBeMadeIsRefusedBeforeAnyChange)
{
    const ZebName polyline = Polyline({{0, 0}, {5, 5}, {10, 0}});
    const ZebName single = Polyline({{3, 3}});
    OdDbTextPtr text = OdDbText::createObject();
    const ZebName other = ZebNames::ForObject(Append(text.get()));
    // Taken before the refused calls, so the comparison at the end covers both tension cases.
    const QStringList before = Vertices(polyline);
    struct Case
    {
        const char* what;
        const ZebName* name;
        double tension;
    };
    const Case cases[] = {
        {"tension above 1", &polyline, 1.5},
        {"tension below 0", &polyline, -0.1},
        {"one vertex", &single, 0.5},
        {"no polyline", &other, 0.5},
        {"no name", nullptr, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.PolylineConvert(api, c.name, 4, c.tension), ZEB_RTERROR) << c.what;
    EXPECT_EQ(Vertices(polyline), before);
    // Still type 0: the refusal came before the vertex was turned into a frame vertex.
    EXPECT_EQ(Vertices(single), QStringList({"0:3,3"}));
}

// ---- LISP functions and single records ----

// Defining under two names runs in the program (the scenarios call both);
// here, what is refused before the engine is asked.
TEST_F(AddOnSetsFit, AFunctionWithoutAGlobalNameIsNotDefinedUnderEitherName)
{
    // A name of blanks counts as no name, as do null and the empty string below. The second name
    // is usable in each case, so the refusal is due to the first.
    EXPECT_EQ(t.DefunExW(api, W(" "), W("zebt-other")), ZEB_RTERROR);
    EXPECT_EQ(t.DefunCodeW(api, nullptr, W("zebt-other"), 3), ZEB_RTERROR);
    EXPECT_EQ(t.DefunCodeA(api, "", "zebt-other", 3), ZEB_RTERROR);
    EXPECT_EQ(t.EngineListW(api), nullptr);
    EXPECT_EQ(t.LoadLispW(api, W("")), ZEB_RTERROR);
}

TEST_F(AddOnSetsFit, ARecordConvertsIntoTheCallersRecordAndTheSourceStaysAsItWas)
{
    // The final 0 ends the argument list. The bytes c3 a9 are one letter in UTF-8, so a conversion
    // that went byte by byte would give a longer wide string.
    zeb_resbufA* source = t.BuildListA(api, ZEB_RTSTR, "h\xc3\xa9llo", 0);
    ASSERT_NE(source, nullptr);
    zeb_resbufW next{};
    zeb_resbufW target{};
    // The target arrives already linked. The conversion may fill in its type and value but must
    // leave this link, or the caller's chain would be cut.
    target.rbnext = &next;
    ASSERT_EQ(t.ConvertToW(api, source, &target), ZEB_RTNORM);
    EXPECT_EQ(target.restype, ZEB_RTSTR);
    EXPECT_EQ(target.rbnext, &next) << "the caller's link stays";
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(target.resval.rstring)), QString::fromUtf8("h\xc3\xa9llo"));
    EXPECT_STREQ(source->resval.rstring, "h\xc3\xa9llo");
    zeb_resbufA back{};
    ASSERT_EQ(t.ConvertToA(api, &target, &back), ZEB_RTNORM);
    EXPECT_STREQ(back.resval.rstring, "h\xc3\xa9llo");
    // The new strings are the caller's to free, once.
    EXPECT_EQ(t.FreeStringW(api, target.resval.rstring), ZEB_RTNORM);
    EXPECT_EQ(t.FreeStringA(api, back.resval.rstring), ZEB_RTNORM);
    EXPECT_EQ(t.RelRbA(api, source), ZEB_RTNORM);
    const zeb_resbufA number = [] {
        zeb_resbufA n{};
        n.restype = 62;
        n.resval.rint = 7;
        return n;
    }();
    // An integer record owns no string, so nothing has to be freed after this conversion.
    zeb_resbufW wide{};
    ASSERT_EQ(t.ConvertToW(api, &number, &wide), ZEB_RTNORM);
    EXPECT_EQ(wide.restype, 62);
    EXPECT_EQ(wide.resval.rint, 7);
    EXPECT_EQ(t.ConvertToW(api, nullptr, &wide), ZEB_RTERROR);
    EXPECT_EQ(t.ConvertToA(api, &wide, nullptr), ZEB_RTERROR);
}

} // namespace
