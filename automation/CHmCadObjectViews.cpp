// The members of a drawing's coordinate systems and viewports: a named
// coordinate system's origin and axes; a model viewport's view (its centre,
// height and width in the view's own units, target and direction); a sheet
// viewport's place on the sheet (centre, height, width), the model view it
// shows (view centre and height, target, direction) and its number.

#include "automation/CHmCadObjects.h"

#include "dispatch/HmPointConversion.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"

#include <cmath>

namespace HmCadViews {

// Dispatch identifiers of the members; a sheet viewport's own are apart
// from those every entity has.
enum : int32_t
{
    // Numbers repeat between kinds: kOrigin and kCenter are both 1. That works because
    // AddViewMembers gives one table either the coordinate system's members or a viewport's, never
    // both.
    kOrigin = 1,
    kXVector = 2,
    kYVector = 3,
    kCenter = 1,
    kHeight = 2,
    kWidth = 3,
    kDirection = 5,
    kTarget = 6,
    kViewCenter = 1792,
    kViewHeight = 1793,
    kNumber = 1794,
    // A sheet viewport's table also carries the entity members Color (1281) and Layer (1282), so
    // its own run from 1380 to 1384, clear of both.
    kSheetCenter = 1280 + 100,
    kSheetHeight = 1280 + 101,
    kSheetWidth = 1280 + 102,
    kSheetDirection = 1280 + 103,
    kSheetTarget = 1280 + 104
};

// Reads a direction by way of a point, taking its coordinates as the vector's. The length stays as
// given: (0, 0, 2) comes back as (0, 0, 2), and a caller that needs a unit vector calls normal()
// itself. The result is meant for use only on success, since it is filled before it is checked.
HRESULT ReadVector(const CHmDispVariant& value, OdGeVector3d& vector)
{
    OdGePoint3d point;
    const HRESULT hr = VariantToPoint(value, point);
    if (HmFailed(hr))
        return hr;
    vector = point.asVector();
    // A vector of no length gives normal() no direction to work from. The coordinates are tested
    // one by one as well, because comparisons with NaN are false and a length test alone need not
    // catch it.
    if (vector.isZeroLength() || !std::isfinite(vector.x) || !std::isfinite(vector.y) || !std::isfinite(vector.z))
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("A direction needs a vector of some length."));
    return S_OK;
}

// The setters call this before WithObject, so a point with an infinite or NaN coordinate is
// refused before the drawing is opened for writing.
HRESULT ReadPoint(const CHmDispVariant& value, OdGePoint3d& point)
{
    const HRESULT hr = VariantToPoint(value, point);
    if (HmFailed(hr))
        return hr;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return HmCadRefuse(E_INVALIDARG, QStringLiteral("The point is no point of a drawing."));
    return S_OK;
}

HRESULT CheckSize(double size)
{
    // NaN fails the first comparison and positive infinity the second, so 0, -2, NaN and infinity
    // all reach the refusal below.
    if (size > 0.0 && std::isfinite(size))
        return S_OK;
    return HmCadRefuse(E_INVALIDARG, QStringLiteral("A size must be positive."));
}

// The smart pointer from cast ends with this function. The raw pointer lives on the reference
// WithObject holds, so it must not be kept beyond the body it is used in.
OdDbUCSTableRecord* Ucs(OdDbObject& object)
{
    return OdDbUCSTableRecord::cast(&object).get();
}

// Null for a sheet viewport, which is an entity and no table record; the viewport members
// therefore ask Sheet first and come here only when that gives null.
OdDbViewportTableRecord* Record(OdDbObject& object)
{
    return OdDbViewportTableRecord::cast(&object).get();
}

// Serves as the test between the two viewport classes too: null means the object is not a sheet
// viewport.
OdDbViewport* Sheet(OdDbObject& object)
{
    return OdDbViewport::cast(&object).get();
}

} // namespace HmCadViews

