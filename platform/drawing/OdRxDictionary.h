#pragma once

// String-keyed dictionaries of objects, their iterators, and the process-wide
// dictionaries: the system registry (odrxSysRegistry) and the service
// dictionary (odrxServiceDictionary).
//
// The system registry holds, among others, the class dictionary under
// ODRX_CLASS_DICTIONARY, the service dictionary under ODRX_SERVICE_DICTIONARY
// and the dynamic linker under ODRX_DYNAMIC_LINKER; other parts of the library
// add their own entries ("ODDB_SYSVARDICT", "OdEditor", ...).

#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <memory>

#define ODRX_CLASS_DICTIONARY u"ClassDictionary"
#define ODRX_SERVICE_DICTIONARY u"ServiceDictionary"
#define ODRX_DYNAMIC_LINKER u"DynamicLinker"

// Walks a sequence of objects. The three operations come in this order after
// those of OdRxObject.
class OdRxIterator : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdRxIterator> cast(const OdRxObject* object);

    // True when no element is left to visit.
    virtual bool done() const = 0;
    // Moves to the next element; false when the walk has now finished (or had).
    virtual bool next() = 0;
    // The current element with a reference added.
    virtual OdRxObjectPtr object() const = 0;
};
typedef OdSmartPtr<OdRxIterator> OdRxIteratorPtr;

class OdRxDictionaryIterator : public OdRxIterator
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdRxDictionaryIterator> cast(const OdRxObject* object);

    virtual OdString getKey() const = 0;
};
typedef OdSmartPtr<OdRxDictionaryIterator> OdRxDictionaryIteratorPtr;

class OdRxDictionary : public OdRxObject
{
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;
    static OdSmartPtr<OdRxDictionary> cast(const OdRxObject* object);
    // A new, empty dictionary with case-sensitive keys.
    static OdSmartPtr<OdRxDictionary> createObject();

    OdRxDictionary();
    ~OdRxDictionary() override;

    // The entry under the key with a reference added, or null.
    virtual OdRxObjectPtr getAt(const OdString& key) const;
    // Enters the object under the key and returns the object it replaced (null
    // when the key was new). A replaced entry keeps its place in the order of
    // entries. A null object removes the entry.
    virtual OdRxObjectPtr putAt(const OdString& key, const OdRxObject* object);
    // Removes the entry and returns its object (null when there was none).
    virtual OdRxObjectPtr remove(const OdString& key);
    virtual bool has(const OdString& key) const;
    virtual OdUInt32 numEntries() const;
    // Iterates over a snapshot of the entries, so the dictionary may change
    // during the walk: in the order they were added, or sorted by key (by
    // UTF-16 code units, or ignoring case when the keys are).
    virtual OdRxDictionaryIteratorPtr newIterator(OdRx::DictIterType type = OdRx::kDictCollated) const;

    bool isCaseSensitive() const;
    // Only while the dictionary is empty; eNotApplicable otherwise.
    void setCaseSensitive(bool caseSensitive);

private:
    struct Entries;
    std::unique_ptr<Entries> m_entries;
};
typedef OdSmartPtr<OdRxDictionary> OdRxDictionaryPtr;

// The system registry.
OdRxDictionaryPtr odrxSysRegistry();
// Services registered by name ("OdCrypt", ...).
OdRxDictionaryPtr odrxServiceDictionary();
