// Angles, distances, polar points and intersections for modules, and points
// and displacements carried between the world, the user system, the display
// system of the view, the paper-space display system of a layout's viewport
// and an entity's own system.
//
// A display system is the world moved to the view's target and turned to
// look along the view's direction with its twist, and a viewport's
// paper-space display system scales that onto the sheet about the
// viewport's centre.

#include "api/ZebCoordSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebCoords.h"
#include "api/ZebNames.h"
#include "api/ZebSystemCalls.h"
#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbArc.h"
#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbCircle.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdDbText.h"
#include "drawing/OdDbVertex.h"
#include "drawing/OdDbViewState.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdGeMatrix3d.h"
#include "kernel/CHmDatabase.h"

#include <cmath>

namespace {

constexpr int kNormal = ZEB_RTNORM;
constexpr int kError = ZEB_RTERROR;
constexpr int kNotAnEntity = 2;

using ZebCoords::PointOf;
using ZebCoords::Store;

OdGePoint3d Target(const OdDbDatabase* database)
{
    try {
        const OdResBufPtr value = database->getSysVar(OdString(u"TARGET"));
        return value.isNull() ? OdGePoint3d() : value->getPoint3d();
    } catch (...) {
        return OdGePoint3d();
    }
}

OdGeMatrix3d Translation(const OdGeVector3d& offset)
{
    OdGeMatrix3d m;
    m.setTranslation(offset);
    return m;
}

// The turn onto the plane of a view that looks from the direction, with its
// twist; none for a direction or twist that makes no view.
OdGeMatrix3d ViewTurn(const OdGeVector3d& direction, double twist)
{
    if (direction.isZeroLength() || !std::isfinite(direction.length()) || !std::isfinite(twist))
        return OdGeMatrix3d();
    return odDbWorldToViewPlane(direction, twist);
}

// World to the display system of the drawing's view.
OdGeMatrix3d DisplayMatrix(const OdDbDatabase* database)
{
    const OdGePoint3d target = Target(database);
    OdGeVector3d direction = OdGeVector3d::kZAxis;
    double twist = 0.0;
    try {
        // Both variables are fetched before either is used, so if one lookup throws, the view
        // falls back to the Z axis with no twist, not to a mix of the two.
        const OdResBufPtr along = database->getSysVar(OdString(u"VIEWDIR"));
        const OdResBufPtr turn = database->getSysVar(OdString(u"VIEWTWIST"));
        if (!along.isNull())
            direction = along->getPoint3d().asVector();
        if (!turn.isNull())
            twist = turn->getDouble();
    } catch (...) {
    }
    // The rightmost factor acts first: the target moves to the origin, then the turn follows.
    // Swapped, the offset would be taken along the already turned axes. With the target at
    // (5,0,0), the world point (5,0,0) becomes the display origin.
    return ViewTurn(direction, twist) * Translation(OdGeVector3d(-target.x, -target.y, -target.z));
}

// The viewport whose display system maps onto the sheet: the layout's active
// one, else the first that is on and is not the sheet's own.
OdDbViewportPtr SheetViewport(const OdDbDatabase* database)
{
    // While model space is active there is no sheet to map onto; the null result makes the paper
    // conversions return kError.
    if (database->getActiveLayoutBTRId() == database->getModelSpaceId())
        return OdDbViewportPtr();
    const OdDbLayoutPtr layout = OdDbLayout::cast(database->currentLayoutId().openObject().get());
    if (layout.isNull())
        return OdDbViewportPtr();
    const OdDbObjectId overall = layout->overallVportId();
    const OdDbObjectId active = layout->activeViewportId();
    if (!active.isNull() && active != overall)
        if (OdDbViewportPtr viewport = OdDbViewport::cast(active.openObject().get()); !viewport.isNull())
            return viewport;
    for (const OdDbObjectId& id : layout->getViewportArray()) {
        if (id == overall)
            continue;
        OdDbViewportPtr viewport = OdDbViewport::cast(id.openObject().get());
        if (!viewport.isNull() && viewport->isOn() && viewport->number() > 0 && viewport->viewHeight() > 0)
            return viewport;
    }
    return OdDbViewportPtr();
}

// The viewport's display system onto the sheet.
OdGeMatrix3d PaperMatrix(const OdDbViewport& viewport)
{
    // The scale is sheet height over view height, and the offsets make the view centre land on the
    // viewport's centre. With heights 10 and 100, centre (5,5) and view centre (20,30), the scale
    // is 0.1 and the offsets are 5 - 2 = 3 and 5 - 3 = 2, so x = 20 maps to 2 + 3 = 5.
    const double scale = viewport.height() / viewport.viewHeight();
    const OdGePoint3d centre = viewport.centerPoint();
    const OdGePoint2d viewCentre = viewport.viewCenter();
    OdGeMatrix3d m;
    for (int i = 0; i < 3; ++i)
        m.entry[i][i] = scale;
    m.entry[0][3] = centre.x - scale * viewCentre.x;
    m.entry[1][3] = centre.y - scale * viewCentre.y;
    m.entry[2][3] = centre.z;
    return m;
}

// World to the viewport's display system.
OdGeMatrix3d ViewportDisplayMatrix(const OdDbViewport& viewport)
{
    const OdGePoint3d target = viewport.viewTarget();
    return ViewTurn(viewport.viewDirection(), viewport.twistAngle())
        * Translation(OdGeVector3d(-target.x, -target.y, -target.z));
}

// A displacement turns with a system but does not move with its origin.
OdGePoint3d Apply(const OdGeMatrix3d& m, const OdGePoint3d& p, bool displacement)
{
    if (!displacement)
        return m * p;
    // The copy loses its translation but keeps its scale, so through a paper matrix of scale 0.1
    // the displacement (20,0,0) becomes (2,0,0) wherever the viewport sits.
    OdGeMatrix3d turn = m;
    turn.setTranslation(OdGeVector3d());
    return turn * p;
}

// One side of a conversion, as read from its record. With entity false, code selects the system;
// with entity true, normal defines it and code is not used.
struct System
{
    bool entity = false;
    int code = 0;
    OdGeVector3d normal = OdGeVector3d(0, 0, 1);
};

// Finds the normal by trying one entity class after another. A class not in the chain, or a zero
// normal, leaves the world Z axis, whose system is the world itself. An object that is not an
// entity sets ERRNO and fails.
int EntityNormal(CZEBWrapper& wrapper, const ZebName& name, OdGeVector3d& normal)
{
    const OdDbObjectId id = ZebNames::ObjectOf(name);
    if (id.isNull())
        return kError;
    const OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
    if (entity.isNull()) {
        wrapper.SetErrno(kNotAnEntity);
        return kError;
    }
    normal = OdGeVector3d(0, 0, 1);
    if (OdDbVertex::cast(entity.get()).get()) {
        if (OdDbEntity::cast(entity->ownerId().openObject().get()).isNull()) {
            wrapper.SetErrno(kNotAnEntity);
            return kError;
        }
        return kNormal;
    }
    OdDbEntity* e = entity.get();
    if (auto p = OdDbPolyline::cast(e); !p.isNull())
        normal = p->normal();
    else if (auto p2 = OdDb2dPolyline::cast(e); !p2.isNull())
        normal = p2->normal();
    else if (auto c = OdDbCircle::cast(e); !c.isNull())
        normal = c->normal();
    else if (auto el = OdDbEllipse::cast(e); !el.isNull())
        normal = el->normal();
    else if (auto a = OdDbArc::cast(e); !a.isNull())
        normal = a->normal();
    else if (auto d = OdDbDimension::cast(e); !d.isNull())
        normal = d->normal();
    else if (auto t = OdDbText::cast(e); !t.isNull())
        normal = t->normal();
    else if (auto h = OdDbHatch::cast(e); !h.isNull())
        normal = h->normal();
    else if (auto b = OdDbBlockReference::cast(e); !b.isNull())
        normal = b->normal();
    if (normal.isZeroLength())
        normal = OdGeVector3d(0, 0, 1);
    return kNormal;
}

int SystemOf(CZEBWrapper& wrapper, const zeb_resbufW* record, System& system)
{
    if (!record)
        return kError;
    switch (record->restype) {
    case ZEB_RTSHORT: system.code = record->resval.rint; return kNormal;
    case ZEB_RT3DPOINT: {
        const OdGeVector3d v(record->resval.rpoint[0], record->resval.rpoint[1], record->resval.rpoint[2]);
        // A direction needs a length to be normalised: (0,0,5) becomes (0,0,1), while a zero
        // vector defines no plane and is refused.
        if (v.length() <= 1e-10)
            return kError;
        system.entity = true;
        system.normal = v.normal(OdGeTol(1e-10));
        return kNormal;
    }
    case ZEB_RTENAME: system.entity = true; return EntityNormal(wrapper, record->resval.rlname, system.normal);
    default: return kError;
    }
}

// Carries one point or displacement between coded systems: 0 world, 1 user, 2 display, 3
// paper-space display. The user system is read once in the constructor, while the display matrices
// are built at each use. The database pointer is borrowed and must outlive the object.
class Transform
{
public:
    Transform(const OdDbDatabase* database, bool displacement)
        : m_database(database), m_ucs(ZebCoords::Ucs::Of(database)), m_displacement(displacement)
    {
    }

