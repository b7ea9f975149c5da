// GetVariable and SetVariable of the Document: any system variable by name,
// per drawing or application-wide, through the variable dictionary.

#include "automation/CHmCadDocumentDrawing.h"

#include "drawing/OdError.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmDatabase.h"
#include "kernel/HmVariableRefusal.h"

#include <limits>

namespace {

// The text for the user is set here and the code is E_FAIL for both uses in SetVariable, a value
// that cannot be converted and one the drawing library turns down. A value with no text form, such
// as an array that does not convert, is shown as an empty text.
HRESULT Refused(const QString& name, const CHmDispVariant& value)
{
    CHmDispVariant text;
    const QString shown = HmSucceeded(value.ChangeType(text, VT_BSTR)) ? text.Text() : QString();
    HmSetErrorText(HmVariableRejectedMessage(name, shown));
    return E_FAIL;
}

// The current value's kind decides what the new value is turned into; an
// integer that does not fit the variable is refused, never cut to fit.
HRESULT ToResBuf(int currentType, const CHmDispVariant& given, OdResBufPtr& out)
{
    // Works on a copy, because following a reference and converting both replace the value while
    // the caller's own argument must stay as it was.
    CHmDispVariant value = given;
    if (value.Type() & VT_BYREF)
        value = *value.Target();
    // Zero stands for no conversion: a value for a text or point variable reaches the second
    // switch in the type the caller gave it.
    uint16_t wanted = 0;
    switch (currentType) {
    case OdResBuf::kRtDouble:
    case OdResBuf::kRtAngle:
    case OdResBuf::kRtOrient: wanted = VT_R8; break;
    case OdResBuf::kRtInt16:
    case OdResBuf::kRtInt32:
    case 280:
    // A Boolean is left a Boolean here because VARIANT_TRUE is -1 in Automation; the branch below
    // turns it into 1, where an integer conversion could store -1.
    case 290: wanted = value.Type() == VT_BOOL ? uint16_t(VT_BOOL) : uint16_t(VT_I4); break;
    default: break;
    }
    if (wanted && value.Type() != wanted) {
        CHmDispVariant converted;
        const HRESULT hr = value.ChangeType(converted, wanted);
        if (HmFailed(hr))
            return hr;
        value = converted;
    }
    switch (value.Type()) {
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_BOOL: {
        // Any non-zero Boolean is true.
        const int64_t number = value.Type() == VT_BOOL ? (value.BoolValue() ? 1 : 0) : value.Integer();
        // Code 290 shares the 16-bit range because its buffer is filled from an OdInt16 too. For
        // example 40000 is above 32767 and is refused instead of wrapping to a negative number.
        if (currentType == OdResBuf::kRtInt16 || currentType == 290) {
            if (number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max())
                return E_FAIL;
            out = OdResBuf::newRb(currentType, OdInt16(number));
        } else if (currentType == 280) {
            // The range covers a byte read as signed or as unsigned: -1 and 200 both pass, 256 is
            // refused.
            if (number < -128 || number > 255)
                return E_FAIL;
            out = OdResBuf::newRb(280, OdInt16(number));
        } else {
            // No range check is needed, since the widest type that reaches this branch, VT_I4, has
            // 32 bits itself.
            out = OdResBuf::newRb(OdResBuf::kRtInt32, OdInt32(number));
        }
        return S_OK;
    }
    // Angles and orientations go in as plain kRtDouble as well, so the buffer's code can differ
    // from that of the current value.
    case VT_R8: out = OdResBuf::newRb(OdResBuf::kRtDouble, value.Real()); return S_OK;
    case VT_BSTR: out = OdResBuf::newRb(OdResBuf::kRtString, OdString(value.Text())); return S_OK;
    case VT_ARRAY | VT_R8: {
        const auto& array = value.ArrayValue();
        if (!array || array->Dimensions() != 1)
            return E_FAIL;
        std::vector<double> xyz;
        for (const CHmDispVariant& element : array->Elements())
            xyz.push_back(element.Real());
        // The number of elements alone picks the kind of point: {1, 2} becomes a 2D point, {1, 2,
        // 0} a 3D point, and any other length is refused.
        if (xyz.size() == 2) {
            out = OdResBuf::newRb(OdResBuf::kRtPoint2d);
            out->setPoint2d(OdGePoint2d(xyz[0], xyz[1]));
        } else if (xyz.size() == 3) {
            out = OdResBuf::newRb(OdResBuf::kRtPoint3d, OdGePoint3d(xyz[0], xyz[1], xyz[2]));
        } else {
            return E_FAIL;
        }
        return S_OK;
    }
    default: return E_FAIL;
    }
}

// The variable's entry and its value as users see it; E_FAIL, with words,
// for a name that is no variable.
HRESULT ReadVariable(CHmDatabase& database, const QString& name, OdSysVarInfoPtr& info, OdResBufPtr& value)
{
    // The dictionary is asked before the database so that an unknown name gets its own words; a
    // known variable without a value below fails with the code alone.
    info = oddbSysVarInfo(OdString(name));
    if (info.isNull()) {
        HmSetErrorText(QStringLiteral("%1 is no system variable.").arg(name.toUpper()));
        return E_FAIL;
    }
    value = database.getSysVar(OdString(name));
    if (value.isNull())
        return E_FAIL;
    // The map function changes the buffer in place from the kept form to the one users see, so the
    // type the callers then read is that of the user's form.
    if (info->m_mapFunc)
        info->m_mapFunc(&database, value.get(), OdSysVarInfo::kToUser);
    return S_OK;
}

} // namespace

