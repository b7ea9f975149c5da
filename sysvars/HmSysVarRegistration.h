#pragma once

// Every variable of the table, and MENUNAME, by name in the drawing library's
// variable dictionary "ODDB_SYSVARDICT", so that OdDbDatabase::getSysVar and
// setSysVar (and the commands, LISP, add-ons and automation that go through
// them) reach the program's typed getters and setters.
//
// Start-up, once, after the drawing library and the host services exist and
// before any drawing is made (RegisterSystemVariables), in this order:
// 1. MENUNAME: the library's entry keeps its setter; its getter becomes the
//    program's, which reads the drawing's own value;
// 2. the application variables, in identifier order;
// 3. the program's per-drawing variables;
// 4. the per-drawing shadows of variables the library defines: the library's
//    entry gives its getter and setter to the shadow's slots
//    (HmDatabaseSysVarSlots.h) and leaves; the program enters a new one;
// 5. the library's registry variables: their entries are changed in place.
// Each entry gets the variable's getter, and its setter unless the variable
// is read-only by name (an entry of the library keeps the setter it had);
// every type-mapping hook is cleared. Then RE_INIT moves to the key
// "RE-INIT" and CTAB gets the hook between a layout's id and its name.
//
// Getters of application variables read the application's store whatever
// drawing is asked through; setters convert the buffer to the variable's type
// (HmSysVarResBuf.h) before the store is touched, so a value of the wrong
// kind or out of the type's range raises OdError_InvalidSysvarValue naming
// the variable, as does a value the variable's own rule refuses.
//
// A failure leaves the dictionary as it was before and raises an OdError
// whose text names the variable. Shutdown (UnregisterSystemVariables) puts
// back every entry, hook and accessor the library had, and empties the slots.

#include "sysvars/HmDatabaseSysVarSlots.h"

#include "drawing/OdRxDictionary.h"
#include "drawing/OdSysVarInfo.h"
#include "kernel/CHmString.h"
#include "kernel/HmSysVarId.h"

class CHmSavedSysVarsOwner;

struct CHmSysVarCallbacks
{
    OdSysVarInfo::GetFunc getter = nullptr;
    OdSysVarInfo::SetFunc setter = nullptr;
};

// The database class's callbacks of a per-drawing variable (its table rows
// Db and Shadow); a pair of nulls for any other identifier.
using HmDatabaseSysVarCallbackLookup = CHmSysVarCallbacks (*)(HmSysVarId id);

// application: the keeper of the application variables (borrowed until
// UnregisterSystemVariables). A second call while registered does nothing:
// running the replacement again would save the program's own callbacks as
// the library's, and the shadows would call themselves.
void RegisterSystemVariables(CHmSavedSysVarsOwner& application, HmDatabaseSysVarCallbackLookup perDrawing);
void UnregisterSystemVariables();
bool SystemVariablesRegistered();

// The callbacks that registration enters for a variable of the table.
CHmSysVarCallbacks HmApplicationSysVarCallbacks(HmSysVarId id);

// One variable. The holder receives the variable's entry. An object under the
// name that is no variable entry raises OdError_NotThatKindOfClass and
// changes nothing.
void RegisterSysVar(bool readOnly, OdRxDictionaryPtr dictionary, OdRxObjectPtr& entry, const CHmString& name,
                      const CHmSysVarCallbacks& callbacks);
// A variable the library defines: its entry's accessors go to the slots and
// the entry leaves the dictionary; then the variable is registered anew.
void ReplaceSysVar(bool readOnly, OdRxDictionaryPtr dictionary, OdRxObjectPtr& entry, const CHmString& name,
                     const CHmSysVarCallbacks& callbacks, CHmLibrarySysVarSlots& saved);

// CTAB's type-mapping hook: a layout's id and its name in the layout
// dictionary of the drawing.
void MapCtabLayoutId(const OdDbDatabase* database, OdResBuf* value, int direction);
// LASTPOINT is kept in the world and shown in the current user coordinate
// system.
void MapLastPointUcs(const OdDbDatabase* database, OdResBuf* value, int direction);

// A new entry with all three functions null.
OdSysVarInfoPtr NewSysVarEntry();
