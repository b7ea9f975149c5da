/*
 * Builds the shared table of system variables on first request and routes reads and writes of a
 * drawing's variables through it. Each access by name looks the entry up again, so an entry
 * replaced in the table takes effect on the next call. The entry's own functions do the work on
 * the drawing. A separate mapper turns object ids into dictionary names and back for callers that
 * show or accept names.
 */
#include "drawing/OdSysVarDictionary.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionarySeed.h"

void OdSysVarSeed::put(OdRxDictionary* dictionary, const char* name, OdSysVarInfo::GetFunc getter,
                       OdSysVarInfo::SetFunc setter, OdSysVarInfo::MapFunc mapper)
{
    dictionary->putAt(OdString(name), OdRxObjectImpl<OdSysVarInfo>::createObject(getter, setter, mapper));
}

OdRxDictionaryPtr oddbSysVarDictionary()
{
    const OdString key(ODDB_SYSVAR_DICTIONARY);
    OdRxDictionaryPtr registry = odrxSysRegistry();
    OdRxObjectPtr found = registry->getAt(key);
    if (!found.isNull()) {
        OdRxDictionaryPtr dictionary = OdRxDictionary::cast(found);
        if (dictionary.isNull())
            throw OdError_NotThatKindOfClass(found->isA(), OdRxDictionary::desc());
        return dictionary;
    }
    OdRxDictionaryPtr dictionary = OdRxDictionary::createObject();
    dictionary->setCaseSensitive(false);
    // The registry variables go in last, so where a header variable has the same name their entry
    // is the one that stays.
    OdSysVarSeed::addHeaderVariables(dictionary);
    OdSysVarSeed::addDrawingVariables(dictionary);
    OdSysVarSeed::addRegistryVariables(dictionary);
    // Registered only once filled: if a step above throws, the registry holds no partial
    // dictionary and the next call starts afresh.
    registry->putAt(key, dictionary);
    return dictionary;
}

OdSysVarInfoPtr oddbSysVarInfo(const OdString& name)
{
    return OdSysVarInfo::cast(oddbSysVarDictionary()->getAt(name));
}

namespace {

OdSysVarInfoPtr entryOrThrow(const OdString& name)
{
    OdSysVarInfoPtr info = oddbSysVarInfo(name);
    // An entry without a getter counts as unknown, even when the caller only wants to set it.
    if (info.isNull() || !info->m_getFunc)
        throw OdError(eKeyNotFound, name);
    return info;
}

// The entry of that name, case ignored; null when none.
OdDbObjectId entryNamed(const OdDbDictionary* dictionary, const OdString& name)
{
    if (name.isEmpty())
        return OdDbObjectId();
    // The exact spelling wins; the scan below matters only when it finds nothing, as when
    // "LAYOUT1" is asked for and "Layout1" is stored.
    const OdDbObjectId exact = dictionary->getAt(name);
    if (!exact.isNull())
        return exact;
    for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next())
        if (it->name().iCompare(name) == 0)
            return it->objectId();
    return OdDbObjectId();
}

} // namespace

OdResBufPtr OdDbDatabase::getSysVar(const OdString& name) const
{
    return entryOrThrow(name)->m_getFunc(this);
}

void OdDbDatabase::setSysVar(const OdString& name, const OdResBuf* value)
{
    OdSysVarInfoPtr info = entryOrThrow(name);
    if (!info->m_setFunc)
        throw OdError(eIsWriteProtected, name);
    info->m_setFunc(this, value);
}

void map_type_DICT_ITEM_ID(const OdDbObjectId& dictionaryId, OdResBuf* value, int direction,
                           const OdChar* defaultName)
{
    if (!value)
        return;
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(dictionaryId.openObject());
    if (direction == OdSysVarInfo::kToUser) {
        if (value->valueKind() != OdResBuf::kObjectId && value->valueKind() != OdResBuf::kNoValue)
            return;
        const OdDbObjectId id = value->getObjectId();
        OdString name = (!dictionary.isNull() && !id.isNull() && dictionary->has(id)) ? dictionary->nameAt(id)
                                                                                         : OdString();
        if (name.isEmpty() && defaultName)
            name = OdString(defaultName);
        value->setRestype(OdResBuf::kRtString);
        value->setString(name);
        return;
    }
    if (value->valueKind() != OdResBuf::kString)
        return;
    OdDbObjectId id;
    // If the dictionary cannot be opened, the id stays null and the value still becomes a null id.
    // With it open, an unknown "Foo" and default "Model" give the id of "Model", or null if that
    // is absent too.
    if (!dictionary.isNull()) {
        id = entryNamed(dictionary, value->getString());
        if (id.isNull() && defaultName)
            id = entryNamed(dictionary, OdString(defaultName));
    }
    value->setRestype(OdResBuf::kRtEntName);
    value->setObjectId(id);
}
