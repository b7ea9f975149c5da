/*
 * Gives graphics views, viewport entities and view or viewport table records one common way to
 * read and set target, direction, up vector, field size and offset. Each method first passes its
 * object through As, which throws on a wrong class, and then forwards to the object or converts
 * between its stored form and the common one. Viewports and records store a twist angle instead of
 * an up vector, and a centre point that serves as the offset; a graphics view has the offset
 * worked into its camera. Extents of viewports and records are measured from the entities of a
 * block, while a graphics view answers for itself.
 */
#include "host/CHmAbstractViewPE.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdError.h"

#include <algorithm>

ODRX_DEFINE_ABSTRACT_MEMBERS(CHmGsViewGate, OdRxObject)
ODRX_DEFINE_MEMBERS(CHmAbstractViewPE, OdAbstractViewPE)
ODRX_DEFINE_MEMBERS(CHmAbstractViewportPE, OdDbAbstractViewportData)
ODRX_DEFINE_MEMBERS(CHmAbstractViewportTableRecordPE, OdDbAbstractViewportData)
ODRX_DEFINE_MEMBERS(CHmAbstractViewTableRecordPE, OdDbAbstractViewportData)

namespace {

// The object the extension was attached for; anything else is a caller's
// mistake that must not be read as the wrong class. Answers that do not
// read the object still check it.
template <class T>
T* As(const OdRxObject* object)
{
    // A null object throws as well, with no actual class to report.
    if (!object || !object->isKindOf(T::desc()))
        throw OdError_NotThatKindOfClass(object ? object->isA() : nullptr, T::desc());
    // Readers and setters share this helper, so constness is cast away here; a method that was
    // given a const object must only read through the result.
    return static_cast<T*>(const_cast<OdRxObject*>(object));
}

// Lets the window of a graphics view that wants to know redraw.
void TellGate(OdGsView* view)
{
    // The cast gives null for a view that is not a gate, and nothing happens then.
    if (CHmGsViewGatePtr gate = CHmGsViewGate::cast(view))
        gate->OnViewChanged(view);
}

// The extents of a block's entities in eye coordinates.
bool BlockExtentsInEye(OdDbDatabase* db, const OdDbObjectId& blockId, const OdGeMatrix3d& worldToEye,
                       OdGeExtents3d& extents)
{
    if (!db || blockId.isNull())
        return false;
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject().get());
    if (block.isNull())
        return false;
    // Gathered apart from the caller's extents, which stay untouched when the result is false.
    OdGeExtents3d found;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        OdGeExtents3d box;
        // Viewport entities do not count towards the extents, nor does an entity that cannot give
        // a valid box.
        if (entity.isNull() || entity->isKindOf(OdDbViewport::desc()) || entity->getGeomExtents(box) != eOk
            || !box.isValidExtents())
            continue;
        const OdGePoint3d& a = box.minPoint();
        const OdGePoint3d& b = box.maxPoint();
        // The bits of corner choose the maximum or minimum per axis: 5 is binary 101 and gives
        // b.x, a.y, b.z. All eight corners are needed because the eye axes may be turned: for a
        // flat box from (0,0) to (1,1) seen at 45 degrees, the two stored corners alone would give
        // a width of zero instead of about 1.41.
        for (int corner = 0; corner < 8; ++corner) {
            const OdGePoint3d p((corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z);
            found.addPoint(worldToEye * p);
        }
    }
    // An empty block, or one with nothing measurable, ends here.
    if (!found.isValidExtents())
        return false;
    extents = found;
    return true;
}

} // namespace

// ---- graphics views ----

OdGePoint3d CHmAbstractViewPE::target(const OdRxObject* view) const
{
    return As<OdGsView>(view)->target();
}

OdGeVector3d CHmAbstractViewPE::direction(const OdRxObject* view) const
{
    const OdGsView* v = As<OdGsView>(view);
    // Points from the target to the camera and is not normalised: its length is the camera
    // distance, which setView takes back in the same form.
    return v->position() - v->target();
}

OdGeVector3d CHmAbstractViewPE::upVector(const OdRxObject* view) const
{
    return As<OdGsView>(view)->upVector();
}

double CHmAbstractViewPE::fieldWidth(const OdRxObject* view) const
{
    return As<OdGsView>(view)->fieldWidth();
}

double CHmAbstractViewPE::fieldHeight(const OdRxObject* view) const
{
    return As<OdGsView>(view)->fieldHeight();
}

