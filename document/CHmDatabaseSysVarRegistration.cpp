#include "document/CHmDatabaseSysVarRegistration.h"

#include "document/CHmDatabaseImpl.h"
#include "document/CHmDatabaseVariantConversion.h"
#include "sysvars/HmDatabaseSysVarSlots.h"

#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"

#include <map>

namespace {

bool g_registered = false;
// The library's entries taken out, by name, to give back.
std::map<OdString, OdSysVarInfoPtr>& SavedEntries()
{
    static std::map<OdString, OdSysVarInfoPtr> saved;
    return saved;
}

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
        const auto typed = HmDatabaseValueFromVariant<HmSysVarType_t<ID>>(CHmResBufVariant(value, own));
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
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"

// CTAB is kept as a layout's id and shown as its name.
void MapCtabLayoutId(const OdDbDatabase* database, OdResBuf* value, int direction)
{
    if (!database)
        return;
    const OdDbObjectId layouts = const_cast<OdDbDatabase*>(database)->getLayoutDictionaryId(false);
    map_type_DICT_ITEM_ID(layouts, value, direction);
}

// Keeps the library's accessors of a name the program takes over, and takes
// its entry out.
void TakeOver(OdRxDictionary& dictionary, HmSysVarId id, const OdString& name)
{
    OdSysVarInfoPtr entry = OdSysVarInfo::cast(dictionary.getAt(name));
    if (entry.isNull())
        return;
    CHmLibrarySysVarSlots& saved = HmLibrarySysVarSlots(id);
    saved.getter = entry->m_getFunc;
    saved.setter = entry->m_setFunc;
    SavedEntries()[name] = entry;
    dictionary.remove(name);
}

void Enter(OdRxDictionary& dictionary, HmSysVarId id, const OdString& name, OdSysVarInfo::GetFunc getter,
           OdSysVarInfo::SetFunc setter)
{
    OdSysVarInfoPtr entry = OdRxObjectImpl<OdSysVarInfo>::createObject();
    entry->m_getFunc = getter;
    entry->m_setFunc = HmDatabaseSysVarSettableByName(id) ? setter : nullptr;
    if (id == HmSysVar_CTAB)
        entry->m_mapFunc = &MapCtabLayoutId;
    dictionary.putAt(name, entry.get());
}

} // namespace

void HmRegisterDatabaseSysVars()
{
    if (g_registered)
        return;
    OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
#define HM_SYSVAR_SHADOW(NAME, ...) TakeOver(*dictionary, HmSysVar_##NAME, OdString(#NAME));
#include "kernel/HmSysVarTable.def"
#define HM_SYSVAR_DB(NAME, ...)                                                                    \
    Enter(*dictionary, HmSysVar_##NAME, OdString(#NAME), &GetSysVar_##NAME, &SetSysVar_##NAME);
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"
    g_registered = true;
}

void HmUnregisterDatabaseSysVars()
{
    if (!g_registered)
        return;
    OdRxDictionaryPtr dictionary = oddbSysVarDictionary();
#define HM_SYSVAR_DB(NAME, ...) dictionary->remove(OdString(#NAME));
#define HM_SYSVAR_SHADOW HM_SYSVAR_DB
#include "kernel/HmSysVarTable.def"
    for (const auto& [name, entry] : SavedEntries())
        dictionary->putAt(name, entry.get());
    SavedEntries().clear();
    HmClearLibrarySysVarSlots();
    g_registered = false;
}
