#pragma once

// Values for round trips through a profile: for any variable, a value its
// rule accepts that differs from its default.

#include "SysVarTestSupport.h"

#include <QString>

// A valid value other than the default; folder stands for a path that exists.
inline CHmSysVarValue OtherValidValue(const CHmSysVarInfo& info, const QString& folder)
{
    const CHmSysVarValue fallback = info.Default();
    switch (info.type) {
    case HmSysVarType::Bool:
        return CHmSysVarValue(std::in_place_type<bool>, !std::get<bool>(fallback));
    case HmSysVarType::String:
        if (info.rule.kind == HmSysVarRuleKind::ExistingFolder)
            return CHmSysVarValue(std::in_place_type<OdString>, OdString(folder));
        return CHmSysVarValue(std::in_place_type<OdString>, OdString(QStringLiteral("saved %1 \u00e9").arg(info.name)));
    case HmSysVarType::Point2d:
        return MakeValue(info.type, 1.0);
    default: break;
    }
    const double start = std::stod(ToText(fallback));
    std::vector<double> candidates = {start + 1, start - 1, start + 0.25, info.rule.low, info.rule.high, 5};
    for (int i = 0; i < info.rule.count; ++i)
        candidates.push_back(info.rule.list[size_t(i)]);
    for (double number : candidates) {
        const CHmSysVarValue value = MakeValue(info.type, number);
        if (HmSysVarAccepts(info, value) && ToText(value) != ToText(fallback))
            return value;
    }
    return fallback;
}
