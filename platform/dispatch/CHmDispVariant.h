#pragma once

// The value that crosses the automation border: empty, an error code (the
// marker of a missing optional argument among them), 16- and 32-bit integers,
// bytes, unsigned 16-bit integers, reals, Booleans, strings, objects, a
// reference to another value, and arrays of these with bounds. ChangeType
// coerces between them by the rules automation clients expect.

#include "dispatch/CHmRefCounted.h"
#include "dispatch/HmResult.h"

#include <QString>

#include <memory>
#include <vector>

class CHmDispatch;
class CHmSafeArray;

enum HmVarType : uint16_t
{
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0fff
};

// A distinct type, so that a Boolean never passes for a 16-bit integer.
enum VARIANT_BOOL : int16_t
{
    VARIANT_FALSE = 0,
    VARIANT_TRUE = -1
};

// The error code that marks an optional argument left out.
constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004u);

class CHmDispVariant
{
public:
    CHmDispVariant();
    ~CHmDispVariant();
    CHmDispVariant(const CHmDispVariant& other);
    CHmDispVariant& operator=(const CHmDispVariant& other);

    static CHmDispVariant I2(int16_t value);
    static CHmDispVariant I4(int32_t value);
    static CHmDispVariant UI1(uint8_t value);
    static CHmDispVariant UI2(uint16_t value);
    static CHmDispVariant R4(float value);
    static CHmDispVariant R8(double value);
    static CHmDispVariant Bool(bool value);
    static CHmDispVariant String(const QString& value);
    static CHmDispVariant Object(CHmDispatch* object);
    static CHmDispVariant Error(HRESULT code);
    // An optional argument that the caller left out.
    static CHmDispVariant Missing() { return Error(DISP_E_PARAMNOTFOUND); }
    // A value that refers to another: changing the target through Target()
    // is seen by everyone who holds the reference.
    static CHmDispVariant Ref(const std::shared_ptr<CHmDispVariant>& target);
    // An array variant (VT_ARRAY | the array's element type).
    static CHmDispVariant Array(const std::shared_ptr<CHmSafeArray>& array);
    // A one-dimensional array with lower bound 0, of reals or of strings.
    static CHmDispVariant Reals(const std::vector<double>& values);
    static CHmDispVariant Strings(const std::vector<QString>& values);

    uint16_t Type() const { return m_type; }
    bool IsEmpty() const { return m_type == VT_EMPTY; }
    // Absent in the sense of an optional argument: empty or an error code.
    bool IsAbsent() const { return m_type == VT_EMPTY || m_type == VT_ERROR; }

    // The stored value of each kind; meaningful only for that type.
    int64_t Integer() const { return m_integer; }
    double Real() const { return m_real; }
    bool BoolValue() const { return m_integer != 0; }
    const QString& Text() const { return m_text; }
    CHmDispatch* ObjectValue() const;
    HRESULT ErrorCode() const { return HRESULT(m_integer); }
    const std::shared_ptr<CHmDispVariant>& Target() const { return m_target; }
    const std::shared_ptr<CHmSafeArray>& ArrayValue() const { return m_array; }

    // The value converted to type (no VT_BYREF in type; a reference is
    // followed first). DISP_E_TYPEMISMATCH when the kinds do not convert,
    // DISP_E_OVERFLOW when the number does not fit the target.
    HRESULT ChangeType(CHmDispVariant& out, uint16_t type) const;

    bool operator==(const CHmDispVariant& other) const;
    bool operator!=(const CHmDispVariant& other) const { return !(*this == other); }

private:
    // A value of one of the kinds kept as an integer.
    static CHmDispVariant Integral(uint16_t type, int64_t value);

    uint16_t m_type = VT_EMPTY;
    int64_t m_integer = 0;
    double m_real = 0.0;
    QString m_text;
    CHmRefPtr<CHmRefCounted> m_object;
    std::shared_ptr<CHmDispVariant> m_target;
    std::shared_ptr<CHmSafeArray> m_array;
};

typedef std::vector<CHmDispVariant> CHmDispArgs;

// An array with one or more dimensions, each with its own lower bound;
// elements are stored with the first index varying fastest.
class CHmSafeArray
{
public:
    struct Bound
    {
        uint32_t count;
        int32_t lower;
    };

    CHmSafeArray(uint16_t elementType, const std::vector<Bound>& bounds);
    // One dimension of count elements from lower bound 0.
    static std::shared_ptr<CHmSafeArray> Vector(uint16_t elementType, uint32_t count);

    uint16_t ElementType() const { return m_elementType; }
    uint32_t Dimensions() const { return uint32_t(m_bounds.size()); }
    // Dimensions count from 1; E_INVALIDARG (DISP_E_BADINDEX for a dimension
    // the array does not have).
    HRESULT GetLBound(uint32_t dimension, int32_t& lower) const;
    HRESULT GetUBound(uint32_t dimension, int32_t& upper) const;
    // Elements of a one-dimensional array by index; DISP_E_BADINDEX outside
    // the bounds. PutElement converts the value to the element type.
    HRESULT GetElement(int32_t index, CHmDispVariant& value) const;
    HRESULT PutElement(int32_t index, const CHmDispVariant& value);
    const std::vector<CHmDispVariant>& Elements() const { return m_elements; }

private:
    uint16_t m_elementType;
    std::vector<Bound> m_bounds;
    std::vector<CHmDispVariant> m_elements;
};
