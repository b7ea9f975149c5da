#pragma once

// The run-time classes of the drawing database, in registration order (a
// parent before its children). They are registered together on first use of
// any of them, like the library's core classes, so that reading a file or
// creating an object needs no start-up call. A class added to the database
// goes into this list and uses ODDB_DEFINE_MEMBERS in its source.
//
// X(class, parent, Creatable or Abstract, "DXF name", "application name")

#include "drawing/OdRxClass.h"

#define ODDB_CLASS_LIST(X)                                                                         \
    X(OdGiDrawable, OdRxObject, Abstract, "", "")                                                  \
    X(OdDbObjectReactor, OdRxObject, Abstract, "", "")                                             \
    X(OdDbDatabaseReactor, OdRxObject, Abstract, "", "")                                           \
    X(OdDbObject, OdGiDrawable, Abstract, "", "ObjectDBX Classes")                                 \
    X(OdDbDatabase, OdDbObject, Creatable, "", "ObjectDBX Classes")                                \
    X(OdDbEntity, OdDbObject, Abstract, "", "ObjectDBX Classes")                                   \
    X(OdDbCurve, OdDbEntity, Abstract, "", "ObjectDBX Classes")                                    \
    X(OdDbLine, OdDbCurve, Creatable, "LINE", "ObjectDBX Classes")                                 \
    X(OdDbBlockBegin, OdDbEntity, Creatable, "BLOCK", "ObjectDBX Classes")                         \
    X(OdDbBlockEnd, OdDbEntity, Creatable, "ENDBLK", "ObjectDBX Classes")                          \
    X(OdDbSequenceEnd, OdDbEntity, Creatable, "SEQEND", "ObjectDBX Classes")                       \
    X(OdDbProxyObject, OdDbObject, Creatable, "ACAD_PROXY_OBJECT", "ObjectDBX Classes")            \
    X(OdDbProxyEntity, OdDbEntity, Creatable, "ACAD_PROXY_ENTITY", "ObjectDBX Classes")            \
    X(OdDbSymbolTable, OdDbObject, Abstract, "", "ObjectDBX Classes")                              \
    X(OdDbSymbolTableRecord, OdDbObject, Abstract, "", "ObjectDBX Classes")                        \
    X(OdDbBlockTable, OdDbSymbolTable, Creatable, "BLOCK_RECORD", "ObjectDBX Classes")             \
    X(OdDbBlockTableRecord, OdDbSymbolTableRecord, Creatable, "BLOCK_RECORD", "ObjectDBX Classes") \
    X(OdDbLayerTable, OdDbSymbolTable, Creatable, "LAYER", "ObjectDBX Classes")                    \
    X(OdDbLayerTableRecord, OdDbSymbolTableRecord, Creatable, "LAYER", "ObjectDBX Classes")        \
    X(OdDbLinetypeTable, OdDbSymbolTable, Creatable, "LTYPE", "ObjectDBX Classes")                 \
    X(OdDbLinetypeTableRecord, OdDbSymbolTableRecord, Creatable, "LTYPE", "ObjectDBX Classes")     \
    X(OdDbTextStyleTable, OdDbSymbolTable, Creatable, "STYLE", "ObjectDBX Classes")                \
    X(OdDbTextStyleTableRecord, OdDbSymbolTableRecord, Creatable, "STYLE", "ObjectDBX Classes")    \
    X(OdDbDimStyleTable, OdDbSymbolTable, Creatable, "DIMSTYLE", "ObjectDBX Classes")              \
    X(OdDbDimStyleTableRecord, OdDbSymbolTableRecord, Creatable, "DIMSTYLE", "ObjectDBX Classes")  \
    X(OdDbUCSTable, OdDbSymbolTable, Creatable, "UCS", "ObjectDBX Classes")                        \
    X(OdDbUCSTableRecord, OdDbSymbolTableRecord, Creatable, "UCS", "ObjectDBX Classes")            \
    X(OdDbAbstractViewTable, OdDbSymbolTable, Abstract, "", "ObjectDBX Classes")                   \
    X(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord, Abstract, "", "ObjectDBX Classes")       \
    X(OdDbViewTable, OdDbAbstractViewTable, Creatable, "VIEW", "ObjectDBX Classes")                \
    X(OdDbViewTableRecord, OdDbAbstractViewTableRecord, Creatable, "VIEW", "ObjectDBX Classes")    \
    X(OdDbViewportTable, OdDbAbstractViewTable, Creatable, "VPORT", "ObjectDBX Classes")           \
    X(OdDbViewportTableRecord, OdDbAbstractViewTableRecord, Creatable, "VPORT", "ObjectDBX Classes") \
    X(OdDbRegAppTable, OdDbSymbolTable, Creatable, "APPID", "ObjectDBX Classes")                   \
    X(OdDbRegAppTableRecord, OdDbSymbolTableRecord, Creatable, "APPID", "ObjectDBX Classes")       \
    X(OdDbDictionary, OdDbObject, Creatable, "DICTIONARY", "ObjectDBX Classes")                    \
    X(OdDbDictionaryWithDefault, OdDbDictionary, Creatable, "ACDBDICTIONARYWDFLT", "ObjectDBX Classes") \
    X(OdDbXrecord, OdDbObject, Creatable, "XRECORD", "ObjectDBX Classes")                          \
    X(OdDbPlaceHolder, OdDbObject, Creatable, "ACDBPLACEHOLDER", "ObjectDBX Classes")              \
    X(OdDbPlotSettings, OdDbObject, Creatable, "PLOTSETTINGS", "ObjectDBX Classes")                \
    X(OdDbLayout, OdDbPlotSettings, Creatable, "LAYOUT", "ObjectDBX Classes")

