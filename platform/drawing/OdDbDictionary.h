#pragma once

// Dictionaries: objects that map names to other objects (the named-objects
// dictionary, layouts, groups, styles, extension dictionaries). The entries
// are the dictionary's own groups (3 name, 350/360 id) in their order; the
// dictionary keeps an index over them. Names compare without regard to case.

#include "drawing/OdDbObject.h"

#include <QHash>

class OdDbDictionaryIterator;
typedef OdSmartPtr<OdDbDictionaryIterator> OdDbDictionaryIteratorPtr;

class OdDbDictionaryIterator : public OdRxObject
{
public:
    struct Entry
    {
        QString name;
        OdDbStub* id;
    };
    explicit OdDbDictionaryIterator(std::vector<Entry> entries);

    OdString name() const;
    OdDbObjectId objectId() const;
    OdDbObjectPtr getObject(OdDb::OpenMode mode = OdDb::kForRead) const;
    bool done() const;
    bool next();

    OdRxClass* isA() const override;
    static OdRxClass* desc();

private:
    std::vector<Entry> m_entries;
    size_t m_index = 0;
};

class OdDbDictionary : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbDictionary);

public:
    static constexpr const char* kMarker = "AcDbDictionary";

    enum DuplicateRecordCloning { kDrcNotApplicable = 0, kDrcIgnore = 1, kDrcReplace = 2 };

    OdDbObjectId getAt(const OdString& name) const;
    OdDbObjectPtr getAt(const OdString& name, OdDb::OpenMode mode) const;
    // The name under which the object is kept; empty when it is not.
    OdString nameAt(const OdDbObjectId& objectId) const;
    bool has(const OdString& name) const;
    bool has(const OdDbObjectId& objectId) const;
    OdUInt32 numEntries() const;

    // Puts the object under the name, replacing the entry of that name. An
    // object in no database is added to the dictionary's, owned by it.
    OdDbObjectId setAt(const OdString& name, OdDbObject* object);
    // Removes the entry (the object stays); eKeyNotFound when there is none.
    OdDbObjectId remove(const OdString& name);
    bool remove(const OdDbObjectId& objectId);
    bool setName(const OdString& oldName, const OdString& newName);

    // Entries that name objects that are not erased, sorted by name
    // (case ignored) or in the order they were added.
    OdDbDictionaryIteratorPtr newIterator(OdRx::DictIterType type = OdRx::kDictSorted) const;

    // Whether entries own their objects (360) or only refer to them (350).
    bool isTreatElementsAsHard() const;
    void setTreatElementsAsHard(bool hard);
    void setHardOwnershipFlag(bool hard) { setTreatElementsAsHard(hard); }
    DuplicateRecordCloning mergeStyle() const;
    void setMergeStyle(DuplicateRecordCloning style);

    void composeDefaultGroups(OdDxfGroupList& groups) const override;

protected:
    void groupsReplaced() override;

private:
    void buildIndex() const;
    int findEntry(const QString& name) const;

    mutable QHash<QString, int> m_index; // upper-case name -> group of the name
    mutable bool m_indexValid = false;
};
typedef OdSmartPtr<OdDbDictionary> OdDbDictionaryPtr;

// A dictionary with a default entry (ACAD_PLOTSTYLENAME: "Normal").
class OdDbDictionaryWithDefault : public OdDbDictionary
{
    ODRX_DECLARE_MEMBERS(OdDbDictionaryWithDefault);

public:
    OdDbObjectId defaultId() const;
    void setDefaultId(const OdDbObjectId& id);
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbDictionaryWithDefault> OdDbDictionaryWithDefaultPtr;

// An extended record: any groups an application keeps under a dictionary.
class OdDbXrecord : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbXrecord);

public:
    static constexpr const char* kMarker = "AcDbXrecord";

    // The data groups (after the cloning flag 280) as a chain; null when none.
    OdResBufPtr rbChain() const;
    // Replaces the data; eInvalidResBuf for a buffer whose value does not
    // suit its code.
    void setFromRbChain(const OdResBuf* chain);
    OdDbDictionary::DuplicateRecordCloning mergeStyle() const;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbXrecord> OdDbXrecordPtr;

// An object with no data of its own (plot-style names).
class OdDbPlaceHolder : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbPlaceHolder);

public:
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbPlaceHolder> OdDbPlaceHolderPtr;
