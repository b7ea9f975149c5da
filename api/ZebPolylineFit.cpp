// Fitting a smooth curve through a polyline's vertices for add-on modules: a
// cardinal spline whose tangents follow the neighbouring vertices, scaled by
// a tension. The vertices stay as the hidden frame; the computed points
// become the visible fit vertices. A second fit replaces the first. A
// light-weight polyline, which has no frame, first hands its identity over to
// a 2-D polyline of its vertices and properties.
// Everything is checked before the first change, and the fit is one undo step.

#include "api/ZebPickSlots.h"

#include "api/CZEBWrapper.h"
#include "api/ZebNames.h"
#include "api/ZebSlotSupport.h"

#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbHandOver.h"
#include "drawing/OdDbPolyline.h"
#include "drawing/OdError.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kErrnoBadName = 2;

struct P2
{
    double x, y;
};

double StepOf(unsigned selector)
{
    static const double steps[] = {0.01, 0.02, 0.04, 0.05, 0.1, 0.2, 0.5};
    return selector < sizeof(steps) / sizeof(steps[0]) ? steps[selector] : 0.05;
}

double Distance(const P2& a, const P2& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The tension of a span: smaller where the span before is much longer.
double SpanTension(const P2& p0, const P2& p1, const P2& p2, double tension)
{
    const double next = Distance(p1, p2);
    const double r = next > 0 ? Distance(p0, p1) / next : 0;
    if (r > 10)
        return 0.1 * tension;
    if (r > 5)
        return 0.25 * tension;
    if (r > 2)
        return 0.5 * tension;
    return tension;
}

// The curve points of every span between P[i-1] and P[i], then the end point.
std::vector<P2> CurvePoints(const std::vector<P2>& p, double h, double tension)
{
    std::vector<P2> c;
    P2 end{0, 0};
    for (size_t i = 2; p.size() >= 4 && i <= p.size() - 2; ++i) {
        const P2 &p0 = p[i - 2], &p1 = p[i - 1], &p2 = p[i], &p3 = p[i + 1];
        const double s = SpanTension(p0, p1, p2, tension);
        for (double t = 0; t < 1; t += h) {
            const double t2 = t * t, t3 = t2 * t;
            const double a = -s * t3 + 2 * s * t2 - s * t;
            const double b = (2 - s) * t3 + (s - 3) * t2 + 1;
            const double d = (s - 2) * t3 + (3 - 2 * s) * t2 + s * t;
            const double e = s * t3 - s * t2;
            c.push_back({p0.x * a + p1.x * b + p2.x * d + p3.x * e, p0.y * a + p1.y * b + p2.y * d + p3.y * e});
        }
        end = p2;
    }
    c.push_back(end);
    return c;
}

bool Same(const P2& a, const P2& b)
{
    return OdGePoint3d(a.x, a.y, 0).isEqualTo(OdGePoint3d(b.x, b.y, 0));
}

// The vertices that are not left over from an earlier fit.
std::vector<OdDbObjectId> FrameVertices(const OdDb2dPolyline& polyline, std::vector<OdDbObjectId>* fitted)
{
    std::vector<OdDbObjectId> frame;
    for (OdDbObjectIteratorPtr it = polyline.vertexIterator(); !it->done(); it->step()) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->objectId().openObject().get());
        if (vertex.isNull())
            continue;
        const OdDb::Vertex2dType type = vertex->vertexType();
        if (type == OdDb::k2dSplineFitVertex || type == OdDb::k2dCurveFitVertex) {
            if (fitted)
                fitted->push_back(it->objectId());
        } else {
            frame.push_back(it->objectId());
        }
    }
    return frame;
}

bool AppendVertex(OdDb2dPolyline& polyline, const P2& p)
{
    OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPosition(OdGePoint3d(p.x, p.y, 0));
    vertex->setVertexType(OdDb::k2dSplineFitVertex);
    try {
        return !polyline.appendVertex(vertex.get()).isNull();
    } catch (const OdError&) {
        return false;
    }
}

