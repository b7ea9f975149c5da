/*
 * Builds the variants and arrays that automation calls pass around and converts them between
 * types. The factory functions set a type tag and fill the one field that goes with it, so the tag
 * decides which accessor means something. ChangeType is the hub: it follows a reference, reads the
 * source as a real or an integer, then writes the target type, and it sets its output just on
 * success. CHmSafeArray stores its elements as variants and sends each value put into a typed
 * array through ChangeType. Copies of an array or reference variant share what they point to.
 */
#include "dispatch/CHmDispVariant.h"

#include "dispatch/CHmDispatch.h"

#include <cmath>
#include <limits>

namespace {

// ChangeType asks this last, once text, Boolean and real targets have been answered, so there it
// separates the four integer types from types it cannot produce, such as VT_VARIANT.
bool IsNumeric(uint16_t type)
{
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

bool IsIntegerType(uint16_t type)
{
    return type == VT_I2 || type == VT_I4 || type == VT_UI1 || type == VT_UI2;
}

// Reals become integers rounded half to even, as the conversion services do.
HRESULT RoundToInteger(double value, uint16_t type, int64_t& out)
{
    // Infinities and NaN have to go first: NaN would pass both range comparisons below, and its
    // cast to an integer is undefined.
    if (!std::isfinite(value))
        return DISP_E_OVERFLOW;
    // The default rounding mode rounds halves to even.
    const double rounded = std::nearbyint(value);
    // The limits are tested on the rounded value, not the given one: for VT_I2, 32767.4 rounds to
    // 32767 and fits, while 32767.5 rounds to 32768 and overflows. Halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
    double low = 0, high = 0;
    switch (type) {
    case VT_I2: low = -32768; high = 32767; break;
    case VT_I4: low = -2147483648.0; high = 2147483647.0; break;
    case VT_UI1: low = 0; high = 255; break;
    case VT_UI2: low = 0; high = 65535; break;
    default: return DISP_E_TYPEMISMATCH;
    }
    if (rounded < low || rounded > high)
        return DISP_E_OVERFLOW;
    out = int64_t(rounded);
    return S_OK;
}

// The whole text has to be a number with a point as decimal sign, whatever the user's locale;
// empty text is a mismatch, not zero. The output is overwritten even on failure.
HRESULT ParseNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok ? S_OK : DISP_E_TYPEMISMATCH;
}

// The casts lose nothing only because RoundToInteger has already held the integer to the range of
// the same type; a new caller has to do likewise.
CHmDispVariant Numeric(uint16_t type, int64_t integer, double real)
{
    switch (type) {
    case VT_I2: return CHmDispVariant::I2(int16_t(integer));
    case VT_I4: return CHmDispVariant::I4(int32_t(integer));
    case VT_UI1: return CHmDispVariant::UI1(uint8_t(integer));
    case VT_UI2: return CHmDispVariant::UI2(uint16_t(integer));
    case VT_R8: return CHmDispVariant::R8(real);
    default: return CHmDispVariant();
    }
}

} // namespace

CHmDispVariant::CHmDispVariant() = default;
CHmDispVariant::~CHmDispVariant() = default;
// The array and the referenced value are held by shared pointers, so a copy sees later changes to
// either; numbers and text are the copy's own.
CHmDispVariant::CHmDispVariant(const CHmDispVariant& other) = default;
CHmDispVariant& CHmDispVariant::operator=(const CHmDispVariant& other) = default;

// Booleans (-1 or 0) and error codes are kept in the same field as the integers, which lets
// comparison and conversion treat them alike.
CHmDispVariant CHmDispVariant::Integral(uint16_t type, int64_t value)
{
    CHmDispVariant v;
    v.m_type = type;
    v.m_integer = value;
    return v;
}

CHmDispVariant CHmDispVariant::I2(int16_t value)
{
    return Integral(VT_I2, value);
}

CHmDispVariant CHmDispVariant::I4(int32_t value)
{
    return Integral(VT_I4, value);
}

CHmDispVariant CHmDispVariant::UI1(uint8_t value)
{
    return Integral(VT_UI1, value);
}

CHmDispVariant CHmDispVariant::UI2(uint16_t value)
{
    return Integral(VT_UI2, value);
}

// Single precision is kept in the real, already rounded to a float.
CHmDispVariant CHmDispVariant::R4(float value)
{
    // Widening to double keeps the float's error visible: 0.1f turns into the text
    // "0.100000001490116", not "0.1".
    CHmDispVariant v;
    v.m_type = VT_R4;
    v.m_real = double(value);
    return v;
}

CHmDispVariant CHmDispVariant::R8(double value)
{
    CHmDispVariant v;
    v.m_type = VT_R8;
    v.m_real = value;
    return v;
}

CHmDispVariant CHmDispVariant::Bool(bool value)
{
    return Integral(VT_BOOL, value ? VARIANT_TRUE : VARIANT_FALSE);
}

