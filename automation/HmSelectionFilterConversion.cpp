/*
 * Turns the FilterType and FilterData of an automation client into a linked list of result
 * buffers. HmBuildFilterResBuf follows references, then converts one pair or walks two arrays in
 * step. For each pair CodeOf reads the group code and HmVariantToResBuf converts the value to the
 * kind that code carries. The caller gets a list only when every pair has converted; after a
 * failure the list is null. Object identifiers count only when they come from the drawing being
 * filtered.
 */
#include "automation/HmSelectionFilterConversion.h"

#include "automation/CHmCadDatabase.h"
#include "dispatch/HmPointConversion.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbHandle.h"
#include "drawing/OdDxfCode.h"

namespace {

// A reference stands for the value it refers to.
HRESULT Followed(const CHmDispVariant& value, CHmDispVariant& out)
{
    // Calls itself, so a reference to a reference is followed to the value at its end. A reference
    // to nothing anywhere on the way gives E_POINTER and leaves out unchanged.
    if (value.Type() & VT_BYREF) {
        if (!value.Target())
            return E_POINTER;
        return Followed(*value.Target(), out);
    }
    out = value;
    return S_OK;
}

// Codes come as any integer, or anything that coerces to a 16-bit one: the
// code is never read from a value's raw storage.
HRESULT CodeOf(const CHmDispVariant& value, int16_t& code)
{
    CHmDispVariant converted;
    const HRESULT hr = value.ChangeType(converted, VT_I2);
    if (HmFailed(hr))
        return hr;
    // The value is already a VT_I2 here, so the cast drops nothing.
    code = int16_t(converted.Integer());
    return S_OK;
}

HRESULT Coerced(const CHmDispVariant& value, uint16_t type, CHmDispVariant& out)
{
    return value.ChangeType(out, type);
}

// Accepts two forms: a handle as text, stored without looking for its object, and an ObjectID in a
// one-dimensional VT_I4 array, which must lead to an object of the given drawing.
HRESULT SetIdValue(const CHmDispVariant& value, OdDbDatabase* database, OdResBuf& buffer)
{
    if (value.Type() == VT_BSTR) {
        buffer.setHandle(OdDbHandle(OdString(value.Text())));
        return S_OK;
    }
    const auto& array = value.ArrayValue();
    if (value.Type() != (VT_ARRAY | VT_I4) || !array || array->Dimensions() != 1)
        return E_INVALIDARG;
    // A client's array may start at 1 or elsewhere, so the first element is read at the lower
    // bound and not at 0. Further elements are ignored.
    int32_t lower = 0;
    CHmDispVariant first;
    if (HmFailed(array->GetLBound(1, lower)) || HmFailed(array->GetElement(lower, first)))
        return E_INVALIDARG;
    // An ObjectID names an object only through the table that handed it out.
    OdUInt64 handle = 0;
    CHmCadDatabase* owner = CHmCadDatabase::OwnerOfObjectId(int32_t(first.Integer()), handle);
    // Handles are unique only within one drawing. An identifier handed out for another open
    // drawing could match an unrelated object here, so its owner has to be the same drawing.
    if (!owner || !database || owner->Database() != database)
        return E_INVALIDARG;
    // The table may still know an identifier whose object can no longer be found in the drawing;
    // the null id is refused.
    const OdDbObjectId id = database->getOdDbObjectId(OdDbHandle(handle));
    if (id.isNull())
        return E_INVALIDARG;
    buffer.setObjectId(id);
    return S_OK;
}

} // namespace

