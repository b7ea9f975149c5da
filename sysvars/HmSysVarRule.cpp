/*
 * Decides whether a value satisfies a rule. The overload for the value's type passes it to a
 * shared check for integers, reals or coordinates, or decides itself for texts, object ids and
 * dates; the overload for CHmSysVarValue unpacks the value and picks among the same overloads. A
 * kind with no meaning for the type ends in refusal. The verdict depends on rule and value alone,
 * except that folders are looked up on disk and openable ids are put to the registered
 * environment.
 */
#include "sysvars/HmSysVarRule.h"

#include "sysvars/CHmSysVarEnvironment.h"

#include <QDir>

#include <algorithm>

namespace {

// OdInt64 lets signed and unsigned types share this check: an OdUInt32 of 4294967295 stays
// positive. Callers pass at most 32 bits, which a double holds exactly, so the comparisons with
// the bounds lose nothing.
bool AcceptsInteger(const CHmSysVarRule& rule, OdInt64 value)
{
    switch (rule.kind) {
    case HmSysVarRuleKind::Any:
        return true;
    case HmSysVarRuleKind::Range:
        return double(value) >= rule.low && double(value) <= rule.high;
    case HmSysVarRuleKind::AtLeast:
        return double(value) >= rule.low;
    case HmSysVarRuleKind::OneOf:
        // The search stops after count entries because the rest of the array is zeros: searched
        // whole, HmOneOf(1, 2) would accept 0.
        return std::find(rule.list.begin(), rule.list.begin() + rule.count, value)
            != rule.list.begin() + rule.count;
    case HmSysVarRuleKind::LineWeightList:
        return IsValidLineWeight(OdDb::LineWeight(value));
    case HmSysVarRuleKind::ExistingFolder:
    case HmSysVarRuleKind::OpenableId:
        break;
    }
    return false;
}

bool AcceptsReal(const CHmSysVarRule& rule, double value)
{
    // Must precede the switch: AtLeast has no upper bound and would let positive infinity through.
    if (!std::isfinite(value))
        return false;
    switch (rule.kind) {
    case HmSysVarRuleKind::Any:
        return true;
    case HmSysVarRuleKind::Range:
        return value >= rule.low && value <= rule.high;
    case HmSysVarRuleKind::AtLeast:
        return value >= rule.low;
    // OneOf ends here too, so a real 2.0 is refused even by HmOneOf(1, 2).
    default:
        return false;
    }
}

bool AcceptsCoordinates(const CHmSysVarRule& rule, std::initializer_list<double> coordinates)
{
    return rule.kind == HmSysVarRuleKind::Any
        && std::all_of(coordinates.begin(), coordinates.end(), [](double c) { return std::isfinite(c); });
}

} // namespace

bool IsValidLineWeight(OdDb::LineWeight lineWeight)
{
    // The list has gaps that a range test would miss: 7 lies between 5 and 9 and is refused.
    switch (int(lineWeight)) {
    case 0: case 5: case 9: case 13: case 15: case 18: case 20: case 25: case 30:
    case 35: case 40: case 50: case 53: case 60: case 70: case 80: case 90: case 100:
    case 106: case 120: case 140: case 158: case 200: case 211:
    case -1: case -2: case -3:
        return true;
    default:
        return false;
    }
}

bool FolderExists(const CHmString& path)
{
    // A relative path is resolved from the process's working folder, and the answer holds only for
    // the moment of the call.
    return QDir(path.qstring()).exists();
}

bool IsValidFolder(const OdString& path)
{
    return FolderExists(CHmString(path));
}

bool HmRuleAccepts(const CHmSysVarRule& rule, bool value)
{
    // A flag is judged as 0 or 1, so HmRange(0, 1) takes both states and HmAtLeast(1) only true.
    return AcceptsInteger(rule, value ? 1 : 0);
}

bool HmRuleAccepts(const CHmSysVarRule& rule, OdInt8 value)
{
    return AcceptsInteger(rule, value);
}

bool HmRuleAccepts(const CHmSysVarRule& rule, OdInt16 value)
{
    return AcceptsInteger(rule, value);
}

bool HmRuleAccepts(const CHmSysVarRule& rule, OdInt32 value)
{
    return AcceptsInteger(rule, value);
}

bool HmRuleAccepts(const CHmSysVarRule& rule, OdUInt32 value)
{
    return AcceptsInteger(rule, value);
}

bool HmRuleAccepts(const CHmSysVarRule& rule, double value)
{
    return AcceptsReal(rule, value);
}

bool HmRuleAccepts(const CHmSysVarRule& rule, const OdString& value)
{
    if (rule.kind == HmSysVarRuleKind::ExistingFolder)
        return IsValidFolder(value);
    return rule.kind == HmSysVarRuleKind::Any;
}

bool HmRuleAccepts(const CHmSysVarRule& rule, const OdGePoint2d& value)
{
    return AcceptsCoordinates(rule, {value.x, value.y});
}

bool HmRuleAccepts(const CHmSysVarRule& rule, OdDb::LineWeight value)
{
    return AcceptsInteger(rule, int(value));
}

bool HmRuleAccepts(const CHmSysVarRule& rule, OdDb::ProxyImage value)
{
    return AcceptsInteger(rule, int(value));
}

bool HmRuleAccepts(const CHmSysVarRule& rule, const OdGePoint3d& value)
{
    return AcceptsCoordinates(rule, {value.x, value.y, value.z});
}

bool HmRuleAccepts(const CHmSysVarRule& rule, const OdGeVector3d& value)
{
    return AcceptsCoordinates(rule, {value.x, value.y, value.z});
}

bool HmRuleAccepts(const CHmSysVarRule& rule, const OdDbObjectId& value)
{
    if (rule.kind == HmSysVarRuleKind::OpenableId)
        return HmSysVarEnvironment().CanOpenObject(value);
    // Under Any an id passes without being opened, a null one included.
    return rule.kind == HmSysVarRuleKind::Any;
}

bool HmRuleAccepts(const CHmSysVarRule& rule, const OdDbDate&)
{
    return rule.kind == HmSysVarRuleKind::Any;
}

bool HmRuleAccepts(const CHmSysVarRule& rule, OdCodePageId value)
{
    return AcceptsInteger(rule, int(value));
}

bool HmRuleAccepts(const CHmSysVarRule& rule, const CHmSysVarValue& value)
{
    // Each alternative needs its own overload above. One without a match could convert back to
    // CHmSysVarValue and make this function call itself without end.
    return std::visit([&rule](const auto& v) { return HmRuleAccepts(rule, v); }, value);
}
