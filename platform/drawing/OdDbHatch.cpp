/*
 * Keeps a hatch as a list of DXF groups and reads or edits its geometry straight in that list.
 * parse() walks the hatch's section and gives a Layout of indices: the loop count, the range of
 * each loop and the groups of each element. Readers turn these into points, curves or pattern
 * lines; writers insert, erase or replace groups at them. The indices hold only until the list
 * changes its length, so a Layout is made afresh in each call that needs one. Points are (x, y) in
 * the hatch's plane and reach world coordinates through its normal and elevation.
 */
#include "drawing/OdDbHatch.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbSpline.h"
#include "drawing/OdError.h"
#include "drawing/OdGeBulge.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeEllipArc3d.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGeNurbCurve3d.h"
#include "drawing/OdGePlane.h"

#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbHatch)

namespace {

// The order of the group codes within the section, handed to every put call. composeDefaultGroups
// writes its groups in the same order, without 52, 41, 77, 78 and 47, so a change here has to be
// made there too.
const int kOrder[] = {10, 210, 2, 70, 71, 91, 75, 76, 52, 41, 77, 78, 47, 98};

enum ElementKind { kVertex, kLineEdge, kArcEdge, kEllipseEdge, kSplineEdge, kSeed, kPatternLine };

// One element of the loops: the indices of its groups in file order.
struct Element
{
    ElementKind kind;
    // Index of the loop the element belongs to, or -1 for seeds and pattern lines, which therefore
    // never match a loop when elements are picked by it.
    int loop;
    // For vertices, lines, arcs and ellipses the place in this vector tells what a group is: an
    // arc has 10, 40, 50, 51, 73 and an ellipse 10, 11, 40, 50, 51, 73. edgeCurve and Mover count
    // on these places. Splines and pattern lines vary in length and are told apart by group code
    // instead.
    std::vector<size_t> groups;
};

struct LoopInfo
{
    int flags = 0;
    bool polyline = false;
    // Stays true for a polyline loop that has no 73 group. Loops of edges do not use it.
    bool closed = true;
    // The range [begin, end) runs from the loop's 92 group to just past its source objects, so
    // erasing it takes out the whole loop.
    size_t begin = 0;
    size_t end = 0;
};

// Where everything is in the hatch's section.
struct Layout
{
    // Set only when every loop the 91 group announces was read. While it is false, loops and
    // elements may be half filled and loopsEnd is still 0.
    bool ok = false;
    size_t countIndex = 0; // the 91 group
    size_t loopsEnd = 0;   // after the last loop
    std::vector<LoopInfo> loops;
    std::vector<Element> elements;
};

class Reader
{
public:
    Reader(const OdDxfGroupList& list, size_t at, size_t end) : m_list(list), m_at(at), m_end(end) {}

