/*
 * Keeps a polyline as a run of DXF groups in its class section and works out vertices, segments
 * and extents from that run. Edits such as setPointAt load the list with vertices(), change an
 * entry and pass it to setVertices, while an append may skip this through appendFast and the
 * position remembered in m_place. While a group 43 holds a constant width, setVertices leaves out
 * the vertices' own widths, so a method that needs them must remove that group first. getCurvePath
 * supplies the segments and wideJoints the corners that getGeomExtents combines.
 */
#include "drawing/OdDbPolyline.h"

#include <iterator>

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbExtentsHook.h"
#include "drawing/OdError.h"
#include "drawing/OdGeBulge.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeLinearEnt3d.h"

#include <algorithm>
#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbPolyline)

namespace {

const int kOrder[] = {90, 70, 43, 38, 39, 10, 40, 41, 42, 91, 210};

// These codes are taken as vertex data wherever they stand in the section: setVertices drops or
// overwrites groups with them, so a code added here is no longer kept as a header value.
bool isVertexCode(int code)
{
    return code == 10 || code == 40 || code == 41 || code == 42 || code == 91;
}

// A vertex's value after its point: its widths, bulge or identifier.
void readVertexValue(OdDbPolyline::Vertex& vertex, const OdDxfGroup& g)
{
    // Other codes are ignored, so callers can pass whatever follows a point, including the normal
    // after the last vertex.
    switch (g.code()) {
    case 40:
        vertex.startWidth = g.toDouble();
        break;
    case 41:
        vertex.endWidth = g.toDouble();
        break;
    case 42:
        vertex.bulge = g.toDouble();
        break;
    case 91:
        vertex.identifier = OdInt32(g.toInt());
        break;
    default:
        break;
    }
}

} // namespace

void OdDbPolyline::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbCurve::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromInt32(90, 0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, 0));
}

OdDbObject::GroupOrder OdDbPolyline::groupOrder(const QString& marker) const
{
    // Each vertex is a record led by its point, the widths and bulge after.
    if (marker == QLatin1String(kMarker))
        return {kOrder, std::size(kOrder), 10, 210};
    return OdDbCurve::groupOrder(marker);
}

// A group 10 starts a new vertex, and the values after it go to that vertex until the next 10.
// Values ahead of the first point have no owner and are dropped.
std::vector<OdDbPolyline::Vertex> OdDbPolyline::vertices() const
{
    std::vector<Vertex> result;
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return result;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i) {
        const OdDxfGroup& g = list[i];
        if (g.code() == 10) {
            Vertex v;
            v.point.set(g.x(), g.y());
            result.push_back(v);
            continue;
        }
        if (!result.empty())
            readVertexValue(result.back(), g);
    }
    return result;
}

// Collects in a single pass what vertices() and the separate property getters would each scan for.
// Its results must stay equal to theirs, so a change in how one of them reads a group has to be
// repeated here.
void OdDbPolyline::getShape(Shape& shape) const
{
    // The old vector is taken out and put back after the reset so that its capacity is reused when
    // one Shape serves many polylines.
    std::vector<Vertex> room = std::move(shape.vertices);
    room.clear();
    shape = Shape();
    shape.vertices = std::move(room);
    shape.normal = OdGeVector3d::kZAxis;
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return;
    const OdDxfGroupList& list = groups();
    // The first group of each code the getters look for, as findGroup finds
    // it: outside brace blocks ({ACAD_REACTORS ...}), which the vertices
    // do not skip.
    const OdDxfGroup* flags = nullptr;
    const OdDxfGroup* elevation = nullptr;
    const OdDxfGroup* width = nullptr;
    const OdDxfGroup* normal = nullptr;
    bool inBlock = false;
    std::vector<Vertex>& result = shape.vertices;
    for (size_t i = begin; i < end; ++i) {
        const OdDxfGroup& g = list[i];
        const int code = g.code();
        // A 102 group opens a block if its text starts with a brace and closes it on a lone
        // closing brace. Inside, the header codes are passed over, so a 70 in a block is not
        // mistaken for the flags.
        if (code == 102) {
            if (!inBlock && g.toString().startsWith(QLatin1String("{")))
                inBlock = true;
            else if (inBlock && g.toString() == QLatin1String("}"))
                inBlock = false;
            continue;
        }
        if (code == 10) {
            Vertex v;
            v.point.set(g.x(), g.y());
            result.push_back(v);
            continue;
        }
        if (!inBlock) {
            if (code == 70 && !flags)
                flags = &g;
            else if (code == 38 && !elevation)
                elevation = &g;
            else if (code == 43 && !width)
                width = &g;
            else if (code == 210 && !normal)
                normal = &g;
        }
        if (!result.empty())
            readVertexValue(result.back(), g);
    }
    // As getInt16, getDouble and getNormal read them, with their defaults.
    const int bits = flags ? int(OdInt16(flags->toInt())) : 0;
    shape.closed = (bits & 1) != 0;
    shape.plinegen = (bits & 128) != 0;
    shape.elevation = elevation ? elevation->toDouble() : 0.0;
    shape.declaredConstantWidth = width ? width->toDouble() : 0.0;
    shape.normal = normalOf(normal);
}