    // Converts p in place, with the world as the common middle. Code 3 is the exception: it is
    // left only towards 2, without passing through the world. On an error p may already be partly
    // converted; TransWork then drops it.
    int Codes(int from, int to, OdGePoint3d& p) const
    {
        if (from < 0 || from > 3 || to < 0 || to > 3)
            return kError;
        if (from == to)
            return kNormal;
        if (from == 3)
            return to == 2 ? FromPaper(p) : kError;
        if (from == 1)
            p = FromUcs(p);
        else if (from == 2)
            p = Apply(DisplayMatrix(m_database).inverse(), p, m_displacement);
        // p is in the world now.
        switch (to) {
        case 0: return kNormal;
        case 1: p = ToUcs(p); return kNormal;
        case 2: p = Apply(DisplayMatrix(m_database), p, m_displacement); return kNormal;
        // From 2, the display coordinates are rebuilt from the world and then only scaled and
        // shifted onto the sheet, taken as coordinates of the viewport's display. From 0 or 1, the
        // viewport's own view is applied to the world point first.
        default: return from == 2 ? ToPaper(Apply(DisplayMatrix(m_database), p, m_displacement), p)
                                  : ToPaperFromWorld(p);
        }
    }

    OdGePoint3d ToWorldFromCode(int code, const OdGePoint3d& p) const
    {
        if (code == 1)
            return FromUcs(p);
        if (code == 2)
            return Apply(DisplayMatrix(m_database).inverse(), p, m_displacement);
        return p;
    }