    bool is(int code) const { return m_at < m_end && m_list[m_at].code() == code; }
    int codeAt(size_t offset) const
    {
        // Past the end the answer is -1, which matches none of the codes asked for, so looking
        // ahead needs no check of its own.
        return m_at + offset < m_end ? m_list[m_at + offset].code() : -1;
    }
    // Steps over the current group if it has that code and notes its index in into. On any other
    // code, or at the end, it returns false and stays where it is, so an optional group can be
    // taken without asking first.
    bool take(int code, std::vector<size_t>* into = nullptr)
    {
        if (!is(code))
            return false;
        if (into)
            into->push_back(m_at);
        ++m_at;
        return true;
    }
    // Reads the current group without a check of the end; call it only after is() has said yes.
    int64_t value() const { return m_list[m_at].toInt(); }
    size_t at() const { return m_at; }

private:
    const OdDxfGroupList& m_list;
    size_t m_at;
    size_t m_end;
};

// A spline edge's groups. Its fit data begins with a 97 (writers of R2010
// and later write "97 0" where there are no fit points); a 97 after the
// loop's last edge may instead be the count of the loop's source objects,
// which is told by what follows it.
bool readSpline(Reader& r, std::vector<size_t>& groups, bool lastEdge)
{
    if (!r.is(94))
        return false;
    // The 94 group has been checked; 73 and 74 may be missing, since the results of these calls
    // are not looked at.
    r.take(94, &groups);
    r.take(73, &groups);
    r.take(74, &groups);
    if (!r.is(95))
        return false;
    const int64_t knots = r.value();
    r.take(95, &groups);
    if (!r.is(96))
        return false;
    const int64_t points = r.value();
    r.take(96, &groups);
    // The knots must all be there: one group too few fails the edge, and with it the whole parse,
    // because the start of the next edge would no longer be known.
    for (int64_t k = 0; k < knots; ++k)
        if (!r.take(40, &groups))
            return false;
    for (int64_t k = 0; k < points; ++k) {
        if (!r.take(10, &groups))
            return false;
        // The weight is optional for each point. splineEdge later drops the weights unless there
        // is one for every point.
        r.take(42, &groups);
    }
    if (r.is(97)) {
        const int64_t fit = r.value();
        // The group that would follow if this 97 counted fit points, one place beyond them. With
        // "97 0" that is the very next group, with "97 2" the third one on.
        const int next = fit >= 0 ? r.codeAt(size_t(fit) + 1) : -1;
        const bool fitPoints = fit > 0 && r.codeAt(1) == 11;
        // Before another edge a 97 can only be fit data. After the last edge it is taken as such
        // if an 11 follows it, or if a tangent or a further 97 stands after the counted groups. So
        // in "97 0, 97 0" the first belongs to the spline and the second counts the sources, while
        // a lone "97 1, 330" is left for parse().
        if (!lastEdge || fitPoints || next == 12 || next == 13 || next == 97) {
            r.take(97, &groups);
            for (int64_t k = 0; k < fit; ++k)
                if (!r.take(11, &groups))
                    return false;
        }
    }
    // Tangents, which older writers give without the fit data's count.
    r.take(12, &groups);
    r.take(13, &groups);
    return true;
}

// Reads the section [begin, end) in file order without changing the list. Anything unexpected in
// the loops returns early with ok false, since the position of all that follows would be a guess;
// callers must look at ok before they trust the indices.
Layout parse(const OdDxfGroupList& list, size_t begin, size_t end)
{
    Layout layout;
    size_t at = begin;
    // The groups before the loop count are header values and are skipped. A section without a 91
    // group gives a layout that is not ok.
    while (at < end && list[at].code() != 91)
        ++at;
    if (at == end)
        return layout;
    layout.countIndex = at;
    const int64_t loops = list[at].toInt();
    Reader r(list, at + 1, end);
    for (int64_t loop = 0; loop < loops; ++loop) {
        LoopInfo info;
        info.begin = r.at();
        if (!r.is(92))
            return layout;
        info.flags = int(r.value());
        info.polyline = (info.flags & OdDbHatch::kPolyline) != 0;
        r.take(92);
        if (info.polyline) {
            bool hasBulge = false;
            // 72 and 73 are optional in a polyline loop, but the vertex count in 93 is not.
            if (r.is(72)) {
                hasBulge = r.value() != 0;
                r.take(72);
            }
            if (r.is(73)) {
                info.closed = r.value() != 0;
                r.take(73);
            }
            if (!r.is(93))
                return layout;
            const int64_t count = r.value();
            r.take(93);
            for (int64_t k = 0; k < count; ++k) {
                Element e{kVertex, int(loop), {}};
                if (!r.take(10, &e.groups))
                    return layout;
                // A 42 is taken even where 72 announced no bulges, and may be missing where it
                // did. A vertex therefore has one group or two, and readers take a bulge of 0 when
                // the second is not there.
                if (hasBulge || r.is(42))
                    r.take(42, &e.groups);
                layout.elements.push_back(std::move(e));
            }
        } else {
            if (!r.is(93))
                return layout;
            const int64_t count = r.value();
            r.take(93);
            for (int64_t k = 0; k < count; ++k) {
                // In a loop of edges each 72 opens an edge and gives its type, unlike in a
                // polyline loop, where the same code tells whether there are bulges.
                if (!r.is(72))
                    return layout;
                const int64_t type = r.value();
                r.take(72);
                Element e{kLineEdge, int(loop), {}};
                bool ok = true;
                switch (type) {
                case 1:
                    // The && chain stops at the first group that is missing or out of order, so an
                    // edge is kept only with its full set of groups in their fixed places.
                    ok = r.take(10, &e.groups) && r.take(11, &e.groups);
                    break;
                case 2:
                    e.kind = kArcEdge;
                    ok = r.take(10, &e.groups) && r.take(40, &e.groups) && r.take(50, &e.groups)
                         && r.take(51, &e.groups) && r.take(73, &e.groups);
                    break;
                case 3:
                    e.kind = kEllipseEdge;
                    ok = r.take(10, &e.groups) && r.take(11, &e.groups) && r.take(40, &e.groups)
                         && r.take(50, &e.groups) && r.take(51, &e.groups) && r.take(73, &e.groups);
                    break;
                case 4:
                    e.kind = kSplineEdge;
                    // Only the last edge can be followed by the loop's source count, which uses
                    // the same code 97 as the spline's fit data.
                    ok = readSpline(r, e.groups, k + 1 == count);
                    break;
                default:
                    ok = false;
                }
                if (!ok)
                    return layout;
                layout.elements.push_back(std::move(e));
            }
        }
        // The source objects become no elements, but stepping over them here keeps them inside the
        // loop's range. If fewer 330 groups follow than were counted, reading goes on with the
        // next group.
        if (r.is(97)) {
            const int64_t sources = r.value();
            r.take(97);
            for (int64_t k = 0; k < sources && r.is(330); ++k)
                r.take(330);
        }
        info.end = r.at();
        layout.loops.push_back(info);
    }
    layout.loopsEnd = r.at();
    // Pattern definition lines and seed points after the loops.
    size_t i = layout.loopsEnd;
    while (i < end) {
        const int code = list[i].code();
        if (code == 53) {
            // A 53 opens a pattern line, and the run of groups directly after it belongs to that
            // line; the first group of another code ends it.
            Element e{kPatternLine, -1, {i}};
            ++i;
            while (i < end && (list[i].code() == 43 || list[i].code() == 44 || list[i].code() == 45
                               || list[i].code() == 46 || list[i].code() == 79 || list[i].code() == 49))
                e.groups.push_back(i++);
            layout.elements.push_back(std::move(e));
            continue;
        }
        if (code == 98) {
            const int64_t seeds = list[i].toInt();
            ++i;
            // Takes only the 10 groups that directly follow the count, so a count set too high
            // does not swallow later groups.
            for (int64_t k = 0; k < seeds && i < end && list[i].code() == 10; ++k)
                layout.elements.push_back({kSeed, -1, {i++}});
            continue;
        }
        // Groups of no interest here, such as the pattern's angle and scale or the gradient, are
        // passed over; after the loops nothing can make the parse fail.
        ++i;
    }
    layout.ok = true;
    return layout;
}

OdGeVector3d vectorOf(const OdDxfGroup& g)
{
    return OdGeVector3d(g.x(), g.y(), 0.0);
}

// The arc's direction of travel and its angles as seen counter-clockwise:
// clockwise edges keep their angles mirrored.
void geometricAngles(double start, double end, bool ccw, double& from, double& to)
{
    // An edge stored clockwise from 30 to 90 degrees really runs from -30 to -90. Applying the
    // same sign change again gives back the stored angles, which moveCurvedEdge uses when it
    // writes them.
    from = ccw ? start : -start;
    to = ccw ? end : -end;
}

// The hatch's plane: points of its groups are (x, y) there at the elevation.
struct Plane
{
    OdGeVector3d normal;
    double elevation;