// Replaces the vertex groups and leaves the other groups of the section, and the sections around
// it, in their order. The count in group 90 is written first, because adding that group could
// shift the indices that sectionRange then returns.
void OdDbPolyline::setVertices(const std::vector<Vertex>& vertices)
{
    assertWriteEnabled();
    putOrdered(kMarker, OdDxfGroup::fromInt32(90, OdInt32(vertices.size())), kOrder);
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return;
    OdDxfGroupList& list = groupsForWrite();
    // The vertices stand where the first one stood, or before the normal.
    size_t at = end;
    for (size_t i = begin; i < end; ++i) {
        if (isVertexCode(list[i].code()) || list[i].code() == 210) {
            at = i;
            break;
        }
    }
    // Under a constant width the widths in the list are silently dropped, so callers that want
    // them kept remove group 43 before they call.
    const bool constant = findGroup(43, kMarker) != nullptr;
    // The vertices' groups, given to put one by one.
    const auto eachGroup = [&vertices, constant](const auto& put) {
        for (const Vertex& v : vertices) {
            put(OdDxfGroup::fromPoint2d(10, v.point.x, v.point.y));
            if (!constant && (v.startWidth != 0.0 || v.endWidth != 0.0)) {
                put(OdDxfGroup::fromDouble(40, v.startWidth));
                put(OdDxfGroup::fromDouble(41, v.endWidth));
            }
            if (v.bulge != 0.0)
                put(OdDxfGroup::fromDouble(42, v.bulge));
            if (v.identifier != 0)
                put(OdDxfGroup::fromInt32(91, v.identifier));
        }
    };
    // Vertices moved (a move of a million polylines) keep the groups they
    // had, code for code: their values are put in place, with no new list.
    size_t next = at;
    bool inPlace = true;
    // Compares codes only. Two vertices with a bulge on the first give 10, 42, 10. Moving them
    // keeps that pattern, but clearing the bulge gives 10, 10, which fails at the second group and
    // leads to a rebuild.
    eachGroup([&](const OdDxfGroup& group) {
        inPlace = inPlace && next < end && list[next].code() == group.code();
        ++next;
    });
    // A shorter list can match from the start and still leave old vertices behind it, so leftover
    // vertex codes also rule out writing in place.
    for (size_t i = next; inPlace && i < end; ++i)
        inPlace = !isVertexCode(list[i].code());
    if (inPlace) {
        next = at;
        eachGroup([&](OdDxfGroup group) { list[next++] = std::move(group); });
        return;
    }
    OdDxfGroupList run;
    run.reserve(vertices.size() * 2);
    eachGroup([&run](OdDxfGroup group) { run.push_back(std::move(group)); });
    OdDxfGroupList rebuilt;
    rebuilt.reserve(list.size() - (end - begin) + run.size() + (end - begin));
    for (size_t i = 0; i < list.size(); ++i) {
        // The run goes in before the skip test, since the group at this index is often an old
        // vertex group that is about to be dropped.
        if (i == at)
            rebuilt.insert(rebuilt.end(), run.begin(), run.end());
        // The range test matters because other sections may use the same codes for values of their
        // own.
        if (i >= begin && i < end && isVertexCode(list[i].code()))
            continue;
        rebuilt.push_back(std::move(list[i]));
    }
    // The loop never reaches an insertion point at the very end of the list, so that case is
    // handled here.
    if (at == list.size())
        rebuilt.insert(rebuilt.end(), run.begin(), run.end());
    list.swap(rebuilt);
}

