// Documents by number, their views and two drawing edits for modules: the
// current viewport, a view shown in the drawing window, zoom to extents,
// activation, spline fitting of a 2-D polyline, erasing the current space
// and clearing the undo history.
//
// Edits open the call's undo record, so that one U takes back what a call
// changed; erasing a space is all or nothing and keeps the undo history.

#include "api/ZebDocumentSlots.h"

#include "api/CZEBSelectionSets.h"
#include "api/CZEBWrapper.h"
#include "api/ZebLists.h"
#include "api/ZebNames.h"
#include "api/ZebQuerySlots.h"
#include "api/ZebSlotSupport.h"
#include "api/ZebSystemCalls.h"

#include "commands/HmViewCommands.h"
#include "document/CHmDocumentImpl.h"
#include "document/CHmWorkingSelectionSet.h"
#include "drawing/OdAbstractViewPE.h"
#include "drawing/OdDb2dPolyline.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbVertex.h"
#include "drawing/OdDbViewState.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"
#include "render/CHmView.h"
#include "render/CHmViewWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using ZebSystem::Call;

namespace {

// Segments per span of a spline fit: the drawing's SPLINESEGS. A negative
// value (which asks for arcs) counts by its size, as no arcs are made here.
int SplineSegments(const OdDbDatabase& database)
{
    return std::max(1, std::abs(int(database.getSPLINESEGS())));
}

CHmDocumentManager* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

// The open document with that number and a drawing, or null.
CHmDocument* DocumentWithDrawing(int number)
{
    CHmDocumentManager* manager = Manager();
    CHmDocument* document = manager ? manager->FindDocumentByNumber(number) : nullptr;
    return document && HmDatabaseOf(document->GetHmDatabase()) ? document : nullptr;
}

void MakeActive(CHmDocument* document)
{
    CHmDocumentManager* manager = Manager();
    if (manager && manager->GetCurrentDocument() != document)
        manager->ActivateDocument(document);
}

bool InModelSpace(const OdDbDatabase& database)
{
    return database.getActiveLayoutBTRId() == database.getModelSpaceId();
}

int SetDocumentViewState(int number, int viewport)
{
    CHmDocument* document = DocumentWithDrawing(number);
    if (!document)
        return ZEB_RTERROR;
    MakeActive(document);
    CHmDatabase* database = HmDatabaseOf(document->GetHmDatabase());
    // Model space counts its viewports from 2 where modules count from 0.
    const int value = InModelSpace(*database) ? viewport + 2 : viewport;
    return database->setCVPORT(OdInt16(value)) ? ZEB_RTNORM : ZEB_RTERROR;
}

// Runs change on the drawing window of the document and shows the result.
template <class Change> int WithView(CHmDocument* document, Change change)
{
    OdDbDatabase* database = HmDatabaseOf(document->GetHmDatabase());
    CHmViewWidget* widget = database ? GetHmViewForZoomPan(database) : nullptr;
    if (!widget)
        return ZEB_RTERROR;
    widget->View().RememberView();
    change(widget->View());
    widget->update();
    return ZEB_RTNORM;
}

const zeb_resbufW* Find(const zeb_resbufW* list, int code)
{
    for (; list; list = list->rbnext)
        if (list->restype == code)
            return list;
    return nullptr;
}

// The list changes the named VIEW record it names by its 0 and 2 groups (as
// a module's table edit does); the view it gives is then shown in the
// drawing window and the viewport made current.
int SetView(CZEBWrapper& wrapper, const zeb_resbufW* list, int viewport)
{
    CHmDatabase* database = wrapper.GetDatabase();
    const zeb_resbufW* flags = Find(list, 70);
    if (!database || !flags || !wrapper.GetDocument())
        return ZEB_RTERROR;
    const bool paperView = flags->resval.rint == 1;
    const bool model = InModelSpace(*database);
    if (paperView == model || (!model && viewport != 0) || viewport < -1 || viewport > 3)
        return ZEB_RTERROR;
    const zeb_resbufW* center = Find(list, 10);
    const zeb_resbufW* height = Find(list, 40);
    if (height && !(height->resval.rreal > 0))
        return ZEB_RTERROR;
    if (ZebTables::TblModW(wrapper, list) != ZEB_RTNORM)
        return ZEB_RTERROR;
    if (center && height) {
        const OdGePoint2d middle(center->resval.rpoint[0], center->resval.rpoint[1]);
        const double field = height->resval.rreal;
        const int shown = WithView(wrapper.GetDocument(), [&](CHmView& view) { view.SetView(middle, field); });
        if (shown != ZEB_RTNORM)
            return shown;
    }
    if (viewport >= 0)
        return SetDocumentViewState(wrapper.GetDocument()->GetHmNumber(), viewport);
    return ZEB_RTNORM;
}

int ZoomExtents(int number)
{
    CHmDocument* document = DocumentWithDrawing(number);
    if (!document)
        return ZEB_RTERROR;
    MakeActive(document);
    // A drawing with nothing in it keeps its view.
    return WithView(document, [](CHmView& view) { view.ZoomExtents(); });
}

// The view looks at the origin from the negated sum of the third point and
// the unit direction, up the second vector crossed with the direction, with
// the field height given (the width follows the window). The views are
// parallel projections.
int SetViewParameters(int number, int view, const double* direction, const double* second, const double* third,
                      double height)
{
    if (!direction || !second || !third || view != 0 || !(height > 0) || !std::isfinite(height))
        return ZEB_RTERROR;
    const OdGeVector3d along(direction[0], direction[1], direction[2]);
    const OdGeVector3d upward(second[0], second[1], second[2]);
    const OdGeVector3d offset(third[0], third[1], third[2]);
    const double length = along.length();
    if (!(length >= 1e-10) || !std::isfinite(length) || !std::isfinite(upward.length())
        || !std::isfinite(offset.length()))
        return ZEB_RTERROR;
    const OdGeVector3d unit = along / length;
    // From the target (the origin) towards the eye.
    const OdGeVector3d eye = -(offset + unit);
    if (!(eye.length() > 1e-10))
        return ZEB_RTERROR;
    const OdGeVector3d towards = eye.normal();
    // The twist that shows the up vector upright.
    const double twist = OdAbstractViewPE::twistOf(towards, upward.crossProduct(unit));
    CHmDocument* document = DocumentWithDrawing(number);
    if (!document)
        return ZEB_RTERROR;
    return WithView(document, [&](CHmView& shown) {
        if (shown.SetViewDirection(towards, twist))
            shown.SetView(shown.ToPlane(OdGePoint3d::kOrigin), height);
    });
}

int ActivateDocument(int number)
{
    CHmDocument* document = DocumentWithDrawing(number);
    if (!document)
        return ZEB_RTERROR;
    MakeActive(document);
    return Manager()->GetCurrentDocument() == document ? ZEB_RTNORM : ZEB_RTERROR;
}

// ---- spline fitting -------------------------------------------------------

// A point of the clamped uniform cubic B-spline over the control points at
// parameter u in [0, spans], by de Boor's steps.
OdGePoint3d SplinePoint(const std::vector<OdGePoint3d>& control, double u)
{
    const int degree = 3;
    const int n = int(control.size());
    const int spans = n - degree;
    auto knot = [&](int i) { return double(std::min(std::max(i - degree, 0), spans)); };
    int span = std::min(int(u), spans - 1) + degree;
    std::vector<OdGePoint3d> d(control.begin() + (span - degree), control.begin() + span + 1);
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            const int i = j + span - degree;
            const double denominator = knot(i + degree - r + 1) - knot(i);
            const double a = denominator > 0 ? (u - knot(i)) / denominator : 0.0;
            d[j] = OdGePoint3d(d[j - 1].x + a * (d[j].x - d[j - 1].x), d[j - 1].y + a * (d[j].y - d[j - 1].y),
                               d[j - 1].z + a * (d[j].z - d[j - 1].z));
        }
    return d[degree];
}