// The answer's type follows the type code of the buffer that ReadVariable fills. When the read
// fails or the code is not listed, the caller's value is left untouched.
HRESULT CHmCadDocumentDrawing::GetVariable(const QString& name, CHmDispVariant* value)
{
    if (!value)
        return E_INVALIDARG;
    return Guard([&](CHmDatabase& database) {
        OdSysVarInfoPtr info;
        OdResBufPtr read;
        const HRESULT hr = ReadVariable(database, name, info, read);
        if (HmFailed(hr))
            return hr;
        switch (read->restype()) {
        case OdResBuf::kRtInt16:
        case 280: *value = CHmDispVariant::I2(read->getInt16()); return S_OK;
        case OdResBuf::kRtInt32: *value = CHmDispVariant::I4(read->getInt32()); return S_OK;
        case OdResBuf::kRtDouble:
        case OdResBuf::kRtAngle:
        case OdResBuf::kRtOrient: *value = CHmDispVariant::R8(read->getDouble()); return S_OK;
        // Read as a Boolean, though SetVariable also takes an integer for such a variable.
        case 290: *value = CHmDispVariant::Bool(read->getInt16() != 0); return S_OK;
        case OdResBuf::kRtString: *value = CHmDispVariant::String(read->getString().qString()); return S_OK;
        case OdResBuf::kRtPoint2d: {
            const OdGePoint2d point = read->getPoint2d();
            *value = CHmDispVariant::Reals({point.x, point.y});
            return S_OK;
        }
        case OdResBuf::kRtPoint3d: {
            const OdGePoint3d point = read->getPoint3d();
            *value = CHmDispVariant::Reals({point.x, point.y, point.z});
            return S_OK;
        }
        default: return E_FAIL;
        }
    });
}

HRESULT CHmCadDocumentDrawing::SetVariable(const QString& name, const CHmDispVariant& value)
{
    return Guard([&](CHmDatabase& database) {
        OdSysVarInfoPtr info;
        OdResBufPtr current;
        // The current value is read first even though it will be replaced, because its type code
        // decides in ToResBuf what the new value becomes.
        HRESULT hr = ReadVariable(database, name, info, current);
        if (HmFailed(hr))
            return hr;
        // A read-only variable is refused, not passed over in silence.
        if (info->isReadOnly()) {
            HmSetErrorText(QStringLiteral("%1 is read-only.").arg(name.toUpper()));
            return E_ACCESSDENIED;
        }
        OdResBufPtr item;
        hr = ToResBuf(current->restype(), value, item);
        if (HmFailed(hr))
            return Refused(name, value);
        // The reverse of the mapping in ReadVariable: the converted value goes from the user's
        // form to the kept one before it is stored. An error from either call is caught here so
        // that the refusal can name the variable and the value.
        try {
            if (info->m_mapFunc)
                info->m_mapFunc(&database, item.get(), OdSysVarInfo::kToKept);
            database.setSysVar(OdString(name), item.get());
        } catch (const OdError&) {
            return Refused(name, value);
        }
        return S_OK;
    });
}
