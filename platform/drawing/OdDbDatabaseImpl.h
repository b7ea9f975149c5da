#pragma once

// Inside the database code only: what an OdDbDatabase holds.

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDxfGroupPack.h"
#include "drawing/OdDbHandleTable.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbStubAllocator.h"
#include "drawing/OdTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class OdDbObjectArena;
class OdDxfStringPool;

// Handles a drawing holds: a file's handles below this are kept, new ones
// are made below it, and reading uses the handles above it for the moment.
constexpr OdUInt64 kOdDbHandleLimit = OdUInt64(1) << 62;
// A file's handle seed at or beyond this is not followed: new handles would
// soon reach the limit.
constexpr OdUInt64 kOdDbHandleSeedLimit = OdUInt64(1) << 60;
// $TDUSRTIMER values from here up are dates (Julian), below it elapsed days.
constexpr double kOdDbUserTimerDateFloor = 100000.0;

class OdDbDatabaseImpl
{
public:
    explicit OdDbDatabaseImpl(OdDbDatabase* db);
    ~OdDbDatabaseImpl();

    static OdDbDatabaseImpl* get(const OdDbDatabase* db) { return db->impl(); }

    // ---- object records ----
    // A new record for the handle, which must be free; 0 means the next one.
    OdDbStub* newStub(OdUInt64 handle = 0);
    OdDbStub* findStub(OdUInt64 handle) const;
    // Binds an object (in no database) to a record; the record keeps a reference.
    void bindObject(OdDbStub* stub, OdDbObject* object);
    // Puts an object in no database (or one of m_handedOver) on a record in
    // place of the record's object, which goes to m_handedOver; both are
    // left closed.
    void exchangeObject(OdDbStub* stub, OdDbObject* incoming);
    // Objects that left their record to another (odDbHandOver), one
    // reference each: undo puts them back. They live as long as the database.
    std::vector<OdDbObject*> m_handedOver;
    // Room for that many more records.
    void reserve(size_t count);
    // Binds a record (with no object) to an object of the class that is made
    // from the packed groups when first asked for (see OdDbStub::object());
    // leadingHandleCode as for OdDbObject::setGroups. False, and nothing
    // bound, when the drawing has as many classes of such objects as a
    // record can name: the caller makes the object itself.
    bool bindUnmade(OdDbStub* stub, OdRxClass* cls, const unsigned char* packed, int leadingHandleCode);
    // The classes of objects not made yet (see OdDbStub::m_unmadeClass);
    // entry 0 is none.
    static constexpr int kMostUnmadeClasses = 256;
    OdRxClass* m_unmadeClasses[kMostUnmadeClasses] = {};
    int m_unmadeClassCount = 1;
    // Records opened by threads at once make their objects one at a time.
    std::mutex m_makeMutex;
    // Makes the objects of those records of this database not made yet, on
    // up to that many threads, each in a lane of the object arena of its
    // own; no one else makes an object meanwhile. A record whose making
    // fails is left unmade. False when some record is left unmade (one of
    // another database among them).
    bool makeObjects(const OdDbObjectIdArray& ids, unsigned threads);

    OdDbDatabase* m_db;
    std::deque<OdDbStub, OdDbStubAllocator<OdDbStub>> m_stubs;
    // Handles are mostly dense from 1 up: those index a vector, the few far
    // beyond go to a map.
    OdDbHandleTable m_dense;
    std::unordered_map<OdUInt64, OdDbStub*> m_sparse;
    void indexStub(OdDbStub* stub);
    void unindexStub(OdUInt64 handle);
    OdUInt64 m_nextHandle = 1;

    // ---- well-known objects ----
    enum Table {
        kBlockTable,
        kLayerTable,
        kLinetypeTable,
        kTextStyleTable,
        kDimStyleTable,
        kUCSTable,
        kViewTable,
        kViewportTable,
        kRegAppTable,
        kTableCount
    };
    OdDbStub* m_tables[kTableCount] = {};
    // The tables in the order the file gave them (the order they are written).
    std::vector<OdDbStub*> m_tableOrder;
    OdDbStub* m_namedObjects = nullptr;
    // Which of model space's tiled viewports (the "*Active" records of the
    // viewport table, in table order) is current: CVPORT is 2 + this. Not
    // saved: a drawing opens in its first one.
    int m_currentTiledViewport = 0;
    OdDbObjectId tableId(Table table) const { return OdDbObjectId(m_tables[table]); }
    // A record of a table by name (null when none).
    OdDbObjectId recordId(Table table, const char* name) const;

    // ---- undo ----
    // What is recorded for undo now follows the step before it
    // (OdDbUndoFollowing.h).
    bool m_undoRecordsFollow = false;
    // Undo keeps the newest step only (OdDbUndoSteps.h).
    bool m_undoOneStep = false;