// Reads one vertex straight from the groups without building the list, but still walks from the
// start of the section, so calling it for each index costs quadratic time. An index past the last
// vertex throws.
OdDbPolyline::Vertex OdDbPolyline::vertexAt(unsigned int index) const
{
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        throw OdError_InvalidIndex();
    const OdDxfGroupList& list = groups();
    unsigned int seen = 0;
    for (size_t i = begin; i < end; ++i) {
        // The counter moves on at points only, because the first test short-circuits for other
        // codes.
        if (list[i].code() != 10 || seen++ != index)
            continue;
        Vertex v;
        v.point.set(list[i].x(), list[i].y());
        for (size_t k = i + 1; k < end && list[k].code() != 10; ++k) {
            const OdDxfGroup& g = list[k];
            if (g.code() == 40)
                v.startWidth = g.toDouble();
            else if (g.code() == 41)
                v.endWidth = g.toDouble();
            else if (g.code() == 42)
                v.bulge = g.toDouble();
            else if (g.code() == 91)
                v.identifier = OdInt32(g.toInt());
        }
        return v;
    }
    throw OdError_InvalidIndex();
}

unsigned int OdDbPolyline::numVerts() const
{
    // With a valid remembered place the count is known and no scan is needed.
    if (placeHolds(m_place))
        return m_place.count;
    unsigned int count = 0;
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return 0;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i)
        if (list[i].code() == 10)
            ++count;
    return count;
}

OdGePoint3d OdDbPolyline::toWorld(const OdGePoint2d& p) const
{
    return OdDbEntityUtil::ocsToWcs(OdGePoint3d(p.x, p.y, elevation()), normal());
}

// A negative width means the constant width, or 0 where there is none. An index equal to the
// vertex count appends, and a larger one throws.
void OdDbPolyline::addVertexAt(unsigned int index, const OdGePoint2d& point, double bulge, double startWidth,
                               double endWidth, OdInt32 vertexIdentifier)
{
    Vertex v;
    v.point = point;
    v.bulge = bulge;
    v.identifier = vertexIdentifier;
    // An append that leaves the other vertices' widths as they are goes in
    // place: to a polyline without a constant width, or one taking it.
    if ((placeHolds(m_place) || takePlace(m_place)) && index == m_place.count) {
        // A widthAt equal to the list's size means that there is no group 43.
        const bool declared = m_place.widthAt != m_place.size;
        if (!declared || (startWidth < 0.0 && endWidth < 0.0)) {
            // Under a constant width the vertex gets zero widths, so appendFast writes no 40 or 41
            // beside the 43.
            v.startWidth = declared ? 0.0 : std::max(startWidth, 0.0);
            v.endWidth = declared ? 0.0 : std::max(endWidth, 0.0);
            // If this fails nothing has been inserted yet, and the general path below sets the
            // widths again from the arguments.
            if (appendFast(v))
                return;
        }
    }
    std::vector<Vertex> list = vertices();
    if (index > list.size())
        throw OdError_InvalidIndex();
    const double constant = getDouble(kMarker, 43, 0.0);
    v.startWidth = startWidth < 0.0 ? constant : startWidth;
    v.endWidth = endWidth < 0.0 ? constant : endWidth;
    // Say the constant is 0.5 and the widths passed are -1 and 2. The new vertex gets 0.5 and 2,
    // and as 2 differs, the other vertices take 0.5 as their own width and group 43 goes. Without
    // that copying they would lose their width.
    if (findGroup(43, kMarker) && (v.startWidth != constant || v.endWidth != constant)) {
        // An own width ends the constant one.
        for (Vertex& other : list)
            other.startWidth = other.endWidth = constant;
        assertWriteEnabled();
        removeGroup(kMarker, 43);
    }
    list.insert(list.begin() + std::ptrdiff_t(index), v);
    setVertices(list);
}

// Tells whether a remembered place still fits the current list. The address and size catch a list
// that was swapped, copied or resized, and the groups at the remembered positions are then
// checked, because values can be replaced without changing either. The bounds are tested before
// the indexing that depends on them.
bool OdDbPolyline::placeHolds(const AppendPlace& place) const
{
    if (!place.data)
        return false;
    const OdDxfGroupList& list = groups();
    if (list.data() != place.data || list.size() != place.size || place.vertexEnd == 0
        || place.countAt >= list.size() || place.vertexEnd > list.size())
        return false;
    // What the place says is still there: the count, the end of the vertices.
    const OdDxfGroup& count = list[place.countAt];
    return count.code() == 90 && count.toInt() == qint64(place.count) && isVertexCode(list[place.vertexEnd - 1].code())
           && (place.vertexEnd == list.size() || !isVertexCode(list[place.vertexEnd].code()))
           && (place.widthAt == list.size() || list[place.widthAt].code() == 43);
}