    OdGePoint3d world(const OdDxfGroup& g) const
    {
        // The group holds only x and y; the elevation gives the third coordinate before the point
        // is turned out of the hatch's plane.
        return OdDbEntityUtil::ocsToWcs(OdGePoint3d(g.x(), g.y(), elevation), normal);
    }
};

void appendPolylineLoop(const OdDxfGroupList& list, const std::vector<const Element*>& vertices, bool closed,
                        const Plane& plane, OdDbCurvePath& path)
{
    const size_t count = vertices.size();
    if (count < 2)
        return;
    // Four vertices make four segments when closed, the last running from vertex 3 back to vertex
    // 0 by way of the modulo below, and three segments when open.
    const size_t segments = closed ? count : count - 1;
    for (size_t i = 0; i < segments; ++i) {
        const Element& a = *vertices[i];
        const Element& b = *vertices[(i + 1) % count];
        const OdGePoint3d pa = plane.world(list[a.groups[0]]), pb = plane.world(list[b.groups[0]]);
        // The bulge belongs to the segment that starts at its vertex; that of the last vertex
        // matters only in a closed loop.
        const double bulge = a.groups.size() > 1 ? list[a.groups[1]].toDouble() : 0.0;
        auto arc = std::make_unique<OdGeCircArc3d>();
        // A bulge from which no arc can be made falls back to the straight segment, so the loop
        // keeps a piece between each pair of neighbours.
        if (bulge != 0.0 && odgeArcFromBulge(pa, pb, bulge, plane.normal, *arc))
            path.appendPiece(std::move(arc));
        else
            path.appendPiece(std::make_unique<OdGeLineSeg3d>(pa, pb));
    }
}

// The counter-clockwise range of an arc or elliptical edge in radians.
void edgeRange(const OdDxfGroup& start, const OdDxfGroup& end, const OdDxfGroup& ccw, double& from, double& to)
{
    geometricAngles(OdDbEntityUtil::toRadians(start.toDouble()), OdDbEntityUtil::toRadians(end.toDouble()),
                    ccw.toInt() != 0, from, to);
    // A clockwise edge runs downwards after mirroring, so its ends change places: stored 30 to 90
    // becomes -30 to -90 and then the range -90 to -30.
    if (ccw.toInt() == 0)
        std::swap(from, to);
    // The end is lifted above the start: 270 to 90 becomes 270 to 450, half a turn. Equal angles
    // become a full turn, and 0 to 360 stays as it is because exactly one turn passes the check
    // below.
    while (to <= from)
        to += 2.0 * M_PI;
    if (to - from > 2.0 * M_PI)
        to -= 2.0 * M_PI;
}

std::unique_ptr<OdGeCurve3d> splineEdge(const OdDxfGroupList& list, const Element& e, const Plane& plane)
{
    int degree = 0;
    bool rational = false;
    std::vector<double> knots, weights;
    std::vector<OdGePoint3d> points, fitPoints;
    OdGeVector3d startTangent, endTangent;
    // The groups are told apart by code because their number differs from spline to spline. Points
    // and tangents are brought to world coordinates here, but tangents are directions and get no
    // elevation.
    for (size_t k : e.groups) {
        const OdDxfGroup& g = list[k];
        switch (g.code()) {
        case 94:
            degree = int(g.toInt());
            break;
        case 73:
            rational = g.toInt() != 0;
            break;
        case 40:
            knots.push_back(g.toDouble());
            break;
        case 10:
            points.push_back(plane.world(g));
            break;
        case 42:
            weights.push_back(g.toDouble());
            break;
        case 11:
            fitPoints.push_back(plane.world(g));
            break;
        case 12:
            startTangent = OdDbEntityUtil::ocsToWcs(vectorOf(g), plane.normal);
            break;
        case 13:
            endTangent = OdDbEntityUtil::ocsToWcs(vectorOf(g), plane.normal);
            break;
        default:
            break;
        }
    }
    // Weights count only if the edge says it is rational and has one for each control point;
    // otherwise the curve is built without them.
    if (!rational || weights.size() != points.size())
        weights.clear();
    auto curve = std::make_unique<OdGeNurbCurve3d>();
    // An edge some writers give by its fit points alone.
    if (points.empty() && fitPoints.size() >= 2)
        return OdDbSpline::curveThroughFitPoints(fitPoints, startTangent, endTangent, *curve) ? std::move(curve)
                                                                                            : nullptr;
    if (!curve->set(degree, knots, points, weights))
        return nullptr;
    return curve;
}

// One edge of a loop of edges in world coordinates; null when it makes no
// curve.
std::unique_ptr<OdGeCurve3d> edgeCurve(const OdDxfGroupList& list, const Element& e, const Plane& plane)
{
    // The places g[0], g[1] and so on follow the order in which parse() took the groups of each
    // kind.
    const auto& g = e.groups;
    const OdGeVector3d& n = plane.normal;
    switch (e.kind) {
    case kLineEdge:
        return std::make_unique<OdGeLineSeg3d>(plane.world(list[g[0]]), plane.world(list[g[1]]));
    case kArcEdge: {
        double from = 0.0, to = 0.0;
        // The angles are measured from the x axis of the hatch's plane, which is the reference
        // direction handed to the arc below.
        edgeRange(list[g[2]], list[g[3]], list[g[4]], from, to);
        return std::make_unique<OdGeCircArc3d>(plane.world(list[g[0]]), n, OdDbEntityUtil::ocsDirection(0.0, n),
                                               list[g[1]].toDouble(), from, to);
    }
    case kEllipseEdge: {
        const OdGeVector3d major = OdDbEntityUtil::ocsToWcs(vectorOf(list[g[1]]), n);
        const double ratio = list[g[2]].toDouble();
        // Without a major axis there is no direction to divide out below. Written as !(ratio >
        // 0.0), the test also refuses a ratio that is not a number.
        if (major.isZeroLength() || !(ratio > 0.0))
            return nullptr;
        double from = 0.0, to = 0.0;
        edgeRange(list[g[3]], list[g[4]], list[g[5]], from, to);
        const double r = major.length();
        // The stored major axis gives both direction and radius. The minor direction is the normal
        // crossed with it, and its radius is the major one times the ratio: a major axis of length
        // 10 and a ratio of 0.5 give 10 and 5.
        return std::make_unique<OdGeEllipArc3d>(plane.world(list[g[0]]), major / r, n.crossProduct(major / r), r,
                                                r * ratio, from, to);
    }
    case kSplineEdge:
        return splineEdge(list, e, plane);
    default:
        return nullptr;
    }
}

// Carries the groups of a hatch's elements through a transformation.
struct Mover
{
    // Refers to the caller's matrix, so a Mover must not outlive it. The old normal and elevation
    // are copies: they stay usable after the hatch's own groups have been overwritten.
    const OdGeMatrix3d& transform;
    OdGeVector3d oldNormal;
    OdGeVector3d newNormal;
    double oldElevation;
    bool mirrored;
    double scale;