    OdGePoint3d FromWorldToCode(int code, const OdGePoint3d& p) const
    {
        if (code == 1)
            return ToUcs(p);
        if (code == 2)
            return Apply(DisplayMatrix(m_database), p, m_displacement);
        return p;
    }

private:
    OdGePoint3d FromUcs(const OdGePoint3d& p) const
    {
        // ToWorld adds the user system's origin, which a displacement must not gain, so it is
        // taken off again: with the origin at (10,0,0) and unturned axes, (1,0,0) becomes (11,0,0)
        // and then (1,0,0). ToUcs does the reverse, adding the origin before FromWorld removes it.
        const OdGePoint3d world = m_ucs.ToWorld(p);
        return m_displacement ? world - m_ucs.origin.asVector() : world;
    }
    OdGePoint3d ToUcs(const OdGePoint3d& p) const
    {
        return m_displacement ? m_ucs.FromWorld(p + m_ucs.origin.asVector()) : m_ucs.FromWorld(p);
    }
    // Display coordinates of the sheet's viewport onto the sheet.
    int ToPaper(const OdGePoint3d& display, OdGePoint3d& p) const
    {
        const OdDbViewportPtr viewport = SheetViewport(m_database);
        if (viewport.isNull())
            return kError;
        p = Apply(PaperMatrix(*viewport), display, m_displacement);
        return kNormal;
    }
    int ToPaperFromWorld(OdGePoint3d& p) const
    {
        const OdDbViewportPtr viewport = SheetViewport(m_database);
        if (viewport.isNull())
            return kError;
        p = Apply(PaperMatrix(*viewport) * ViewportDisplayMatrix(*viewport), p, m_displacement);
        return kNormal;
    }
    int FromPaper(OdGePoint3d& p) const
    {
        const OdDbViewportPtr viewport = SheetViewport(m_database);
        if (viewport.isNull())
            return kError;
        p = Apply(PaperMatrix(*viewport).inverse(), p, m_displacement);
        return kNormal;
    }