// Scans the section once to find the count group, the constant width and the end of the vertices.
// The place is emptied first, so a failure leaves one that placeHolds rejects. A polyline with no
// vertices fails here, so its first vertex takes the general path.
bool OdDbPolyline::takePlace(AppendPlace& place) const
{
    place = AppendPlace();
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return false;
    const OdDxfGroupList& list = groups();
    AppendPlace taken;
    taken.data = list.data();
    taken.size = list.size();
    // The list's size serves as "not found" for both positions.
    taken.countAt = list.size();
    taken.widthAt = list.size();
    bool inBlock = false;
    for (size_t i = begin; i < end; ++i) {
        const int code = list[i].code();
        if (code == 102) {
            inBlock = !inBlock && list[i].toString().startsWith(QLatin1String("{"));
            continue;
        }
        if (code == 10)
            ++taken.count;
        if (isVertexCode(code))
            taken.vertexEnd = i + 1;
        else if (!inBlock && code == 90 && taken.countAt == list.size())
            taken.countAt = i;
        else if (!inBlock && code == 43 && taken.widthAt == list.size())
            taken.widthAt = i;
    }
    // The count group stands before the vertices in a list the class made or
    // read; anything else takes the long way.
    if (taken.count == 0 || taken.countAt >= taken.vertexEnd || list[taken.countAt].toInt() != qint64(taken.count))
        return false;
    place = taken;
    return true;
}

// Inserts one vertex behind the last without rewriting the others, which keeps building a long
// polyline by appending cheap. The caller must have settled the widths, as group 43 is not looked
// at here.
bool OdDbPolyline::appendFast(const Vertex& v)
{
    // The groups as setVertices writes a vertex.
    OdDxfGroup added[5];
    size_t n = 0;
    added[n++] = OdDxfGroup::fromPoint2d(10, v.point.x, v.point.y);
    if (v.startWidth != 0.0 || v.endWidth != 0.0) {
        added[n++] = OdDxfGroup::fromDouble(40, v.startWidth);
        added[n++] = OdDxfGroup::fromDouble(41, v.endWidth);
    }
    if (v.bulge != 0.0)
        added[n++] = OdDxfGroup::fromDouble(42, v.bulge);
    if (v.identifier != 0)
        added[n++] = OdDxfGroup::fromInt32(91, v.identifier);
    assertWriteEnabled();
    OdDxfGroupList& list = groupsForWrite();
    // The write may have given the object a list of its own.
    if (!placeHolds(m_place) && !takePlace(m_place))
        return false;
    list.insert(list.begin() + std::ptrdiff_t(m_place.vertexEnd), std::make_move_iterator(added),
                std::make_move_iterator(added + n));
    ++m_place.count;
    // The count stands before the insertion point, as takePlace requires, so its index is still
    // right after the insert.
    list[m_place.countAt] = OdDxfGroup::fromInt32(90, OdInt32(m_place.count));
    m_place.vertexEnd += n;
    // "Not found" is the list's size, so it has to move along with it. The test needs the old size
    // and therefore comes before the size is updated.
    if (m_place.widthAt == m_place.size)
        m_place.widthAt = list.size();
    m_place.size = list.size();
    // The insert may have reallocated the list, so the address is taken afresh.
    m_place.data = list.data();
    return true;
}

// The remembered place is dropped outright, since a new list could happen to sit at the old
// address with the same size.
void OdDbPolyline::groupsReplaced()
{
    m_place = AppendPlace();
    OdDbGroupView<OdDbCurve>::groupsReplaced();
}

void OdDbPolyline::subClose()
{
    m_place = AppendPlace();
    OdDbGroupView<OdDbCurve>::subClose();
}

void OdDbPolyline::removeVertexAt(unsigned int index)
{
    std::vector<Vertex> list = vertices();
    if (index >= list.size())
        throw OdError_InvalidIndex();
    list.erase(list.begin() + std::ptrdiff_t(index));
    setVertices(list);
}

// Without reuse the polyline ends up empty, whatever numVerts says. With reuse the first numVerts
// vertices stay, and a numVerts above the current count adds none.
void OdDbPolyline::reset(bool reuse, unsigned int numVerts)
{
    std::vector<Vertex> list = vertices();
    if (!reuse)
        list.clear();
    else if (numVerts < list.size())
        list.resize(numVerts);
    setVertices(list);
}

void OdDbPolyline::getPointAt(unsigned int index, OdGePoint3d& point) const
{
    OdGePoint2d p;
    getPointAt(index, p);
    point = toWorld(p);
}

void OdDbPolyline::getPointAt(unsigned int index, OdGePoint2d& point) const
{
    point = vertexAt(index).point;
}

