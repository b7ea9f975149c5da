#pragma once

// The system-variable dictionary: one process-wide OdRxDictionary of
// OdSysVarInfo entries, keyed by variable name, in the system registry
// (odrxSysRegistry()) under ODDB_SYSVARDICT. OdDbDatabase::getSysVar and
// setSysVar find a variable's entry there and call its getter or setter with
// the drawing; an application replaces or changes entries to take variables
// over.
//
// The dictionary is made on first use: by oddbSysVarDictionary(), by the
// first host services object (OdDbHostAppServices, which an application makes
// right after odInitialize and before it registers variables of its own), or
// by the first getSysVar/setSysVar. It then holds the library's own entries,
// each with a working getter and, unless read-only, a working setter:
// - every header variable of the database (OdDbHeaderVars.def) and DIMFIT,
//   read-only where the database's variable is (MENUNAME excepted: it can be
//   set by name);
// - the variables of the drawing's current view and layout: BACKZ, CTAB,
//   CPLOTSTYLE, CVPORT, DWGNAME, DWGPREFIX, DWGTITLED, FRONTZ, GRIDMODE,
//   GRIDUNIT, SNAPANG, SNAPBASE, SNAPISOPAIR, SNAPMODE, SNAPSTYL, SNAPUNIT,
//   SYSCODEPAGE, TARGET, UCSFOLLOW, UCSICON, UCSVP, VIEWCTR, VIEWDIR,
//   VIEWMODE, VIEWSIZE, VIEWTWIST, WORLDUCS, LOGINNAME, DATE, CDATE,
//   PERSPECTIVE (the view ones read and write the model space's active
//   viewport record), IMAGEFRAME and OLEFRAME; CTAB carries a type-mapping
//   hook between a layout's id and its name (map_type_DICT_ITEM_ID);
// - the registry variables (OdDbHostAppServicesRegistry.h), read and set
//   through the accessors of oddbCurrentHostAppServices(). Where a header
//   variable has the same name (ATTREQ, OSMODE, ...), the registry entry is
//   the one in the dictionary.
// Keys are compared without regard to case and keep the case they were
// entered with ("MtMode").
//
// getSysVar and setSysVar carry values in the form the entry's accessors
// keep; converting with the entry's type-mapping hook is the caller's
// (OdSysVarInfo::kToUser after reading, kToKept before setting). Setting a
// read-only variable by name (an entry without setter) raises
// OdError(eIsWriteProtected) with the name as its text, which tells it apart
// from a refused value (OdError_InvalidSysvarValue, raised by the setters);
// an unknown name raises OdError(eKeyNotFound) with the name as its text.

#include "drawing/OdDbObjectId.h"
#include "drawing/OdRxDictionary.h"
#include "drawing/OdSysVarInfo.h"

#define ODDB_SYSVAR_DICTIONARY u"ODDB_SYSVARDICT"

// The dictionary, made and filled with the library's entries when the system
// registry holds nothing under the key. OdError_NotThatKindOfClass when the
// registry holds something else there.
OdRxDictionaryPtr oddbSysVarDictionary();

// The entry of a variable (name without regard to case), or null.
OdSysVarInfoPtr oddbSysVarInfo(const OdString& name);

// Maps a value between an object id and the name under which a dictionary
// (dictionaryId, an OdDbDictionary) holds that object, in place:
// - OdSysVarInfo::kToUser: an object id becomes its entry's name (5005); a
//   null id or one the dictionary does not hold becomes defaultName, or an
//   empty name when none is given;
// - OdSysVarInfo::kToKept: a name becomes the id of the entry of that name
//   (5006), case ignored; an unknown or empty name becomes the entry of
//   defaultName, or a null id.
// A value of another kind (an id to be kept, a name to be shown) is left as
// it is.
void map_type_DICT_ITEM_ID(const OdDbObjectId& dictionaryId, OdResBuf* value, int direction,
                           const OdChar* defaultName = nullptr);