#define ODDB_CLASS_DESC(ClassName) g_oddbDesc_##ClassName
#define ODDB_DECLARE_CLASS_DESC(ClassName, ParentName, Kind, DxfName, AppName)                      \
    extern OdRxClass* ODDB_CLASS_DESC(ClassName);
ODDB_CLASS_LIST(ODDB_DECLARE_CLASS_DESC)
#undef ODDB_DECLARE_CLASS_DESC

namespace OdDbClasses {
// Registers the database classes, once.
void ensure();
// The class a DXF "0" name stands for (registered database classes first,
// then any class an application registered with that DXF name); null when
// none. Symbol tables are not found this way: their "0" name is TABLE.
OdRxClass* classForDxfName(const QString& dxfName);
} // namespace OdDbClasses

// The members ODRX_DECLARE_MEMBERS declares, for a class of the list above.
// rxInit and rxUninit register and remove the class by hand; normal use needs
// neither.
#define ODDB_DEFINE_MEMBERS(ClassName)                                                             \
    OdRxClass* ClassName::desc()                                                                   \
    {                                                                                              \
        OdDbClasses::ensure();                                                                     \
        return ODDB_CLASS_DESC(ClassName);                                                         \
    }                                                                                              \
    OdRxClass* ClassName::isA() const { return desc(); }                                           \
    OdSmartPtr<ClassName> ClassName::cast(const OdRxObject* object)                                \
    {                                                                                              \
        return odrxCastTo<ClassName>(object);                                                      \
    }                                                                                              \
    OdSmartPtr<ClassName> ClassName::createObject()                                                \
    {                                                                                              \
        return odrxCreateInstance<ClassName>(desc());                                              \
    }                                                                                              \
    void ClassName::rxInit()                                                                       \
    {                                                                                              \
        OdDbClasses::ensure();                                                                     \
        OdDbClasses::registerOne(ODDB_CLASS_DESC(ClassName), #ClassName);                          \
    }                                                                                              \
    void ClassName::rxUninit()                                                                     \
    {                                                                                              \
        ::deleteOdRxClass(ODDB_CLASS_DESC(ClassName));                                             \
    }

namespace OdDbClasses {
// Puts a class of the list back into the class dictionary after rxUninit;
// error 313 when it is there.
void registerOne(OdRxClass*& desc, const char* name);
} // namespace OdDbClasses
