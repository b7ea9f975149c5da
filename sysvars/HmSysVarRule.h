#pragma once

// Validity rules of system variables: which new values a setter accepts.
//
// A rule is plain data (a kind and its bounds or list) so the variable table
// can hold it in a constant, tests can walk it and the dictionary can show
// it. Bounds are inclusive and compared as signed numbers of the variable's
// own type. Every rule refuses a real that is not finite (NaN or an
// infinity), also HmAny(): no variable has a use for one, and a NaN would
// pass any comparison-based test and then never compare equal again.

#include "sysvars/HmSysVarTypes.h"

#include "kernel/CHmString.h"

#include <array>
#include <cmath>

enum class HmSysVarRuleKind : OdUInt8 {
    Any,            // every value of the type (finite, for reals and points)
    Range,          // low..high, both included
    AtLeast,        // low up to the type's largest value
    OneOf,          // exactly the listed integers
    LineWeightList, // one of the drawing library's lineweights (IsValidLineWeight)
    ExistingFolder, // a path naming a folder that exists now (IsValidFolder)
    OpenableId      // an object id that opens for read, erased objects included
};

struct CHmSysVarRule
{
    static constexpr int kMaxList = 12;

    HmSysVarRuleKind kind = HmSysVarRuleKind::Any;
    double low = 0.0;
    double high = 0.0;
    int count = 0;
    std::array<OdInt32, kMaxList> list{};
};

constexpr CHmSysVarRule HmAny()
{
    return CHmSysVarRule{};
}

constexpr CHmSysVarRule HmRange(double low, double high)
{
    CHmSysVarRule rule;
    rule.kind = HmSysVarRuleKind::Range;
    rule.low = low;
    rule.high = high;
    return rule;
}

constexpr CHmSysVarRule HmAtLeast(double low)
{
    CHmSysVarRule rule;
    rule.kind = HmSysVarRuleKind::AtLeast;
    rule.low = low;
    return rule;
}

template <class... V>
constexpr CHmSysVarRule HmOneOf(V... values)
{
    static_assert(sizeof...(V) > 0 && sizeof...(V) <= CHmSysVarRule::kMaxList, "list length");
    CHmSysVarRule rule;
    rule.kind = HmSysVarRuleKind::OneOf;
    rule.count = int(sizeof...(V));
    int i = 0;
    ((rule.list[i++] = OdInt32(values)), ...);
    return rule;
}

constexpr CHmSysVarRule HmLineWeightList()
{
    CHmSysVarRule rule;
    rule.kind = HmSysVarRuleKind::LineWeightList;
    return rule;
}

constexpr CHmSysVarRule HmExistingFolder()
{
    CHmSysVarRule rule;
    rule.kind = HmSysVarRuleKind::ExistingFolder;
    return rule;
}

constexpr CHmSysVarRule HmOpenableId()
{
    CHmSysVarRule rule;
    rule.kind = HmSysVarRuleKind::OpenableId;
    return rule;
}

// The rule of LWDEFAULT: true exactly for 0, 5, 9, 13, 15, 18, 20, 25, 30, 35,
// 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211 and the
// special values -1, -2, -3.
bool IsValidLineWeight(OdDb::LineWeight lineWeight);

// The rule of SAVEFILEPATH: whether the path names a folder that exists now.
// An empty path names the working folder and is accepted; a file's path is
// refused.
bool IsValidFolder(const OdString& path);

// Whether a folder of that path exists (a QDir on the path exists).
bool FolderExists(const CHmString& path);

// The rule's verdict on a value. The rule kinds that do not fit a type (a
// range on a string, a folder on a number) refuse every value of it, so a
// slip in the table shows at the first set. OpenableId asks the registered
// variable environment (CHmSysVarEnvironment::CanOpenObject).
bool HmRuleAccepts(const CHmSysVarRule& rule, bool value);
bool HmRuleAccepts(const CHmSysVarRule& rule, OdInt8 value);
bool HmRuleAccepts(const CHmSysVarRule& rule, OdInt16 value);
bool HmRuleAccepts(const CHmSysVarRule& rule, OdInt32 value);
bool HmRuleAccepts(const CHmSysVarRule& rule, OdUInt32 value);
bool HmRuleAccepts(const CHmSysVarRule& rule, double value);
bool HmRuleAccepts(const CHmSysVarRule& rule, const OdString& value);
bool HmRuleAccepts(const CHmSysVarRule& rule, const OdGePoint2d& value);
bool HmRuleAccepts(const CHmSysVarRule& rule, OdDb::LineWeight value);
bool HmRuleAccepts(const CHmSysVarRule& rule, OdDb::ProxyImage value);
bool HmRuleAccepts(const CHmSysVarRule& rule, const OdGePoint3d& value);
bool HmRuleAccepts(const CHmSysVarRule& rule, const OdGeVector3d& value);
bool HmRuleAccepts(const CHmSysVarRule& rule, const OdDbObjectId& value);
bool HmRuleAccepts(const CHmSysVarRule& rule, const OdDbDate& value);
bool HmRuleAccepts(const CHmSysVarRule& rule, OdCodePageId value);
// The same for a value of any type.
bool HmRuleAccepts(const CHmSysVarRule& rule, const CHmSysVarValue& value);
