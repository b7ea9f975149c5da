#pragma once

// Symbol tables: the named-record containers of a drawing (blocks, layers,
// linetypes, text styles, dimension styles, UCSs, views, viewports,
// registered applications). A table keeps its records in the order they were
// added; erased records stay (their ids remain valid) and are skipped unless
// asked for. Names compare without regard to case.

#include "drawing/OdDbObject.h"
#include "drawing/OdDbSymbolTableRecord.h"

#include <QHash>

#include <vector>

class OdDbSymbolTableIterator;
typedef OdSmartPtr<OdDbSymbolTableIterator> OdDbSymbolTableIteratorPtr;

class OdDbSymbolTableIterator : public OdRxObject
{
public:
    // Steps over the records of table as they are when the iterator is made.
    // Whether erased records are passed over is each call's own say, start's
    // and step's alike (see OdDbObjectIterator).
    OdDbSymbolTableIterator(const OdDbObjectId& tableId, std::vector<OdDbStub*> records);

    void start(bool atBeginning = true, bool skipErased = true);
    bool done() const;
    void step(bool forward = true, bool skipErased = true);
    // Moves to the record; done() when the table has no such record.
    void seek(const OdDbObjectId& recordId);
    OdDbObjectId getRecordId() const;
    OdDbSymbolTableRecordPtr getRecord(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;

    OdRxClass* isA() const override;
    static OdRxClass* desc();

private:
    void skip(bool forward);

    OdDbObjectId m_tableId;
    std::vector<OdDbStub*> m_records;
    long m_index = 0;
    bool m_skipErased = true;
};

class OdDbSymbolTable : public OdDbObject
{
    ODRX_DECLARE_MEMBERS(OdDbSymbolTable);

public:
    // The record of that name that is not erased (or, with getErasedRecord,
    // the last one of that name, erased or not); null when none.
    OdDbObjectId getAt(const OdString& name, bool getErasedRecord = false) const;
    OdDbSymbolTableRecordPtr getAt(const OdString& name, OdDb::OpenMode mode, bool getErasedRecord = false) const;
    bool has(const OdString& name) const;
    bool has(const OdDbObjectId& recordId) const;
    // getAt for a name spelled as an object holds it (an entity's layer):
    // the answer is kept for that spelling until the table changes, so
    // asking again for every entity neither opens nor allocates anything.
    OdDbStub* recordStubNamed(const QString& name) const;
    // Adds a record that is in no database, to this table's database. The
    // record must have a valid name not used by another record of the table:
    // eInvalidSymbolTableName / eDuplicateRecordName otherwise.
    OdDbObjectId add(OdDbSymbolTableRecord* record);
    OdDbSymbolTableIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const;
    // Records that are not erased.
    OdUInt32 numEntries() const;

    OdString dxfName() const override;
    // The table's name in a DXF file ("LAYER").
    virtual const char* tableName() const;
    // The class of the records of this table.
    virtual OdRxClass* recordClass() const;

    // For the database: records in order, as read or added.
    const std::vector<OdDbStub*>& recordStubs() const { return m_records; }
    void appendRecordStub(OdDbStub* record);
    // A record's name or erased state changed.
    void invalidateIndex()
    {
        m_indexValid = false;
        m_bySpelling.clear();
    }

    void composeDefaultGroups(OdDxfGroupList& groups) const override;

    // The table that holds the record: its owner, or for a record of an old
    // file that names no owner, the database's table that lists it.
    static OdDbSymbolTable* tableOf(const OdDbObject* record);

    // Whether text is a valid record name: not empty, none of <>/\":;?*|,=`
    // and no leading or trailing space.
    static bool isValidName(const OdString& name);

private:
    void buildIndex() const;

    std::vector<OdDbStub*> m_records;
    mutable QHash<QString, OdDbStub*> m_index;
    mutable bool m_indexValid = false;
    // recordStubNamed's answers by exact spelling, null for no record.
    mutable QHash<QString, OdDbStub*> m_bySpelling;
};
typedef OdSmartPtr<OdDbSymbolTable> OdDbSymbolTablePtr;

#define ODDB_DECLARE_TABLE(ClassName, Parent)                                                      \
    class ClassName : public Parent                                                                \
    {                                                                                              \
        ODRX_DECLARE_MEMBERS(ClassName);                                                           \
                                                                                                   \
    public:                                                                                        \
        const char* tableName() const override;                                                    \
        OdRxClass* recordClass() const override;                                                   \
        void composeDefaultGroups(OdDxfGroupList& groups) const override;                          \
    };                                                                                             \
    typedef OdSmartPtr<ClassName> ClassName##Ptr;

class OdDbAbstractViewTable : public OdDbSymbolTable
{
    ODRX_DECLARE_MEMBERS(OdDbAbstractViewTable);
};
typedef OdSmartPtr<OdDbAbstractViewTable> OdDbAbstractViewTablePtr;

ODDB_DECLARE_TABLE(OdDbBlockTable, OdDbSymbolTable)
ODDB_DECLARE_TABLE(OdDbLayerTable, OdDbSymbolTable)
ODDB_DECLARE_TABLE(OdDbLinetypeTable, OdDbSymbolTable)
ODDB_DECLARE_TABLE(OdDbTextStyleTable, OdDbSymbolTable)
ODDB_DECLARE_TABLE(OdDbDimStyleTable, OdDbSymbolTable)
ODDB_DECLARE_TABLE(OdDbUCSTable, OdDbSymbolTable)
ODDB_DECLARE_TABLE(OdDbViewTable, OdDbAbstractViewTable)
ODDB_DECLARE_TABLE(OdDbRegAppTable, OdDbSymbolTable)

class OdDbViewportTable : public OdDbAbstractViewTable
{
    ODRX_DECLARE_MEMBERS(OdDbViewportTable);

public:
    const char* tableName() const override;
    OdRxClass* recordClass() const override;
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

    // The "*Active" record (the first one when several share the name).
    OdDbObjectId getActiveViewportId() const;
    // The "*Active" records (model space's tiled viewports) in table order.
    std::vector<OdDbStub*> tiledViewportStubs() const;
    // Makes a record the active one by giving it the name "*Active" and its
    // predecessor the record's old name.
    void SetActiveViewport(const OdDbObjectId& viewportId);
};
typedef OdSmartPtr<OdDbViewportTable> OdDbViewportTablePtr;

#undef ODDB_DECLARE_TABLE
