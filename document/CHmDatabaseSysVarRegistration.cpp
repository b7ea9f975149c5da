/*
 * Generates a getter and a setter with plain function signatures for each per-drawing row of the
 * variable table, and hands the pair out by identifier. The table is included twice: the first
 * pass defines the functions, the second the switch cases that return their addresses. Each
 * generated function goes through one of two templates, which try the program's own database class
 * first, then, for a shadow variable, the library's saved accessor, and throw when neither
 * applies.
 */
#include "document/CHmDatabaseSysVarRegistration.h"

#include "document/CHmDatabaseImpl.h"
#include "sysvars/HmDatabaseSysVarSlots.h"
#include "sysvars/HmSysVarResBuf.h"

#include "kernel/CHmResBufVariant.h"

#include "drawing/OdError.h"

namespace {

// A null database that gets here is reported with a null class instead of being dereferenced.
[[noreturn]] void NotOurs(const OdDbDatabase* database)
{
    throw OdError_NotThatKindOfClass(database ? database->isA() : nullptr, CHmDatabaseImpl::desc());
}

const CHmDatabaseImpl* Ours(const OdDbDatabase* database)
{
    return dynamic_cast<const CHmDatabaseImpl*>(database);
}

CHmDatabaseImpl* Ours(OdDbDatabase* database)
{
    return dynamic_cast<CHmDatabaseImpl*>(database);
}

// The getter of a variable: the drawing's typed getter as a result buffer.
template <HmSysVarId ID, class Read>
OdResBufPtr GetSysVar(const OdDbDatabase* database, Read read)
{
    if (const CHmDatabaseImpl* own = Ours(database))
        return CHmResBufVariant(read(*own)).GetResBuf();
    // For other storage kinds this branch is not compiled at all. A shadow whose saved getter is
    // null falls through to the throw.
    if constexpr (HmSysVarTraits<ID>::Storage == HmSysVarStorage::Shadow)
        if (OdSysVarInfo::GetFunc getter = HmLibrarySysVarSlots(ID).getter)
            return getter(database);
    NotOurs(database);
}

// The setter of a variable: the value converted to its type and handed to
// the drawing's typed setter; a refusal is an error by name.
template <HmSysVarId ID, class Write>
void SetSysVar(OdDbDatabase* database, const OdResBuf* value, Write write)
{
    if (CHmDatabaseImpl* own = Ours(database)) {
        // The conversion comes before the write, so the drawing's setter only receives a value of
        // the variable's own type.
        const auto typed = HmSysVarTakeResBuf<HmSysVarType_t<ID>>(value, own, HmSysVarTraits<ID>::Name);
        if (!write(*own, typed))
            throw OdError_InvalidSysvarValue(OdString(HmSysVarTraits<ID>::Name));
        return;
    }
    if constexpr (HmSysVarTraits<ID>::Storage == HmSysVarStorage::Shadow)
        if (OdSysVarInfo::SetFunc setter = HmLibrarySysVarSlots(ID).setter) {
            setter(database, value);
            return;
        }
    NotOurs(database);
}

#define HM_SYSVAR_DB(NAME, ...)                                                                    \
    OdResBufPtr GetSysVar_##NAME(const OdDbDatabase* database)                                     \
    {                                                                                              \
        return GetSysVar<HmSysVar_##NAME>(database,                                                \
                                          [](const CHmDatabaseImpl& db) { return db.get##NAME(); }); \
    }                                                                                              \
    void SetSysVar_##NAME(OdDbDatabase* database, const OdResBuf* value)                           \
    {                                                                                              \
        SetSysVar<HmSysVar_##NAME>(database, value, [](CHmDatabaseImpl& db, const auto& typed) {   \
            return db.set##NAME(typed);                                                            \
        });                                                                                        \
    }
// Shadow rows expand through the same macro, so both kinds get identical functions; the templates
// tell them apart by the Storage trait.
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"

} // namespace

CHmSysVarCallbacks HmDatabaseSysVarCallbacks(HmSysVarId id)
{
    switch (id) {
#define HM_SYSVAR_DB(NAME, ...)                                                                    \
    case HmSysVar_##NAME:                                                                          \
        return {&GetSysVar_##NAME, &SetSysVar_##NAME};
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"
    default:
        return {};
    }
}
