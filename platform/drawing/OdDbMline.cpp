/*
 * Stores a multiline as DXF groups and derives its geometry from the vertex points, group 11.
 * setVertices() is the one writer of the per-vertex run: it works out directions and miters with
 * framesOf() and distances with elementOffsets(). The setters of scale, justification, normal and
 * closing therefore write their own group first and then pass the unchanged vertices through
 * setVertices(), so that the stored offsets follow. getCurvePath() repeats the same calculation
 * for the element lines instead of reading the stored directions and offsets, and the extents come
 * from that path.
 */
#include "drawing/OdDbMline.h"

#include "drawing/OdDbClassList.h"
#include "drawing/OdDbCurvePath.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdError.h"
#include "drawing/OdGeLinearEnt3d.h"
#include "drawing/OdGePlane.h"

#include <cmath>

ODDB_DEFINE_MEMBERS(OdDbMline)

namespace {

// The order of the single groups in the section, handed to each put call here. It is the order
// composeDefaultGroups() writes them in; the vertex codes are missing because setVertices()
// splices them in as one run.
const int kOrder[] = {2, 340, 40, 70, 71, 72, 73, 10, 210};

// Bits of group 71. setVertices() derives the first from the vertex list, setClosedMline() sets
// the second.
enum MlineFlags { kHasVertices = 1, kClosed = 2 };

bool isVertexCode(int code)
{
    // 42 is not written by setVertices(), yet it counts as part of the run, so that a 42 already
    // among the vertex groups is matched along with them.
    return code == 11 || code == 12 || code == 13 || code == 74 || code == 41 || code == 75 || code == 42;
}

// What one vertex needs to place the element lines; framesOf() makes one for each vertex, at the
// same index.
struct Frame
{
    OdGeVector3d direction;
    OdGeVector3d miter;
};

// Direction of the segment from each vertex and the miter there: the
// bisector of the turn, across the line.
std::vector<Frame> framesOf(const std::vector<OdGePoint3d>& points, const OdGeVector3d& normal, bool closed)
{
    const size_t n = points.size();
    std::vector<Frame> frames(n);
    // The modulo lets the last vertex of a closed line point to the first. Two equal points have
    // no direction, and the x axis stands in for it.
    auto segment = [&](size_t i) {
        const OdGeVector3d d = points[(i + 1) % n] - points[i];
        return d.isZeroLength() ? OdGeVector3d::kXAxis : d.normal();
    };
    for (size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        // No segment starts at the last vertex of an open line, so it takes the direction of the
        // segment that ends there. A single vertex gets the x axis.
        const OdGeVector3d out = n < 2 ? OdGeVector3d::kXAxis : (last && !closed ? segment(i - 1) : segment(i));
        // The first vertex of an open line has no segment before it: with both directions equal,
        // its miter is square to the first segment.
        const OdGeVector3d in = i == 0 ? (closed && n > 1 ? segment(n - 1) : out) : segment(i - 1);
        // The sum of two unit directions bisects the turn. Coming along (1,0,0) and leaving along
        // (0,1,0) with the normal up gives (1,1,0), turned by the cross product to (-1,1,0).
        OdGeVector3d miter = normal.crossProduct(in + out);
        // The directions cancel out where the line turns straight back; the miter is then square
        // to the outgoing segment.
        if (miter.isZeroLength())
            miter = normal.crossProduct(out);
        frames[i] = {out, miter.normal()};
    }
    return frames;
}

} // namespace

// An open multiline without vertices at scale 1. The element count 2 in group 73 agrees with the
// two offsets elementOffsets() returns.
void OdDbMline::composeDefaultGroups(OdDxfGroupList& groups) const
{
    OdDbEntity::composeDefaultGroups(groups);
    groups.push_back(OdDxfGroup::fromString(100, QString::fromLatin1(kMarker)));
    groups.push_back(OdDxfGroup::fromString(2, QStringLiteral("Standard")));
    groups.push_back(OdDxfGroup::fromHandle(340, 0));
    groups.push_back(OdDxfGroup::fromDouble(40, 1.0));
    groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, Mline::kZero));
    groups.push_back(OdDxfGroup::fromInteger(71, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInteger(72, OdDxfGroup::Kind::Int16, 0));
    groups.push_back(OdDxfGroup::fromInteger(73, OdDxfGroup::Kind::Int16, 2));
    groups.push_back(OdDxfGroup::fromPoint(10, 0.0, 0.0, 0.0));
    groups.push_back(OdDxfGroup::fromPoint(210, 0.0, 0.0, 1.0));
}

OdString OdDbMline::styleName() const
{
    return getString(kMarker, 2, OdString("Standard"));
}

OdDbObjectId OdDbMline::style() const
{
    // The handle wins over the name. Only when it is null and there is a database is the name
    // looked up in the style dictionary.
    const OdDbObjectId id = getObjectId(kMarker, 340);
    OdDbDatabase* db = database();
    if (!id.isNull() || !db)
        return id;
    OdDbDictionaryPtr styles = OdDbDictionary::cast(db->getMLStyleDictionaryId().openObject());
    return styles.isNull() ? OdDbObjectId() : styles->getAt(styleName());
}

