/*
 * Fills the dictionary from the header variable table, which is expanded twice: first into an
 * array of names, then into put calls that instantiate getHeader and setHeader with a variable's
 * id. At run time the id picks the name that is handed to the database. MENUNAME and DIMFIT are
 * entered by hand after the table.
 */
#include "drawing/OdDbDatabase.h"
#include "drawing/OdSysVarDictionarySeed.h"
#include "drawing/OdSysVarDictionaryValues.h"

// One getter and setter per header variable, generated from the database's
// table; both go through the database's own access by name.

namespace {

// Indexed by the OdDbHv ids, so the names must stand in the same order as those ids.
const char* const kHeaderNames[] = {
#define ODDB_HVAR(Name, ...) #Name,
#define ODDB_HDIM(Name, ...) #Name,
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
};

template <int Id>
OdResBufPtr getHeader(const OdDbDatabase* db)
{
    return db->getHeaderVar(OdString(kHeaderNames[Id]));
}

template <int Id>
void setHeader(OdDbDatabase* db, const OdResBuf* value)
{
    db->setHeaderVar(OdString(kHeaderNames[Id]), value);
}

// The drawing's menu is read-only in the header table but can be set by name.
void setMenuName(OdDbDatabase* db, const OdResBuf* value)
{
    odDbSetMENUNAME(db, OdSysVarValue::take<OdString>(value, "MENUNAME"));
}

OdResBufPtr getDimfit(const OdDbDatabase* db)
{
    return OdSysVarValue::toRb(db->dimfit());
}

void setDimfit(OdDbDatabase* db, const OdResBuf* value)
{
    db->setDimfit(OdSysVarValue::take<OdInt16>(value, "DIMFIT"));
}

} // namespace

void OdSysVarSeed::addHeaderVariables(OdRxDictionary* dictionary)
{
// The table's Access word is pasted onto this prefix to choose the setter: Rw, RwV and Rt give
// one, Ro and RoV give nullptr. A new access word needs its own macro here.
#define ODDB_SEED_SETTER_Rw(Name) &setHeader<OdDbHv::hv_##Name>
#define ODDB_SEED_SETTER_RwV(Name) &setHeader<OdDbHv::hv_##Name>
#define ODDB_SEED_SETTER_Rt(Name) &setHeader<OdDbHv::hv_##Name>
#define ODDB_SEED_SETTER_Ro(Name) nullptr
#define ODDB_SEED_SETTER_RoV(Name) nullptr
#define ODDB_HVAR(Name, DxfName, Kind, Code, Version, Imperial, Metric, Access)                    \
    put(dictionary, #Name, &getHeader<OdDbHv::hv_##Name>, ODDB_SEED_SETTER_##Access(Name));
#define ODDB_HDIM(Name, Lower, Camel, DxfName, Kind, Code, Version, Imperial, Metric, Access)      \
    ODDB_HVAR(Name, DxfName, Kind, Code, Version, Imperial, Metric, Access)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
#undef ODDB_SEED_SETTER_Rw
#undef ODDB_SEED_SETTER_RwV
#undef ODDB_SEED_SETTER_Rt
#undef ODDB_SEED_SETTER_Ro
#undef ODDB_SEED_SETTER_RoV

    // Must follow the table: put replaces an entry of the same name, so this adds a setter while
    // keeping the generated getter.
    put(dictionary, "MENUNAME", &getHeader<OdDbHv::hv_MENUNAME>, &setMenuName);
    put(dictionary, "DIMFIT", &getDimfit, &setDimfit);
}
