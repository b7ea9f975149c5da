#pragma once

// The run-time classes of the drawing database, in registration order (a
// parent before its children). They are registered together on first use of
// any of them, like the library's core classes, so that reading a file or
// creating an object needs no start-up call. A class added to the database
// goes into this list and uses ODDB_DEFINE_MEMBERS in its source.
//
// X(class, parent, Creatable or Abstract, "DXF name", "application name")

#include "drawing/OdDbEntityClassList.h"
#include "drawing/OdRxClass.h"

#define ODDB_CLASS_LIST(X)                                                                         \
    X(OdGiDrawable, OdRxObject, Abstract, "", "")                                                  \
    X(OdDbObjectReactor, OdRxObject, Abstract, "", "")                                             \
    X(OdDbDatabaseReactor, OdRxObject, Abstract, "", "")                                           \
    X(OdDbObject, OdGiDrawable, Abstract, "", "Drawing Library Classes")                                 \
    X(OdDbDatabase, OdDbObject, Creatable, "", "Drawing Library Classes")                                \
    X(OdDbEntity, OdDbObject, Abstract, "", "Drawing Library Classes")                                   \
    X(OdDbCurve, OdDbEntity, Abstract, "", "Drawing Library Classes")                                    \
    X(OdDbLine, OdDbCurve, Creatable, "LINE", "Drawing Library Classes")                                 \
    X(OdDbBlockBegin, OdDbEntity, Creatable, "BLOCK", "Drawing Library Classes")                         \
    X(OdDbBlockEnd, OdDbEntity, Creatable, "ENDBLK", "Drawing Library Classes")                          \
    X(OdDbSequenceEnd, OdDbEntity, Creatable, "SEQEND", "Drawing Library Classes")                       \
    X(OdDbProxyObject, OdDbObject, Creatable, "ACAD_PROXY_OBJECT", "Drawing Library Classes")            \
    X(OdDbProxyEntity, OdDbEntity, Creatable, "ACAD_PROXY_ENTITY", "Drawing Library Classes")            \
    X(OdDbSymbolTable, OdDbObject, Abstract, "", "Drawing Library Classes")                              \
    X(OdDbSymbolTableRecord, OdDbObject, Abstract, "", "Drawing Library Classes")                        \
    X(OdDbBlockTable, OdDbSymbolTable, Creatable, "BLOCK_RECORD", "Drawing Library Classes")             \
    X(OdDbBlockTableRecord, OdDbSymbolTableRecord, Creatable, "BLOCK_RECORD", "Drawing Library Classes") \
    X(OdDbLayerTable, OdDbSymbolTable, Creatable, "LAYER", "Drawing Library Classes")                    \
    X(OdDbLayerTableRecord, OdDbSymbolTableRecord, Creatable, "LAYER", "Drawing Library Classes")        \
    X(OdDbLinetypeTable, OdDbSymbolTable, Creatable, "LTYPE", "Drawing Library Classes")                 \
    X(OdDbLinetypeTableRecord, OdDbSymbolTableRecord, Creatable, "LTYPE", "Drawing Library Classes")     \
    X(OdDbTextStyleTable, OdDbSymbolTable, Creatable, "STYLE", "Drawing Library Classes")                \
    X(OdDbTextStyleTableRecord, OdDbSymbolTableRecord, Creatable, "STYLE", "Drawing Library Classes")    \
    X(OdDbDimStyleTable, OdDbSymbolTable, Creatable, "DIMSTYLE", "Drawing Library Classes")              \
    X(OdDbDimStyleTableRecord, OdDbSymbolTableRecord, Creatable, "DIMSTYLE", "Drawing Library Classes")  \
    X(OdDbUCSTable, OdDbSymbolTable, Creatable, "UCS", "Drawing Library Classes")                        \
    X(OdDbUCSTableRecord, OdDbSymbolTableRecord, Creatable, "UCS", "Drawing Library Classes")            \
    X(OdDbAbstractViewTable, OdDbSymbolTable, Abstract, "", "Drawing Library Classes")                   \
    X(OdDbAbstractViewTableRecord, OdDbSymbolTableRecord, Abstract, "", "Drawing Library Classes")       \
    X(OdDbViewTable, OdDbAbstractViewTable, Creatable, "VIEW", "Drawing Library Classes")                \
    X(OdDbViewTableRecord, OdDbAbstractViewTableRecord, Creatable, "VIEW", "Drawing Library Classes")    \
    X(OdDbViewportTable, OdDbAbstractViewTable, Creatable, "VPORT", "Drawing Library Classes")           \
    X(OdDbViewportTableRecord, OdDbAbstractViewTableRecord, Creatable, "VPORT", "Drawing Library Classes") \
    X(OdDbRegAppTable, OdDbSymbolTable, Creatable, "APPID", "Drawing Library Classes")                   \
    X(OdDbRegAppTableRecord, OdDbSymbolTableRecord, Creatable, "APPID", "Drawing Library Classes")       \
    X(OdDbDictionary, OdDbObject, Creatable, "DICTIONARY", "Drawing Library Classes")                    \
    X(OdDbDictionaryWithDefault, OdDbDictionary, Creatable, "ACDBDICTIONARYWDFLT", "Drawing Library Classes") \
    X(OdDbXrecord, OdDbObject, Creatable, "XRECORD", "Drawing Library Classes")                          \
    X(OdDbPlaceHolder, OdDbObject, Creatable, "ACDBPLACEHOLDER", "Drawing Library Classes")              \
    X(OdDbPlotSettings, OdDbObject, Creatable, "PLOTSETTINGS", "Drawing Library Classes")                \
    X(OdDbLayout, OdDbPlotSettings, Creatable, "LAYOUT", "Drawing Library Classes")                      \
    X(OdDbRasterImageDef, OdDbObject, Creatable, "IMAGEDEF", "ISM")                                   \
    X(OdDbUnderlayDefinition, OdDbObject, Abstract, "", "Drawing Library Classes")                    \
    X(OdDbPdfUnderlayDefinition, OdDbUnderlayDefinition, Creatable, "PDFDEFINITION", "Drawing Library Classes")\
    X(OdDbDgnDefinition, OdDbUnderlayDefinition, Creatable, "DGNDEFINITION", "Drawing Library Classes")\
    ODDB_ENTITY_CLASS_LIST(X)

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
    ODRX_DEFINE_ISA_CAST(ClassName)                                                                \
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