    OdDxfGroup point(const OdDxfGroup& g) const
    {
        // Out of the old plane into the world, through the transformation, and back into the new
        // plane. The resulting z is dropped, as it is the new elevation, which transformBy works
        // out once for the whole hatch.
        const OdGePoint3d p = OdDbEntityUtil::wcsToOcs(
            transform * OdDbEntityUtil::ocsToWcs(OdGePoint3d(g.x(), g.y(), oldElevation), oldNormal), newNormal);
        return OdDxfGroup::fromPoint2d(g.code(), p.x, p.y);
    }
    OdDxfGroup vector(const OdDxfGroup& g) const
    {
        // As for points but without the elevation, because a direction has no position.
        const OdGeVector3d v =
            OdDbEntityUtil::wcsToOcs(transform * OdDbEntityUtil::ocsToWcs(vectorOf(g), oldNormal), newNormal);
        return OdDxfGroup::fromPoint2d(g.code(), v.x, v.y);
    }
    double angle(double radians) const
    {
        // The angle is carried as a direction in the plane and measured again against the x axis
        // of the new plane, which may differ from the old one even without a rotation in the
        // plane.
        const OdGeVector3d v = transform * OdDbEntityUtil::ocsDirection(radians, oldNormal);
        return OdDbEntityUtil::ocsAngle(v, newNormal);
    }
    void move(OdDxfGroupList& list, const Element& e) const;
    void moveCurvedEdge(OdDxfGroupList& list, const Element& e) const;
    void movePatternLine(OdDxfGroupList& list, const Element& e) const;
};

void Mover::move(OdDxfGroupList& list, const Element& e) const
{
    const auto& g = e.groups;
    switch (e.kind) {
    case kVertex:
        list[g[0]] = point(list[g[0]]);
        // The sign of a bulge tells to which side the arc bends, and a mirror image bends to the
        // other side.
        if (mirrored && g.size() > 1)
            list[g[1]] = OdDxfGroup::fromDouble(42, -list[g[1]].toDouble());
        break;
    case kSeed:
        list[g[0]] = point(list[g[0]]);
        break;
    case kLineEdge:
        list[g[0]] = point(list[g[0]]);
        list[g[1]] = point(list[g[1]]);
        break;
    case kArcEdge:
    case kEllipseEdge:
        moveCurvedEdge(list, e);
        break;
    case kSplineEdge:
        // Knots and weights stay as they are: moving the control points alone moves a spline
        // exactly, even under a scale that is not uniform.
        for (size_t k : g) {
            const int code = list[k].code();
            if (code == 10 || code == 11)
                list[k] = point(list[k]);
            else if (code == 12 || code == 13)
                list[k] = vector(list[k]);
        }
        break;
    case kPatternLine:
        movePatternLine(list, e);
        break;
    }
}

void Mover::moveCurvedEdge(OdDxfGroupList& list, const Element& e) const
{
    const auto& g = e.groups;
    const bool ellipse = e.kind == kEllipseEdge;
    // The 50, 51 and 73 groups stand one place later in an ellipse, after its ratio.
    const size_t angles = ellipse ? 3 : 2;
    const bool ccw = list[g[angles + 2]].toInt() != 0;
    double from = 0.0, to = 0.0;
    geometricAngles(OdDbEntityUtil::toRadians(list[g[angles]].toDouble()),
                    OdDbEntityUtil::toRadians(list[g[angles + 1]].toDouble()), ccw, from, to);
    list[g[0]] = point(list[g[0]]);
    if (ellipse) {
        // Parameters keep their place on the turned axes; a mirror runs
        // them backwards.
        list[g[1]] = vector(list[g[1]]);
        // Together with the change of direction below, this leaves the stored parameters of an
        // ellipse as they were: 0 to 90 counter-clockwise becomes 0 to -90 and is written as 0 to
        // 90 clockwise. The ratio needs no change, since transformBy lets ellipses through only
        // under a uniform scale.
        if (mirrored) {
            from = -from;
            to = -to;
        }
    } else {
        list[g[1]] = OdDxfGroup::fromDouble(40, list[g[1]].toDouble() * scale);
        from = angle(from);
        to = angle(to);
    }
    // A mirror image runs the other way round; clockwise edges keep their
    // angles mirrored.
    const bool nowCcw = ccw != mirrored;
    // Start and end are not swapped; only sign and direction change. An arc from 0 to 90 mirrored
    // in the y axis, with the normal kept, runs from 180 to 90. It is written clockwise as -180 to
    // -90, which edgeRange reads back as 90 to 180.
    list[g[angles]] = OdDxfGroup::fromDouble(50, OdDbEntityUtil::toDegrees(nowCcw ? from : -from));
    list[g[angles + 1]] = OdDxfGroup::fromDouble(51, OdDbEntityUtil::toDegrees(nowCcw ? to : -to));
    list[g[angles + 2]] = OdDxfGroup::fromInteger(73, list[g[angles + 2]].kind(), nowCcw ? 1 : 0);
}

void Mover::movePatternLine(OdDxfGroupList& list, const Element& e) const
{
    const auto& g = e.groups;
    for (size_t k = 0; k < g.size(); ++k) {
        OdDxfGroup& grp = list[g[k]];
        const int code = grp.code();
        if (code == 53) {
            grp = OdDxfGroup::fromDouble(53, OdDbEntityUtil::toDegrees(angle(OdDbEntityUtil::toRadians(grp.toDouble()))));
        } else if ((code == 43 || code == 45) && k + 1 < g.size()) {
            // x and y of the base point (43/44) or of the offset (45/46).
            const OdDxfGroup xy = OdDxfGroup::fromPoint2d(code, grp.toDouble(), list[g[k + 1]].toDouble());
            const OdDxfGroup moved = code == 43 ? point(xy) : vector(xy);
            grp = OdDxfGroup::fromDouble(code, moved.x());
            list[g[k + 1]] = OdDxfGroup::fromDouble(code + 1, moved.y());
            ++k;
        } else if (code == 49) {
            // Dashes are lengths along the line and take the scale only.
            grp = OdDxfGroup::fromDouble(49, grp.toDouble() * scale);
        }
    }
}

} // namespace