void OdDbMline::setStyle(const OdDbObjectId& styleId)
{
    // The dictionary is that of the id's own database, so the style can be set before the entity
    // itself belongs to one.
    OdDbDatabase* db = styleId.database();
    OdDbDictionaryPtr styles = db ? OdDbDictionary::cast(db->getMLStyleDictionaryId().openObject()) : OdDbDictionaryPtr();
    const OdString name = styles.isNull() ? OdString() : styles->nameAt(styleId);
    if (name.isEmpty())
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    // Name and handle are written together, because styleName() reads the one and style() the
    // other.
    putString(kMarker, 2, name, kOrder);
    putOrdered(kMarker, OdDxfGroup::fromHandle(340, styleId.getHandle().value()), kOrder);
}

void OdDbMline::subSetDatabaseDefaults(OdDbDatabase* db)
{
    const OdDbObjectId current = db->getCMLSTYLE();
    if (!current.isNull())
        setStyle(current);
    const double s = db->getCMLSCALE();
    // A zero scale is ignored, and an equal one would rewrite the vertices for nothing.
    if (s != 0.0 && s != scale())
        setScale(s);
}

double OdDbMline::scale() const
{
    return getDouble(kMarker, 40, 1.0);
}

void OdDbMline::setScale(double scale)
{
    assertWriteEnabled();
    putDouble(kMarker, 40, scale, kOrder);
    // The offsets stored at the vertices contain the scale and have to be worked out again.
    setVertices(vertices());
}

Mline::MlineJustification OdDbMline::justification() const
{
    const int j = getInt16(kMarker, 70, Mline::kZero);
    // A value outside 0 to 2 in the groups reads as kZero.
    return j >= Mline::kTop && j <= Mline::kBottom ? Mline::MlineJustification(j) : Mline::kZero;
}

void OdDbMline::setJustification(Mline::MlineJustification justification)
{
    assertWriteEnabled();
    putInt16(kMarker, 70, justification, kOrder);
    setVertices(vertices());
}

OdGeVector3d OdDbMline::normal() const
{
    return getNormal(kMarker);
}

void OdDbMline::setNormal(const OdGeVector3d& normal)
{
    if (normal.isZeroLength())
        throw OdError(eInvalidInput);
    assertWriteEnabled();
    // Kept at unit length, since framesOf() and the miter division take cross products with it.
    putVector(kMarker, 210, normal.normal(), kOrder);
    setVertices(vertices());
}

bool OdDbMline::closedMline() const
{
    return (getInt16(kMarker, 71) & kClosed) != 0;
}

void OdDbMline::setClosedMline(bool closed)
{
    assertWriteEnabled();
    const int flags = getInt16(kMarker, 71);
    // The other bits are kept: flags 1 become 3 on closing and 1 again on opening.
    putInt16(kMarker, 71, closed ? flags | kClosed : flags & ~kClosed, kOrder);
    // Closing changes the miters at the first and the last vertex.
    setVertices(vertices());
}

std::vector<OdGePoint3d> OdDbMline::vertices() const
{
    std::vector<OdGePoint3d> points;
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return points;
    const OdDxfGroupList& list = groups();
    for (size_t i = begin; i < end; ++i)
        if (list[i].code() == 11)
            points.emplace_back(list[i].x(), list[i].y(), list[i].z());
    return points;
}

// Distances from the vertex line, positive towards the normal crossed with the direction. At scale
// 20 they are 0 and -20 for kTop, 10 and -10 for kZero, 20 and 0 for kBottom.
std::vector<double> OdDbMline::elementOffsets() const
{
    const double s = scale();
    switch (justification()) {
    case Mline::kTop:
        return {0.0, -s};
    case Mline::kBottom:
        return {s, 0.0};
    default:
        return {s / 2.0, -s / 2.0};
    }
}

// Rebuilds the whole run, since moving one point also changes the directions and miters of its
// neighbours. Normal, closed flag, scale and justification are read from the groups and must be up
// to date before the call.
void OdDbMline::setVertices(const std::vector<OdGePoint3d>& points)
{
    assertWriteEnabled();
    const OdGeVector3d n = normal();
    const std::vector<Frame> frames = framesOf(points, n, closedMline());
    const std::vector<double> offsets = elementOffsets();
    OdDxfGroupList run;
    for (size_t i = 0; i < points.size(); ++i) {
        const Frame& f = frames[i];
        run.push_back(OdDxfGroup::fromPoint(11, points[i].x, points[i].y, points[i].z));
        run.push_back(OdDxfGroup::fromPoint(12, f.direction.x, f.direction.y, f.direction.z));
        run.push_back(OdDxfGroup::fromPoint(13, f.miter.x, f.miter.y, f.miter.z));
        // How far along the miter each element line lies.
        const double across = f.miter.dotProduct(n.crossProduct(f.direction));
        for (double offset : offsets) {
            run.push_back(OdDxfGroup::fromInteger(74, OdDxfGroup::Kind::Int16, 2));
            // The distance is measured square to the segment but stored along the miter, so it
            // grows with the turn. At a right angle across is about 0.707, and an offset of 10 is
            // stored as 14.14. When across is almost zero the offset is kept undivided.
            run.push_back(OdDxfGroup::fromDouble(41, std::fabs(across) > 1e-9 ? offset / across : offset));
            run.push_back(OdDxfGroup::fromDouble(41, 0.0));
            run.push_back(OdDxfGroup::fromInteger(75, OdDxfGroup::Kind::Int16, 0));
        }
    }
    const int flags = getInt16(kMarker, 71);
    putInt16(kMarker, 71, points.empty() ? flags & ~kHasVertices : flags | kHasVertices, kOrder);
    putInt16(kMarker, 72, int(points.size()), kOrder);
    putInt16(kMarker, 73, int(offsets.size()), kOrder);
    // Without vertices the start point keeps its last value.
    if (!points.empty())
        putPoint(kMarker, 10, points.front(), kOrder);
    // The range is looked up after the put calls above, which may insert groups and shift the
    // section's end.
    size_t begin = 0, end = 0;
    if (!sectionRange(kMarker, begin, end))
        return;
    spliceRun(begin, end, end, [](const OdDxfGroup& g) { return isVertexCode(g.code()); }, run);
}