// A 2-D polyline of the light-weight polyline's vertices, plane, closure and
// properties takes its place under its id and handle, so that groups,
// reactors, selections and a module's names keep finding it; its extended
// data and extension dictionary come along. False when it cannot be made.
bool HandedOver(const OdDbObjectId& id)
{
    OdDbPolylinePtr light = OdDbPolyline::cast(id.openObject(OdDb::kForWrite).get());
    if (light.isNull())
        return false;
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    polyline->setDatabaseDefaults(light->database());
    polyline->setLayer(light->layerId());
    polyline->setLinetype(light->linetypeId());
    polyline->setColor(light->color());
    polyline->setLinetypeScale(light->linetypeScale());
    polyline->setLineWeight(light->lineWeight());
    polyline->setTransparency(light->transparency());
    polyline->setVisibility(light->visibility());
    polyline->setNormal(light->normal());
    polyline->setElevation(light->elevation());
    polyline->setThickness(light->thickness());
    polyline->setClosed(light->isClosed());
    if (light->hasPlinegen())
        polyline->setLinetypeGenerationOn();
    std::vector<OdGePoint2d> points(light->numVerts());
    for (unsigned i = 0; i < light->numVerts(); ++i)
        light->getPointAt(i, points[i]);
    if (odDbHandOver(light.get(), polyline.get()) != eOk)
        return false;
    for (const OdGePoint2d& at : points) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(OdGePoint3d(at.x, at.y, 0));
        polyline->appendVertex(vertex.get());
    }
    return true;
}

int Fit(CZEBWrapper& w, OdDbObjectId id, unsigned selector, double tension)
{
    std::vector<OdDbObjectId> fitted;
    bool light = false;
    {
        OdDbObjectPtr object = id.openObject();
        OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(object.get());
        OdDbPolylinePtr lightweight = OdDbPolyline::cast(object.get());
        light = !lightweight.isNull();
        if (light ? lightweight->numVerts() < 2 : polyline.isNull() || FrameVertices(*polyline, nullptr).size() < 2)
            return ZEB_RTERROR;
    }
    w.StartUndoRecord();
    if (light && !HandedOver(id))
        return ZEB_RTERROR;
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(id.openObject(OdDb::kForWrite).get());
    if (polyline.isNull())
        return ZEB_RTERROR;
    const bool closed = polyline->isClosed();
    const std::vector<OdDbObjectId> frame = FrameVertices(*polyline, &fitted);
    for (const OdDbObjectId& old : fitted)
        if (OdDbObjectPtr vertex = old.openObject(OdDb::kForWrite); !vertex.isNull())
            vertex->erase(true);
    std::vector<P2> p;
    if (closed)
        p.assign(2, P2{0, 0});
    for (const OdDbObjectId& vertexId : frame) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::cast(vertexId.openObject(OdDb::kForWrite).get());
        vertex->setVertexType(OdDb::k2dVertex);
        const OdGePoint3d at = vertex->position();
        p.push_back({at.x, at.y});
        if (!closed && p.size() == 1)
            p.push_back(p.back());
    }
    if (!closed)
        p.push_back(p.back());
    polyline->setPolyType(OdDb::k2dSimplePoly);
    if (closed) {
        const size_t n = p.size();
        p[0] = p[n - 2];
        p[1] = p[n - 1];
        p.push_back(p[2]);
        p.push_back(p[3]);
    }
    for (const OdDbObjectId& vertexId : frame) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::cast(vertexId.openObject(OdDb::kForWrite).get());
        vertex->setVertexType(OdDb::k2dSplineCtlVertex);
        vertex->setStartWidth(0);
        vertex->setEndWidth(0);
    }
    const std::vector<P2> c = CurvePoints(p, StepOf(selector), tension);
    if (!closed && !AppendVertex(*polyline, p.front()))
        return ZEB_RTERROR;
    for (size_t i = 0; i < c.size(); ++i) {
        // Back at the start: the closing span is not drawn twice.
        if (i > 0 && Same(c[i], c[0]))
            break;
        if (!AppendVertex(*polyline, c[i]))
            return ZEB_RTERROR;
    }
    if (!closed && !AppendVertex(*polyline, p.back()))
        return ZEB_RTERROR;
    polyline->setPolyType(OdDb::k2dFitCurvePoly);
    return ZEB_RTNORM;
}

} // namespace

namespace ZebPolylines {

int PolylineConvert(CZEBWrapper& w, const ZebName* name, unsigned selector, double tension)
{
    w.ResetCallState();
    if (!w.GetDatabase() || !(tension >= 0 && tension <= 1))
        return ZEB_RTERROR;
    const OdDbObjectId id = name ? ZebNames::ObjectOf(*name) : OdDbObjectId();
    if (id.isNull()) {
        w.SetErrno(kErrnoBadName);
        return ZEB_RTERROR;
    }
    return Fit(w, id, selector, tension);
}

} // namespace ZebPolylines

int Slot_PolylineConvert(ZebApi api, const ZebName* polyline, unsigned int step, double tension)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        return ZebPolylines::PolylineConvert(w, polyline, step, tension);
    });
}
