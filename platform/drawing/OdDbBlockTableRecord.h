#pragma once

// Block table records: a named list of entities. Model space, the paper
// spaces of layouts, and blocks that block references insert. A record owns
// its BLOCK and ENDBLK entities, which hold the base point and the name as
// the file repeats it.

#include "drawing/OdDbEntity.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdLargeBuffer.h"

#include <vector>

class OdDbDatabase;
class OdDbObjectIterator;
typedef OdSmartPtr<OdDbObjectIterator> OdDbObjectIteratorPtr;

// Steps over entity ids as they were when the iterator was made. Whether
// erased entities are passed over is each call's own say, start's and
// step's alike: an iterator made to give erased entities too is stepped
// with step(forward, false), or it passes over them from its second entity
// on.
class OdDbObjectIterator : public OdRxObject
{
public:
    explicit OdDbObjectIterator(std::vector<OdDbStub*> ids, bool skipErased = true);

    void start(bool atBeginning = true, bool skipErased = true);
    bool done() const;
    void step(bool forward = true, bool skipErased = true);
    bool seek(const OdDbObjectId& id);
    OdDbObjectId objectId() const;
    OdDbEntityPtr entity(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;

    OdRxClass* isA() const override;
    static OdRxClass* desc();

private:
    void skip(bool forward);

    std::vector<OdDbStub*> m_ids;
    long m_index = 0;
    bool m_skipErased = true;
};

// BLOCK: begins a block's entities in the file.
class OdDbBlockBegin : public OdDbEntity
{
    ODRX_DECLARE_MEMBERS(OdDbBlockBegin);

public:
    static constexpr const char* kMarker = "AcDbBlockBegin";
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbBlockBegin> OdDbBlockBeginPtr;

// ENDBLK: ends them.
class OdDbBlockEnd : public OdDbEntity
{
    ODRX_DECLARE_MEMBERS(OdDbBlockEnd);

public:
    void composeDefaultGroups(OdDxfGroupList& groups) const override;
};
typedef OdSmartPtr<OdDbBlockEnd> OdDbBlockEndPtr;

class OdDbBlockTableRecord : public OdDbSymbolTableRecord
{
    ODRX_DECLARE_MEMBERS(OdDbBlockTableRecord);

public:
    static const OdString& modelSpaceStr();
    static const OdString& paperSpaceStr();

    const char* recordSubclass() const override { return "AcDbBlockTableRecord"; }
    void composeDefaultGroups(OdDxfGroupList& groups) const override;

    // Appends an entity that is in no database; the record must be in one.
    OdDbObjectId appendOdDbEntity(OdDbEntity* entity);
    OdDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const;
    // The entities, erased ones included, in order.
    const std::vector<OdDbStub*>& entityStubs() const { return m_entities; }

    // "*Model_Space", "*Paper_Space...": the block of a layout.
    bool isLayout() const;
    OdDbObjectId getLayoutId() const;
    void setLayoutId(const OdDbObjectId& layoutId);
    // Anonymous blocks have names starting with '*' (and flag 1).
    bool isAnonymous() const;
    bool hasAttributeDefinitions() const;
    bool isFromExternalReference() const;
    bool isFromOverlayReference() const;
    OdString pathName() const;
    OdString comments() const;
    void setComments(const OdString& comments);
    // The drawing an external reference names, once OdDbXRefMan has read
    // it; null before, and for a file that was not found or not read.
    OdDbDatabase* xrefDatabase(bool includeUnresolved = false) const;

    // The base point, kept by the BLOCK entity.
    OdGePoint3d origin() const;
    void setOrigin(const OdGePoint3d& origin);

    OdDbObjectId blockBeginId() const { return OdDbObjectId(m_begin); }
    OdDbObjectId blockEndId() const { return OdDbObjectId(m_end); }

    // For the database: the entity list and the BLOCK/ENDBLK records.
    void appendEntityStub(OdDbStub* entity) { m_entities.push_back(entity); }
    // As appendEntityStub, for a read that may append up to more entities
    // after this one (see odReserveAhead).
    void appendEntityStubAhead(OdDbStub* entity, std::size_t more)
    {
        odReserveAhead(m_entities, more);
        m_entities.push_back(entity);
    }
    // Gives back the room appendEntityStubAhead kept that no entity took.
    void releaseEntityRoomAhead() { odReleaseRoomAhead(m_entities); }
    void setBlockBeginStub(OdDbStub* stub) { m_begin = stub; }
    void setBlockEndStub(OdDbStub* stub) { m_end = stub; }
    // Makes the BLOCK and ENDBLK entities when the record has none (a new
    // record appended to a database).
    void ensureBlockBeginEnd();
    // Keeps BLOCK's name groups equal to the record's name.
    void syncBlockBeginName();

protected:
    void nameChanged() override { syncBlockBeginName(); }

private:
    std::vector<OdDbStub*> m_entities;
    OdDbStub* m_begin = nullptr;
    OdDbStub* m_end = nullptr;
};
typedef OdSmartPtr<OdDbBlockTableRecord> OdDbBlockTableRecordPtr;
