/*
 * Works out the world box of an entity from its data groups, without drawing it. KindOf sorts
 * entities into kinds; the function for a kind empties the box, reads the groups through
 * GroupReader, builds the shape in world coordinates and ends in Finish, which refuses an empty or
 * non-finite box. Data that cannot make a shape, such as a zero radius, gives eNotApplicable.
 * Where thickness applies it is added last, because it shifts the box built so far.
 * CHmExtentsCache keeps boxes per object, with exact and inexact ones apart.
 */
#include "host/CHmEntityExtents.h"

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdGeBulge.h"
#include "drawing/OdGeCircArc3d.h"
#include "drawing/OdGeEllipArc3d.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdGeNurbCurve3d.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Arc and text angles are stored in degrees, while the geometry classes take radians.
constexpr double kDegrees = M_PI / 180.0;

// The data groups of an entity, extended data left out.
class GroupReader
{
public:
    // Holds a reference to the list, not a copy, so a reader must not outlive that list.
    explicit GroupReader(const OdDbEntity* entity) : m_groups(entity->groups())
    {
        // The number of groups before the first 1001, or the whole list when there is none. Loops
        // over all() must stop at end() to keep to the same range.
        m_end = m_groups.size();
        for (size_t i = 0; i < m_groups.size(); ++i)
            if (m_groups[i].code() == 1001) {
                m_end = i;
                break;
            }
    }

    // Gives the first match only. Codes that repeat, such as the 10 of each lightweight polyline
    // vertex, need a loop over all() instead.
    const OdDxfGroup* find(int code) const
    {
        for (size_t i = 0; i < m_end; ++i)
            if (m_groups[i].code() == code)
                return &m_groups[i];
        return nullptr;
    }
    // def stands in for a missing group only; a group that is present and holds 0 gives 0.
    double real(int code, double def = 0.0) const
    {
        const OdDxfGroup* g = find(code);
        return g ? g->toDouble() : def;
    }
    int64_t integer(int code, int64_t def = 0) const
    {
        const OdDxfGroup* g = find(code);
        return g ? g->toInt() : def;
    }
    OdGePoint3d point(int code) const
    {
        const OdDxfGroup* g = find(code);
        return g ? OdGePoint3d(g->x(), g->y(), g->z()) : OdGePoint3d();
    }
    // The normal (210), the world z axis when missing or degenerate.
    OdGeVector3d normal() const
    {
        const OdDxfGroup* g = find(210);
        OdGeVector3d n = g ? OdGeVector3d(g->x(), g->y(), g->z()) : OdGeVector3d::kZAxis;
        if (n.length() < 1e-12)
            return OdGeVector3d::kZAxis;
        return n.normal();
    }
    QString text(int code) const
    {
        const OdDxfGroup* g = find(code);
        return g ? g->toString() : QString();
    }
    const OdDxfGroupList& all() const { return m_groups; }
    size_t end() const { return m_end; }

private:
    const OdDxfGroupList& m_groups;
    size_t m_end = 0;
};

bool IsFinite(const OdGeExtents3d& e)
{
    const OdGePoint3d& a = e.minPoint();
    const OdGePoint3d& b = e.maxPoint();
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) && std::isfinite(b.x)
           && std::isfinite(b.y) && std::isfinite(b.z);
}

OdResult Finish(const OdGeExtents3d& extents)
{
    // Both tests are needed: the first catches a box that got no points, the second one with a NaN
    // or infinite corner.
    return extents.isValidExtents() && IsFinite(extents) ? eOk : eInvalidExtents;
}

// A vertex in world coordinates. Bulge and widths belong to the segment that starts here, so those
// of an open polyline's last vertex add nothing to its segments.
struct Vertex
{
    OdGePoint3d point;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
};