CHmDispVariant CHmDispVariant::String(const QString& value)
{
    CHmDispVariant v;
    v.m_type = VT_BSTR;
    v.m_text = value;
    return v;
}

CHmDispVariant CHmDispVariant::Object(CHmDispatch* object)
{
    CHmDispVariant v;
    v.m_type = VT_DISPATCH;
    // Held as the base class because the header only declares CHmDispatch without defining it.
    v.m_object = CHmRefPtr<CHmRefCounted>(object);
    return v;
}

CHmDispVariant CHmDispVariant::Error(HRESULT code)
{
    return Integral(VT_ERROR, code);
}

CHmDispVariant CHmDispVariant::Ref(const std::shared_ptr<CHmDispVariant>& target)
{
    CHmDispVariant v;
    if (!target)
        return v;
    // A reference to an array names the array's type; to anything else it
    // is a reference to a variant.
    v.m_type = uint16_t(VT_BYREF | ((target->m_type & VT_ARRAY) ? target->m_type : uint16_t(VT_VARIANT)));
    // For a target holding an array of VT_R8 the type is 0x4000 | 0x2005 = 0x6005; for a plain
    // integer it is 0x4000 | 12 = 0x400C. A null target has already returned as an empty variant.
    v.m_target = target;
    return v;
}

CHmDispVariant CHmDispVariant::Array(const std::shared_ptr<CHmSafeArray>& array)
{
    CHmDispVariant v;
    if (!array)
        return v;
    v.m_type = uint16_t(VT_ARRAY | array->ElementType());
    v.m_array = array;
    return v;
}