    const OdDbDatabase* m_database;
    ZebCoords::Ucs m_ucs;
    bool m_displacement;
};

// Does the work of Slot_TransW. Each side is either a code or an entity normal, which gives four
// cases; wherever an entity is involved, the world is the meeting point. The result is stored only
// on success, so a failed call with a non-null out leaves zeros there.
int TransWork(CZEBWrapper& wrapper, const double point[3], const zeb_resbufW* fromRecord,
              const zeb_resbufW* toRecord, int displacement, double out[3])
{
    if (out)
        out[0] = out[1] = out[2] = 0.0;
    if (!point || !out || !wrapper.GetDatabase())
        return kError;
    System from;
    System to;
    if (SystemOf(wrapper, fromRecord, from) != kNormal || SystemOf(wrapper, toRecord, to) != kNormal)
        return kError;
    const Transform transform(wrapper.GetDatabase(), displacement != 0);
    OdGePoint3d p = PointOf(point);
    if (!from.entity && !to.entity) {
        if (transform.Codes(from.code, to.code, p) != kNormal)
            return kError;
    } else if (!from.entity) {
        // The plane matrices depend on a normal alone and have no origin to leave out, so they
        // treat points and displacements alike.
        p = OdGeMatrix3d().setToWorldToPlane(to.normal) * transform.ToWorldFromCode(from.code, p);
    } else if (!to.entity) {
        p = transform.FromWorldToCode(to.code, OdGeMatrix3d().setToPlaneToWorld(from.normal) * p);
    } else {
        p = OdGeMatrix3d().setToWorldToPlane(to.normal) * (OdGeMatrix3d().setToPlaneToWorld(from.normal) * p);
    }
    Store(p, out);
    return kNormal;
}

bool Same(const OdGePoint3d& a, const OdGePoint3d& b)
{
    return a.isEqualTo(b);
}

// Clamping t keeps the foot on the segment: for a = (0,0,0), b = (10,0,0) and p = (12,0,0), t =
// 1.2 becomes 1 and the distance is 2. a and b must differ, because the squared length of ab is
// the divisor.
double DistanceToSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b)
{
    const OdGeVector3d ab = b - a;
    const double t = std::clamp((p - a).dotProduct(ab) / ab.lengthSqrd(), 0.0, 1.0);
    return (p - (a + ab * t)).length();
}

// A point lying on the other segment: its distance and, when bounded, the
// two distances to the ends adding up to the segment's length.
bool OnSegment(const OdGePoint3d& p, const OdGePoint3d& a, const OdGePoint3d& b, bool bounded, double tol)
{
    const OdGeVector3d ab = b - a;
    const double t = (p - a).dotProduct(ab) / ab.lengthSqrd();
    const double off = (p - (a + ab * t)).length();
    if (off > tol)
        return false;
    // With ends at 0 and 10 on the X axis, a point at 12 is 12 and 2 away from them; 14 is not 10,
    // so the bounded test fails, while the unbounded line still holds it.
    return !bounded || std::fabs(a.distanceTo(b) - (p.distanceTo(a) + p.distanceTo(b))) <= tol;
}

} // namespace

// Gives the direction from p1 to p2 in the XY plane, in radians from 0 up to 2 pi; z is ignored,
// and a null point gives 0.
double Slot_Angle(ZebApi api, const double p1[3], const double p2[3])
{
    return ZebSystem::Call(api, 0.0, [&](CZEBWrapper&) {
        if (!p1 || !p2)
            return 0.0;
        const double dy = p2[1] - p1[1];
        const double dx = p2[0] - p1[0];
        // Flat steps are settled before atan2: a dy of -1e-12 with dx = 1 would otherwise end just
        // below 2 pi instead of at 0. Coincident points also end here, with 0.
        if (std::fabs(dy) < 1e-10)
            return dx >= 0 ? 0.0 : M_PI;
        if (std::fabs(dx) < 1e-10)
            return dy > 0 ? M_PI / 2 : 3 * M_PI / 2;
        const double angle = std::fmod(std::atan2(dy, dx), 2 * M_PI);
        return angle < 0 ? angle + 2 * M_PI : angle;
    });
}