// The edges of a wide segment's band: half its width to either side across
// it, at each end (the pointed corners a width running from a wide start
// to a narrow end makes), or the arc at its radius grown and shrunk.
void AddBand(const Vertex& a, const Vertex& b, const OdGeCircArc3d* arc, const OdGeVector3d& normal,
             OdGeExtents3d& extents)
{
    // Widths 4 and 0 give halves 2 and 0: two corners 2 units to either side of a, and b itself
    // twice.
    const double startHalf = std::fabs(a.startWidth) / 2.0, endHalf = std::fabs(a.endWidth) / 2.0;
    if (startHalf == 0.0 && endHalf == 0.0)
        return;
    if (arc) {
        // A tapering arc is taken at its wider half all along, so the box may be a little larger
        // than the band. Radius 10 with widths 4 and 2 gives radii 12 and 8. The floor of 0 keeps
        // the inner radius from going negative when the half width exceeds the radius.
        const double half = std::max(startHalf, endHalf);
        for (double r : {arc->radius() + half, std::max(arc->radius() - half, 0.0)}) {
            OdGeCircArc3d band(*arc);
            band.setRadius(r);
            extents.addExt(band.extents());
        }
        return;
    }
    const OdGeVector3d chord = b.point - a.point;
    // Without a length there is no direction to measure the width across.
    if (chord.isZeroLength())
        return;
    // With normal (0,0,1) and chord (5,0,0) the product is (0,5,0), so across becomes the unit
    // vector (0,1,0).
    const OdGeVector3d across = normal.crossProduct(chord).normal();
    extents.addPoint(a.point + across * startHalf).addPoint(a.point - across * startHalf);
    extents.addPoint(b.point + across * endHalf).addPoint(b.point - across * endHalf);
}

// Adds the segments of a polyline given in its own plane (ocs set) or in
// world coordinates.
void AddPolylineSegments(const std::vector<Vertex>& vertices, bool closed, const OdGeVector3d& normal,
                         OdGeExtents3d& extents)
{
    const size_t n = vertices.size();
    if (n == 1)
        extents.addPoint(vertices[0].point);
    // Four vertices make 3 segments when open and 4 when closed, the last one running back to
    // vertex 0 through the modulo below. The test for n keeps an empty list from wrapping round at
    // n - 1.
    const size_t segments = closed ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < segments; ++i) {
        const Vertex& a = vertices[i];
        const Vertex& b = vertices[(i + 1) % n];
        OdGeCircArc3d arc;
        // When no arc can be made from the bulge, the segment is treated as straight, so its end
        // points still count.
        if (a.bulge != 0.0 && odgeArcFromBulge(a.point, b.point, a.bulge, normal, arc)) {
            extents.addExt(arc.extents());
            AddBand(a, b, &arc, normal, extents);
        } else {
            extents.addPoint(a.point);
            extents.addPoint(b.point);
            AddBand(a, b, nullptr, normal, extents);
        }
    }
}

// The pointed corners where a wide polyline's straight segments meet, its
// vertices given in its own plane (x, y) and carried into the world.
void AddJoints(const std::vector<OdDbPolyline::Vertex>& plane, bool closed, const OdGeMatrix3d& toWorld,
               double elevation, OdGeExtents3d& extents)
{
    // At a sharp turn a mitred corner can lie beyond the square ends that AddBand adds. The joints
    // are flat points, so the elevation is put back before the change to world coordinates.
    for (const OdDbPolyline::Joint& joint : OdDbPolyline::wideJoints(plane, closed))
        if (joint.mitred) {
            extents.addPoint(toWorld * OdGePoint3d(joint.left.x, joint.left.y, elevation));
            extents.addPoint(toWorld * OdGePoint3d(joint.right.x, joint.right.y, elevation));
        }
}

} // namespace

