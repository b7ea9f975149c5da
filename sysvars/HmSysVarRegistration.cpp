/*
 * Puts the program's variables into the drawing library's variable dictionary and can take them
 * out again. The callbacks are plain function pointers, so the application ones reach their owner
 * through a file-wide pointer that is set before the first row is registered. Before a row's key
 * is touched, its earlier entry and callbacks go into a journal; a failed registration and a later
 * unregistration both replay it backwards. The library's own accessors of shadowed names are kept
 * in separate slots, emptied after that replay.
 */
#include "sysvars/HmSysVarRegistration.h"

#include "sysvars/CHmSavedSysVars.h"
#include "sysvars/HmSysVarResBuf.h"
#include "sysvars/HmSysVarTraits.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmUcs.h"

#include <QCoreApplication>

#include <map>
#include <vector>

namespace {

// Borrowed from the caller of RegisterSystemVariables, so the owner must live until
// UnregisterSystemVariables. Null while nothing is registered.
CHmSavedSysVarsOwner* g_application = nullptr;

CHmSavedSysVarsOwner& Application()
{
    if (!g_application)
        throw OdError(eNotApplicable, OdString(u"The application variables are not registered"));
    return *g_application;
}

// ---- the callbacks of the application variables, one pair per row ----

template <HmSysVarId ID>
OdResBufPtr GetApplicationSysVar(const OdDbDatabase*)
{
    return HmSysVarToResBuf(Application().GetSysVar(ID));
}

// The value is converted before the store is fetched: a value of the wrong
// kind touches nothing.
template <HmSysVarId ID>
void SetApplicationSysVar(OdDbDatabase* database, const OdResBuf* value)
{
    using T = HmSysVarType_t<ID>;
    CHmSysVarValue typed(std::in_place_type<T>, HmSysVarTakeResBuf<T>(value, database, HmSysVarTraits<ID>::Name));
    Application().SetSysVar(ID, typed);
}

// MENUNAME is the drawing's own.
OdResBufPtr GetSysVar_MENUNAME(const OdDbDatabase* database)
{
    if (!database)
        throw OdError(eNoDatabase);
    return HmSysVarToResBuf(CHmSysVarValue(std::in_place_type<OdString>, OdString(database->getMENUNAME())));
}

// ---- what registration changed, to undo it ----

// The state of one key before registration first touched it.
struct CHmSavedKey
{
    OdString key;
    // Null when the key was absent; otherwise this reference holds the library's entry after
    // ReplaceSysVar takes it out of the dictionary.
    OdRxObjectPtr object;
    // Copied apart from the object because RegisterSysVar rewrites an existing entry's callbacks
    // in place; the object alone would not bring them back.
    OdSysVarInfo::GetFunc getter = nullptr;
    OdSysVarInfo::SetFunc setter = nullptr;
    OdSysVarInfo::MapFunc mapper = nullptr;
};

class CHmRegistrationJournal
{
public:
    void Remember(OdRxDictionary& dictionary, const OdString& key)
    {
        // Keys that differ only in case count as one. Only the first call for a key records it: a
        // second would save the program's own entry as the state to return to.
        const QString folded = key.qString().toUpper();
        if (m_known.count(folded))
            return;
        m_known[folded] = m_saved.size();
        CHmSavedKey saved;
        saved.key = key;
        saved.object = dictionary.getAt(key);
        if (OdSysVarInfoPtr info = OdSysVarInfo::cast(saved.object.get()); !info.isNull()) {
            saved.getter = info->m_getFunc;
            saved.setter = info->m_setFunc;
            saved.mapper = info->m_mapFunc;
        }
        m_saved.push_back(saved);
    }

    // Every key back as it was, the newest change first.
    void Restore(OdRxDictionary& dictionary)
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->object.isNull()) {
                dictionary.remove(it->key);
                continue;
            }
            if (OdSysVarInfoPtr info = OdSysVarInfo::cast(it->object.get()); !info.isNull()) {
                info->m_getFunc = it->getter;
                info->m_setFunc = it->setter;
                info->m_mapFunc = it->mapper;
            }
            // Needed besides the callbacks, since ReplaceSysVar leaves a different object under
            // the key.
            dictionary.putAt(it->key, it->object.get());
        }
        m_saved.clear();
        m_known.clear();
    }

    bool IsEmpty() const { return m_saved.empty(); }

private:
    std::vector<CHmSavedKey> m_saved;
    std::map<QString, size_t> m_known;
};

CHmRegistrationJournal& Journal()
{
    static CHmRegistrationJournal journal;
    return journal;
}

// Set only once every row has gone in; it turns a repeated call of either function into a no-op.
bool g_registered = false;

// One row of the registration, in the order it runs.
struct CHmRegistrationRow
{
    const char* name;
    bool readOnly;
    bool replace;
    HmSysVarId id; // 0 for MENUNAME
};