bool CHmAbstractViewPE::isPerspective(const OdRxObject* view) const
{
    return As<OdGsView>(view)->isPerspective();
}

double CHmAbstractViewPE::lensLength(const OdRxObject* view) const
{
    return As<OdGsView>(view)->lensLength();
}

OdGeVector2d CHmAbstractViewPE::viewOffset(const OdRxObject* view) const
{
    // The result is always zero because setView has already moved camera and target by the offset;
    // target therefore returns the shifted point. The call to As remains for its class check.
    As<OdGsView>(view);
    return OdGeVector2d();
}

OdAbstractViewPE::RenderMode CHmAbstractViewPE::renderMode(const OdRxObject* view) const
{
    // The two enumerations are converted by number, here and in setRenderMode, so their values
    // have to stay in step.
    return RenderMode(As<OdGsView>(view)->mode());
}

void CHmAbstractViewPE::setRenderMode(OdRxObject* view, RenderMode mode) const
{
    OdGsView* v = As<OdGsView>(view);
    v->setMode(OdGsView::RenderMode(mode));
    TellGate(v);
}

void CHmAbstractViewPE::setView(OdRxObject* view, const OdGePoint3d& target, const OdGeVector3d& direction,
                                const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                                bool isPerspective, const OdGeVector2d& viewOffset) const
{
    // With target (0,0,0), direction (0,0,1), up (0,1,0) and offset (3,2), the axes come out as
    // the world's, the shift is (3,2,0), and the view gets target (3,2,0) and camera (3,2,1).
    OdGsView* v = As<OdGsView>(view);
    // The offset, taken along the eye axes of the new view, moves camera and
    // target together.
    OdGeVector3d zAxis = direction.isZeroLength() ? OdGeVector3d(0, 0, 1) : direction.normal();
    // Takes away the part of the up vector that lies along the line of sight, leaving it square to
    // zAxis: up (0,1,1) with zAxis (0,0,1) becomes (0,1,0).
    OdGeVector3d yAxis = upVector - zAxis * upVector.dotProduct(zAxis);
    // Nothing is left when the up vector is zero or parallel to the line of sight; normalising it
    // would give no usable axis, so the up vector for zero twist stands in.
    if (yAxis.isZeroLength())
        yAxis = upVectorOf(zAxis, 0.0);
    yAxis = yAxis.normal();
    const OdGeVector3d xAxis = yAxis.crossProduct(zAxis);
    const OdGeVector3d shift = xAxis * viewOffset.x + yAxis * viewOffset.y;
    // The unnormalised direction keeps the caller's camera distance. A zero direction puts the
    // camera one unit up the Z axis, so that it never coincides with the target.
    const OdGeVector3d toCamera = direction.isZeroLength() ? zAxis : direction;
    v->setView(target + shift + toCamera, target + shift, yAxis, fieldWidth, fieldHeight,
               isPerspective ? OdGsView::kPerspective : OdGsView::kParallel);
    // Told last, once the view holds its new values.
    TellGate(v);
}

bool CHmAbstractViewPE::viewExtents(const OdRxObject* view, OdGeExtents3d& extents) const
{
    return As<OdGsView>(view)->viewExtents(extents);
}

// ---- viewport entities ----

OdGePoint3d CHmAbstractViewportPE::target(const OdRxObject* viewport) const
{
    return As<OdDbViewport>(viewport)->viewTarget();
}

OdGeVector3d CHmAbstractViewportPE::direction(const OdRxObject* viewport) const
{
    return As<OdDbViewport>(viewport)->viewDirection();
}

OdGeVector3d CHmAbstractViewportPE::upVector(const OdRxObject* viewport) const
{
    const OdDbViewport* v = As<OdDbViewport>(viewport);
    // Rebuilt from direction and twist; setView goes the other way through twistOf.
    return upVectorOf(v->viewDirection(), v->twistAngle());
}

double CHmAbstractViewportPE::fieldWidth(const OdRxObject* viewport) const
{
    const OdDbViewport* v = As<OdDbViewport>(viewport);
    // The width follows from the viewport's proportions: 200 by 100 with a view height of 50 shows
    // a width of 100. Without a positive height the field counts as square, which also avoids the
    // division by zero.
    return v->height() > 0 ? v->viewHeight() * v->width() / v->height() : v->viewHeight();
}