// The 2-D polyline a name gives in the bound drawing, open for reading; null
// for anything else.
OdDb2dPolylinePtr PolylineOf(CZEBWrapper& wrapper, const ZebName* name, OdDbObjectId& id)
{
    id = wrapper.GetDatabase() && name ? ZebNames::ObjectOf(*name) : OdDbObjectId();
    return id.isNull() ? OdDb2dPolylinePtr() : OdDb2dPolyline::cast(id.openObject(OdDb::kForRead).get());
}

int PolylineSplineFit(CZEBWrapper& wrapper, const ZebName* name)
{
    OdDbObjectId id;
    OdDb2dPolylinePtr polyline = PolylineOf(wrapper, name, id);
    if (polyline.isNull())
        return ZEB_RTERROR;
    // The polyline's own vertices are the frame; vertices fitted before go.
    std::vector<OdDbObjectId> frame, fitted;
    std::vector<OdGePoint3d> control;
    for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity().get());
        if (vertex.isNull())
            continue;
        const OdDb::Vertex2dType type = vertex->vertexType();
        if (type == OdDb::k2dSplineFitVertex || type == OdDb::k2dCurveFitVertex) {
            fitted.push_back(it->objectId());
        } else {
            frame.push_back(it->objectId());
            control.push_back(vertex->position());
        }
    }
    if (polyline->isClosed() && control.size() > 2)
        for (size_t i = 0; i < 3; ++i)
            control.push_back(control[i]);
    if (control.size() < 3)
        return ZEB_RTERROR;
    // A frame of three points is fitted as a quadratic through a repeated middle.
    if (control.size() == 3)
        control.insert(control.begin() + 1, control[1]);
    wrapper.StartUndoRecord();
    polyline = OdDb2dPolyline::cast(id.openObject(OdDb::kForWrite).get());
    for (const OdDbObjectId& old : fitted)
        if (OdDbObjectPtr vertex = old.openObject(OdDb::kForWrite))
            vertex->erase();
    for (const OdDbObjectId& own : frame)
        if (OdDb2dVertexPtr vertex = OdDb2dVertex::cast(own.openObject(OdDb::kForWrite).get()))
            vertex->setVertexType(OdDb::k2dSplineCtlVertex);
    const int spans = int(control.size()) - 3;
    const int segments = SplineSegments(*wrapper.GetDatabase());
    const int count = spans * segments;
    for (int i = 0; i <= count; ++i) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(SplinePoint(control, double(i) / segments));
        vertex->setVertexType(OdDb::k2dSplineFitVertex);
        polyline->appendVertex(vertex.get());
    }
    polyline->setPolyType(OdDb::k2dCubicSplinePoly);
    return ZEB_RTNORM;
}