int OdDbMline::numVertices() const
{
    // Counts the points themselves and does not rely on the number in group 72.
    return int(vertices().size());
}

OdGePoint3d OdDbMline::vertexAt(int index) const
{
    return OdDbEntityUtil::pointAt(vertices(), index);
}

void OdDbMline::moveVertexAt(int index, const OdGePoint3d& point)
{
    std::vector<OdGePoint3d> points = vertices();
    // Checked before anything is written, so a wrong index leaves the entity as it was.
    if (index < 0 || index >= int(points.size()))
        throw OdError_InvalidIndex();
    points[size_t(index)] = point;
    setVertices(points);
}

void OdDbMline::appendSeg(const OdGePoint3d& point)
{
    std::vector<OdGePoint3d> points = vertices();
    points.push_back(point);
    setVertices(points);
}

void OdDbMline::removeLastSeg(OdGePoint3d& lastPoint)
{
    std::vector<OdGePoint3d> points = vertices();
    if (points.empty())
        throw OdError_InvalidIndex();
    lastPoint = points.back();
    points.pop_back();
    setVertices(points);
}

bool OdDbMline::getCurvePath(OdDbCurvePath& path) const
{
    const std::vector<OdGePoint3d> points = vertices();
    const size_t n = points.size();
    if (n < 2)
        return false;
    const OdGeVector3d nrm = normal();
    const bool closed = closedMline();
    const std::vector<Frame> frames = framesOf(points, nrm, closed);
    // Each element adds its own chain to the same path. Four vertices give eight pieces when
    // closed and six when open.
    for (double offset : elementOffsets()) {
        auto at = [&](size_t i) {
            const Frame& f = frames[i];
            const double across = f.miter.dotProduct(nrm.crossProduct(f.direction));
            return points[i] + f.miter * (std::fabs(across) > 1e-9 ? offset / across : offset);
        };
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i)
            path.appendPiece(std::make_unique<OdGeLineSeg3d>(at(i), at((i + 1) % n)));
    }
    return true;
}

OdResult OdDbMline::getGeomExtents(OdGeExtents3d& extents) const
{
    OdDbCurvePath path;
    extents = OdGeExtents3d();
    // Fewer than two vertices make no path; a lone vertex then gives the extents, and none at all
    // gives eInvalidExtents.
    if (getCurvePath(path)) {
        extents = path.extents();
        return eOk;
    }
    const std::vector<OdGePoint3d> points = vertices();
    if (points.empty())
        return eInvalidExtents;
    extents.addPoints(points);
    return eOk;
}

OdResult OdDbMline::transformBy(const OdGeMatrix3d& transform)
{
    OdGeVector3d n;
    bool mirrored = false;
    // Both refusals come before the first write, so a transform that is refused leaves the groups
    // untouched.
    if (!OdDbEntityUtil::transformNormal(transform, normal(), n, mirrored))
        return eCannotTransformByNonOrthoMatrix;
    double s = 1.0;
    if (!OdDbEntityUtil::uniformScale(transform, s))
        return eCannotTransformByNonUniformScalingMatrix;
    std::vector<OdGePoint3d> points = vertices();
    for (OdGePoint3d& p : points)
        p = transform * p;
    assertWriteEnabled();
    putVector(kMarker, 210, n, kOrder);
    putDouble(kMarker, 40, scale() * s, kOrder);
    // A mirror image swaps the sides of the justification.
    if (mirrored && justification() != Mline::kZero)
        putInt16(kMarker, 70, justification() == Mline::kTop ? Mline::kBottom : Mline::kTop, kOrder);
    // Comes last because it reads back the new normal, scale and justification.
    setVertices(points);
    return eOk;
}

OdResult OdDbMline::getPlane(OdGePlane& plane, OdDb::Planarity& planarity) const
{
    // Group 10 serves as the origin; setVertices() keeps it on the first vertex.
    plane.set(getPoint3d(kMarker, 10), normal());
    planarity = OdDb::kPlanar;
    return eOk;
}
