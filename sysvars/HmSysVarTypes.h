#pragma once

// The value types of system variables: the C++ types the table names, a tag
// for each, and a variant that holds any of them.
//
// Widths are fixed: the table's "long" is OdInt32 and "unsigned long" is
// OdUInt32 (long is 64 bits on this platform).

#include "drawing/OdCodePage.h"
#include "drawing/OdDbDate.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdString.h"
#include "drawing/OdTypes.h"

#include <type_traits>
#include <variant>

#include "drawing/OdDbTypes.h"

enum class HmSysVarType : OdUInt8 {
    Bool,
    Int8,
    Int16,
    Int32,
    UInt32,
    Double,
    String,
    Point2d,
    LineWeight,
    ProxyImage,
    Point3d,
    Vector3d,
    ObjectId,
    Date,
    CodePage
};

// Any value of a system variable; the alternatives stand in HmSysVarType order.
using CHmSysVarValue = std::variant<bool, OdInt8, OdInt16, OdInt32, OdUInt32, double, OdString,
    OdGePoint2d, OdDb::LineWeight, OdDb::ProxyImage, OdGePoint3d, OdGeVector3d, OdDbObjectId,
    OdDbDate, OdCodePageId>;

template <class T>
struct HmSysVarTypeOf;

#define HM_SYSVAR_TYPE_TAG(TYPE, TAG)                                                              \
    template <>                                                                                    \
    struct HmSysVarTypeOf<TYPE> {                                                                  \
        static constexpr HmSysVarType value = HmSysVarType::TAG;                                   \
    };
HM_SYSVAR_TYPE_TAG(bool, Bool)
HM_SYSVAR_TYPE_TAG(OdInt8, Int8)
HM_SYSVAR_TYPE_TAG(OdInt16, Int16)
HM_SYSVAR_TYPE_TAG(OdInt32, Int32)
HM_SYSVAR_TYPE_TAG(OdUInt32, UInt32)
HM_SYSVAR_TYPE_TAG(double, Double)
HM_SYSVAR_TYPE_TAG(OdString, String)
HM_SYSVAR_TYPE_TAG(OdGePoint2d, Point2d)
HM_SYSVAR_TYPE_TAG(OdDb::LineWeight, LineWeight)
HM_SYSVAR_TYPE_TAG(OdDb::ProxyImage, ProxyImage)
HM_SYSVAR_TYPE_TAG(OdGePoint3d, Point3d)
HM_SYSVAR_TYPE_TAG(OdGeVector3d, Vector3d)
HM_SYSVAR_TYPE_TAG(OdDbObjectId, ObjectId)
HM_SYSVAR_TYPE_TAG(OdDbDate, Date)
HM_SYSVAR_TYPE_TAG(OdCodePageId, CodePage)
#undef HM_SYSVAR_TYPE_TAG

template <class T>
constexpr HmSysVarType HmSysVarTypeOf_v = HmSysVarTypeOf<T>::value;

// The variant's alternative and the tag agree.
static_assert(std::is_same_v<std::variant_alternative_t<size_t(HmSysVarType::CodePage), CHmSysVarValue>,
    OdCodePageId>);
static_assert(std::is_same_v<std::variant_alternative_t<size_t(HmSysVarType::Point2d), CHmSysVarValue>,
    OdGePoint2d>);

inline HmSysVarType HmSysVarTypeOfValue(const CHmSysVarValue& value)
{
    return HmSysVarType(value.index());
}

// The English word for a type, for messages and test output.
const char* HmSysVarTypeName(HmSysVarType type);