void OdDbPolyline::setPointAt(unsigned int index, const OdGePoint2d& point)
{
    std::vector<Vertex> list = vertices();
    if (index >= list.size())
        throw OdError_InvalidIndex();
    list[index].point = point;
    setVertices(list);
}

double OdDbPolyline::getBulgeAt(unsigned int index) const
{
    return vertexAt(index).bulge;
}

// Going between zero and a nonzero bulge adds or removes a group 42, so setVertices then rebuilds
// the list. Other changes of the bulge are written in place.
void OdDbPolyline::setBulgeAt(unsigned int index, double bulge)
{
    std::vector<Vertex> list = vertices();
    if (index >= list.size())
        throw OdError_InvalidIndex();
    list[index].bulge = bulge;
    setVertices(list);
}

void OdDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const
{
    const Vertex v = vertexAt(index);
    // The constant width takes precedence over the vertex's own, but the index has already been
    // checked by vertexAt.
    const OdDxfGroup* constant = findGroup(43, kMarker);
    startWidth = constant ? constant->toDouble() : v.startWidth;
    endWidth = constant ? constant->toDouble() : v.endWidth;
}

void OdDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth)
{
    std::vector<Vertex> list = vertices();
    if (index >= list.size())
        throw OdError_InvalidIndex();
    assertWriteEnabled();
    // Setting one vertex's widths ends the constant width: its value is first copied to each
    // vertex, then group 43 is removed. If it stayed, setVertices would drop the widths just set.
    if (const OdDxfGroup* constant = findGroup(43, kMarker)) {
        const double w = constant->toDouble();
        for (Vertex& v : list)
            v.startWidth = v.endWidth = w;
        removeGroup(kMarker, 43);
    }
    list[index].startWidth = startWidth;
    list[index].endWidth = endWidth;
    setVertices(list);
}

OdInt32 OdDbPolyline::getVertexIdentifierAt(unsigned int index) const
{
    return vertexAt(index).identifier;
}

void OdDbPolyline::setVertexIdentifierAt(unsigned int index, OdInt32 identifier)
{
    std::vector<Vertex> list = vertices();
    if (index >= list.size())
        throw OdError_InvalidIndex();
    list[index].identifier = identifier;
    setVertices(list);
}

// Segment i runs from vertex i to the next one, wrapping to vertex 0 when closed. With 4 vertices,
// index 3 is the closing segment of a closed polyline and kEmpty on an open one. Coincident ends
// are tested before the bulge, so a zero-length segment is not reported as an arc.
OdDbPolyline::SegType OdDbPolyline::segType(unsigned int index) const
{
    const std::vector<Vertex> list = vertices();
    const unsigned int n = unsigned(list.size());
    if (index >= n)
        throw OdError_InvalidIndex();
    if (n == 1)
        return kPoint;
    if (index == n - 1 && !isClosed())
        return kEmpty;
    const Vertex& a = list[index];
    const Vertex& b = list[(index + 1) % n];
    if (a.point.isEqualTo(b.point))
        return kCoincident;
    return a.bulge != 0.0 ? kArc : kLine;
}

void OdDbPolyline::getLineSegAt(unsigned int index, OdGeLineSeg3d& line) const
{
    const SegType type = segType(index);
    // Coincident ends are accepted and give a line of no length. segType has already rejected an
    // index out of range.
    if (type != kLine && type != kCoincident)
        throw OdError(eInvalidIndex);
    OdGePoint3d a, b;
    getPointAt(index, a);
    getPointAt((index + 1) % numVerts(), b);
    line.set(a, b);
}

void OdDbPolyline::getArcSegAt(unsigned int index, OdGeCircArc3d& arc) const
{
    if (segType(index) != kArc)
        throw OdError(eInvalidIndex);
    OdGePoint3d a, b;
    getPointAt(index, a);
    getPointAt((index + 1) % numVerts(), b);
    odgeArcFromBulge(a, b, getBulgeAt(index), normal(), arc);
}

bool OdDbPolyline::isClosed() const
{
    return (getInt16(kMarker, 70) & 1) != 0;
}

void OdDbPolyline::setClosed(bool closed)
{
    const int flags = getInt16(kMarker, 70);
    // The other bits are kept: opening a polyline with flags 129 leaves 128, its linetype
    // generation.
    putInt16(kMarker, 70, closed ? (flags | 1) : (flags & ~1), kOrder);
}

bool OdDbPolyline::hasPlinegen() const
{
    return (getInt16(kMarker, 70) & 128) != 0;
}