CHmDispVariant CHmDispVariant::Reals(const std::vector<double>& values)
{
    // The results of PutElement can be ignored here: each index lies within the count and each
    // value already has the element type.
    auto array = CHmSafeArray::Vector(VT_R8, uint32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array->PutElement(int32_t(i), R8(values[i]));
    return Array(array);
}

CHmDispVariant CHmDispVariant::Strings(const std::vector<QString>& values)
{
    auto array = CHmSafeArray::Vector(VT_BSTR, uint32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array->PutElement(int32_t(i), String(values[i]));
    return Array(array);
}

CHmDispatch* CHmDispVariant::ObjectValue() const
{
    // The downcast holds because Object() is the one place that sets m_object, and it accepts
    // nothing but a CHmDispatch.
    return static_cast<CHmDispatch*>(m_object.get());
}

HRESULT CHmDispVariant::ChangeType(CHmDispVariant& out, uint16_t type) const
{
    // A reference converts as its target does, through a chain of references if need be, so the
    // result is never the reference itself.
    if ((m_type & VT_BYREF) && m_target)
        return m_target->ChangeType(out, type);
    if (type == m_type) {
        out = *this;
        return S_OK;
    }
    // This stands before the mismatch test so that arrays, objects and error codes can be turned
    // into empty as well.
    if (type == VT_EMPTY) {
        out = CHmDispVariant();
        return S_OK;
    }
    // Arrays, errors and objects pass only through the equal-type copy above; nothing converts
    // into or out of them.
    if ((type & ~VT_TYPEMASK) != 0 || (m_type & VT_ARRAY) || m_type == VT_ERROR || m_type == VT_DISPATCH
        || type == VT_ERROR || type == VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;

    // Read the source as a number (or keep its text for a string target).
    double real = 0.0;
    bool isReal = false;
    int64_t integer = 0;
    // For targets other than text an empty source falls through with integer 0, giving 0, 0.0 or
    // False.
    if (m_type == VT_EMPTY) {
        if (type == VT_BSTR) {
            out = String(QString());
            return S_OK;
        }
    } else if (m_type == VT_BSTR) {
        if (type == VT_BSTR) {
            out = *this;
            return S_OK;
        }
        const QString trimmed = m_text.trimmed();
        // The two words count only for a Boolean target. Other text has to parse as a number, so
        // "2" gives True and "yes" is a mismatch.
        if (type == VT_BOOL) {
            if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                out = Bool(true);
                return S_OK;
            }
            if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                out = Bool(false);
                return S_OK;
            }
        }
        const HRESULT hr = ParseNumber(trimmed, real);
        if (HmFailed(hr))
            return hr;
        isReal = true;
    } else if (m_type == VT_R8 || m_type == VT_R4) {
        real = m_real;
        isReal = true;
    } else if (IsIntegerType(m_type) || m_type == VT_BOOL) {
        integer = m_integer;
    } else {
        return DISP_E_TYPEMISMATCH;
    }

    // Reals are written with 15 significant digits, which hides binary noise: 0.1 + 0.2 becomes
    // "0.3". Integers are written in full.
    if (type == VT_BSTR) {
        if (m_type == VT_BOOL)
            out = String(m_integer ? QStringLiteral("True") : QStringLiteral("False"));
        else if (isReal)
            out = String(QString::number(real, 'g', 15));
        else
            out = String(QString::number(integer));
        return S_OK;
    }
    if (type == VT_BOOL) {
        out = Bool(isReal ? real != 0.0 : integer != 0);
        return S_OK;
    }
    // A true Boolean arrives here as the integer -1 and so becomes -1.0, not 1.0.
    if (type == VT_R8) {
        out = R8(isReal ? real : double(integer));
        return S_OK;
    }
    // The range is tested before the cast, because casting a finite double beyond the float range
    // is undefined. 1e39 overflows, while infinities and NaN pass through.
    if (type == VT_R4) {
        const double value = isReal ? real : double(integer);
        if (std::isfinite(value) && std::abs(value) > double(std::numeric_limits<float>::max()))
            return DISP_E_OVERFLOW;
        out = R4(float(value));
        return S_OK;
    }
    if (!IsNumeric(type))
        return DISP_E_BADVARTYPE;
    int64_t value = integer;
    // Going through double costs no precision, since the integer sources have 32 bits at most.
    const HRESULT hr = RoundToInteger(isReal ? real : double(integer), type, value);
    if (HmFailed(hr))
        return hr;
    out = Numeric(type, value, 0.0);
    return S_OK;
}

bool CHmDispVariant::operator==(const CHmDispVariant& other) const
{
    // Values of different types are never equal, even when they convert to each other: I2(1)
    // differs from I4(1). References are equal when they share one target, not when their targets
    // hold equal values.
    if (m_type != other.m_type)
        return false;
    if (m_type & VT_BYREF)
        return m_target == other.m_target;
    if (m_type & VT_ARRAY) {
        if (!m_array || !other.m_array)
            return m_array == other.m_array;
        return m_array->Dimensions() == other.m_array->Dimensions()
            && m_array->Elements() == other.m_array->Elements();
    }
    switch (m_type) {
    case VT_R4:
    case VT_R8: return m_real == other.m_real;
    case VT_BSTR: return m_text == other.m_text;
    case VT_DISPATCH: return m_object == other.m_object;
    // Covers integers, Booleans, error codes and empty, whose integer stays 0, so two empty values
    // are equal.
    default: return m_integer == other.m_integer;
    }
}

CHmSafeArray::CHmSafeArray(uint16_t elementType, const std::vector<Bound>& bounds)
    : m_elementType(elementType), m_bounds(bounds)
{
    // Counts of 3 and 4 give 12 elements; without any dimension there are none.
    size_t total = bounds.empty() ? 0 : 1;
    for (const Bound& bound : bounds)
        total *= bound.count;
    // Elements of a VT_VARIANT array start empty, those of a numeric array as zero of the element
    // type.
    CHmDispVariant initial;
    if (elementType != VT_VARIANT)
        CHmDispVariant::I2(0).ChangeType(initial, elementType);
    m_elements.assign(total, initial);
}

std::shared_ptr<CHmSafeArray> CHmSafeArray::Vector(uint16_t elementType, uint32_t count)
{
    return std::make_shared<CHmSafeArray>(elementType, std::vector<Bound>{{count, 0}});
}

HRESULT CHmSafeArray::GetLBound(uint32_t dimension, int32_t& lower) const
{
    if (dimension < 1 || dimension > m_bounds.size())
        return DISP_E_BADINDEX;
    lower = m_bounds[dimension - 1].lower;
    return S_OK;
}

HRESULT CHmSafeArray::GetUBound(uint32_t dimension, int32_t& upper) const
{
    if (dimension < 1 || dimension > m_bounds.size())
        return DISP_E_BADINDEX;
    // An empty dimension ends one below its start: count 0 from lower bound 0 gives -1, so a loop
    // from lower to upper runs zero times.
    upper = m_bounds[dimension - 1].lower + int32_t(m_bounds[dimension - 1].count) - 1;
    return S_OK;
}

HRESULT CHmSafeArray::GetElement(int32_t index, CHmDispVariant& value) const
{
    if (m_bounds.size() != 1)
        return E_INVALIDARG;
    // Worked out in 64 bits, since an index minus a negative lower bound can leave the 32-bit
    // range. With lower bound -5, index -3 is offset 2.
    const int64_t offset = int64_t(index) - m_bounds[0].lower;
    if (offset < 0 || offset >= int64_t(m_elements.size()))
        return DISP_E_BADINDEX;
    value = m_elements[size_t(offset)];
    return S_OK;
}

HRESULT CHmSafeArray::PutElement(int32_t index, const CHmDispVariant& value)
{
    if (m_bounds.size() != 1)
        return E_INVALIDARG;
    const int64_t offset = int64_t(index) - m_bounds[0].lower;
    if (offset < 0 || offset >= int64_t(m_elements.size()))
        return DISP_E_BADINDEX;
    // A variant array keeps each value with its own type, references included.
    if (m_elementType == VT_VARIANT) {
        m_elements[size_t(offset)] = value;
        return S_OK;
    }
    // The value is converted straight into the slot; 2.5 put into a VT_I4 array is stored as 2. A
    // failed conversion leaves the old element in place.
    return value.ChangeType(m_elements[size_t(offset)], m_elementType);
}
