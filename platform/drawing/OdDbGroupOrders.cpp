// The order in which the drawing kinds whose groups repeat (text in pieces,
// knots and points, boundary paths, segments) are written, whatever order a
// file gave. Runs of a repeated code keep their order among themselves; where
// a section's repeated part mixes codes in records of their own (a hatch's
// paths, a multiline's segments), that part is written as it was read, after
// the groups that lead it.

#include "drawing/OdDbDimension.h"
#include "drawing/OdDbEllipse.h"
#include "drawing/OdDbHatch.h"
#include "drawing/OdDbLeader.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbMline.h"
#include "drawing/OdDbSpline.h"

#include <iterator>

namespace {

using Order = OdDbObject::GroupOrder;

template <size_t N>
Order orderOf(const int (&codes)[N], int bodyFrom = 0)
{
    Order order;
    order.codes = codes;
    order.count = N;
    order.bodyFrom = bodyFrom;
    return order;
}

// A text's pieces (3) before its last piece (1); columns (from 75) as read.
const int kMTextOrder[] = {10, 40, 41, 46, 71, 72, 3, 1, 7, 210, 11, 42, 43, 50, 73, 44, 45, 90, 63, 421, 431, 441};
const int kEllipseOrder[] = {10, 11, 210, 40, 41, 42};
// Knots, weights, control points and fit points each a run of its own.
const int kSplineOrder[] = {210, 70, 71, 72, 73, 74, 42, 43, 44, 12, 13, 40, 41, 10, 11};
const int kLeaderOrder[] = {3, 71, 72, 73, 74, 75, 40, 41, 76, 10, 77, 340, 210, 211, 212, 213};
// From the path count on, paths, pattern lines and seeds as read.
const int kHatchOrder[] = {10, 210, 2, 70, 71};
// From the first segment on, segments as read.
const int kMlineOrder[] = {2, 340, 40, 70, 71, 72, 73, 10, 210};
// The style name (3) right after the block name, as a dimension made here
// has it.
const int kDimensionOrder[] = {280, 2, 3, 10, 11, 12, 70, 71, 72, 41, 42, 73, 74, 75, 1, 52, 53, 51, 210};
const int kLinearDimensionOrder[] = {12, 13, 14, 50, 52};
const int kAngularDimensionOrder[] = {13, 14, 15, 16};
const int kRadialDimensionOrder[] = {15, 40};
const int kOrdinateDimensionOrder[] = {13, 14};

bool is(const QString& marker, const char* name)
{
    return marker == QLatin1String(name);
}

} // namespace

OdDbObject::GroupOrder OdDbMText::groupOrder(const QString& marker) const
{
    return is(marker, kMarker) ? orderOf(kMTextOrder, 75) : OdDbEntity::groupOrder(marker);
}

OdDbObject::GroupOrder OdDbEllipse::groupOrder(const QString& marker) const
{
    return is(marker, kMarker) ? orderOf(kEllipseOrder) : OdDbCurve::groupOrder(marker);
}

OdDbObject::GroupOrder OdDbSpline::groupOrder(const QString& marker) const
{
    return is(marker, kMarker) ? orderOf(kSplineOrder) : OdDbCurve::groupOrder(marker);
}

OdDbObject::GroupOrder OdDbLeader::groupOrder(const QString& marker) const
{
    return is(marker, kMarker) ? orderOf(kLeaderOrder) : OdDbCurve::groupOrder(marker);
}

OdDbObject::GroupOrder OdDbHatch::groupOrder(const QString& marker) const
{
    return is(marker, kMarker) ? orderOf(kHatchOrder, 91) : OdDbEntity::groupOrder(marker);
}

OdDbObject::GroupOrder OdDbMline::groupOrder(const QString& marker) const
{
    return is(marker, kMarker) ? orderOf(kMlineOrder, 11) : OdDbEntity::groupOrder(marker);
}

OdDbObject::GroupOrder OdDbDimension::groupOrder(const QString& marker) const
{
    if (is(marker, kMarker))
        return orderOf(kDimensionOrder);
    if (is(marker, "AcDbAlignedDimension") || is(marker, "AcDbRotatedDimension"))
        return orderOf(kLinearDimensionOrder);
    if (is(marker, "AcDb2LineAngularDimension") || is(marker, "AcDb3PointAngularDimension"))
        return orderOf(kAngularDimensionOrder);
    if (is(marker, "AcDbRadialDimension") || is(marker, "AcDbDiametricDimension"))
        return orderOf(kRadialDimensionOrder);
    if (is(marker, "AcDbOrdinateDimension"))
        return orderOf(kOrdinateDimensionOrder);
    return OdDbEntity::groupOrder(marker);
}