void OdDbHatch::composeDefaultGroups(OdDxfGroupList& groups) const
{
    // The base class's groups come first, then the marker that opens this class's section, by
    // which the getters and putters find it. The result is a solid hatch without loops.
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(210, 0.0, 0.0, 1.0));
    groups.push_back(OdDxfGroup::fromString(2, QStringLiteral("SOLID")));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 1));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInt32(91, 0));
    groups.push_back(OdDxfGroup::fromInteger(75, OdDxfGroup::Kind::Int16, kNormal));
    groups.push_back(OdDxfGroup::fromInteger(76, OdDxfGroup::Kind::Int16, kPreDefined));
    groups.push_back(OdDxfGroup::fromInt32(98, 0));
}

OdString OdDbHatch::patternName() const
{
    return getString(kMarker, 2);
}

OdDbHatch::HatchPatternType OdDbHatch::patternType() const
{
    const int t = getInt16(kMarker, 76, kPreDefined);
    // A stored number outside the enumeration reads as predefined, so callers never see a value
    // that is not in it.
    return t >= kUserDefined && t <= kCustomDefined ? HatchPatternType(t) : kPreDefined;
}

bool OdDbHatch::isSolidFill() const
{
    return getInt16(kMarker, 70) != 0;
}

void OdDbHatch::setPattern(HatchPatternType type, const OdString& name)
{
    assertWriteEnabled();
    // The name alone decides whether the hatch is solid, in any case of letters; "Solid" counts
    // too.
    const bool solid = name.qString().compare(QLatin1String("SOLID"), Qt::CaseInsensitive) == 0;
    putString(kMarker, 2, name, kOrder);
    putInt16(kMarker, 70, solid ? 1 : 0, kOrder);
    putInt16(kMarker, 76, type, kOrder);
    if (solid) {
        // The pattern's groups stand after the loops, where loops have none.
        size_t begin = 0, end = 0;
        if (!sectionRange(kMarker, begin, end))
            return;
        // Parsed after the puts above, because its indices hold only while the list keeps its
        // length.
        const Layout layout = parse(groups(), begin, end);
        if (!layout.ok)
            return;
        OdDxfGroupList& list = groupsForWrite();
        // Goes backwards so that an erase does not shift the entries still to be looked at. Seeds
        // and gradient groups are kept.
        for (size_t i = end; i-- > layout.loopsEnd;) {
            const int code = list[i].code();
            if (code == 52 || code == 41 || code == 77 || code == 78 || code == 53 || code == 43 || code == 44
                || code == 45 || code == 46 || code == 79 || code == 49)
                list.erase(list.begin() + std::ptrdiff_t(i));
        }
        return;
    }
    // The pattern's groups follow the pattern type, after the loops.
    size_t begin = 0, end = 0;
    // A 52 group means that the pattern's groups are there already, and their values are kept when
    // only the name or type changes.
    if (findGroup(52, kMarker) || !sectionRange(kMarker, begin, end))
        return;
    const Layout layout = parse(groups(), begin, end);
    if (!layout.ok)
        return;
    OdDxfGroupList& list = groupsForWrite();
    size_t at = layout.loopsEnd;
    while (at < end && (list[at].code() == 75 || list[at].code() == 76))
        ++at;
    // Angle 0 and scale 1 to start with, so that the pattern draws as defined until
    // setPatternAngle or setPatternScale changes them.
    const OdDxfGroup pattern[] = {OdDxfGroup::fromDouble(52, 0.0), OdDxfGroup::fromDouble(41, 1.0),
                                  OdDxfGroup::fromInteger(77, OdDxfGroup::Kind::Int16, 0),
                                  OdDxfGroup::fromInteger(78, OdDxfGroup::Kind::Int16, 0)};
    list.insert(list.begin() + std::ptrdiff_t(at), std::begin(pattern), std::end(pattern));
}