void OdDbPolyline::setPlinegen(bool plinegen)
{
    const int flags = getInt16(kMarker, 70);
    putInt16(kMarker, 70, plinegen ? (flags | 128) : (flags & ~128), kOrder);
}

double OdDbPolyline::elevation() const
{
    return getDouble(kMarker, 38);
}

void OdDbPolyline::setElevation(double elevation)
{
    putOptionalDouble(kMarker, 38, elevation, 0.0, kOrder);
}

double OdDbPolyline::thickness() const
{
    return getDouble(kMarker, 39);
}

void OdDbPolyline::setThickness(double thickness)
{
    putOptionalDouble(kMarker, 39, thickness, 0.0, kOrder);
}

OdGeVector3d OdDbPolyline::normal() const
{
    return getNormal(kMarker);
}

void OdDbPolyline::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    putNormal(kMarker, normal, kOrder);
}

double OdDbPolyline::declaredConstantWidth() const
{
    const OdDxfGroup* constant = findGroup(43, kMarker);
    return constant ? constant->toDouble() : 0.0;
}

OdResult OdDbPolyline::getConstantWidth(double& width) const
{
    if (const OdDxfGroup* constant = findGroup(43, kMarker)) {
        width = constant->toDouble();
        return eOk;
    }
    const std::vector<Vertex> list = vertices();
    if (list.empty())
        return eNotApplicable;
    const double w = list.front().startWidth;
    // On an open polyline the last vertex starts no segment, so its widths do not count. An open
    // polyline with a single vertex therefore reports that vertex's start width.
    const size_t segments = isClosed() ? list.size() : list.size() - 1;
    for (size_t i = 0; i < segments; ++i)
        if (list[i].startWidth != w || list[i].endWidth != w)
            return eNotApplicable;
    width = w;
    return eOk;
}

void OdDbPolyline::setConstantWidth(double width)
{
    std::vector<Vertex> list = vertices();
    assertWriteEnabled();
    for (Vertex& v : list)
        v.startWidth = v.endWidth = 0.0;
    // Group 43 must be in place before setVertices runs, so that the vertices are written without
    // widths.
    putDouble(kMarker, 43, width, kOrder);
    setVertices(list);
}

bool OdDbPolyline::hasBulges() const
{
    for (const Vertex& v : vertices())
        if (v.bulge != 0.0)
            return true;
    return false;
}

bool OdDbPolyline::hasWidth() const
{
    if (getDouble(kMarker, 43, 0.0) != 0.0)
        return true;
    for (const Vertex& v : vertices())
        if (v.startWidth != 0.0 || v.endWidth != 0.0)
            return true;
    return false;
}

// Appends exactly one piece per segment, in vertex order, and getGeomExtents counts on this to
// pair piece i with vertex i. Fewer than two vertices give no path.
bool OdDbPolyline::getCurvePath(OdDbCurvePath& path) const
{
    const std::vector<Vertex> list = vertices();
    const size_t n = list.size();
    if (n < 2)
        return false;
    const OdGeVector3d nrm = normal();
    const bool closed = isClosed();
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const OdGePoint3d a = toWorld(list[i].point);
        const OdGePoint3d b = toWorld(list[(i + 1) % n].point);
        auto arc = std::make_unique<OdGeCircArc3d>();
        // A segment with a bulge for which no arc can be made becomes a straight line, so the
        // number of pieces stays right.
        if (list[i].bulge != 0.0 && odgeArcFromBulge(a, b, list[i].bulge, nrm, *arc))
            path.appendPiece(std::move(arc));
        else
            path.appendPiece(std::make_unique<OdGeLineSeg3d>(a, b));
    }
    path.setClosed(closed);
    path.setPlane(OdGePlane(toWorld(list.front().point), nrm));
    return true;
}

namespace {

// Where the lines through a0 along da and through b0 along db cross; false
// where they run (nearly) parallel.
bool crossing(const OdGePoint2d& a0, const OdGeVector2d& da, const OdGePoint2d& b0, const OdGeVector2d& db,
              OdGePoint2d& at)
{
    const double cross = da.x * db.y - da.y * db.x;
    // The cross product grows with both lengths, so the limit is scaled by them and in effect
    // bounds the sine of the angle. A direction of zero length also ends here, before the
    // division.
    if (std::abs(cross) <= 1e-12 * da.length() * db.length())
        return false;
    const OdGeVector2d d = b0 - a0;
    // For a0 (0, 1), da (10, 0), b0 (9, 0) and db (0, 10), cross is 100 and d is (9, -1), so t is
    // 90 / 100 = 0.9 and the lines meet at (9, 1).
    const double t = (d.x * db.y - d.y * db.x) / cross;
    at = a0 + da * t;
    return true;
}

} // namespace

