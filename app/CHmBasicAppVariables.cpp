#include "app/CHmBasicAppVariables.h"

#include "host/CHmHostAppServicesImpl.h"
#include "kernel/CHmResBufVariant.h"
#include "sysvars/HmSysVarTable.h"

#include "drawing/OdError.h"

#include <cstdint>
#include <limits>

namespace {

const CHmSysVarInfo* FindApplicationVariable(const OdString& name)
{
    const CHmSysVarInfo* info = HmFindSysVarByName(name);
    return info && info->IsApplicationVariable() ? info : nullptr;
}

// The integer in the buffer when it lies within [low, high].
bool IntegerWithin(const CHmResBufVariant& value, OdInt64 low, OdInt64 high, OdInt64& number)
{
    number = value.GetInt64();
    return number >= low && number <= high;
}

template <class T>
bool IntegerOf(const CHmResBufVariant& value, T& result)
{
    OdInt64 number = 0;
    if (!IntegerWithin(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), number))
        return false;
    result = T(number);
    return true;
}

// The value in the variable's own type; false when the buffer holds a value
// of another kind or one the type cannot hold.
bool ToVariableValue(const CHmSysVarInfo& info, const OdResBuf& buffer, CHmSysVarValue& result)
{
    const bool text = buffer.valueKind() == OdResBuf::kString;
    if (buffer.valueKind() == OdResBuf::kNoValue || text != (info.type == HmSysVarType::String))
        return false;
    const CHmResBufVariant value(&buffer);
    OdInt64 number = 0;
    switch (info.type) {
    case HmSysVarType::Bool:
        if (!IntegerWithin(value, 0, 1, number))
            return false;
        result = number != 0;
        return true;
    case HmSysVarType::Int8: {
        OdInt8 typed = 0;
        return IntegerOf(value, typed) && (result = typed, true);
    }
    case HmSysVarType::Int16: {
        OdInt16 typed = 0;
        return IntegerOf(value, typed) && (result = typed, true);
    }
    case HmSysVarType::Int32: {
        OdInt32 typed = 0;
        return IntegerOf(value, typed) && (result = typed, true);
    }
    case HmSysVarType::UInt32:
        // Negative 32-bit values are taken bit for bit, as colours come.
        if (!IntegerWithin(value, std::numeric_limits<OdInt32>::min(), std::numeric_limits<OdUInt32>::max(), number))
            return false;
        result = OdUInt32(number);
        return true;
    case HmSysVarType::Double: result = value.GetDouble(); return true;
    case HmSysVarType::String: result = value.GetString(); return true;
    case HmSysVarType::Point2d: result = value.GetPoint2d(); return true;
    case HmSysVarType::LineWeight:
        if (!IntegerWithin(value, std::numeric_limits<OdInt16>::min(), std::numeric_limits<OdInt16>::max(), number))
            return false;
        result = OdDb::LineWeight(number);
        return true;
    case HmSysVarType::ProxyImage:
        if (!IntegerWithin(value, std::numeric_limits<OdInt16>::min(), std::numeric_limits<OdInt16>::max(), number))
            return false;
        result = OdDb::ProxyImage(number);
        return true;
    default:
        // Points, vectors, ids, dates and code pages belong to drawings.
        return false;
    }
}

} // namespace

CHmBasicAppVariables::CHmBasicAppVariables(CHmHostAppServicesImpl& host) : m_host(host) {}

OdResBufPtr CHmBasicAppVariables::GetValue(const OdString& name) const
{
    const CHmSysVarInfo* info = FindApplicationVariable(name);
    if (!info)
        return OdResBufPtr();
    return std::visit([](const auto& typed) { return CHmResBufVariant(typed); }, m_host.GetSysVar(info->id))
        .GetResBuf();
}

void CHmBasicAppVariables::SetValue(const OdString& name, const OdResBuf* value)
{
    const CHmSysVarInfo* info = FindApplicationVariable(name);
    if (!info || !value)
        throw OdError_InvalidSysvarValue(name);
    CHmSysVarValue typed;
    bool converted = false;
    try {
        converted = ToVariableValue(*info, *value, typed);
    } catch (const OdError&) {
        // A buffer whose value converts to nothing the variable holds.
    }
    if (!converted)
        throw OdError_InvalidSysvarValue(name);
    m_host.SetSysVar(info->id, typed);
}
