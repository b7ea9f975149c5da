#include "drawing/OdDbClassList.h"
#include "drawing/OdDbDxfFiles.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbEntities.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbLine.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbRasterImage.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdError.h"
#include "drawing/OdRxDictionary.h"

#include <QHash>

#include <atomic>
#include <cstring>
#include <mutex>

#define ODDB_DEFINE_CLASS_DESC(ClassName, ParentName, Kind, DxfName, AppName)                       \
    OdRxClass* ODDB_CLASS_DESC(ClassName) = nullptr;
ODDB_CLASS_LIST(ODDB_DEFINE_CLASS_DESC)
#undef ODDB_DEFINE_CLASS_DESC

namespace {

// The parent of the database's root classes, under the name the list's
// macros give parents.
OdRxClass* ODDB_CLASS_DESC(OdRxObject) = nullptr;

struct Registry
{
    QHash<QString, OdRxClass*> byDxfName;
};

Registry* g_registry = nullptr;

Registry* build()
{
    Registry* registry = new Registry;
    ODDB_CLASS_DESC(OdRxObject) = OdRxObject::desc();
#define ODDB_CTOR_Creatable(ClassName) &oddbPseudoConstructor<ClassName>
#define ODDB_CTOR_Abstract(ClassName) nullptr
// Parents are registered before their children: their descriptions are set.
#define ODDB_PARENT(ParentName) ODDB_CLASS_DESC(ParentName)
#define ODDB_REGISTER(ClassName, ParentName, Kind, DxfName, AppName)                               \
    ODDB_CLASS_DESC(ClassName) = ::newOdRxClass(OdString(#ClassName), ODDB_PARENT(ParentName),       \
                                                ODDB_CTOR_##Kind(ClassName), 0, 0, 0,              \
                                                OdString(DxfName), OdString(AppName));             \
    ODDB_CLASS_DESC(ClassName)->addRef();
    ODDB_CLASS_LIST(ODDB_REGISTER)
#undef ODDB_REGISTER

    // Records and the tables of the same DXF name: the name means the record.
#define ODDB_INDEX(ClassName, ParentName, Kind, DxfName, AppName)                                  \
    if (std::strlen(DxfName) != 0 && std::strstr(#ClassName, "Table") == nullptr)                  \
        registry->byDxfName.insert(QStringLiteral(DxfName), ODDB_CLASS_DESC(ClassName));
    ODDB_CLASS_LIST(ODDB_INDEX)
#undef ODDB_INDEX
#define ODDB_INDEX_RECORD(ClassName)                                                               \
    registry->byDxfName.insert(ODDB_CLASS_DESC(ClassName)->dxfName().qString(), ODDB_CLASS_DESC(ClassName));
    ODDB_INDEX_RECORD(OdDbBlockTableRecord)
    ODDB_INDEX_RECORD(OdDbLayerTableRecord)
    ODDB_INDEX_RECORD(OdDbLinetypeTableRecord)
    ODDB_INDEX_RECORD(OdDbTextStyleTableRecord)
    ODDB_INDEX_RECORD(OdDbDimStyleTableRecord)
    ODDB_INDEX_RECORD(OdDbUCSTableRecord)
    ODDB_INDEX_RECORD(OdDbViewTableRecord)
    ODDB_INDEX_RECORD(OdDbViewportTableRecord)
    ODDB_INDEX_RECORD(OdDbRegAppTableRecord)
#undef ODDB_INDEX_RECORD
    return registry;
}

std::once_flag g_once;

} // namespace

namespace OdDbClasses {

void ensure()
{
    // Asked for by every class description: a plain look once it is done.
    static std::atomic<bool> built{false};
    if (built.load(std::memory_order_acquire))
        return;
    std::call_once(g_once, [] { g_registry = build(); });
    built.store(true, std::memory_order_release);
}

OdRxClass* classForDxfName(const QString& dxfName)
{
    ensure();
    OdRxClass* found = g_registry->byDxfName.value(dxfName, nullptr);
    if (found)
        return found;
    // A class an application registered with that DXF name.
    OdRxDictionaryPtr classes = odrxClassDictionary();
    for (OdRxDictionaryIteratorPtr it = classes->newIterator(); !it->done(); it->next()) {
        OdRxClass* rxClass = OdRxClass::cast(it->object()).get();
        if (rxClass && rxClass->dxfName().qString() == dxfName && rxClass->isDerivedFrom(OdDbObject::desc()))
            return rxClass;
    }
    return nullptr;
}

void registerOne(OdRxClass*& desc, const char* name)
{
    if (odrxFindClass(OdString(name)))
        throw OdError(eExtendedError);
    odrxClassDictionary()->putAt(OdString(name), desc);
}

} // namespace OdDbClasses

namespace {

// The database classes are in the class dictionary before main, so that they
// can be made by name before any of them was used.
const struct RegisterAtStart
{
    RegisterAtStart() { OdDbClasses::ensure(); }
} g_registerAtStart;

} // namespace

// ---- versions ----

namespace {

struct VersionName
{
    OdDb::DwgVersion version;
    const char* name;
};

const VersionName kVersionNames[] = {
    {OdDb::vAC1004, "AC1004"}, {OdDb::vAC1006, "AC1006"}, {OdDb::vAC1009, "AC1009"},
    {OdDb::vAC1012, "AC1012"}, {OdDb::vAC1014, "AC1014"}, {OdDb::vAC1015, "AC1015"},
    {OdDb::vAC1018, "AC1018"}, {OdDb::vAC1021, "AC1021"}, {OdDb::vAC1024, "AC1024"},
    {OdDb::vAC1027, "AC1027"},
};

} // namespace

const char* oddbDxfVersionName(OdDb::DwgVersion version)
{
    for (const VersionName& v : kVersionNames)
        if (v.version == version)
            return v.name;
    return "";
}

OdDb::DwgVersion oddbDxfVersionFromName(const char* versionName)
{
    if (!versionName)
        return OdDb::kDHL_Unknown;
    for (const VersionName& v : kVersionNames)
        if (std::strcmp(v.name, versionName) == 0)
            return v.version;
    // Later versions than these read as the nearest; the writer keeps the
    // file's own text when it saves in the version read.
    if (std::strcmp(versionName, "AC1032") == 0)
        return OdDb::vAC1027;
    return OdDb::kDHL_Unknown;
}

OdString oddbVersionUserName(OdDb::DwgVersion version)
{
    switch (version) {
    case OdDb::vAC1004: return OdString("R9");
    case OdDb::vAC1006: return OdString("R10");
    case OdDb::vAC1009: return OdString("R12");
    case OdDb::vAC1012: return OdString("R13");
    case OdDb::vAC1014: return OdString("R14");
    case OdDb::vAC1015: return OdString("2000");
    case OdDb::vAC1018: return OdString("2004");
    case OdDb::vAC1021: return OdString("2007");
    case OdDb::vAC1024: return OdString("2010");
    case OdDb::vAC1027: return OdString("2013");
    default: return OdString("an unknown version");
    }
}