// Finds, for each vertex between two straight segments, where the edges of their bands meet on the
// left and right. The result has one entry per vertex. The widths are read from the list alone, so
// a constant width must be copied into it beforehand.
std::vector<OdDbPolyline::Joint> OdDbPolyline::wideJoints(const std::vector<Vertex>& list, bool closed)
{
    const size_t n = list.size();
    std::vector<Joint> joints(n);
    if (n < 3 && !(closed && n >= 2))
        return joints;
    for (size_t i = 0; i < n; ++i) {
        if (!closed && (i == 0 || i + 1 == n))
            continue;
        const Vertex& before = list[(i + n - 1) % n];
        const Vertex& here = list[i];
        const Vertex& after = list[(i + 1) % n];
        if (before.bulge != 0.0 || here.bulge != 0.0)
            continue;
        const double endHalf = before.endWidth / 2.0, startHalf = here.startWidth / 2.0;
        if (endHalf <= 0.0 && startHalf <= 0.0)
            continue;
        const OdGeVector2d in = here.point - before.point, out = after.point - here.point;
        if (in.length() <= 0.0 || out.length() <= 0.0)
            continue;
        // Unit vectors a quarter turn counterclockwise from each direction, so side 1 is the left
        // edge and side -1 the right.
        const OdGeVector2d inLeft = OdGeVector2d(-in.y, in.x) / in.length();
        const OdGeVector2d outLeft = OdGeVector2d(-out.y, out.x) / out.length();
        // Each side: the incoming band's edge from its start to its end
        // against the outgoing one's from its start to its end.
        const double beforeHalf = before.startWidth / 2.0, afterHalf = here.endWidth / 2.0;
        Joint joint;
        bool ok = true;
        // Take (0, 0), (10, 0), (10, 10) with width 2. At the middle vertex the left edges y = 1
        // and x = 9 meet at (9, 1), and the right edges y = -1 and x = 11 at (11, -1).
        for (int side : {1, -1}) {
            const OdGePoint2d a0 = before.point + inLeft * (side * beforeHalf);
            const OdGePoint2d a1 = here.point + inLeft * (side * endHalf);
            const OdGePoint2d b0 = here.point + outLeft * (side * startHalf);
            const OdGePoint2d b1 = after.point + outLeft * (side * afterHalf);
            OdGePoint2d at;
            // Near a reversal the edges meet very far out, so a corner more than ten times the
            // larger half width from the vertex is refused. Here that is 10 units for a width of
            // 2. One failing side leaves the whole joint unmitred.
            if (!crossing(a0, a1 - a0, b0, b1 - b0, at)
                || (at - here.point).length() > 10.0 * std::max(endHalf, startHalf)) {
                ok = false;
                break;
            }
            (side > 0 ? joint.left : joint.right) = at;
        }
        joint.mitred = ok;
        joints[i] = joint;
    }
    return joints;
}

// Starts from the centre line and then widens the box for band edges, mitred corners and
// thickness. An extents hook that answers replaces all of this.
OdResult OdDbPolyline::getGeomExtents(OdGeExtents3d& extents) const
{
    OdResult hooked = eOk;
    if (odDbExtentsFromHook(this, extents, hooked))
        return hooked;
    extents = OdGeExtents3d();
    const std::vector<Vertex> list = vertices();
    if (list.empty())
        return eInvalidExtents;
    OdDbCurvePath path;
    if (getCurvePath(path))
        extents = path.extents();
    else
        extents.addPoint(toWorld(list.front().point));
    // Wide segments: the band's edges, half the width to either side.
    const double constant = getDouble(kMarker, 43, 0.0);
    const OdGeVector3d nrm = normal();
    for (size_t i = 0; i < path.numPieces(); ++i) {
        const Vertex& v = list[i];
        const double startHalf = (constant != 0.0 ? constant : v.startWidth) / 2.0;
        const double endHalf = (constant != 0.0 ? constant : v.endWidth) / 2.0;
        if (startHalf == 0.0 && endHalf == 0.0)
            continue;
        const OdGeCurve3d& piece = path.piece(i);
        if (piece.type() == OdGeCurve3d::kCircArc) {
            const auto& arc = static_cast<const OdGeCircArc3d&>(piece);
            // Uses the larger half width along the whole arc, so a tapering arc may get a box
            // somewhat too large but not too small. Radius 5 with widths 2 and 4 gives arcs of
            // radius 7 and 3. The inner radius stops at 0 when the band is wider than the arc
            // allows.
            const double half = std::max(startHalf, endHalf);
            for (double r : {arc.radius() + half, std::max(arc.radius() - half, 0.0)}) {
                OdGeCircArc3d band(arc);
                band.setRadius(r);
                extents.addExt(band.extents());
            }
            continue;
        }
        const OdGePoint3d a = piece.startPoint(), b = piece.endPoint();
        const OdGeVector3d across = nrm.crossProduct(b - a).normal();
        extents.addPoint(a + across * startHalf).addPoint(a - across * startHalf);
        extents.addPoint(b + across * endHalf).addPoint(b - across * endHalf);
    }
    // Mitred corners can lie beyond the ends of both bands, so they are added separately.
    // wideJoints does not know of the constant width, which is why it is copied into the list
    // here.
    std::vector<Vertex> widths = list;
    if (constant != 0.0)
        for (Vertex& v : widths)
            v.startWidth = v.endWidth = constant;
    for (const Joint& joint : wideJoints(widths, isClosed()))
        if (joint.mitred)
            extents.addPoint(toWorld(joint.left)).addPoint(toWorld(joint.right));
    const double t = thickness();
    // The box is stretched along the normal last, so that the wide edges and corners are extruded
    // as well.
    if (t != 0.0)
        extents.expandBy(normal() * t);
    return eOk;
}