// The value is followed again although HmBuildFilterResBuf has done it for the whole arguments,
// because an element of an array can be a reference too. out is written only at the end, so a
// failure leaves it unchanged.
HRESULT HmVariantToResBuf(const CHmDispVariant& given, int16_t code, OdDbDatabase* database, OdResBufPtr& out)
{
    CHmDispVariant value;
    HRESULT hr = Followed(given, value);
    if (HmFailed(hr))
        return hr;
    // The buffer starts with its code alone and the case for the code's kind adds the value. Code
    // 40 carries a double, for example, so the long 5 given for it is stored as 5.0.
    OdResBufPtr buffer = OdResBuf::newRb(code);
    CHmDispVariant converted;
    switch (OdDxfCode::_getType(code)) {
    case OdDxfCode::Name:
    case OdDxfCode::String:
    case OdDxfCode::LayerName:
        // A text code with a value of another kind stays without a value.
        if (value.Type() == VT_BSTR)
            buffer->setString(OdString(value.Text()));
        break;
    case OdDxfCode::Bool:
        if (HmFailed(hr = Coerced(value, VT_BOOL, converted)))
            return hr;
        buffer->setBool(converted.BoolValue());
        break;
    case OdDxfCode::Integer8:
        if (HmFailed(hr = Coerced(value, VT_UI1, converted)))
            return hr;
        buffer->setInt8(OdInt8(converted.Integer()));
        break;
    case OdDxfCode::Integer16:
        if (HmFailed(hr = Coerced(value, VT_I2, converted)))
            return hr;
        buffer->setInt16(OdInt16(converted.Integer()));
        break;
    case OdDxfCode::Integer32:
        if (HmFailed(hr = Coerced(value, VT_I4, converted)))
            return hr;
        buffer->setInt32(OdInt32(converted.Integer()));
        break;
    case OdDxfCode::Double:
    case OdDxfCode::Angle:
        if (HmFailed(hr = Coerced(value, VT_R8, converted)))
            return hr;
        buffer->setDouble(converted.Real());
        break;
    case OdDxfCode::Point: {
        // A point of two reals lies in the plane z = 0.
        OdGePoint3d point;
        // Only an array of exactly two reals is handled here; every other form goes to
        // VariantToPoint, and any failure there is reported as E_INVALIDARG.
        const auto& reals = value.ArrayValue();
        if (value.Type() == (VT_ARRAY | VT_R8) && reals && reals->Dimensions() == 1 && reals->Elements().size() == 2)
            point.set(reals->Elements()[0].Real(), reals->Elements()[1].Real(), 0.0);
        else if (HmFailed(VariantToPoint(value, point)))
            return E_INVALIDARG;
        buffer->setPoint3d(point);
        break;
    }
    case OdDxfCode::Handle:
    case OdDxfCode::ObjectId:
    case OdDxfCode::SoftPointerId:
    case OdDxfCode::HardPointerId:
    case OdDxfCode::SoftOwnershipId:
    case OdDxfCode::HardOwnershipId:
        if (HmFailed(hr = SetIdValue(value, database, *buffer)))
            return hr;
        break;
    // A code of any other kind is no error: its buffer goes into the list with the code and no
    // value.
    default:
        break;
    }
    out = buffer;
    return S_OK;
}

HRESULT HmBuildFilterResBuf(const CHmDispVariant& givenType, const CHmDispVariant& givenData, OdDbDatabase* database,
                            OdResBufPtr& chain)
{
    // Cleared before anything can fail, so the caller never keeps the list of an earlier call.
    chain = OdResBufPtr();
    CHmDispVariant types;
    CHmDispVariant data;
    HRESULT hr = Followed(givenType, types);
    if (HmSucceeded(hr))
        hr = Followed(givenData, data);
    if (HmFailed(hr))
        return hr;
    // Without a FilterType there is no filter: the null list is a success, and FilterData is not
    // looked at beyond its references.
    if (types.IsAbsent())
        return S_OK;
    const bool typeArray = (types.Type() & VT_ARRAY) != 0;
    const bool dataArray = (data.Type() & VT_ARRAY) != 0;
    if (!typeArray) {
        // One code takes one value (a point or an ObjectID may be an array
        // of numbers), never a list of values.
        if (data.Type() == (VT_ARRAY | VT_VARIANT))
            return E_INVALIDARG;
        int16_t code = 0;
        if (HmFailed(hr = CodeOf(types, code)))
            return hr;
        return HmVariantToResBuf(data, code, database, chain);
    }
    const auto& codes = types.ArrayValue();
    const auto& values = data.ArrayValue();
    if (!dataArray || !codes || !values || codes->Dimensions() != 1 || values->Dimensions() != 1)
        return E_INVALIDARG;
    // The presets describe an empty range. Two empty arrays over the same bounds skip the loop and
    // give a null list with S_OK.
    int32_t codeLower = 0, codeUpper = -1, lower = 0, upper = -1;
    codes->GetLBound(1, codeLower);
    codes->GetUBound(1, codeUpper);
    values->GetLBound(1, lower);
    values->GetUBound(1, upper);
    // Every value needs its code: arrays over other bounds are refused
    // rather than read past the end of the shorter one.
    if (codeLower != lower || codeUpper != upper)
        return E_INVALIDARG;
    OdResBufPtr first;
    // last only points at the tail; first holds the head, and each buffer has to be kept by the
    // one before it, since the local reference ends with each pass.
    OdResBuf* last = nullptr;
    for (int32_t index = lower; index <= upper; ++index) {
        CHmDispVariant codeValue, value;
        if (HmFailed(hr = codes->GetElement(index, codeValue)) || HmFailed(hr = values->GetElement(index, value)))
            return hr;
        int16_t code = 0;
        if (HmFailed(hr = CodeOf(codeValue, code)))
            return hr;
        OdResBufPtr buffer;
        if (HmFailed(hr = HmVariantToResBuf(value, code, database, buffer)))
            return hr;
        if (last)
            last = last->setNext(buffer.get());
        else {
            first = buffer;
            last = first.get();
        }
    }
    // Handed over only now, so a pair that fails halfway drops the part already built.
    chain = first;
    return S_OK;
}