double CHmAbstractViewportPE::fieldHeight(const OdRxObject* viewport) const
{
    return As<OdDbViewport>(viewport)->viewHeight();
}

bool CHmAbstractViewportPE::isPerspective(const OdRxObject* viewport) const
{
    As<OdDbViewport>(viewport);
    // The setView of this class ignores its perspective flag, so the answer does not depend on it.
    return false;
}

double CHmAbstractViewportPE::lensLength(const OdRxObject* viewport) const
{
    return As<OdDbViewport>(viewport)->lensLength();
}

OdGeVector2d CHmAbstractViewportPE::viewOffset(const OdRxObject* viewport) const
{
    return As<OdDbViewport>(viewport)->viewCenter().asVector();
}

OdAbstractViewPE::RenderMode CHmAbstractViewportPE::renderMode(const OdRxObject* viewport) const
{
    As<OdDbViewport>(viewport);
    return k2DOptimized;
}

void CHmAbstractViewportPE::setRenderMode(OdRxObject* viewport, RenderMode) const
{
    // Checks the class and stores nothing; renderMode answers k2DOptimized whatever was passed
    // here.
    As<OdDbViewport>(viewport);
}

void CHmAbstractViewportPE::setView(OdRxObject* viewport, const OdGePoint3d& target, const OdGeVector3d& direction,
                                    const OdGeVector3d& upVector, double fieldWidth, double fieldHeight, bool,
                                    const OdGeVector2d& viewOffset) const
{
    OdDbViewport* v = As<OdDbViewport>(viewport);
    // A viewport without a positive size is treated as square, so the division by aspect below
    // stays defined.
    const double aspect = (v->width() > 0 && v->height() > 0) ? v->width() / v->height() : 1.0;
    v->setViewTarget(target);
    v->setViewDirection(direction);
    v->setTwistAngle(twistOf(direction, upVector));
    // Only a height is stored, so the larger need wins and the whole requested field fits. For a
    // 200 by 100 viewport asked for 300 by 100, aspect is 2 and the height becomes 150; fieldWidth
    // then reads back 300, and fieldHeight 150 rather than 100.
    v->setViewHeight(std::max(fieldHeight, fieldWidth / aspect));
    v->setViewCenter(OdGePoint2d(viewOffset.x, viewOffset.y));
}

bool CHmAbstractViewportPE::viewExtents(const OdRxObject* viewport, OdGeExtents3d& extents) const
{
    const OdDbViewport* v = As<OdDbViewport>(viewport);
    OdDbDatabase* db = v->database();
    // Measures model space, whichever block the viewport itself lies in. A viewport outside a
    // database gives false.
    return db && BlockExtentsInEye(db, db->getModelSpaceId(), worldToEye(viewport), extents);
}

// ---- view and viewport table records ----

OdGePoint3d CHmAbstractViewTableRecordBasePE::target(const OdRxObject* record) const
{
    return As<OdDbAbstractViewTableRecord>(record)->target();
}

OdGeVector3d CHmAbstractViewTableRecordBasePE::direction(const OdRxObject* record) const
{
    return As<OdDbAbstractViewTableRecord>(record)->viewDirection();
}

OdGeVector3d CHmAbstractViewTableRecordBasePE::upVector(const OdRxObject* record) const
{
    const OdDbAbstractViewTableRecord* r = As<OdDbAbstractViewTableRecord>(record);
    // Like viewports, records keep a twist angle, so the up vector is derived on each call.
    return upVectorOf(r->viewDirection(), r->viewTwist());
}

double CHmAbstractViewTableRecordBasePE::fieldWidth(const OdRxObject* record) const
{
    return As<OdDbAbstractViewTableRecord>(record)->width();
}

double CHmAbstractViewTableRecordBasePE::fieldHeight(const OdRxObject* record) const
{
    return As<OdDbAbstractViewTableRecord>(record)->height();
}

bool CHmAbstractViewTableRecordBasePE::isPerspective(const OdRxObject* record) const
{
    As<OdDbAbstractViewTableRecord>(record);
    return false;
}

double CHmAbstractViewTableRecordBasePE::lensLength(const OdRxObject* record) const
{
    return As<OdDbAbstractViewTableRecord>(record)->lensLength();
}

OdGeVector2d CHmAbstractViewTableRecordBasePE::viewOffset(const OdRxObject* record) const
{
    return As<OdDbAbstractViewTableRecord>(record)->centerPoint().asVector();
}

