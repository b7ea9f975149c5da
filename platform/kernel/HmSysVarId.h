#pragma once

// Identifiers of the system variables the program defines, and the words of
// their table (kernel/HmSysVarTable.def): where a variable lives, what the
// saved profile does with it, and its flags.
//
// Identifiers are 16-bit and allotted in ranges; undo records carry them as
// signed 16-bit numbers, and every identifier of the application's own undo
// records is 4096 or above.

#include "drawing/OdTypes.h"

enum HmSysVarId : OdUInt16 {
#define HM_SYSVAR(STORAGE, NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS) HmSysVar_##NAME = ID,
#include "kernel/HmSysVarTable.def"

    // Undo identifiers of the database's UCS setters; no variable carries them.
    HmSysVarUndo_UCSORG = 4491,
    HmSysVarUndo_UCSXDIR = 4492,
    HmSysVarUndo_UCSYDIR = 4493
};

// The identifier ranges.
constexpr OdUInt16 kHmSysVarFirstDb = 4098, kHmSysVarLastDb = 4130;
constexpr OdUInt16 kHmSysVarFirstApp = 4131, kHmSysVarLastApp = 4460;
constexpr OdUInt16 kHmSysVarFirstShadow = 4461, kHmSysVarLastShadow = 4513;
constexpr OdUInt16 kHmSysVarFirstReg = 4514, kHmSysVarLastReg = 4567;
// Identifiers below this one belong to the drawing library's own undo records.
constexpr OdUInt16 kHmFirstApplicationUndoId = 4096;

// Where a variable's object lives.
enum class HmSysVarStorage : OdUInt8 {
    Db,     // a member of each drawing database
    App,    // a member of the host services, defined by the program
    Shadow, // a member of each drawing database, standing in for a library header variable
    Reg     // a member of the host services, mirroring a library registry setting
};

// What loading and saving a profile's "variables" group does with a variable.
enum class HmSysVarSave : OdUInt8 {
    NotSaved, // per-drawing variables: not in the profile
    Saved,    // loaded into the object directly, saved from it
    LoadOnly, // loaded into the object directly, never saved
    Reset,    // set to its default on every load, never saved
    Registry  // loaded and saved through its typed setter and getter
};

// Flags of a table row.
enum HmSysVarFlag : unsigned {
    kSvNoFlags = 0,
    kSvReadOnly = 1u << 0,    // the variable dictionary offers no setter by name
    kSvComputed = 1u << 1,    // the getter takes its value from elsewhere
    kSvOwnSetter = 1u << 2,   // the setter hands the value to a routine of its own
    kSvDirectStore = 1u << 3  // stored without comparison, notification or undo record
};

constexpr HmSysVarStorage HmSysVarStorageOf(OdUInt16 id)
{
    return id <= kHmSysVarLastDb ? HmSysVarStorage::Db
        : id <= kHmSysVarLastApp ? HmSysVarStorage::App
        : id <= kHmSysVarLastShadow ? HmSysVarStorage::Shadow
                                    : HmSysVarStorage::Reg;
}

// Whether the identifier is one of an application-level variable's range
// (the program's own or a registry setting); says nothing about whether a
// variable carries it.
constexpr bool HmIsApplicationSysVarId(OdUInt16 id)
{
    return (id >= kHmSysVarFirstApp && id <= kHmSysVarLastApp)
        || (id >= kHmSysVarFirstReg && id <= kHmSysVarLastReg);
}