// CHmCadObject::Members calls this for every kind while it builds the tables; a kind that is
// neither a coordinate system nor a viewport leaves its table as it was.
void CHmCadObject::AddViewMembers(CHmMemberTable& table, Kind kind)
{
    CHmMemberTableBuilder<CHmCadObject> b(table);
    if (kind == kUcs) {
        b.Get("Origin", HmCadViews::kOrigin, &CHmCadObject::get_Origin)
            .Put("Origin", HmCadViews::kOrigin, &CHmCadObject::put_Origin)
            .Get("XVector", HmCadViews::kXVector, &CHmCadObject::get_XVector)
            .Put("XVector", HmCadViews::kXVector, &CHmCadObject::put_XVector)
            .Get("YVector", HmCadViews::kYVector, &CHmCadObject::get_YVector)
            .Put("YVector", HmCadViews::kYVector, &CHmCadObject::put_YVector);
        return;
    }
    if (kind != kViewportRecord && kind != kViewport)
        return;
    // Both viewport kinds share the same methods and differ here only in the identifiers: Center
    // is 1380 for a sheet viewport and 1 for a model viewport. The methods tell the two apart by
    // the class of the opened object, not by the identifier.
    const bool sheet = kind == kViewport;
    b.Get("Center", sheet ? HmCadViews::kSheetCenter : HmCadViews::kCenter, &CHmCadObject::get_Center)
        .Put("Center", sheet ? HmCadViews::kSheetCenter : HmCadViews::kCenter, &CHmCadObject::put_Center)
        .Get("Height", sheet ? HmCadViews::kSheetHeight : HmCadViews::kHeight, &CHmCadObject::get_Height)
        .Put("Height", sheet ? HmCadViews::kSheetHeight : HmCadViews::kHeight, &CHmCadObject::put_Height)
        .Get("Width", sheet ? HmCadViews::kSheetWidth : HmCadViews::kWidth, &CHmCadObject::get_Width)
        .Put("Width", sheet ? HmCadViews::kSheetWidth : HmCadViews::kWidth, &CHmCadObject::put_Width)
        .Get("Target", sheet ? HmCadViews::kSheetTarget : HmCadViews::kTarget, &CHmCadObject::get_Target)
        .Put("Target", sheet ? HmCadViews::kSheetTarget : HmCadViews::kTarget, &CHmCadObject::put_Target)
        .Get("Direction", sheet ? HmCadViews::kSheetDirection : HmCadViews::kDirection, &CHmCadObject::get_Direction)
        .Put("Direction", sheet ? HmCadViews::kSheetDirection : HmCadViews::kDirection, &CHmCadObject::put_Direction);
    // The methods behind these members use the result of Sheet without a test for null, so they
    // may be offered for sheet viewports only. Number has no Put and is read-only.
    if (sheet)
        b.Get("ViewCenter", HmCadViews::kViewCenter, &CHmCadObject::get_ViewCenter)
            .Put("ViewCenter", HmCadViews::kViewCenter, &CHmCadObject::put_ViewCenter)
            .Get("ViewHeight", HmCadViews::kViewHeight, &CHmCadObject::get_ViewHeight)
            .Put("ViewHeight", HmCadViews::kViewHeight, &CHmCadObject::put_ViewHeight)
            .Get("Number", HmCadViews::kNumber, &CHmCadObject::get_Number);
}

// ---- coordinate systems ----

HRESULT CHmCadObject::get_Origin(CHmDispVariant* point)
{
    return WithObject(OdDb::kForRead,
                      [&](OdDbObject& object) { return Point3dToVariant(*point, HmCadViews::Ucs(object)->origin()); });
}

HRESULT CHmCadObject::put_Origin(CHmDispVariant point)
{
    OdGePoint3d origin;
    const HRESULT hr = HmCadViews::ReadPoint(point, origin);
    if (HmFailed(hr))
        return hr;
    // The point was read and checked above, so a refused value never reaches this write.
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        HmCadViews::Ucs(object)->setOrigin(origin);
        return S_OK;
    });
}

HRESULT CHmCadObject::get_XVector(CHmDispVariant* vector)
{
    return WithObject(OdDb::kForRead,
                      [&](OdDbObject& object) { return VectorToVariant(*vector, HmCadViews::Ucs(object)->xAxis()); });
}

HRESULT CHmCadObject::put_XVector(CHmDispVariant vector)
{
    OdGeVector3d axis;
    const HRESULT hr = HmCadViews::ReadVector(vector, axis);
    if (HmFailed(hr))
        return hr;
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        // The axis is stored with length 1, whatever length was given: (3, 4, 0) becomes (0.6,
        // 0.8, 0). ReadVector has already refused a vector that has no length to divide by.
        HmCadViews::Ucs(object)->setXAxis(axis.normal());
        return S_OK;
    });
}

HRESULT CHmCadObject::get_YVector(CHmDispVariant* vector)
{
    return WithObject(OdDb::kForRead,
                      [&](OdDbObject& object) { return VectorToVariant(*vector, HmCadViews::Ucs(object)->yAxis()); });
}

HRESULT CHmCadObject::put_YVector(CHmDispVariant vector)
{
    OdGeVector3d axis;
    const HRESULT hr = HmCadViews::ReadVector(vector, axis);
    if (HmFailed(hr))
        return hr;
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        // Brought to length 1 in the same way as the X axis; only this axis is set, the other
        // stays as it is.
        HmCadViews::Ucs(object)->setYAxis(axis.normal());
        return S_OK;
    });
}

// ---- viewports ----

HRESULT CHmCadObject::get_Center(CHmDispVariant* point)
{
    // The answer differs in size by class: a sheet viewport's centre has three coordinates, a
    // model viewport's only two.
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        if (OdDbViewport* viewport = HmCadViews::Sheet(object))
            return Point3dToVariant(*point, viewport->centerPoint());
        return Point2dToVariant(*point, HmCadViews::Record(object)->centerPoint());
    });
}

HRESULT CHmCadObject::put_Center(CHmDispVariant point)
{
    OdGePoint3d center;
    const HRESULT hr = HmCadViews::ReadPoint(point, center);
    if (HmFailed(hr))
        return hr;
    // A model viewport keeps a flat centre, so the Z given is dropped there: (5, 7, 2) is stored
    // as (5, 7). A sheet viewport keeps all three coordinates.
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        if (OdDbViewport* viewport = HmCadViews::Sheet(object))
            viewport->setCenterPoint(center);
        else
            HmCadViews::Record(object)->setCenterPoint(OdGePoint2d(center.x, center.y));
        return S_OK;
    });
}

