/*
 * Converts between a variable's typed value and the result buffer that carries it by name.
 * Outward, the type held in the value settles the buffer kind through the kernel's variant.
 * Inward, a buffer passes two gates: its kind must suit the type, and an integer must lie within
 * the type's range; only then is the result written. HmSysVarFromResBuf reports a refusal as
 * false, and HmSysVarTakeResBuf, built on it, turns that into an error with the variable's name.
 */
#include "sysvars/HmSysVarResBuf.h"

#include "kernel/CHmDatabase.h"
#include "kernel/CHmResBufVariant.h"

#include "drawing/OdError.h"

#include <limits>

namespace {

// number is written even when the answer is false, so callers may use it only after true.
bool IntegerWithin(const CHmResBufVariant& value, OdInt64 low, OdInt64 high, OdInt64& number)
{
    number = value.GetInt64();
    return number >= low && number <= high;
}

// The range test runs in 64 bits before the cast narrows: 70000 asked as OdInt16 is refused
// instead of wrapping to 4464.
template <class T>
bool IntegerOf(const CHmResBufVariant& value, CHmSysVarValue& result)
{
    OdInt64 number = 0;
    if (!IntegerWithin(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), number))
        return false;
    result = T(number);
    return true;
}

bool IsNumberKind(OdResBuf::Kind kind)
{
    switch (kind) {
    case OdResBuf::kBool:
    case OdResBuf::kInt8:
    case OdResBuf::kInt16:
    case OdResBuf::kInt32:
    case OdResBuf::kInt64:
    case OdResBuf::kDouble: return true;
    default: return false;
    }
}

bool IsPointKind(OdResBuf::Kind kind)
{
    return kind == OdResBuf::kPoint2d || kind == OdResBuf::kPoint3d || kind == OdResBuf::kVector3d;
}

// Whether a buffer of that kind can hold a value of the type at all.
bool KindFits(HmSysVarType type, OdResBuf::Kind kind)
{
    switch (type) {
    case HmSysVarType::String:
    case HmSysVarType::CodePage: return kind == OdResBuf::kString;
    case HmSysVarType::Point2d:
    case HmSysVarType::Point3d:
    case HmSysVarType::Vector3d: return IsPointKind(kind);
    case HmSysVarType::ObjectId: return kind == OdResBuf::kObjectId;
    // Dates, lineweights and proxy image settings also travel as numbers, so they land here
    // together with flags, integers and reals.
    default: return IsNumberKind(kind);
    }
}

bool Convert(HmSysVarType type, const CHmResBufVariant& value, CHmSysVarValue& result)
{
    OdInt64 number = 0;
    switch (type) {
    case HmSysVarType::Bool:
        if (!IntegerWithin(value, 0, 1, number))
            return false;
        result = number != 0;
        return true;
    case HmSysVarType::Int8: return IntegerOf<OdInt8>(value, result);
    case HmSysVarType::Int16: return IntegerOf<OdInt16>(value, result);
    case HmSysVarType::Int32: return IntegerOf<OdInt32>(value, result);
    case HmSysVarType::UInt32:
        // Negative 32-bit values are taken bit for bit, as colours come.
        if (!IntegerWithin(value, std::numeric_limits<OdInt32>::min(), std::numeric_limits<OdUInt32>::max(), number))
            return false;
        // The cast wraps modulo 2^32: -1 becomes 4294967295, and 4294967295 itself stays as it is.
        result = OdUInt32(number);
        return true;
    case HmSysVarType::Double: result = value.GetDouble(); return true;
    case HmSysVarType::String: result = value.GetString(); return true;
    case HmSysVarType::Point2d: result = value.GetPoint2d(); return true;
    case HmSysVarType::LineWeight:
        // Only the 16-bit span is checked here. 7 converts although it is no lineweight; refusing
        // it is left to the variable's rule.
        if (!IntegerWithin(value, std::numeric_limits<OdInt16>::min(), std::numeric_limits<OdInt16>::max(), number))
            return false;
        result = OdDb::LineWeight(number);
        return true;
    case HmSysVarType::ProxyImage:
        if (!IntegerWithin(value, std::numeric_limits<OdInt16>::min(), std::numeric_limits<OdInt16>::max(), number))
            return false;
        result = OdDb::ProxyImage(number);
        return true;
    case HmSysVarType::Point3d: result = value.GetPoint3d(); return true;
    case HmSysVarType::Vector3d: result = value.GetVector3d(); return true;
    case HmSysVarType::ObjectId: result = value.GetObjectId(); return true;
    case HmSysVarType::Date: result = value.GetDate(); return true;
    case HmSysVarType::CodePage: result = value.GetCodePage(); return true;
    }
    return false;
}

} // namespace