OdResult OdDbPolyline::transformBy(const OdGeMatrix3d& transform)
{
    // Only numbers and points change, as a rule: on the packed groups.
    OdResult packed = eOk;
    // When this returns true, packed already holds the result. The qualified name makes the
    // callback run this class's version, not an override.
    if (this->changePackedGroups([&] { return OdDbPolyline::transformBy(transform); }, packed))
        return packed;
    const OdGeVector3d oldNormal = normal();
    OdGeVector3d n;
    bool mirrored = false;
    if (!OdDbEntityUtil::transformNormal(transform, oldNormal, n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    double scale = 1.0;
    const bool uniform = OdDbEntityUtil::uniformScale(transform, scale);
    std::vector<Vertex> list = vertices();
    if (!uniform) {
        // A stretched arc is no longer circular and a bulge cannot describe it. This return comes
        // before anything is written, so the polyline is unchanged.
        for (const Vertex& v : list)
            if (v.bulge != 0.0)
                return eCannotTransformByNonUniformScalingMatrix;
        // Widths follow the change of area within the plane.
        OdGeVector3d xAxis, yAxis;
        OdGeMatrix3d::planeAxes(oldNormal, xAxis, yAxis);
        // Scaling the plane by 2 and 8 along its axes multiplies area by 16, so widths grow by the
        // square root, 4.
        scale = std::sqrt((transform * xAxis).crossProduct(transform * yAxis).length());
    }
    assertWriteEnabled();
    double elev = elevation();
    bool first = true;
    for (Vertex& v : list) {
        const OdGePoint3d world = transform * OdDbEntityUtil::ocsToWcs(OdGePoint3d(v.point.x, v.point.y, elev), oldNormal);
        const OdGePoint3d local = OdDbEntityUtil::wcsToOcs(world, n);
        v.point.set(local.x, local.y);
        if (first) {
            elev = local.z;
            first = false;
        }
        // A bulge's sign gives the turning direction as seen along the normal, and mirroring
        // reverses it.
        if (mirrored)
            v.bulge = -v.bulge;
        v.startWidth *= scale;
        v.endWidth *= scale;
    }
    // With no vertex to take the elevation from, the plane's own origin is carried through
    // instead.
    if (list.empty())
        elev = OdDbEntityUtil::wcsToOcs(transform * OdDbEntityUtil::ocsToWcs(OdGePoint3d(0, 0, elev), oldNormal), n).z;
    const double t = thickness();
    // The new points are coordinates in the plane of the new normal, so normal, elevation and
    // vertices have to be written together.
    putNormal(kMarker, n, kOrder);
    setElevation(elev);
    // setVertices drops the scaled vertex widths while group 43 exists, so the constant width has
    // to be scaled by itself.
    if (const OdDxfGroup* constant = findGroup(43, kMarker))
        putDouble(kMarker, 43, constant->toDouble() * scale, kOrder);
    // Only the part of the transformed normal along the new one counts: doubling along the normal
    // turns a thickness of 3 into 6, and an opposite direction makes it negative.
    if (t != 0.0)
        setThickness(t * (transform * oldNormal).dotProduct(n));
    setVertices(list);
    return eOk;
}