    // ---- header ----
    struct HeaderVar
    {
        QString name; // with '$'
        OdDxfGroupList groups;
        int id = -1;  // OdDbHv::Id, -1 for a variable this code does not know
    };
    std::vector<HeaderVar> m_header;
    std::vector<int> m_headerIndex; // OdDbHv::Id -> m_header index, -1 when absent
    OdDb::MeasurementValue m_defaultsFor = OdDb::kEnglish;
    // The groups of a known variable, the default when it is not set.
    const OdDxfGroupList& headerGroups(int id) const;
    void setHeaderGroups(int id, OdDxfGroupList groups);
    // Index of a variable by name with '$', -1 when absent.
    int findHeaderVar(const QString& dxfName) const;
    void rebuildHeaderIndex();
    // Fills every known variable with its default in the table's order.
    void setDefaultHeader(OdDb::MeasurementValue measurement);

    // ---- file ----
    OdDb::DwgVersion m_originalVersion = OdDb::vAC1027;
    // What reading the file repaired, one line each.
    QStringList m_readRepairs;
    // The texts, attribute definitions and references with attributes the
    // last read made, for the work after the read that concerns only them;
    // known until handed over.
    std::vector<OdDbStub*> m_textsRead;
    bool m_textsReadKnown = false;
    // $TDUSRTIMER: a file holds the user timer's elapsed days, the database
    // the date the timer counts from. What the file said is kept, so a
    // drawing saved with its timer untouched writes it back unchanged.
    struct UserTimerRead
    {
        bool read = false;
        double at = 0.0;      // when the file was read (Julian date)
        double elapsed = 0.0; // the file's value (days)
        double start = 0.0;   // the date it became (Julian date)
    };
    UserTimerRead m_userTimer;
    OdString m_fileName;
    // Sections kept as read: CLASSES, THUMBNAILIMAGE, ACDSDATA and any other
    // the reader does not interpret, by name, with their groups.
    struct RawSection
    {
        QString name;
        OdDxfGroupList groups;
    };
    std::vector<RawSection> m_rawSections;
    // The order of the sections in the file read ("HEADER", "CLASSES", ...).
    std::vector<QString> m_sectionOrder;
    // The C++ class name the CLASSES section gives for a DXF name.
    QString classNameFor(const QString& dxfName) const;
    const RawSection* rawSection(const QString& name) const;
    // The CLASSES section of a drawing that lists none of its own: the
    // classes of this library that files list.
    static OdDxfGroupList defaultClasses();
    std::shared_ptr<OdDxfStringPool> m_strings;
    // The groups of objects read from a file, while they stay unchanged.
    OdDxfGroupPack m_packedGroups;
    // The memory of the objects read from a file (see OdDbObjectArena); null
    // before a read. Held until clear().
    OdDbObjectArena* m_objectArena = nullptr;

    // ---- reactors ----
    std::vector<OdDbDatabaseReactor*> m_reactors;
    // Counts the changes of m_reactors: a fan-out that sees it unchanged
    // knows that every reactor of its snapshot is still there.
    OdUInt64 m_reactorChanges = 0;
    bool hasReactor(const OdDbDatabaseReactor* reactor) const;
    // Tells the reactors over a snapshot: one added meanwhile hears the next
    // notification, one removed meanwhile no more. A step on a million
    // objects tells each of them: the snapshot of the usual few reactors
    // lies on the stack, and each is looked for in the list only once the
    // list has changed.
    template <class F>
    void fire(F&& call)
    {
        const size_t count = m_reactors.size();
        if (count == 0)
            return;
        constexpr size_t kFew = 16;
        OdDbDatabaseReactor* few[kFew];
        std::vector<OdDbDatabaseReactor*> many;
        OdDbDatabaseReactor* const* snapshot = few;
        if (count <= kFew) {
            std::copy(m_reactors.begin(), m_reactors.end(), few);
        } else {
            many = m_reactors;
            snapshot = many.data();
        }
        const OdUInt64 changes = m_reactorChanges;
        for (size_t i = 0; i < count; ++i)
            if (m_reactorChanges == changes || hasReactor(snapshot[i]))
                call(snapshot[i]);
    }
    void fireObjectAppended(const OdDbDatabase* db, const OdDbObject* object);
    void fireObjectUnAppended(const OdDbDatabase* db, const OdDbObject* object);
    void fireObjectReAppended(const OdDbDatabase* db, const OdDbObject* object);
    void fireObjectOpenedForModify(const OdDbDatabase* db, const OdDbObject* object);
    void fireObjectModified(const OdDbDatabase* db, const OdDbObject* object);
    void fireObjectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased);

    // ---- external references ----
    // The drawings that this one's reference blocks name, as read by
    // OdDbXRefMan, by block record; held while this drawing lives. Views
    // that draw on other threads look them up, hence the lock.
    mutable std::mutex m_xrefMutex;
    std::unordered_map<OdDbStub*, OdDbDatabasePtr> m_xrefs;

    // ---- clearing ----
    // Drops every object and record (before reading into the database).
    void clear();
};