// Takes a fit off: the generated vertices go, the frame's become plain ones.
int PolylineDecurve(CZEBWrapper& wrapper, const ZebName* name)
{
    OdDbObjectId id;
    OdDb2dPolylinePtr polyline = PolylineOf(wrapper, name, id);
    if (polyline.isNull() || polyline->polyType() == OdDb::k2dSimplePoly)
        return ZEB_RTERROR;
    std::vector<OdDbObjectId> vertices;
    for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step())
        vertices.push_back(it->objectId());
    wrapper.StartUndoRecord();
    polyline = OdDb2dPolyline::cast(id.openObject(OdDb::kForWrite).get());
    for (const OdDbObjectId& vertexId : vertices) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::cast(vertexId.openObject(OdDb::kForWrite).get());
        if (vertex.isNull())
            continue;
        const OdDb::Vertex2dType type = vertex->vertexType();
        if (type == OdDb::k2dSplineFitVertex || type == OdDb::k2dCurveFitVertex)
            vertex->erase();
        else
            vertex->setVertexType(OdDb::k2dVertex);
    }
    polyline->setPolyType(OdDb::k2dSimplePoly);
    return ZEB_RTNORM;
}

// ---- erasing the current space --------------------------------------------

int EraseActiveSpace(CZEBWrapper& wrapper)
{
    CHmDatabase* database = wrapper.GetDatabase();
    if (!database)
        return ZEB_RTERROR;
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(database->getActiveLayoutBTRId().openObject().get());
    if (space.isNull())
        return ZEB_RTERROR;
    std::vector<OdDbObjectId> ids;
    for (OdDbStub* stub : space->entityStubs())
        if (!OdDbObjectId(stub).isErased())
            ids.push_back(OdDbObjectId(stub));
    wrapper.StartUndoRecord();
    std::vector<OdDbObjectPtr> erased;
    for (const OdDbObjectId& id : ids) {
        OdDbObjectPtr entity = id.openObject(OdDb::kForWrite);
        if (entity.isNull() || entity->erase() != eOk) {
            // All or nothing: what this call erased comes back.
            for (const OdDbObjectPtr& back : erased)
                back->erase(false);
            return ZEB_RTERROR;
        }
        erased.push_back(entity);
    }
    return ZEB_RTNORM;
}