double OdDbHatch::patternAngle() const
{
    return getAngle(kMarker, 52);
}

void OdDbHatch::setPatternAngle(double angle)
{
    // A solid fill has no pattern groups, and writing an angle would bring one back; the call is
    // ignored without an error.
    if (isSolidFill())
        return;
    putDouble(kMarker, 52, OdDbEntityUtil::toDegrees(OdDbEntityUtil::normalizeAngle(angle)), kOrder);
}

double OdDbHatch::patternScale() const
{
    return getDouble(kMarker, 41, 1.0);
}

void OdDbHatch::setPatternScale(double scale)
{
    // Also refuses a value that is not a number. The check comes before the one for solid fill, so
    // a bad scale throws there too.
    if (!(scale > 0.0))
        throw OdError(eInvalidInput);
    if (isSolidFill())
        return;
    putDouble(kMarker, 41, scale, kOrder);
}

OdDbHatch::HatchStyle OdDbHatch::hatchStyle() const
{
    const int s = getInt16(kMarker, 75);
    return s >= kNormal && s <= kIgnore ? HatchStyle(s) : kNormal;
}

void OdDbHatch::setHatchStyle(HatchStyle style)
{
    putInt16(kMarker, 75, style, kOrder);
}

bool OdDbHatch::associative() const
{
    return getInt16(kMarker, 71) != 0;
}

void OdDbHatch::setAssociative(bool associative)
{
    putInt16(kMarker, 71, associative ? 1 : 0, kOrder);
}

double OdDbHatch::elevation() const
{
    return getPoint3d(kMarker, 10).z;
}

void OdDbHatch::setElevation(double elevation)
{
    // The 10 group before the loops carries nothing but the elevation; its x and y are written as
    // 0.
    putPoint(kMarker, 10, OdGePoint3d(0.0, 0.0, elevation), kOrder);
}

OdGeVector3d OdDbHatch::normal() const
{
    return getNormal(kMarker);
}

void OdDbHatch::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    // Stored at unit length. The loops keep their (x, y) values, so a new normal turns the whole
    // hatch in space; transformBy is the call that recomputes them.
    putVector(kMarker, 210, normal.normal(), kOrder);
}

OdGePoint3d OdDbHatch::toWorld(double x, double y) const
{
    return OdDbEntityUtil::ocsToWcs(OdGePoint3d(x, y, elevation()), normal());
}

int OdDbHatch::numLoops() const
{
    // The count as the 91 group states it, without reading the loops; loopTypeAt can still throw
    // for an index below it if they do not parse.
    return getInt32(kMarker, 91);
}

OdInt32 OdDbHatch::loopTypeAt(int loopIndex) const
{
    size_t begin = 0, end = 0;
    if (loopIndex < 0 || !sectionRange(kMarker, begin, end))
        throw OdError_InvalidIndex();
    const Layout layout = parse(groups(), begin, end);
    if (!layout.ok || loopIndex >= int(layout.loops.size()))
        throw OdError_InvalidIndex();
    return layout.loops[size_t(loopIndex)].flags;
}

void OdDbHatch::getLoopAt(int loopIndex, OdInt32& loopType, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const
{
    size_t begin = 0, end = 0;
    if (loopIndex < 0 || !sectionRange(kMarker, begin, end))
        throw OdError_InvalidIndex();
    const OdDxfGroupList& list = groups();
    const Layout layout = parse(list, begin, end);
    if (!layout.ok || loopIndex >= int(layout.loops.size()))
        throw OdError_InvalidIndex();
    const LoopInfo& loop = layout.loops[size_t(loopIndex)];
    // A loop of edges has no vertex list to give; getLoopPaths serves both sorts. The output
    // arguments are not touched before this check has passed.
    if (!loop.polyline)
        throw OdError(eNotApplicable);
    loopType = loop.flags;
    vertices.clear();
    bulges.clear();
    for (const Element& e : layout.elements) {
        if (e.loop != loopIndex || e.kind != kVertex)
            continue;
        const OdDxfGroup& p = list[e.groups[0]];
        vertices.append(OdGePoint2d(p.x(), p.y()));
        // One bulge for each vertex, 0 where none is stored, so both arrays have the same length.
        bulges.append(e.groups.size() > 1 ? list[e.groups[1]].toDouble() : 0.0);
    }
}

void OdDbHatch::appendLoop(OdInt32 loopType, const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges)
{
    // Bulges are given for all vertices or not at all.
    if (vertices.size() < 2 || (!bulges.isEmpty() && bulges.size() != vertices.size()))
        throw OdError(eInvalidInput);
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        throw OdError(eInvalidInput);
    const Layout layout = parse(groups(), begin, end);
    if (!layout.ok)
        throw OdError(eInvalidInput);
    // If any bulge is not 0, a 42 is written for every vertex: 0, 0.5, 0 gives three. If all are 0
    // they are left out and 72 says so.
    bool hasBulge = false;
    for (double b : bulges)
        hasBulge = hasBulge || b != 0.0;
    OdDxfGroupList run;
    // The polyline flag is added whatever the caller passed, because parse() reads the groups
    // below as vertices only with it set. The loop is always written as closed.
    run.push_back(OdDxfGroup::fromInt32(92, loopType | kPolyline));
    run.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, hasBulge ? 1 : 0));
    run.push_back(OdDxfGroup::fromInteger(73, OdDxfGroup::Kind::Int16, 1));
    run.push_back(OdDxfGroup::fromInt32(93, OdInt32(vertices.size())));
    for (unsigned i = 0; i < vertices.size(); ++i) {
        run.push_back(OdDxfGroup::fromPoint2d(10, vertices[i].x, vertices[i].y));
        if (hasBulge)
            run.push_back(OdDxfGroup::fromDouble(42, bulges[i]));
    }
    run.push_back(OdDxfGroup::fromInt32(97, 0));
    assertWriteEnabled();
    OdDxfGroupList& list = groupsForWrite();
    // The new loop goes behind the last one. The 91 group stands before the loops, so its index is
    // still right after the insertion.
    list.insert(list.begin() + std::ptrdiff_t(layout.loopsEnd), run.begin(), run.end());
    list[layout.countIndex] = OdDxfGroup::fromInt32(91, OdInt32(layout.loops.size() + 1));
}