HRESULT CHmCadObject::get_Height(double* height)
{
    // The two classes share no type here that has a height, so the object is asked through
    // whichever cast fits. The same pattern serves the width.
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        const OdDbViewport* viewport = HmCadViews::Sheet(object);
        *height = viewport ? viewport->height() : HmCadViews::Record(object)->height();
        return S_OK;
    });
}

HRESULT CHmCadObject::put_Height(double height)
{
    const HRESULT hr = HmCadViews::CheckSize(height);
    if (HmFailed(hr))
        return hr;
    // The size is known to be positive and finite by now, so either class can take it as it
    // stands.
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        if (OdDbViewport* viewport = HmCadViews::Sheet(object))
            viewport->setHeight(height);
        else
            HmCadViews::Record(object)->setHeight(height);
        return S_OK;
    });
}

HRESULT CHmCadObject::get_Width(double* width)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        const OdDbViewport* viewport = HmCadViews::Sheet(object);
        *width = viewport ? viewport->width() : HmCadViews::Record(object)->width();
        return S_OK;
    });
}

HRESULT CHmCadObject::put_Width(double width)
{
    const HRESULT hr = HmCadViews::CheckSize(width);
    if (HmFailed(hr))
        return hr;
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        if (OdDbViewport* viewport = HmCadViews::Sheet(object))
            viewport->setWidth(width);
        else
            HmCadViews::Record(object)->setWidth(width);
        return S_OK;
    });
}

HRESULT CHmCadObject::get_Target(CHmDispVariant* point)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        // The same property goes by different names in the two classes: viewTarget on a sheet
        // viewport, target on the model viewport's record.
        const OdDbViewport* viewport = HmCadViews::Sheet(object);
        return Point3dToVariant(*point, viewport ? viewport->viewTarget() : HmCadViews::Record(object)->target());
    });
}

HRESULT CHmCadObject::put_Target(CHmDispVariant point)
{
    OdGePoint3d target;
    const HRESULT hr = HmCadViews::ReadPoint(point, target);
    if (HmFailed(hr))
        return hr;
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        if (OdDbViewport* viewport = HmCadViews::Sheet(object))
            viewport->setViewTarget(target);
        else
            HmCadViews::Record(object)->setTarget(target);
        return S_OK;
    });
}

HRESULT CHmCadObject::get_Direction(CHmDispVariant* vector)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        const OdDbViewport* viewport = HmCadViews::Sheet(object);
        return VectorToVariant(*vector, viewport ? viewport->viewDirection()
                                                 : HmCadViews::Record(object)->viewDirection());
    });
}

HRESULT CHmCadObject::put_Direction(CHmDispVariant vector)
{
    OdGeVector3d direction;
    const HRESULT hr = HmCadViews::ReadVector(vector, direction);
    if (HmFailed(hr))
        return hr;
    // Unlike a coordinate system's axes, the direction is handed over at the length it was given,
    // so (0, 0, 2) is not shortened to (0, 0, 1) here.
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        if (OdDbViewport* viewport = HmCadViews::Sheet(object))
            viewport->setViewDirection(direction);
        else
            HmCadViews::Record(object)->setViewDirection(direction);
        return S_OK;
    });
}

HRESULT CHmCadObject::get_ViewCenter(CHmDispVariant* point)
{
    // Sheet is used without a test because AddViewMembers offers this member for sheet viewports
    // alone.
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        return Point2dToVariant(*point, HmCadViews::Sheet(object)->viewCenter());
    });
}

HRESULT CHmCadObject::put_ViewCenter(CHmDispVariant point)
{
    OdGePoint3d center;
    const HRESULT hr = HmCadViews::ReadPoint(point, center);
    if (HmFailed(hr))
        return hr;
    // The view's centre is flat, so ReadPoint's Z is dropped: (10, 20, 5) is stored as (10, 20).
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        HmCadViews::Sheet(object)->setViewCenter(OdGePoint2d(center.x, center.y));
        return S_OK;
    });
}

HRESULT CHmCadObject::get_ViewHeight(double* height)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        *height = HmCadViews::Sheet(object)->viewHeight();
        return S_OK;
    });
}

HRESULT CHmCadObject::put_ViewHeight(double height)
{
    const HRESULT hr = HmCadViews::CheckSize(height);
    if (HmFailed(hr))
        return hr;
    // This sets how much of the model the viewport shows, while put_Height sets its size on the
    // sheet; changing one here leaves the other unset.
    return WithObject(OdDb::kForWrite, [&](OdDbObject& object) {
        HmCadViews::Sheet(object)->setViewHeight(height);
        return S_OK;
    });
}

HRESULT CHmCadObject::get_Number(int32_t* number)
{
    return WithObject(OdDb::kForRead, [&](OdDbObject& object) {
        *number = HmCadViews::Sheet(object)->number();
        return S_OK;
    });
}
