/*
 * Turns automation values into drawing points and back. VariantToPoint accepts several forms,
 * unwraps references and reads what it can, leaving 0 for the rest, while VariantToPoint3d,
 * VariantToPoint2d and VariantToPointArray take a plain array of reals and pass on the first
 * failure. Text goes through NextToken and HmLeadingNumber, array elements through ReadReal or
 * ReadRealStrict. The writers share WriteReals.
 */
#include "dispatch/HmPointConversion.h"

#include <QRegularExpression>

namespace {

// Splits off the text before the first comma; rest becomes what follows it.
QString NextToken(QString& rest)
{
    // With "10,20,5" the token is "10" and rest becomes "20,5"; without a comma rest turns empty,
    // so the next call yields an empty token and the reading ends.
    const int comma = rest.indexOf(QLatin1Char(','));
    QString token = comma < 0 ? rest : rest.left(comma);
    rest = comma < 0 ? QString() : rest.mid(comma + 1);
    token = token.trimmed();
    // A token that cannot start a number reads as empty.
    if (!token.isEmpty() && !QStringLiteral("+-.0123456789").contains(token.front()))
        token.clear();
    return token;
}

HRESULT PointFromText(const QString& text, OdGePoint3d& point)
{
    // An embedded null character ends the text; what follows it is dropped before the split.
    QString rest = text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
    const QString first = NextToken(rest);
    if (first.isEmpty())
        return E_INVALIDARG;
    point.x = HmLeadingNumber(first);
    // An empty token ends the reading: "10,,5" is (10, 0, 0).
    const QString second = NextToken(rest);
    if (second.isEmpty())
        return S_OK;
    point.y = HmLeadingNumber(second);
    const QString third = NextToken(rest);
    if (!third.isEmpty())
        point.z = HmLeadingNumber(third);
    return S_OK;
}

// Reads element index into value; false when it cannot be read.
bool ReadReal(const CHmSafeArray& array, int32_t index, double& value)
{
    CHmDispVariant element;
    if (HmFailed(array.GetElement(index, element)))
        return false;
    CHmDispVariant real;
    if (HmFailed(element.ChangeType(real, VT_R8)))
        return false;
    // Written after both steps succeed, so a failed read leaves the 0 that VariantToPoint put
    // there.
    value = real.Real();
    return true;
}

HRESULT ReadRealStrict(const CHmSafeArray& array, int32_t index, double& value)
{
    CHmDispVariant element;
    HRESULT hr = array.GetElement(index, element);
    if (HmFailed(hr))
        return hr;
    CHmDispVariant real;
    hr = element.ChangeType(real, VT_R8);
    if (HmSucceeded(hr))
        value = real.Real();
    return hr;
}

// The exact comparison turns down a VT_BYREF form, and the second test lets callers dereference
// ArrayValue without checking again.
bool IsRealArray(const CHmDispVariant& value)
{
    return value.Type() == (VT_ARRAY | VT_R8) && value.ArrayValue();
}

// The strict reading: elements 0, 1 (and 2) straight into the coordinates;
// the first failing read ends it, the coordinates before it kept.
HRESULT ReadCoordinates(const CHmDispVariant& value, std::initializer_list<double*> coordinates)
{
    if (!IsRealArray(value))
        return E_INVALIDARG;
    // Counting starts at absolute index 0 whatever the array's lower bound, unlike
    // VariantToPointArray.
    int32_t index = 0;
    for (double* coordinate : coordinates) {
        const HRESULT hr = ReadRealStrict(*value.ArrayValue(), index++, *coordinate);
        if (HmFailed(hr))
            return hr;
    }
    return S_OK;
}

HRESULT WriteReals(CHmDispVariant& value, std::initializer_list<double> reals)
{
    auto array = CHmSafeArray::Vector(VT_R8, uint32_t(reals.size()));
    int32_t index = 0;
    for (double real : reals) {
        const HRESULT hr = array->PutElement(index++, CHmDispVariant::R8(real));
        if (HmFailed(hr))
            return hr;
    }
    // Assigned last, so a failed PutElement leaves the caller's old value in place.
    value = CHmDispVariant::Array(array);
    return S_OK;
}

} // namespace

