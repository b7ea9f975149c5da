#pragma once

// Shared by the variable tests: an environment that writes what the set path
// does into a log, and access to the application variables by name.

#include "sysvars/CHmSysVarEnvironment.h"
#include "sysvars/CHmSysVarHolders.h"
#include "sysvars/HmSysVarTable.h"

#include <QString>

#include <functional>
#include <set>
#include <string>
#include <vector>

inline std::string ToText(const CHmSysVarValue& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, OdString>)
                return '"' + v.qString().toStdString() + '"';
            else if constexpr (std::is_same_v<T, OdGePoint2d>)
                return "(" + std::to_string(v.x) + "," + std::to_string(v.y) + ")";
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', 17).toStdString();
            else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
                return std::to_string(static_cast<long long>(v));
            else
                return "?";
        },
        value);
}

// Logs every call; `probe`, when set, tells what the variable under test holds
// at that moment, so the log shows when the store happened.
class CHmRecordingSysVarEnvironment : public CHmSysVarEnvironment
{
public:
    std::vector<std::string> log;
    std::function<std::string()> probe;
    bool throwOnWillChange = false;
    bool throwOnUndo = false;
    std::set<OdDbStub*> openable;

    void FireSysVarWillChange(const OdString& name) override
    {
        log.push_back("will-change " + name.qString().toStdString() + Held());
        if (throwOnWillChange)
            throw OdError(eNotApplicable);
    }
    void FireSysVarChanged(const OdString& name) override
    {
        log.push_back("changed " + name.qString().toStdString() + Held());
    }
    void WriteUndoRecord(HmSysVarId id, const CHmResBufVariant& oldValue) override
    {
        if (throwOnUndo)
            throw OdError(eNotApplicable);
        undoValues.push_back(oldValue);
        log.push_back("undo " + std::to_string(int(id)) + Held());
    }
    bool CanOpenObject(const OdDbObjectId& id) override { return openable.count(id.stub()) != 0; }

    std::vector<CHmResBufVariant> undoValues;

private:
    std::string Held() const { return probe ? " holding " + probe() : std::string(); }
};

// Calls f with the application variable of that name (case ignored); false
// when there is none.
template <class F>
bool WithAppVariable(CHmAppSysVars& vars, const std::string& name, F&& f)
{
    bool found = false;
    vars.ForEach([&](auto& variable) {
        if (!found && QString::fromLatin1(variable.Name()).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
            found = true;
            f(variable);
        }
    });
    return found;
}

inline CHmSysVarValue AppValue(CHmAppSysVars& vars, const std::string& name)
{
    CHmSysVarValue value;
    WithAppVariable(vars, name, [&](auto& variable) { value = variable.value; });
    return value;
}

// Writes the value into the variable object directly, as loading a profile does.
inline void StoreAppValue(CHmAppSysVars& vars, const std::string& name, const CHmSysVarValue& value)
{
    WithAppVariable(vars, name, [&](auto& variable) {
        using T = typename std::decay_t<decltype(variable)>::ValueType;
        variable.value = std::get<T>(value);
    });
}

// What an ordinary setter does with the value.
inline void SetAppValue(CHmAppSysVars& vars, const std::string& name, const CHmSysVarValue& value)
{
    WithAppVariable(vars, name, [&](auto& variable) {
        using T = typename std::decay_t<decltype(variable)>::ValueType;
        variable.Set(variable, std::get<T>(value));
    });
}

// A value of the variable's type made from a number (a point gets it in both
// coordinates, an object id is a made-up record address) or a text.
inline CHmSysVarValue MakeValue(HmSysVarType type, double number, const char* text = nullptr)
{
    switch (type) {
    case HmSysVarType::Bool: return CHmSysVarValue(std::in_place_type<bool>, number != 0.0);
    case HmSysVarType::Int8: return CHmSysVarValue(std::in_place_type<OdInt8>, OdInt8(number));
    case HmSysVarType::Int16: return CHmSysVarValue(std::in_place_type<OdInt16>, OdInt16(number));
    case HmSysVarType::Int32: return CHmSysVarValue(std::in_place_type<OdInt32>, OdInt32(number));
    case HmSysVarType::UInt32: return CHmSysVarValue(std::in_place_type<OdUInt32>, OdUInt32(number));
    case HmSysVarType::Double: return CHmSysVarValue(std::in_place_type<double>, number);
    case HmSysVarType::String: return CHmSysVarValue(std::in_place_type<OdString>, OdString(text ? text : ""));
    case HmSysVarType::Point2d: return CHmSysVarValue(std::in_place_type<OdGePoint2d>, number, number);
    case HmSysVarType::LineWeight:
        return CHmSysVarValue(std::in_place_type<OdDb::LineWeight>, OdDb::LineWeight(int(number)));
    case HmSysVarType::ProxyImage:
        return CHmSysVarValue(std::in_place_type<OdDb::ProxyImage>, OdDb::ProxyImage(int(number)));
    case HmSysVarType::Point3d: return CHmSysVarValue(std::in_place_type<OdGePoint3d>, number, number, number);
    case HmSysVarType::Vector3d: return CHmSysVarValue(std::in_place_type<OdGeVector3d>, number, number, number);
    case HmSysVarType::ObjectId:
        return CHmSysVarValue(std::in_place_type<OdDbObjectId>, reinterpret_cast<OdDbStub*>(uintptr_t(number)));
    case HmSysVarType::Date: return CHmSysVarValue(std::in_place_type<OdDbDate>);
    case HmSysVarType::CodePage: return CHmSysVarValue(std::in_place_type<OdCodePageId>, OdCodePageId(int(number)));
    }
    return CHmSysVarValue();
}
