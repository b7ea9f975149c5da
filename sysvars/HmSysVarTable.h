#pragma once

// The variable table at run time: one record per row, lookup by name and by
// identifier, the default as a value, and the list that loading and saving a
// profile's "variables" group walks.

#include "sysvars/HmSysVarRule.h"
#include "sysvars/HmSysVarTraits.h"
#include "sysvars/HmSysVarTypes.h"

#include "kernel/HmSysVarId.h"

#include <array>
#include <vector>

struct CHmSysVarInfo
{
    HmSysVarId id;
    const char* name;
    HmSysVarType type;
    HmSysVarStorage storage;
    HmSysVarSave save;
    unsigned flags;
    CHmSysVarRule rule;
    CHmSysVarValue (*makeDefault)();

    CHmSysVarValue Default() const { return makeDefault(); }
    bool IsReadOnly() const { return flags & kSvReadOnly; }
    bool IsComputed() const { return flags & kSvComputed; }
    bool HasOwnSetter() const { return flags & kSvOwnSetter; }
    bool IsDirectStore() const { return flags & kSvDirectStore; }
    // A computed variable without a routine of its own refuses every set.
    bool RefusesSet() const { return IsComputed() && !HasOwnSetter(); }
    bool IsApplicationVariable() const
    {
        return storage == HmSysVarStorage::App || storage == HmSysVarStorage::Reg;
    }
};

// Every row, in identifier order.
const std::array<CHmSysVarInfo, kHmSysVarCount>& HmSysVarInfos();

// The row of an identifier, or null when no variable carries it.
const CHmSysVarInfo* HmFindSysVarById(OdUInt16 id);
// The row of a name, compared without regard to case ("mtmode" finds MtMode),
// or null.
const CHmSysVarInfo* HmFindSysVarByName(const OdString& name);

// Whether the rule of the variable accepts the value; a value of another type
// than the variable's is refused.
bool HmSysVarAccepts(const CHmSysVarInfo& info, const CHmSysVarValue& value);

// The value type a variable has in the settings store: the typed read of a
// saved or load-only variable and the typed write of the savers (a registry
// setting is read back as text whatever its form). None for a variable the
// store never holds.
enum class HmSysVarSettingsForm : OdUInt8 {
    None,
    Short,  // 16-bit integer
    Bool,
    Long,   // 32-bit integer
    Double,
    String,
    ULong,  // unsigned 32-bit integer
    Int     // lineweight, proxy display mode, 8-bit integer: widened to int
};

// One entry of the profile's "variables" group.
struct CHmSavedSysVar
{
    const CHmSysVarInfo* info;
    // The settings key: the name as the table spells it.
    const char* key;
    HmSysVarSettingsForm form;
};

// Every application variable in the order loading and saving walk them: the
// saved plain ones grouped by type (16-bit, flag, 32-bit, real, text), the
// load-only one, the reset ones (16-bit, 32-bit, text, point), each group in
// identifier order; then the registry settings in identifier order.
const std::vector<CHmSavedSysVar>& HmSavedSysVars();
