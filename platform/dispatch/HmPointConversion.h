#pragma once

// Points at the automation border. A client passes a point as an array of
// reals, a reference to one, or a text of up to three numbers ("10,20,5");
// points go back as arrays of reals with lower bound 0.

#include "dispatch/CHmDispVariant.h"
#include "drawing/OdArray.h"
#include "drawing/OdGe.h"

// Lenient: empty (the origin), text, an array of reals by value or by
// reference, or a reference to any of these. E_INVALIDARG for any other
// type, a text whose first number is missing, or an array of more than one
// dimension. The point is always written: zeros where nothing was read.
HRESULT VariantToPoint(const CHmDispVariant& value, OdGePoint3d& point);
// Strict: exactly an array of reals (no reference) whose elements 0, 1 (and
// 2) are read; E_INVALIDARG for another type, the element read's failure for
// a short array.
HRESULT VariantToPoint3d(const CHmDispVariant& value, OdGePoint3d& point);
HRESULT VariantToPoint2d(const CHmDispVariant& value, OdGePoint2d& point);
// Arrays of three (two) reals from lower bound 0.
HRESULT Point3dToVariant(CHmDispVariant& value, const OdGePoint3d& point);
HRESULT Point2dToVariant(CHmDispVariant& value, const OdGePoint2d& point);
HRESULT VectorToVariant(CHmDispVariant& value, const OdGeVector3d& vector);
// A flat array of reals, three per point from its lower bound; one or two
// trailing reals that make no whole point are ignored.
HRESULT VariantToPointArray(const CHmDispVariant& value, OdArray<OdGePoint3d>& points);

// The number a text token starts with ("1.5x" gives 1.5); 0 when none.
double HmLeadingNumber(const QString& token);