void OdDbHatch::removeLoopAt(int loopIndex)
{
    size_t begin = 0, end = 0;
    if (loopIndex < 0 || !sectionRange(kMarker, begin, end))
        throw OdError_InvalidIndex();
    const Layout layout = parse(groups(), begin, end);
    if (!layout.ok || loopIndex >= int(layout.loops.size()))
        throw OdError_InvalidIndex();
    assertWriteEnabled();
    OdDxfGroupList& list = groupsForWrite();
    const LoopInfo& loop = layout.loops[size_t(loopIndex)];
    // Takes the loop's source objects with it. Later loops move down by one index, and the count,
    // which stands before the loops, keeps its place in the list.
    list.erase(list.begin() + std::ptrdiff_t(loop.begin), list.begin() + std::ptrdiff_t(loop.end));
    list[layout.countIndex] = OdDxfGroup::fromInt32(91, OdInt32(layout.loops.size() - 1));
}

int OdDbHatch::numSeedPoints() const
{
    return getInt32(kMarker, 98);
}

OdGePoint2d OdDbHatch::getSeedPointAt(int index) const
{
    size_t begin = 0, end = 0;
    if (index < 0 || !sectionRange(kMarker, begin, end))
        throw OdError_InvalidIndex();
    const OdDxfGroupList& list = groups();
    // No check of ok is needed: seeds are collected only after all loops were read, so a failed
    // parse has none and ends in the exception below.
    const Layout layout = parse(list, begin, end);
    int seen = 0;
    for (const Element& e : layout.elements) {
        // The kind is tested first, so seen counts seeds alone.
        if (e.kind == kSeed && seen++ == index)
            return OdGePoint2d(list[e.groups[0]].x(), list[e.groups[0]].y());
    }
    throw OdError_InvalidIndex();
}

bool OdDbHatch::getLoopPaths(std::vector<OdDbCurvePath>& loops, std::vector<OdInt32>* flags) const
{
    loops.clear();
    if (flags)
        flags->clear();
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return false;
    const OdDxfGroupList& list = groups();
    const Layout layout = parse(list, begin, end);
    if (!layout.ok)
        return false;
    const Plane plane{normal(), elevation()};
    for (size_t l = 0; l < layout.loops.size(); ++l) {
        // Pointers into layout.elements, which is complete and no longer grows, so they stay
        // valid.
        std::vector<const Element*> elements;
        for (const Element& e : layout.elements)
            if (e.loop == int(l))
                elements.push_back(&e);
        OdDbCurvePath loop;
        if (layout.loops[l].polyline) {
            appendPolylineLoop(list, elements, layout.loops[l].closed, plane, loop);
        } else {
            for (const Element* e : elements)
                if (std::unique_ptr<OdGeCurve3d> curve = edgeCurve(list, *e, plane))
                    loop.appendPiece(std::move(curve));
        }
        // Added even if it has no pieces, so that the positions in loops and flags match the loop
        // indices.
        loops.push_back(std::move(loop));
        if (flags)
            flags->push_back(layout.loops[l].flags);
    }
    return true;
}

