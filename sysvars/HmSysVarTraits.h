#pragma once

// Everything the variable table says about one variable, at compile time:
// HmSysVarTraits<HmSysVar_OSMODE>::Type is OdInt16, ::Name "OSMODE",
// ::Default() 37, ::Rule HmAtLeast(0) and so on. Identifiers that no variable
// carries have no traits.

#include "kernel/HmSysVarId.h"
#include "sysvars/HmSysVarRule.h"
#include "sysvars/HmSysVarTypes.h"

template <HmSysVarId ID>
struct HmSysVarTraits;

#define HM_SYSVAR(STORAGE, NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS)                           \
    template <>                                                                                    \
    struct HmSysVarTraits<HmSysVar_##NAME> {                                                       \
        using Type = TYPE;                                                                         \
        static constexpr HmSysVarId Id = HmSysVar_##NAME;                                          \
        static constexpr const char* Name = #NAME;                                                 \
        static constexpr HmSysVarStorage Storage = HmSysVarStorage::STORAGE;                       \
        static constexpr HmSysVarSave Save = HmSysVarSave::SAVE;                                   \
        static constexpr unsigned Flags = FLAGS;                                                   \
        static constexpr CHmSysVarRule Rule = RULE;                                                \
        static Type Default() { return Type(DEFAULT); }                                            \
    };
#include "kernel/HmSysVarTable.def"

// The value type of a variable.
template <HmSysVarId ID>
using HmSysVarType_t = typename HmSysVarTraits<ID>::Type;

// A computed variable without a routine of its own has nowhere to put a new
// value: its setter refuses every value.
template <HmSysVarId ID>
constexpr bool HmSysVarRefusesSet_v = (HmSysVarTraits<ID>::Flags & kSvComputed)
    && !(HmSysVarTraits<ID>::Flags & kSvOwnSetter);

// How many rows the table has.
constexpr size_t kHmSysVarCount = 0
#define HM_SYSVAR(STORAGE, NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS) +1
#include "kernel/HmSysVarTable.def"
    ;