namespace CHmEntityExtents
{

Kind KindOf(const OdDbEntity* entity)
{
    static const QHash<QString, Kind> kKinds = {
        {QStringLiteral("LINE"), kLine},
        {QStringLiteral("XLINE"), kXline},
        {QStringLiteral("RAY"), kRay},
        {QStringLiteral("ARC"), kArc},
        {QStringLiteral("CIRCLE"), kCircle},
        {QStringLiteral("ELLIPSE"), kEllipse},
        {QStringLiteral("LWPOLYLINE"), kLightweightPolyline},
        {QStringLiteral("SPLINE"), kSpline},
        {QStringLiteral("TEXT"), kText},
        {QStringLiteral("ATTRIB"), kText},
        {QStringLiteral("ATTDEF"), kText},
        {QStringLiteral("INSERT"), kBlockReference},
    };
    if (!entity)
        return kOther;
    const QString name = entity->dxfName().qString();
    // The name alone does not tell a flat polyline from one with vertices in space, so the flags
    // decide: 9 contains bit 8 and gives k3dPolyline, 1 gives k2dPolyline. Polyline() makes the
    // same test, and the two must stay in agreement.
    if (name == QLatin1String("POLYLINE"))
        return (GroupReader(entity).integer(70) & (8 | 16 | 64)) ? k3dPolyline : k2dPolyline;
    return kKinds.value(name, kOther);
}

void ApplyThickness(OdGeExtents3d& extents, double thickness, const OdGeVector3d& normal)
{
    if (thickness == 0.0 || std::fabs(thickness) <= OdGeContext::gTol.equalPoint() || !extents.isValidExtents())
        return;
    const OdGeVector3d offset = normal * thickness;
    // Both corners are worked out before either is added, since addPoint changes the box they come
    // from. A box (0,0,0)-(10,5,0) with thickness 3 along z grows to (10,5,3); with -3 it grows
    // down to z = -3 instead.
    const OdGePoint3d low = extents.minPoint() + offset;
    const OdGePoint3d high = extents.maxPoint() + offset;
    extents.addPoint(low);
    extents.addPoint(high);
}

OdResult Line(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    extents = OdGeExtents3d();
    const GroupReader g(entity);
    // The end points are used as world coordinates; the normal matters here only as the direction
    // of the thickness.
    extents.addPoint(g.point(10));
    extents.addPoint(g.point(11));
    ApplyThickness(extents, g.real(39), g.normal());
    return Finish(extents);
}

OdResult UnboundedLine(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact)
{
    extents = OdGeExtents3d();
    if (!exact)
        return eInvalidExtents;
    const GroupReader g(entity);
    const OdGePoint3d base = g.point(10);
    const OdDxfGroup* d = g.find(11);
    OdGeVector3d dir = d ? OdGeVector3d(d->x(), d->y(), d->z()) : OdGeVector3d::kXAxis;
    // A missing direction was taken as the x axis above, but one that is present and has no length
    // is refused.
    if (dir.length() < 1e-12)
        return eNotApplicable;
    extents.addPoint(base);
    extents.addPoint(base + dir.normal());
    return Finish(extents);
}

OdResult Circle(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    extents = OdGeExtents3d();
    const GroupReader g(entity);
    const OdGeVector3d normal = g.normal();
    const double radius = g.real(40);
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!(radius > 0.0))
        return eNotApplicable;
    // The centre is stored in the plane of the normal and has to be carried into the world before
    // the circle is built there.
    const OdGePoint3d center = OdGeMatrix3d::planeToWorld(normal) * g.point(10);
    extents = OdGeCircArc3d(center, normal, radius).extents();
    if (extents.isValidExtents())
        ApplyThickness(extents, g.real(39), normal);
    return Finish(extents);
}

OdResult Arc(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    extents = OdGeExtents3d();
    const GroupReader g(entity);
    const OdGeVector3d normal = g.normal();
    const double radius = g.real(40);
    if (!(radius > 0.0))
        return eNotApplicable;
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
    const OdGePoint3d center = toWorld * g.point(10);
    // The stored angles count from the plane's own x axis, so the arc needs that axis in world
    // coordinates as its zero direction.
    const OdGeVector3d refVec = toWorld * OdGeVector3d::kXAxis;
    double start = g.real(50) * kDegrees;
    double end = g.real(51) * kDegrees;
    // An arc from 350 to 10 degrees gets its end raised to 370, a sweep of 20. Equal angles become
    // a full turn.
    while (end <= start)
        end += 2.0 * M_PI;
    extents = OdGeCircArc3d(center, normal, refVec, radius, start, end).extents();
    if (extents.isValidExtents())
        ApplyThickness(extents, g.real(39), normal);
    return Finish(extents);
}

OdResult Ellipse(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    extents = OdGeExtents3d();
    const GroupReader g(entity);
    // Unlike a circle's, this centre is used as a world point with no change of plane. Group 11 is
    // the major axis as an offset from the centre, not a point on the curve.
    const OdGePoint3d center = g.point(10);
    const OdGePoint3d majorEnd = g.point(11);
    const OdGeVector3d major(majorEnd.x, majorEnd.y, majorEnd.z);
    const double ratio = g.real(40, 1.0);
    const double majorRadius = major.length();
    if (!(majorRadius > 0.0) || !(ratio > 0.0))
        return eNotApplicable;
    const OdGeVector3d normal = g.normal();
    // With normal z, major axis (4,0,0) and ratio 0.5, the minor direction is (0,1,0) and its
    // radius 2.
    const OdGeVector3d minor = normal.crossProduct(major).normal();
    // These are used as radians without conversion, unlike an arc's angles. When both are missing
    // the ellipse is whole.
    double start = g.real(41, 0.0);
    double end = g.real(42, 2.0 * M_PI);
    while (end <= start)
        end += 2.0 * M_PI;
    extents = OdGeEllipArc3d(center, major.normal(), minor, majorRadius, majorRadius * ratio, start, end).extents();
    return Finish(extents);
}