double HmLeadingNumber(const QString& token)
{
    // "-.5e2mm" matches as "-.5e2" and gives -50; in "1e" the exponent lacks digits and is left
    // out, giving 1. A digit is required, so "-" or "." gives 0.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(token);
    return match.hasMatch() ? match.captured(0).toDouble() : 0.0;
}

HRESULT VariantToPoint(const CHmDispVariant& value, OdGePoint3d& point)
{
    point = OdGePoint3d(0, 0, 0);
    const uint16_t type = value.Type();
    if (type == VT_EMPTY)
        return S_OK;
    // Follows the reference by calling itself, so the variant behind it may hold text, an array or
    // a further reference.
    if (type == (VT_BYREF | VT_VARIANT))
        return value.Target() ? VariantToPoint(*value.Target(), point) : E_INVALIDARG;
    if (type == VT_BSTR) {
        const HRESULT hr = PointFromText(value.Text(), point);
        if (HmFailed(hr))
            point = OdGePoint3d(0, 0, 0);
        return hr;
    }
    const CHmDispVariant* arrayValue = nullptr;
    if (type == (VT_ARRAY | VT_R8))
        arrayValue = &value;
    else if (type == (VT_BYREF | VT_ARRAY | VT_R8) && value.Target())
        arrayValue = value.Target().get();
    if (!arrayValue || !arrayValue->ArrayValue())
        return E_INVALIDARG;
    const CHmSafeArray& array = *arrayValue->ArrayValue();
    if (array.Dimensions() != 1)
        return E_INVALIDARG;
    // Elements 0 to 2 by absolute index: a shorter array or another lower
    // bound leaves coordinates at 0.
    ReadReal(array, 0, point.x);
    ReadReal(array, 1, point.y);
    ReadReal(array, 2, point.z);
    return S_OK;
}

HRESULT VariantToPoint3d(const CHmDispVariant& value, OdGePoint3d& point)
{
    // The point is not zeroed first: after a failure at element 2, x and y are new and z is what
    // the caller had.
    return ReadCoordinates(value, {&point.x, &point.y, &point.z});
}

HRESULT VariantToPoint2d(const CHmDispVariant& value, OdGePoint2d& point)
{
    return ReadCoordinates(value, {&point.x, &point.y});
}

HRESULT Point3dToVariant(CHmDispVariant& value, const OdGePoint3d& point)
{
    return WriteReals(value, {point.x, point.y, point.z});
}

HRESULT Point2dToVariant(CHmDispVariant& value, const OdGePoint2d& point)
{
    return WriteReals(value, {point.x, point.y});
}

HRESULT VectorToVariant(CHmDispVariant& value, const OdGeVector3d& vector)
{
    return WriteReals(value, {vector.x, vector.y, vector.z});
}

HRESULT VariantToPointArray(const CHmDispVariant& value, OdArray<OdGePoint3d>& points)
{
    if (!IsRealArray(value))
        return E_INVALIDARG;
    // A value of the wrong type returns before this and leaves points alone; a later failure
    // leaves the points read so far.
    points.clear();
    const CHmSafeArray& array = *value.ArrayValue();
    int32_t lower = 0, upper = 0;
    HRESULT hr = array.GetLBound(1, lower);
    if (HmSucceeded(hr))
        hr = array.GetUBound(1, upper);
    if (HmFailed(hr))
        return hr;
    // Widened to 64 bits so that extreme bounds cannot overflow. Bounds 1 to 8 hold 8 reals,
    // giving 8 / 3 = 2 points that start at indexes 1 and 4; an empty array with upper = lower - 1
    // gives 0.
    const int64_t count = (int64_t(upper) - lower + 1) / 3;
    for (int64_t i = 0; i < count; ++i) {
        OdGePoint3d point;
        const int32_t first = int32_t(lower + 3 * i);
        hr = ReadRealStrict(array, first, point.x);
        if (HmSucceeded(hr))
            hr = ReadRealStrict(array, first + 1, point.y);
        if (HmSucceeded(hr))
            hr = ReadRealStrict(array, first + 2, point.z);
        if (HmFailed(hr))
            return hr;
        points.push_back(point);
    }
    return S_OK;
}