std::vector<OdDbHatch::PatternLine> OdDbHatch::patternLines() const
{
    std::vector<PatternLine> lines;
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return lines;
    const OdDxfGroupList& list = groups();
    const Layout layout = parse(list, begin, end);
    if (!layout.ok)
        return lines;
    for (const Element& e : layout.elements) {
        if (e.kind != kPatternLine)
            continue;
        // Angles are turned into radians; base, offset and dashes are given as stored.
        PatternLine line;
        for (size_t k : e.groups) {
            const OdDxfGroup& g = list[k];
            switch (g.code()) {
            case 53:
                line.angle = OdDbEntityUtil::toRadians(g.toDouble());
                break;
            case 43:
                line.base.x = g.toDouble();
                break;
            case 44:
                line.base.y = g.toDouble();
                break;
            case 45:
                line.offset.x = g.toDouble();
                break;
            case 46:
                line.offset.y = g.toDouble();
                break;
            case 49:
                line.dashes.push_back(g.toDouble());
                break;
            default:
                break;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool OdDbHatch::getGradient(Gradient& gradient) const
{
    gradient = Gradient();
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return false;
    const OdDxfGroupList& list = groups();
    bool on = false;
    bool inColours = false;
    // Scans the section directly and does without parse(), so a gradient can be read even where
    // the loops cannot.
    for (size_t i = begin; i < end; ++i) {
        const OdDxfGroup& g = list[i];
        switch (g.code()) {
        case 450:
            on = g.toInt() != 0;
            break;
        case 452:
            gradient.oneColour = g.toInt() != 0;
            break;
        case 453:
            inColours = true;
            break;
        case 460:
            gradient.angle = g.toDouble();
            break;
        case 461:
            gradient.shift = g.toDouble();
            break;
        case 462:
            gradient.tint = g.toDouble();
            break;
        case 463:
            // Each colour opens with its place; its palette colour and true
            // colour follow.
            if (inColours)
                gradient.colours.emplace_back();
            break;
        case 63:
            // A palette index does not replace a true colour set before it, while a 421 overwrites
            // what a 63 gave, so the true colour wins in either order.
            if (inColours && !gradient.colours.empty() && !gradient.colours.back().isByColor())
                gradient.colours.back().setColorIndex(OdInt16(g.toInt()));
            break;
        case 421:
            if (inColours && !gradient.colours.empty()) {
                // Red is the highest of the three bytes: 0xFF8000 gives 255, 128, 0.
                const int64_t rgb = g.toInt();
                gradient.colours.back().setRGB(OdUInt8((rgb >> 16) & 0xFF), OdUInt8((rgb >> 8) & 0xFF),
                                               OdUInt8(rgb & 0xFF));
            }
            break;
        case 470:
            gradient.name = g.toString();
            break;
        default:
            break;
        }
    }
    if (!std::isfinite(gradient.angle))
        gradient.angle = 0.0;
    // The other fields may be filled in even when this is false, for instance when the gradient is
    // switched off.
    return on && !gradient.colours.empty();
}

bool OdDbHatch::getCurvePath(OdDbCurvePath& path) const
{
    std::vector<OdDbCurvePath> loops;
    if (!getLoopPaths(loops))
        return false;
    for (OdDbCurvePath& loop : loops)
        if (!loop.isEmpty())
            path.appendPath(std::move(loop));
    if (path.isEmpty())
        return false;
    path.setPlane(OdGePlane(toWorld(0.0, 0.0), normal()));
    return true;
}

OdResult OdDbHatch::getGeomExtents(OdGeExtents3d& extents) const
{
    OdDbCurvePath path;
    extents = OdGeExtents3d();
    if (!getCurvePath(path))
        return eInvalidExtents;
    // The extents come from the loops alone; seeds and pattern lines do not count. A hatch whose
    // loops give no curve has none.
    extents = path.extents();
    return extents.isValidExtents() ? eOk : eInvalidExtents;
}

OdResult OdDbHatch::transformBy(const OdGeMatrix3d& transform)
{
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return eInvalidInput;
    const Layout layout = parse(groups(), begin, end);
    if (!layout.ok)
        return eInvalidInput;
    // Every check that can refuse the transformation comes before the first write, so a refused
    // hatch is left unchanged.
    Mover mover{transform, normal(), OdGeVector3d(), elevation(), false, 1.0};
    if (!OdDbEntityUtil::transformNormal(transform, mover.oldNormal, mover.newNormal, mover.mirrored))
        return eCannotTransformByNonOrthoMatrix;
    if (!OdDbEntityUtil::uniformScale(transform, mover.scale)) {
        const OdDxfGroupList& list = groups();
        for (const Element& e : layout.elements) {
            // Stretched unevenly, a circular arc is no longer one, and an ellipse's axes may cease
            // to be perpendicular. Straight segments and splines can follow, so only curved
            // vertices, arcs and ellipses stand in the way.
            const bool curved = e.kind == kArcEdge || e.kind == kEllipseEdge
                                || (e.kind == kVertex && e.groups.size() > 1 && list[e.groups[1]].toDouble() != 0.0);
            if (curved)
                return eCannotTransformByNonUniformScalingMatrix;
        }
        OdGeVector3d xAxis, yAxis;
        OdGeMatrix3d::planeAxes(mover.oldNormal, xAxis, yAxis);
        // One scale must serve for pattern and dashes, so the root of the change in area within
        // the plane is taken: 2 along x and 8 along y give an area factor of 16 and a scale of 4.
        mover.scale = std::sqrt((transform * xAxis).crossProduct(transform * yAxis).length());
    }
    const double newElevation = OdDbEntityUtil::wcsToOcs(
        transform * OdDbEntityUtil::ocsToWcs(OdGePoint3d(0, 0, mover.oldElevation), mover.oldNormal), mover.newNormal).z;
    assertWriteEnabled();
    OdDxfGroupList& list = groupsForWrite();
    // Each group is replaced in its place and none is added or removed, so the layout's indices
    // hold throughout. The puts on the normal and the pattern come after this loop.
    for (const Element& e : layout.elements)
        mover.move(list, e);
    putVector(kMarker, 210, mover.newNormal, kOrder);
    putPoint(kMarker, 10, OdGePoint3d(0.0, 0.0, newElevation), kOrder);
    if (!isSolidFill()) {
        // The angle is measured from the old normal kept in mover, although the hatch already has
        // its new one.
        setPatternAngle(mover.angle(patternAngle()));
        putDouble(kMarker, 41, patternScale() * mover.scale, kOrder);
    }
    return eOk;
}

OdResult OdDbHatch::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    plane.set(toWorld(0.0, 0.0), normal());
    planarity = OdDb::kPlanar;
    return eOk;
}