OdResult Spline(const OdDbEntity* entity, OdGeExtents3d& extents, bool exact)
{
    extents = OdGeExtents3d();
    const GroupReader g(entity);
    std::vector<OdGePoint3d> control;
    std::vector<OdGePoint3d> fit;
    std::vector<double> knots;
    std::vector<double> weights;
    // Each of these codes can occur many times, so the list is walked in order instead of searched
    // with find().
    for (size_t i = 0; i < g.end(); ++i) {
        const OdDxfGroup& group = g.all()[i];
        if (group.code() == 10)
            control.emplace_back(group.x(), group.y(), group.z());
        else if (group.code() == 11)
            fit.emplace_back(group.x(), group.y(), group.z());
        else if (group.code() == 40)
            knots.push_back(group.toDouble());
        else if (group.code() == 41)
            weights.push_back(group.toDouble());
    }
    // The exact box comes from the curve itself. Weights are passed on only when there is one for
    // each control point, and a curve that turns out invalid falls through to the point box below.
    if (exact && !control.empty()) {
        const OdGeNurbCurve3d curve(int(g.integer(71, 3)), knots, control,
                                    weights.size() == control.size() ? weights : std::vector<double>());
        if (curve.isValid()) {
            extents = curve.extents();
            return Finish(extents);
        }
    }
    // With positive weights the curve stays within the hull of its control points, so this box may
    // be too large but still holds it. Fit points serve only when there are no control points, and
    // a curve may bulge past them.
    extents.addPoints(control.empty() ? fit : control);
    if (control.empty() && fit.empty())
        return eNotApplicable;
    return Finish(extents);
}

OdResult LightweightPolyline(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    extents = OdGeExtents3d();
    const GroupReader g(entity);
    const OdGeVector3d normal = g.normal();
    const double elevation = g.real(38);
    // A constant width other than 0 overrules the widths of single vertices, whose 40 and 41
    // groups are then skipped.
    const double constant = g.real(43);
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal);
    std::vector<Vertex> vertices;
    std::vector<OdDbPolyline::Vertex> plane;
    for (size_t i = 0; i < g.end(); ++i) {
        const OdDxfGroup& group = g.all()[i];
        // A 10 starts a new vertex, and the 42, 40 and 41 groups after it belong to that vertex,
        // so their order matters. The two lists grow in step: world points for the segments, flat
        // points for the joints.
        if (group.code() == 10) {
            vertices.push_back({toWorld * OdGePoint3d(group.x(), group.y(), elevation), 0.0, constant, constant});
            plane.push_back({OdGePoint2d(group.x(), group.y()), constant, constant});
        } else if (group.code() == 42 && !vertices.empty()) {
            vertices.back().bulge = plane.back().bulge = group.toDouble();
        } else if (group.code() == 40 && !vertices.empty() && constant == 0.0) {
            vertices.back().startWidth = plane.back().startWidth = group.toDouble();
        } else if (group.code() == 41 && !vertices.empty() && constant == 0.0) {
            vertices.back().endWidth = plane.back().endWidth = group.toDouble();
        }
    }
    if (vertices.empty())
        return eNotApplicable;
    AddPolylineSegments(vertices, (g.integer(70) & 1) != 0, normal, extents);
    AddJoints(plane, (g.integer(70) & 1) != 0, toWorld, elevation, extents);
    ApplyThickness(extents, g.real(39), normal);
    return Finish(extents);
}

