/*
 * Gives the dictionary a getter and a setter for each variable listed in ODDB_REGISTRY_VARS. The
 * list is expanded twice, into function pairs and then into the put calls that enter them, so a
 * variable added to the list gets both. The functions fetch the current host services on each call
 * and keep no value of their own.
 */
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdSysVarDictionarySeed.h"
#include "drawing/OdSysVarDictionaryValues.h"

// Application-wide values: the drawing asked through is not consulted. The
// value is converted before the services are fetched, so a value that does
// not convert touches nothing.
#define ODDB_REGISTRY_ENTRY_FUNCTIONS(Name, Type, Default)                                         \
    static OdResBufPtr getRegistry_##Name(const OdDbDatabase*)                                     \
    {                                                                                              \
        return OdSysVarValue::toRb(oddbCurrentHostAppServices()->get##Name());                     \
    }                                                                                              \
    static void setRegistry_##Name(OdDbDatabase*, const OdResBuf* value)                           \
    {                                                                                              \
        const Type typed = OdSysVarValue::take<Type>(value, #Name);                                \
        oddbCurrentHostAppServices()->set##Name(typed);                                            \
    }
ODDB_REGISTRY_VARS(ODDB_REGISTRY_ENTRY_FUNCTIONS)
#undef ODDB_REGISTRY_ENTRY_FUNCTIONS

void OdSysVarSeed::addRegistryVariables(OdRxDictionary* dictionary)
{
#define ODDB_REGISTRY_PUT(Name, Type, Default) put(dictionary, #Name, &getRegistry_##Name, &setRegistry_##Name);
    // No mapper is passed, so put's nullptr default applies, and a name entered by an earlier
    // group is replaced.
    ODDB_REGISTRY_VARS(ODDB_REGISTRY_PUT)
#undef ODDB_REGISTRY_PUT
}
