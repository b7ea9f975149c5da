// A lightweight polyline grown a vertex at a time: an append goes in place,
// without a walk of the vertices before it, and must leave exactly the
// groups that writing the whole vertex list at once leaves, whatever the
// polyline held before (a constant width, a normal and extended data after
// the vertices, a count its file got wrong) and whatever changed the list
// between two appends (an insert, a removal, a whole new list as undo and
// reading give).

#include "DbTestSupport.h"

#include "drawing/OdDbPolyline.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Vertex = OdDbPolyline::Vertex;

Vertex V(double x, double y, double bulge = 0.0, double startWidth = 0.0, double endWidth = 0.0, OdInt32 id = 0)
{
    Vertex v;
    v.point.set(x, y);
    v.bulge = bulge;
    v.startWidth = startWidth;
    v.endWidth = endWidth;
    v.identifier = id;
    return v;
}

std::string differences(const OdDxfGroupList& expected, const OdDxfGroupList& actual)
{
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QString e = i < expected.size() ? DbTest::describe(expected[i]) : QStringLiteral("nothing");
        const QString a = i < actual.size() ? DbTest::describe(actual[i]) : QStringLiteral("nothing");
        if (e != a)
            return "group " + std::to_string(i) + ": expected " + e.toStdString() + ", got " + a.toStdString();
    }
    return std::string();
}

// What a polyline holds before the vertices are appended to it.
struct Start
{
    const char* name;
    std::function<void(OdDbPolyline&)> make;
};

void withNormalAndXData(OdDbPolyline& p)
{
    p.setNormal(OdGeVector3d(0, 0, -1));
    p.setElevation(2.5);
    OdDxfGroupList& list = p.groupsForWrite();
    list.push_back(OdDxfGroup::fromString(1001, QStringLiteral("ACAD")));
    list.push_back(OdDxfGroup::fromString(1000, QStringLiteral("kept")));
}

TEST(DbPolylineAppendTest, AppendsLeaveTheGroupsThatTheWholeListLeaves)
{
    const std::vector<Vertex> added = {V(0, 0), V(1, 0, 0.5), V(2, 1, 0, 0.0, 0.0, 7), V(3, 1, -0.25, 0.0, 0.0, 9),
                                       V(4, 4)};
    const Start starts[] = {
        {"empty", [](OdDbPolyline&) {}},
        {"one vertex", [](OdDbPolyline& p) { p.setVertices({V(-1, -1)}); }},
        {"constant width", [](OdDbPolyline& p) {
             p.setVertices({V(-1, -1), V(-2, -1)});
             p.setConstantWidth(0.75);
         }},
        {"normal and extended data", [](OdDbPolyline& p) {
             p.setVertices({V(-1, -1, 0.3)});
             withNormalAndXData(p);
         }},
    };
    for (const Start& start : starts) {
        OdDbPolylinePtr grown = OdDbPolyline::createObject();
        OdDbPolylinePtr whole = OdDbPolyline::createObject();
        start.make(*grown);
        start.make(*whole);
        std::vector<Vertex> all = whole->vertices();
        for (const Vertex& v : added) {
            grown->addVertexAt(grown->numVerts(), v.point, v.bulge, -1.0, -1.0, v.identifier);
            all.push_back(v);
            EXPECT_EQ(grown->numVerts(), all.size()) << start.name;
        }
        whole->setVertices(all);
        EXPECT_EQ(differences(whole->groups(), grown->groups()), "") << start.name;
    }
}

TEST(DbPolylineAppendTest, OwnWidthsAndChangesBetweenAppendsKeepEveryVertexInPlace)
{
    OdDbPolylinePtr p = OdDbPolyline::createObject();
    p->setVertices({V(0, 0), V(1, 0)});
    p->setConstantWidth(0.5);
    // An own width ends the constant one: every vertex takes it as its own.
    p->addVertexAt(2, OdGePoint2d(2, 0), 0.0, 1.0, 2.0);
    p->addVertexAt(3, OdGePoint2d(3, 0));
    // An insert and a removal in between, then appends again.
    p->addVertexAt(1, OdGePoint2d(0.5, 0.5), 0.1);
    p->addVertexAt(p->numVerts(), OdGePoint2d(4, 0), 0.0, 0.25, 0.0);
    p->removeVertexAt(0);
    p->addVertexAt(p->numVerts(), OdGePoint2d(5, 0), 0.2);

    OdDbPolylinePtr expected = OdDbPolyline::createObject();
    expected->setVertices({V(0.5, 0.5, 0.1), V(1, 0, 0, 0.5, 0.5), V(2, 0, 0, 1.0, 2.0), V(3, 0),
                           V(4, 0, 0, 0.25, 0.0), V(5, 0, 0.2)});
    EXPECT_EQ(differences(expected->groups(), p->groups()), "");
    EXPECT_EQ(p->numVerts(), 6u);
}

TEST(DbPolylineAppendTest, AWholeNewListOrAWrongCountIsNeverTakenForTheOneAppendedTo)
{
    OdDbPolylinePtr p = OdDbPolyline::createObject();
    p->setVertices({V(0, 0), V(1, 0), V(2, 0)});
    p->addVertexAt(3, OdGePoint2d(3, 0));
    // As undo and reading do: the list replaced whole, here by one of the
    // same length with the vertices laid out otherwise (a bulge and a
    // normal, two vertices fewer).
    OdDbPolylinePtr other = OdDbPolyline::createObject();
    other->setVertices({V(0, 0, 0.5), V(9, 9)});
    other->setNormal(OdGeVector3d(0, 0, -1));
    ASSERT_EQ(other->groups().size(), p->groups().size());
    p->setGroups(other->groups());
    EXPECT_EQ(p->numVerts(), 2u);
    p->addVertexAt(2, OdGePoint2d(10, 10));
    OdDbPolylinePtr expected = OdDbPolyline::createObject();
    expected->setVertices({V(0, 0, 0.5), V(9, 9), V(10, 10)});
    expected->setNormal(OdGeVector3d(0, 0, -1));
    EXPECT_EQ(differences(expected->groups(), p->groups()), "");

    // A file's count that says 2 for three vertices: the vertices count.
    OdDxfGroupList groups = p->groups();
    for (OdDxfGroup& g : groups)
        if (g.code() == 90)
            g = OdDxfGroup::fromInt32(90, 2);
    p->setGroups(groups);
    EXPECT_EQ(p->numVerts(), 3u);
    p->addVertexAt(3, OdGePoint2d(11, 11));
    EXPECT_EQ(p->numVerts(), 4u);
    EXPECT_EQ(p->vertices().back().point, OdGePoint2d(11, 11));
    for (const OdDxfGroup& g : p->groups()) {
        if (g.code() == 90) {
            EXPECT_EQ(g.toInt(), 4);
        }
    }
    EXPECT_THROW(p->addVertexAt(6, OdGePoint2d(0, 0)), OdError);
}

} // namespace
