#pragma once

// Variable objects: one small typed object per system variable, its class
// instantiated from the variable's identifier and value type.
//
// CHmVariable<ID,T>       the value and the variable's rule; per-drawing
//                         variables of the program are these directly.
// CHmSysVariable<ID,T>    an application variable, with the set path.
// CHmQuasiVariable<ID,T>  a per-drawing stand-in for a library header variable.
//
// addRef and release stay abstract: the objects live inside their holder as
// OdStaticRxObject members and nothing counts references to them. Every
// object starts at its table default, so nothing ever reads an unset value.

#include "sysvars/CHmSysVarEnvironment.h"
#include "sysvars/HmSysVarInfoBase.h"
#include "sysvars/HmSysVarTraits.h"

#include "drawing/OdError.h"
#include "kernel/CHmResBufVariant.h"
#include "kernel/CHmString.h"

#include <type_traits>
#include <utility>

// Whether a new value counts as the stored one, by its type's rule: numbers,
// flags, enumerations, ids and dates exactly (a NaN equals nothing, 0.0 and
// -0.0 are equal), strings by their UTF-16 units with case, points and
// vectors within the global tolerance.
template <class T>
bool HmSysVarUnchanged(const T& stored, const T& candidate)
{
    return stored == candidate;
}
inline bool HmSysVarUnchanged(const OdString& stored, const OdString& candidate)
{
    return stored.compare(candidate) == 0;
}
inline bool HmSysVarUnchanged(const OdGePoint2d& stored, const OdGePoint2d& candidate)
{
    return stored.isEqualTo(candidate, OdGeContext::gTol);
}
inline bool HmSysVarUnchanged(const OdGePoint3d& stored, const OdGePoint3d& candidate)
{
    return stored.isEqualTo(candidate, OdGeContext::gTol);
}
inline bool HmSysVarUnchanged(const OdGeVector3d& stored, const OdGeVector3d& candidate)
{
    return stored.isEqualTo(candidate, OdGeContext::gTol);
}

template <HmSysVarId ID, class T>
class CHmVariable : public OdSysVarInfo
{
    static_assert(std::is_same_v<T, HmSysVarType_t<ID>>, "the table gives this variable another type");

public:
    using Traits = HmSysVarTraits<ID>;
    using ValueType = T;
    static constexpr HmSysVarId kId = ID;

    CHmVariable() : value(Traits::Default()) {}
    CHmVariable(const CHmVariable&) = delete;
    CHmVariable& operator=(const CHmVariable&) = delete;
    ~CHmVariable() override = default;

    // The value, as a copy the caller may keep after the variable changes.
    static T GetValue(const CHmVariable& variable) { return variable.value; }

    // The variable's validity rule on a candidate value.
    static bool IsValid(const T& candidate) { return HmRuleAccepts(Traits::Rule, candidate); }

    static const char* Name() { return Traits::Name; }

    T value;
};

template <HmSysVarId ID, class T>
class CHmSysVariable : public CHmVariable<ID, T>
{
    static_assert(HmSysVarTraits<ID>::Storage == HmSysVarStorage::App
            || HmSysVarTraits<ID>::Storage == HmSysVarStorage::Reg,
        "an application variable");

public:
    // The set path. A value that counts as the stored one returns true with
    // nothing else done, whatever the verdict; a refused value returns false
    // with nothing done. Otherwise: will-change notification, undo record of
    // the old value, the library's copy (registry settings), the store, the
    // changed notification; true. Nothing is caught: a notification or record
    // that throws leaves the steps after it undone.
    static bool SetValue(CHmSysVariable& variable, T newValue, const CHmString& name, bool valid,
        T* libraryCopy = nullptr)
    {
        if (HmSysVarUnchanged(variable.value, newValue))
            return true;
        if (!valid)
            return false;
        CHmSysVarEnvironment& environment = HmSysVarEnvironment();
        const OdString odName = name.toOdString();
        environment.FireSysVarWillChange(odName);
        environment.WriteUndoRecord(ID, CHmResBufVariant(variable.value));
        if (libraryCopy)
            *libraryCopy = newValue;
        variable.value = std::move(newValue);
        environment.FireSysVarChanged(odName);
        return true;
    }

    // What an ordinary setter does: judges the value by the variable's rule,
    // takes the set path and raises OdError_InvalidSysvarValue with the name
    // when it refuses. A computed variable without a routine of its own is
    // read-only here: every value is refused, even its own, since what a set
    // would store is not what the variable reads.
    static void Set(CHmSysVariable& variable, T newValue, T* libraryCopy = nullptr)
    {
        const OdString name(HmSysVarTraits<ID>::Name);
        if constexpr (HmSysVarRefusesSet_v<ID>) {
            (void)variable;
            (void)newValue;
            (void)libraryCopy;
            throw OdError_InvalidSysvarValue(name);
        } else {
            const bool valid = CHmVariable<ID, T>::IsValid(newValue);
            if (!SetValue(variable, std::move(newValue), CHmString(name), valid, libraryCopy))
                throw OdError_InvalidSysvarValue(name);
        }
    }
};

template <HmSysVarId ID, class T>
class CHmQuasiVariable : public CHmVariable<ID, T>
{
    static_assert(HmSysVarTraits<ID>::Storage == HmSysVarStorage::Shadow, "a shadow variable");
};

// The variable class of an identifier, with the table's type.
template <HmSysVarId ID>
using CHmSysVariableOf = CHmSysVariable<ID, HmSysVarType_t<ID>>;
template <HmSysVarId ID>
using CHmQuasiVariableOf = CHmQuasiVariable<ID, HmSysVarType_t<ID>>;
template <HmSysVarId ID>
using CHmVariableOf = CHmVariable<ID, HmSysVarType_t<ID>>;