double Slot_Distance(ZebApi api, const double p1[3], const double p2[3])
{
    return ZebSystem::Call(api, 0.0, [&](CZEBWrapper&) {
        return p1 && p2 ? PointOf(p1).distanceTo(PointOf(p2)) : 0.0;
    });
}

void Slot_Polar(ZebApi api, const double point[3], double angle, double distance, double out[3])
{
    ZebSystem::Call(api, 0, [&](CZEBWrapper&) {
        if (point && out) {
            // Each coordinate of point is read before its place in out is written, so out may be
            // the same array. The angle turns in the XY plane and z is carried over.
            const double z = point[2];
            out[0] = point[0] + distance * std::cos(angle);
            out[1] = point[1] + distance * std::sin(angle);
            out[2] = z;
        }
        return 0;
    });
}

// Lines whose two ends coincide are handled as single points first, because the general solution
// needs two real directions. The bounded flag limits the answer to the segments; without it the
// lines are endless. On failure out is left untouched.
int Slot_Inters(ZebApi api, const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                int bounded, double out[3])
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper&) {
        if (!p1 || !p2 || !p3 || !p4 || !out)
            return kError;
        const OdGePoint3d a = PointOf(p1), b = PointOf(p2), c = PointOf(p3), d = PointOf(p4);
        const double tol = OdGeContext::gTol.equalVector();
        OdGePoint3d result;
        if (Same(a, b) && Same(c, d)) {
            if (!Same(a, c))
                return kError;
            result = a;
        } else if (Same(a, b)) {
            if (!OnSegment(a, c, d, bounded != 0, tol))
                return kError;
            result = a;
        } else if (Same(c, d)) {
            if (!OnSegment(c, a, b, bounded != 0, tol))
                return kError;
            result = c;
        } else {
            // The closest points of the two lines; they meet when those coincide.
            const OdGeVector3d u = b - a, v = d - c, w = a - c;
            const double uu = u.dotProduct(u), uv = u.dotProduct(v), vv = v.dotProduct(v);
            const double denominator = uu * vv - uv * uv;
            // The denominator over uu * vv is the squared sine of the angle between the lines, so
            // the test does not depend on their lengths. Parallel lines fail here, even when they
            // overlap.
            if (std::fabs(denominator) <= tol * uu * vv)
                return kError;
            // s and t are fractions along u and v. For (0,0,0)-(10,0,0) and (5,-5,0)-(5,5,0), uu =
            // vv = 100, uv = 0, v.w = 50 and u.w = -50, so s = t = 5000 / 10000 = 0.5 and both
            // points are (5,0,0).
            const double s = (uv * v.dotProduct(w) - vv * u.dotProduct(w)) / denominator;
            const double t = (uu * v.dotProduct(w) - uv * u.dotProduct(w)) / denominator;
            const OdGePoint3d onFirst = a + u * s;
            const OdGePoint3d onSecond = c + v * t;
            if (onFirst.distanceTo(onSecond) > tol)
                return kError;
            if (bounded && (DistanceToSegment(onFirst, a, b) > tol || DistanceToSegment(onFirst, c, d) > tol))
                return kError;
            result = onFirst;
        }
        Store(result, out);
        return kNormal;
    });
}

int Slot_TransW(ZebApi api, const double point[3], const zeb_resbufW* from, const zeb_resbufW* to, int displacement,
                double out[3])
{
    return ZebSystem::Call(api, kError, [&](CZEBWrapper& wrapper) {
        return TransWork(wrapper, point, from, to, displacement, out);
    });
}

int Slot_TransA(ZebApi api, const double point[3], const zeb_resbufA* from, const zeb_resbufA* to, int displacement,
                double out[3])
{
    // The conversions are nested so that both wide lists are at hand when Slot_TransW runs.
    return ZebSlot::WithWideList(from, [&](const zeb_resbufW* wideFrom) {
        return ZebSlot::WithWideList(
            to, [&](const zeb_resbufW* wideTo) { return Slot_TransW(api, point, wideFrom, wideTo, displacement, out); });
    });
}