// The active drawing's pick-first selection as a new set of its own, named
// in a (5007 . name) record; nothing when nothing is selected.
int GetPickfirstSet(zeb_resbufW** unused, zeb_resbufW** selection)
{
    if (unused)
        *unused = nullptr;
    if (selection)
        *selection = nullptr;
    CHmDocumentManager* manager = Manager();
    CHmDocument* active = manager ? manager->GetCurrentDocument() : nullptr;
    CHmDocumentImpl* document = CHmDocumentImpl::From(active);
    CZEBWrapper* owner = CZEBWrapper::Active();
    if (!document || !owner)
        return ZEB_RTREJ;
    CHmMainSelectionSet* pickfirst = document->GetMainSelectionSet();
    if (!selection || !pickfirst || pickfirst->GetIds().empty())
        return ZEB_RTNORM;
    CZEBSelectionSetPtr set = CZEBSelectionSets::Create(active);
    for (const OdDbObjectId& id : pickfirst->GetIds())
        if (!id.isErased())
            set->Append(id);
    const ZebName name = owner->SelectionSets().Add(set.get());
    zeb_resbufW* record = nullptr;
    if (!ZebLists::AppendW(record, ZEB_RTPICKS, &name))
        return ZEB_RTERROR;
    *selection = record;
    return ZEB_RTNORM;
}

int ClearUndo(CZEBWrapper& wrapper)
{
    CHmDatabase* database = wrapper.GetDatabase();
    if (!database)
        return ZEB_RTERROR;
    database->clearUndo();
    return ZEB_RTNORM;
}

} // namespace

// ---- slots ----------------------------------------------------------------

int Slot_GetDocumentViewState(ZebApi api, short* document, short* viewport)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) {
        if (document)
            *document = -1;
        if (viewport)
            *viewport = -1;
        CHmDatabase* database = w.GetDatabase();
        if (!w.GetDocument() || !database)
            return int(ZEB_RTERROR);
        if (document)
            *document = short(w.GetDocument()->GetHmNumber());
        if (viewport)
            *viewport = short(database->getCVPORT());
        return int(ZEB_RTNORM);
    });
}
int Slot_SetDocumentViewState(ZebApi api, int document, int viewport)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return SetDocumentViewState(document, viewport); });
}
int Slot_SetViewW(ZebApi api, const zeb_resbufW* view, int viewport)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return SetView(w, view, viewport); });
}
int Slot_SetViewA(ZebApi api, const zeb_resbufA* view, int viewport)
{
    return ZebSlot::WithWideList(view, [&](const zeb_resbufW* wide) { return Slot_SetViewW(api, wide, viewport); });
}
int Slot_ZoomExtents(ZebApi api, int document)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ZoomExtents(document); });
}
int Slot_ActivateDocument(ZebApi api, int document)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return ActivateDocument(document); });
}
int Slot_PolylineSplineFit(ZebApi api, const ZebName* entity)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return PolylineSplineFit(w, entity); });
}
int Slot_PolylineDecurve(ZebApi api, const ZebName* entity)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return PolylineDecurve(w, entity); });
}
int Slot_PolylineDecurveCheck(ZebApi api, const ZebName* entity)
{
    return Slot_PolylineDecurve(api, entity) == ZEB_RTNORM ? int(ZEB_RTNORM) : int(ZEB_RTERROR);
}
int Slot_EraseActiveSpace(ZebApi api)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return EraseActiveSpace(w); });
}
int Slot_ClearUndo(ZebApi api)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper& w) { return ClearUndo(w); });
}
int Slot_GetPickfirstSetW(ZebApi api, zeb_resbufW** unused, zeb_resbufW** selection)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) { return GetPickfirstSet(unused, selection); });
}
int Slot_GetPickfirstSetA(ZebApi api, zeb_resbufA** unused, zeb_resbufA** selection)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        zeb_resbufW* first = nullptr;
        zeb_resbufW* second = nullptr;
        const int result = GetPickfirstSet(&first, &second);
        if (unused)
            ZebSystem::HandOut(first, unused);
        else
            ZebLists::RelRbW(first);
        if (selection)
            ZebSystem::HandOut(second, selection);
        else
            ZebLists::RelRbW(second);
        return result;
    });
}
int Slot_SsSetFirst(ZebApi api, const ZebName* set, const ZebName*)
{
    return ZebSlot::Guarded(api, int(ZEB_RTERROR),
                            [&](CZEBWrapper& w) { return ZebSelection::SetPickfirstSet(w, set); });
}
int Slot_SetViewParameters(ZebApi api, int document, int view, const double direction[3], const double second[3],
                           const double third[3], double height)
{
    return Call(api, int(ZEB_RTERROR), [&](CZEBWrapper&) {
        return SetViewParameters(document, view, direction, second, third, height);
    });
}