// Includes the table once per storage kind, which fixes the order: MENUNAME, application,
// per-drawing, shadow, then registry variables. Only shadow rows ask for replacement, because the
// library's accessors of those names must be saved.
std::vector<CHmRegistrationRow> RegistrationOrder()
{
    std::vector<CHmRegistrationRow> rows;
    rows.push_back({"MENUNAME", true, false, HmSysVarId(0)});
#define HM_SYSVAR_ROW(NAME, ID, TYPE, DEFAULT, RULE, SAVE, FLAGS, REPLACE)                         \
    rows.push_back({#NAME, ((FLAGS) & kSvReadOnly) != 0, REPLACE, HmSysVar_##NAME});
#define HM_SYSVAR_APP(...) HM_SYSVAR_ROW(__VA_ARGS__, false)
#include "kernel/HmSysVarTable.def"
#define HM_SYSVAR_DB(...) HM_SYSVAR_ROW(__VA_ARGS__, false)
#include "kernel/HmSysVarTable.def"
#define HM_SYSVAR_SHADOW(...) HM_SYSVAR_ROW(__VA_ARGS__, true)
#include "kernel/HmSysVarTable.def"
#define HM_SYSVAR_REG(...) HM_SYSVAR_ROW(__VA_ARGS__, false)
#include "kernel/HmSysVarTable.def"
#undef HM_SYSVAR_ROW
    return rows;
}

// The dictionary of the system registry, checked.
OdRxDictionaryPtr SysVarDictionary()
{
    const OdRxObjectPtr found = odrxSysRegistry()->getAt(OdString(ODDB_SYSVAR_DICTIONARY));
    if (found.isNull())
        return oddbSysVarDictionary();
    OdRxDictionaryPtr dictionary = OdRxDictionary::cast(found.get());
    if (dictionary.isNull())
        throw OdError_NotThatKindOfClass(found->isA(), OdRxDictionary::desc());
    return dictionary;
}

// The entry under the key, or null; an object of another class there raises.
OdSysVarInfoPtr FindEntry(const OdRxDictionary& dictionary, const OdString& key)
{
    const OdRxObjectPtr found = dictionary.getAt(key);
    if (found.isNull())
        return OdSysVarInfoPtr();
    OdSysVarInfoPtr entry = OdSysVarInfo::cast(found.get());
    if (entry.isNull())
        throw OdError_NotThatKindOfClass(found->isA(), OdSysVarInfo::desc());
    return entry;
}

// MENUNAME has no identifier and is matched first. Application and registry identifiers are found
// in the table's switch; the rest go to the caller's lookup. With a null lookup they get an empty
// pair, which RegisterAll treats as an error.
CHmSysVarCallbacks CallbacksOf(const CHmRegistrationRow& row, HmDatabaseSysVarCallbackLookup perDrawing)
{
    if (row.id == HmSysVarId(0))
        return {&GetSysVar_MENUNAME, nullptr};
    const CHmSysVarCallbacks application = HmApplicationSysVarCallbacks(row.id);
    if (application.getter)
        return application;
    return perDrawing ? perDrawing(row.id) : CHmSysVarCallbacks();
}

QString RegistrationFailure(const char* name, const OdError& error)
{
    return QCoreApplication::translate("CHmSystemServices", "The system variable %1 could not be registered: %2")
        .arg(QString::fromLatin1(name), error.description().qString());
}

void RegisterAll(OdRxDictionary& dictionary, const OdRxDictionaryPtr& held, HmDatabaseSysVarCallbackLookup perDrawing)
{
    OdRxObjectPtr entry;
    for (const CHmRegistrationRow& row : RegistrationOrder()) {
        const CHmString name(row.name);
        try {
            const CHmSysVarCallbacks callbacks = CallbacksOf(row, perDrawing);
            // Checked before the journal and the dictionary are touched, so a row without a getter
            // changes nothing itself.
            if (!callbacks.getter)
                throw OdError(eNotImplementedYet, OdString(u"no getter"));
            Journal().Remember(dictionary, name.toOdString());
            if (row.replace)
                ReplaceSysVar(row.readOnly, held, entry, name, callbacks, HmLibrarySysVarSlots(row.id));
            else
                RegisterSysVar(row.readOnly, held, entry, name, callbacks);
        } catch (const OdError& error) {
            // Keeps the original code and adds the variable's name. Exceptions of other types pass
            // through unchanged; RegisterSystemVariables rolls back for both.
            throw OdError(error.code(), OdString(RegistrationFailure(row.name, error)));
        }
    }

    // RE_INIT is known to users by a name that is no identifier.
    const OdString oldKey(u"RE_INIT");
    const OdString newKey(u"RE-INIT");
    // The new key needs its own journal record, otherwise undoing would leave the entry behind
    // under RE-INIT.
    Journal().Remember(dictionary, newKey);
    if (OdRxObjectPtr moved = dictionary.remove(oldKey); !moved.isNull())
        dictionary.putAt(newKey, moved.get());

    // The mappers must be set after the loop, because RegisterSysVar clears m_mapFunc on every
    // entry it handles.
    if (OdSysVarInfoPtr ctab = FindEntry(dictionary, OdString(u"CTAB")); !ctab.isNull())
        ctab->m_mapFunc = &MapCtabLayoutId;
    if (OdSysVarInfoPtr last = FindEntry(dictionary, OdString(u"LASTPOINT")); !last.isNull())
        last->m_mapFunc = &MapLastPointUcs;
}

} // namespace

CHmSysVarCallbacks HmApplicationSysVarCallbacks(HmSysVarId id)
{
    // Taking the addresses instantiates one getter and one setter per row. Read-only rows get a
    // setter here as well; RegisterSysVar is what withholds it.
    switch (id) {
#define HM_SYSVAR_APP(NAME, ...)                                                                   \
    case HmSysVar_##NAME:                                                                          \
        return {&GetApplicationSysVar<HmSysVar_##NAME>, &SetApplicationSysVar<HmSysVar_##NAME>};
#define HM_SYSVAR_REG HM_SYSVAR_APP
#include "kernel/HmSysVarTable.def"
    default:
        return {};
    }
}

OdSysVarInfoPtr NewSysVarEntry()
{
    return OdRxObjectImpl<OdSysVarInfo>::createObject();
}

// An existing entry is reused and its callbacks overwritten, so whoever holds that object sees the
// program's accessors. The entry used is also handed back through the reference argument.
void RegisterSysVar(bool readOnly, OdRxDictionaryPtr dictionary, OdRxObjectPtr& entry, const CHmString& name,
                    const CHmSysVarCallbacks& callbacks)
{
    const OdString key = name.toOdString();
    OdSysVarInfoPtr info = FindEntry(*dictionary, key);
    entry = info.get();
    if (info.isNull()) {
        info = NewSysVarEntry();
        entry = info.get();
        dictionary->putAt(key, info.get());
    }
    // A mapper left from the library would go on converting values that now come from the
    // program's getter.
    info->m_mapFunc = nullptr;
    info->m_getFunc = callbacks.getter;
    if (!readOnly)
        info->m_setFunc = callbacks.setter;
}

void ReplaceSysVar(bool readOnly, OdRxDictionaryPtr dictionary, OdRxObjectPtr& entry, const CHmString& name,
                   const CHmSysVarCallbacks& callbacks, CHmLibrarySysVarSlots& saved)
{
    const OdString key = name.toOdString();
    OdSysVarInfoPtr library = FindEntry(*dictionary, key);
    entry = library.get();
    if (!library.isNull()) {
        // An entry that already carries the program's getter is the
        // program's own: saving it would make the shadow call itself.
        if (library->m_getFunc != callbacks.getter) {
            saved.getter = library->m_getFunc;
            saved.setter = library->m_setFunc;
        }
        // With the key gone, RegisterSysVar makes a new object, and the library's entry keeps its
        // own callbacks.
        dictionary->remove(key);
    }
    RegisterSysVar(readOnly, dictionary, entry, name, callbacks);
}

// While a registration stands, a further call returns at once and the first owner stays, even if
// another is passed.
void RegisterSystemVariables(CHmSavedSysVarsOwner& application, HmDatabaseSysVarCallbackLookup perDrawing)
{
    if (g_registered)
        return;
    // Fetched before any state changes: if this raises, there is nothing to roll back.
    OdRxDictionaryPtr dictionary = SysVarDictionary();
    g_application = &application;
    try {
        RegisterAll(*dictionary, dictionary, perDrawing);
    } catch (...) {
        // Never half registered.
        Journal().Restore(*dictionary);
        HmClearLibrarySysVarSlots();
        g_application = nullptr;
        throw;
    }
    g_registered = true;
}

void UnregisterSystemVariables()
{
    if (!g_registered)
        return;
    OdRxDictionaryPtr dictionary = SysVarDictionary();
    // The entries go first, because a shadow still in the dictionary reads through the slots
    // cleared next.
    Journal().Restore(*dictionary);
    HmClearLibrarySysVarSlots();
    g_application = nullptr;
    g_registered = false;
}

bool SystemVariablesRegistered()
{
    return g_registered;
}

void MapCtabLayoutId(const OdDbDatabase* database, OdResBuf* value, int direction)
{
    if (!database)
        return;
    const OdDbObjectId layouts = const_cast<OdDbDatabase*>(database)->getLayoutDictionaryId(false);
    map_type_DICT_ITEM_ID(layouts, value, direction);
}

void MapLastPointUcs(const OdDbDatabase* database, OdResBuf* value, int direction)
{
    // Without a drawing there is no coordinate system to convert with, and values other than 3D
    // points pass through as they are.
    if (!database || !value || value->valueKind() != OdResBuf::kPoint3d)
        return;
    const CHmUcs ucs = CHmUcs::Of(database);
    // The variable keeps world coordinates: the user is shown the point in the UCS, and the other
    // direction converts it back to world.
    value->setPoint3d(direction == OdSysVarInfo::kToUser ? ucs.FromWorld(value->getPoint3d())
                                                         : ucs.ToWorld(value->getPoint3d()));
}