OdResult Polyline(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    extents = OdGeExtents3d();
    const GroupReader g(entity);
    const int64_t flags = g.integer(70);
    const bool planar = !(flags & (8 | 16 | 64));
    const OdGeVector3d normal = g.normal();
    const OdGeMatrix3d toWorld = planar ? OdGeMatrix3d::planeToWorld(normal) : OdGeMatrix3d();
    // A flat polyline takes its height from its own point for all its vertices; the z of a single
    // vertex is ignored.
    const double elevation = g.point(10).z;
    // Defaults for vertices without widths of their own. With a start width of 2 here, a vertex
    // lacking group 40 gets 2, while one that holds 0 stays at 0.
    const double startWidth = g.real(40), endWidth = g.real(41);
    std::vector<Vertex> vertices;
    std::vector<OdDbPolyline::Vertex> plane;
    const OdDbObjectIdArray ids = entity->subentityIds();
    for (unsigned i = 0; i < ids.size(); ++i) {
        OdDbEntityPtr vertex = OdDbEntity::cast(ids[i].openObject());
        if (vertex.isNull())
            continue;
        const GroupReader v(vertex.get());
        if (v.integer(70) & 16)  // a spline frame's control point, not on the curve
            continue;
        OdGePoint3d p = v.point(10);
        if (planar) {
            plane.push_back({OdGePoint2d(p.x, p.y), v.real(40, startWidth), v.real(41, endWidth), v.real(42)});
            vertices.push_back({toWorld * OdGePoint3d(p.x, p.y, elevation), v.real(42), v.real(40, startWidth),
                                v.real(41, endWidth)});
        } else {
            vertices.push_back({p});
        }
    }
    if (vertices.empty())
        return eNotApplicable;
    if (planar) {
        AddPolylineSegments(vertices, (flags & 1) != 0, normal, extents);
        AddJoints(plane, (flags & 1) != 0, toWorld, elevation, extents);
        ApplyThickness(extents, g.real(39), normal);
    } else {
        // In space the vertices alone suffice: no width or thickness is applied, and a straight
        // closing edge lies within the box of its ends.
        for (const Vertex& v : vertices)
            extents.addPoint(v.point);
    }
    return Finish(extents);
}

OdResult Text(const OdDbEntity* entity, OdGeExtents3d& extents)
{
    extents = OdGeExtents3d();
    const GroupReader g(entity);
    const double height = g.real(40);
    const QString string = g.text(1);
    if (!(height > 0.0) || string.isEmpty())
        return eNotApplicable;
    // An estimate that consults no font and counts each character as wide as the height times the
    // width factor: height 2.5, factor 0.8 and 4 characters give 8.
    const double width = height * g.real(41, 1.0) * string.size();
    const OdGeVector3d normal = g.normal();
    // Applied from right to left: the text is turned about its own origin, moved to its position
    // in the plane, then carried into the world. Another order would swing the position round as
    // well.
    const OdGeMatrix3d toWorld = OdGeMatrix3d::planeToWorld(normal)
                                 * OdGeMatrix3d::translation(g.point(10) - OdGePoint3d::kOrigin)
                                 * OdGeMatrix3d::rotation(g.real(50) * kDegrees, OdGeVector3d::kZAxis);
    // All four corners are needed, because a turned rectangle can reach farthest at the corners a
    // single diagonal leaves out.
    extents.addPoint(toWorld * OdGePoint3d(0.0, 0.0, 0.0));
    extents.addPoint(toWorld * OdGePoint3d(width, 0.0, 0.0));
    extents.addPoint(toWorld * OdGePoint3d(0.0, height, 0.0));
    extents.addPoint(toWorld * OdGePoint3d(width, height, 0.0));
    ApplyThickness(extents, g.real(39), normal);
    return Finish(extents);
}

} // namespace CHmEntityExtents

// ---- cache ----

bool CHmExtentsCache::Read(const OdDbObject* object, bool exact, OdGeExtents3d& extents) const
{
    // Slot 1 holds the exact box and slot 0 the inexact one, and neither answers for the other. On
    // a miss the caller's extents stay untouched.
    const auto it = m_records.find(object);
    if (it == m_records.end() || !it->second.held[exact ? 1 : 0])
        return false;
    const OdGeExtents3d& held = it->second.extents[exact ? 1 : 0];
    // A stored box that is not valid counts as a miss, so a failed result is not handed out as an
    // answer.
    if (!held.isValidExtents())
        return false;
    extents = held;
    return true;
}

void CHmExtentsCache::Write(const OdDbObject* object, bool exact, const OdGeExtents3d& extents)
{
    // Makes the record on first use and leaves the other slot as it was. The key is the object's
    // address, so a record must be reset when the object changes or goes; a later object at the
    // same address would otherwise get its box.
    Record& record = m_records[object];
    record.extents[exact ? 1 : 0] = extents;
    record.held[exact ? 1 : 0] = true;
}

void CHmExtentsCache::Reset(const OdDbObject* object)
{
    // Drops the exact and the inexact box together; an object without a record is no error.
    m_records.erase(object);
}

void CHmExtentsCache::Clear()
{
    m_records.clear();
}