OdResBufPtr HmSysVarToResBuf(const CHmSysVarValue& value)
{
    // The lambda is compiled once for each alternative of the value, so a type added to
    // CHmSysVarValue must also be one that CHmResBufVariant can be built from.
    return std::visit([](const auto& typed) { return CHmResBufVariant(typed).GetResBuf(); }, value);
}

bool HmSysVarFromResBuf(HmSysVarType type, const OdResBuf* buffer, const OdDbDatabase* database,
                        CHmSysVarValue& result)
{
    // The kind is settled before a variant exists: a text buffer offered to an Int16 variable ends
    // here, and no numeric getter ever sees it.
    if (!buffer || !KindFits(type, buffer->valueKind()))
        return false;
    // Null comes out both for a null database and for one that is not a CHmDatabase; the variant
    // is then built without a drawing.
    CHmDatabase* drawing = dynamic_cast<CHmDatabase*>(const_cast<OdDbDatabase*>(database));
    try {
        // The getters run before result is assigned, so one that throws leaves the caller's value
        // as it was. Exceptions other than OdError pass through to the caller.
        return Convert(type, CHmResBufVariant(buffer, drawing), result);
    } catch (const OdError&) {
        // A value the variant cannot make into the type (an unknown code
        // page name, a date out of range).
        return false;
    }
}

template <class T>
T HmSysVarTakeResBuf(const OdResBuf* buffer, const OdDbDatabase* database, const char* name)
{
    CHmSysVarValue value;
    if (!HmSysVarFromResBuf(HmSysVarTypeOf_v<T>, buffer, database, value))
        throw OdError_InvalidSysvarValue(OdString(name));
    // Relies on Convert storing exactly the alternative T for the enumerator HmSysVarTypeOf_v<T>;
    // with any other alternative std::get would throw.
    return std::get<T>(value);
}

// The template's body is in this source file, so other sources link only to the types instantiated
// below. A type left out compiles there and fails at link time.
#define HM_SYSVAR_TAKE(TYPE)                                                                       \
    template TYPE HmSysVarTakeResBuf<TYPE>(const OdResBuf*, const OdDbDatabase*, const char*);
HM_SYSVAR_TAKE(bool)
HM_SYSVAR_TAKE(OdInt8)
HM_SYSVAR_TAKE(OdInt16)
HM_SYSVAR_TAKE(OdInt32)
HM_SYSVAR_TAKE(OdUInt32)
HM_SYSVAR_TAKE(double)
HM_SYSVAR_TAKE(OdString)
HM_SYSVAR_TAKE(OdGePoint2d)
HM_SYSVAR_TAKE(OdDb::LineWeight)
HM_SYSVAR_TAKE(OdDb::ProxyImage)
HM_SYSVAR_TAKE(OdGePoint3d)
HM_SYSVAR_TAKE(OdGeVector3d)
HM_SYSVAR_TAKE(OdDbObjectId)
HM_SYSVAR_TAKE(OdDbDate)
HM_SYSVAR_TAKE(OdCodePageId)
#undef HM_SYSVAR_TAKE