OdAbstractViewPE::RenderMode CHmAbstractViewTableRecordBasePE::renderMode(const OdRxObject* record) const
{
    return RenderMode(As<OdDbAbstractViewTableRecord>(record)->renderMode());
}

void CHmAbstractViewTableRecordBasePE::setRenderMode(OdRxObject* record, RenderMode mode) const
{
    As<OdDbAbstractViewTableRecord>(record)->setRenderMode(OdDbAbstractViewTableRecord::RenderMode(mode));
}

void CHmAbstractViewTableRecordBasePE::setView(OdRxObject* record, const OdGePoint3d& target,
                                               const OdGeVector3d& direction, const OdGeVector3d& upVector,
                                               double fieldWidth, double fieldHeight, bool,
                                               const OdGeVector2d& viewOffset) const
{
    OdDbAbstractViewTableRecord* r = As<OdDbAbstractViewTableRecord>(record);
    r->setTarget(target);
    r->setViewDirection(direction);
    // Measured against the direction passed in, the same one just stored, so that upVector can
    // rebuild the up vector from the two.
    r->setViewTwist(twistOf(direction, upVector));
    // The height first: a viewport record keeps its width as a proportion.
    r->setHeight(fieldHeight);
    r->setWidth(fieldWidth);
    // The offset is kept as the record's centre point, which viewOffset reads back; the target
    // stays as given, unlike in a graphics view.
    r->setCenterPoint(OdGePoint2d(viewOffset.x, viewOffset.y));
}

bool CHmAbstractViewTableRecordBasePE::viewExtents(const OdRxObject* record, OdGeExtents3d& extents) const
{
    const OdDbAbstractViewTableRecord* r = As<OdDbAbstractViewTableRecord>(record);
    OdDbDatabase* db = r->database();
    // A record outside a database has no block to measure; extents stay as they were.
    if (!db)
        return false;
    OdDbViewTableRecordPtr view = OdDbViewTableRecord::cast(r);
    // Only a view record can ask for paper space. For a record of another class the cast gives
    // null, and model space is measured.
    const bool paper = !view.isNull() && view->isPaperspaceView();
    const OdDbObjectId blockId = paper ? db->getPaperSpaceId() : db->getModelSpaceId();
    return BlockExtentsInEye(db, blockId, worldToEye(record), extents);
}

// ---- viewport table records' drawing aids ----

bool CHmAbstractViewportTableRecordPE::isGridOn(const OdRxObject* record) const
{
    // The grid and snap methods accept viewport table records only; a view record, which the
    // shared base methods take, throws here.
    return As<OdDbViewportTableRecord>(record)->gridEnabled();
}

void CHmAbstractViewportTableRecordPE::setGridOn(OdRxObject* record, bool on) const
{
    As<OdDbViewportTableRecord>(record)->setGridEnabled(on);
}

OdGeVector2d CHmAbstractViewportTableRecordPE::gridIncrement(const OdRxObject* record) const
{
    // The record holds its spacing as a point and callers use a vector; x and y carry over
    // unchanged in both directions.
    return As<OdDbViewportTableRecord>(record)->gridIncrements().asVector();
}

void CHmAbstractViewportTableRecordPE::setGridIncrement(OdRxObject* record, const OdGeVector2d& increment) const
{
    As<OdDbViewportTableRecord>(record)->setGridIncrements(OdGePoint2d(increment.x, increment.y));
}

bool CHmAbstractViewportTableRecordPE::isSnapOn(const OdRxObject* record) const
{
    return As<OdDbViewportTableRecord>(record)->snapEnabled();
}

void CHmAbstractViewportTableRecordPE::setSnapOn(OdRxObject* record, bool on) const
{
    As<OdDbViewportTableRecord>(record)->setSnapEnabled(on);
}

OdGeVector2d CHmAbstractViewportTableRecordPE::snapIncrement(const OdRxObject* record) const
{
    return As<OdDbViewportTableRecord>(record)->snapIncrements().asVector();
}

void CHmAbstractViewportTableRecordPE::setSnapIncrement(OdRxObject* record, const OdGeVector2d& increment) const
{
    // The values go to the record as given, with no range check here, and the snap's on or off
    // state is not touched.
    As<OdDbViewportTableRecord>(record)->setSnapIncrements(OdGePoint2d(increment.x, increment.y));
}
