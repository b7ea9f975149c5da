#pragma once

// The base of every object kept in a drawing database.
//
// An object keeps its data generically: the DXF groups that follow its
// "0/TYPE" line, in file order (handle, reactor and extension-dictionary
// blocks, owner, subclass markers with their data, extended data). Typed
// classes are views over that list: a getter finds a group code within the
// section of its subclass marker, a setter changes the group in place or adds
// it at the end of the section. So whatever a file holds is written back as
// it was read, and the state of an object is its group list and a few flags.
//
// Opening: OdDbObjectId::openObject hands out a smart pointer to the object,
// open for read or write. When the last such pointer goes away the object is
// closed, and a written object tells its reactors that it was modified.
// Changes go through assertWriteEnabled, the single entry point where undo
// recording and the "opened for modify" notifications happen.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdDbTypes.h"
#include "drawing/OdDxfGroup.h"
#include "drawing/OdDxfGroupListBox.h"
#include "drawing/OdGe.h"
#include "drawing/OdGiDrawable.h"
#include "drawing/OdResBuf.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdString.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class OdDbDatabase;
class OdDbObject;
class OdDbDwgFiler;
class OdDbAuditInfo;
struct OdDbStub;

typedef OdSmartPtr<OdDbObject> OdDbObjectPtr;
typedef OdArray<OdDbObjectId> OdDbObjectIdArray;
typedef std::vector<OdDxfGroup> OdDxfGroupList;

// Hears about changes of the objects it is attached to (transient reactors,
// added with OdDbObject::addReactor). The object does not own its reactors:
// a reactor removes itself before it goes away.
class OdDbObjectReactor : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdDbObjectReactor);

public:
    virtual void cancelled(const OdDbObject* object);
    virtual void copied(const OdDbObject* object, const OdDbObject* newObject);
    virtual void erased(const OdDbObject* object, bool erasing = true);
    virtual void goodbye(const OdDbObject* object);
    virtual void openedForModify(const OdDbObject* object);
    virtual void modified(const OdDbObject* object);
    virtual void modifiedXData(const OdDbObject* object);
    virtual void modifyUndone(const OdDbObject* object);
    virtual void unappended(const OdDbObject* object);
    virtual void reappended(const OdDbObject* object);
    virtual void objectClosed(const OdDbObjectId& objectId);

    // The first transient reactor of the object that is of the given class, or null.
    static OdDbObjectReactor* findReactor(const OdDbObject* object, const OdRxClass* reactorClass);
};

class OdDbObject : public OdGiDrawable
{
    ODRX_DECLARE_MEMBERS(OdDbObject);

public:
    OdDbObject();
    ~OdDbObject() override;

    // Objects a file read makes are laid out in their database's blocks (see
    // OdDbObjectArena); others come from the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer) noexcept;

    // Counting: the database holds one reference of every object it contains;
    // when the last other reference goes, the object is closed.
    void addRef() override;
    void release() override;
    OdUInt32 numRefs() const override;

    // ---- identity ----
    OdDbObjectId objectId() const;
    OdDbObjectId ownerId() const;
    virtual void setOwnerId(OdDbObjectId ownerId);
    OdDbDatabase* database() const;
    // The handle, null for an object not in a database.
    OdDbHandle getDbHandle() const;
    // True when the object is in a database.
    bool isDBRO() const { return m_pStub != nullptr; }
    bool isPersistent() const override { return isDBRO(); }
    OdDbStub* id() const override { return m_pStub; }
    OdGsCache* gsNode() const override;
    void setGsNode(OdGsCache* node) override;
    // The name this object has in a DXF file's "0" group ("LINE").
    virtual OdString dxfName() const;

    // ---- open state ----
    OdDb::OpenMode openMode() const;
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    bool isNotifyEnabled() const;
    // eNotOpenedForRead / eNotOpenedForWrite / eWasNotifying when the object is
    // not open so; eWasErased when it is erased.
    void assertReadEnabled() const;
    // Every change of the object comes through here. The first call in an open
    // session records the object for undo (when autoUndo is set and recording
    // is not disabled) and tells reactors that it is about to be modified;
    // recordModified marks it modified.
    void assertWriteEnabled(bool autoUndo = true, bool recordModified = true);
    void assertNotifyEnabled() const;
    void upgradeOpen();
    void downgradeOpen();

    bool isModified() const;
    bool isModifiedGraphics() const;
    bool isNewObject() const;
    bool isErased() const;
    bool isNotifying() const;
    bool isUndoing() const;

    void disableUndoRecording(bool disable);
    bool isUndoRecordingDisabled() const;
    // Replays a record that this object's class wrote to the undo filer.
    virtual void applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* objectClass);

    // Erases (true) or brings back (false) the object. Its id stays; the
    // containers skip it. eObjectToBeDeleted-style refusals come from subErase.
    OdResult erase(bool erasing = true);

    // ---- reactors ----
    void addReactor(OdDbObjectReactor* reactor);
    void removeReactor(OdDbObjectReactor* reactor);
    OdArray<OdDbObjectReactor*> getTransientReactors() const;
    // Persistent reactors are objects of the drawing, kept in the object's
    // {ACAD_REACTORS block; they hear through the notification methods below.
    void addPersistentReactor(const OdDbObjectId& reactorId);
    void removePersistentReactor(const OdDbObjectId& reactorId);
    bool hasPersistentReactor(const OdDbObjectId& reactorId) const;
    OdDbObjectIdArray getPersistentReactors() const;

    // Notifications received as a persistent reactor of another object.
    virtual void modified(const OdDbObject* object);
    virtual void erased(const OdDbObject* object, bool erasing = true);
    virtual void openedForModify(const OdDbObject* object);
    virtual void goodbye(const OdDbObject* object);

    // ---- extended data ----
    // The extended data of one registered application ("1001 name" first), or
    // of all of them when the name is empty; null when there is none.
    OdResBufPtr xData(const OdString& regappName = OdString()) const;
    // Replaces the extended data of the application that the chain names in
    // its first (1001) buffer; a chain of that buffer alone removes it.
    // eRegappIdNotFound-style refusal (eInvalidRegApp) for an application the
    // drawing does not register.
    void setXData(const OdResBuf* xdata);

    // ---- extension dictionary ----
    OdDbObjectId extensionDictionary() const;
    // Makes the dictionary when there is none; the object must be in a database.
    void createExtensionDictionary();
    // Removes the dictionary when it is empty; false when it is not.
    bool releaseExtensionDictionary();

    // ---- groups ----
    // The object's data as DXF groups, composed from the class layout for an
    // object made in code.
    const OdDxfGroupList& groups() const;
    // Replaces all groups (reading, undo). The caller vouches for the layout.
    void setGroups(OdDxfGroupList groups);
    // The same for a list whose leading handle group (of that code, 5 or 105;
    // 0 for none) the caller has left out.
    void setGroups(OdDxfGroupList groups, int leadingHandleCode);
    // Direct access to the list (classes with repeated groups, the file and
    // undo code); call assertWriteEnabled before changing it.
    OdDxfGroupList& groupsForWrite();
    // The object as a DXF-coded chain: -1 (its id), 0 (type name), then its
    // groups with handle references as object ids; extended data follow a -3
    // buffer when withXData is set.
    OdResBufPtr dxfOutToResBuf(bool withXData = false) const;
    // Takes the object's data from a chain in the form dxfOutToResBuf gives
    // (-1, 0 and 5 buffers are skipped). eInvalidResBuf for a buffer whose
    // value does not suit its code, eInvalidGroupCode for an impossible code.
    void dxfInFromResBuf(const OdResBuf* chain);

    // The groups in the layout of the object's class: for an object read from
    // a file without subclass markers (old versions), each group fills the
    // first free group of its code in the class's canonical groups; others
    // follow. Objects with markers, and classes without, give their groups.
    OdDxfGroupList groupsInClassLayout() const;
    // Whether the list has subclass markers.
    bool hasSubclassMarkers() const;
    // The code of the handle group that leads the object's data in a file (5,
    // or 105 for dimension styles), 0 when the data has none there. The list
    // does not repeat it: the handle is the record's.
    int leadingHandleCode() const;

    // A copy that is in no database: same class, same groups.
    OdRxObjectPtr clone() const override;
    void copyFrom(const OdRxObject* source) override;

    // Checks the object's own data; fixes what it can when the audit says so.
    virtual void audit(OdDbAuditInfo* auditInfo);

    // The first group of each of count codes in a subclass section, as
    // findGroup finds them, in one walk of the section (null for a code not
    // there): for readers that want many groups of one object.
    void findGroups(const char* subclass, const int* codes, size_t count, const OdDxfGroup** found) const;

    // For a change of numbers and points only, as a transform makes: runs
    // change with the object's groups lent from its packed ones, then packs
    // the changed list beside them and binds the object to that, so that the
    // object never keeps a list of its own and undo keeps the old packed
    // groups as they are. A change of anything else (a group added) leaves
    // the object its own list, as change made it. False, and change not run,
    // unless the object is open for write and still bound to packed groups
    // it has not unpacked.
    template <class Change>
    bool changePackedGroups(Change&& change, OdResult& result)
    {
        if (!lendPackedGroups())
            return false;
        try {
            result = change();
        } catch (...) {
            returnPackedGroups();
            throw;
        }
        returnPackedGroups();
        return true;
    }

    // For threads working out a change of many objects at once: runs change
    // on the groups lent from the object's packed ones, as changePackedGroups
    // does but without writing anything else (no undo, no notification, the
    // object's state as it was), and gives the changed groups packed in this
    // thread's lane (see odDbSetPackLane); null when change fails or changes
    // more than values, or the object does not suit: not bound to packed
    // groups, open for write, or heard by reactors. Each object on one thread.
    template <class Change>
    const unsigned char* workOutPackedChange(Change&& change)
    {
        if (!lendPackedGroupsToWorkOn())
            return nullptr;
        OdResult result = eNotApplicable;
        try {
            result = change();
        } catch (...) {
            result = eNotApplicable;
        }
        return endWorkOn(result == eOk);
    }
    // The object, open for write, takes packed groups worked out from the
    // ones it is bound to (from): it records itself for undo and is told of
    // the change as changing it would. False, and nothing done, when it is
    // no longer bound to from.
    bool takeWorkedOutGroups(const unsigned char* from, const unsigned char* to);

    // ---- services for the database ----
    // Binds the object to its record (append, read).
    void setStub(OdDbStub* stub);
    OdDbStub* stub() const { return m_pStub; }
    // Called by OdDbObjectId::openObject.
    void openedInMode(OdDb::OpenMode mode);
    // The canonical groups a new object of this class starts with. Each class
    // adds its subclass section after its parent's.
    virtual void composeDefaultGroups(OdDxfGroupList& groups) const;

    // How the groups of a subclass section stand when the object is written:
    // its codes in order; a section of repeated records (a polyline's
    // vertices) names the code that leads each record and the first code
    // after the records, and the codes between are the record's.
    struct GroupOrder
    {
        const int* codes = nullptr;
        size_t count = 0;
        int recordLead = 0;
        int recordEnd = 0;
        // The code whose first group begins a part of repeated records of
        // mixed codes: that part is written as it was read, after the rest.
        int bodyFrom = 0;
    };
    // The order of the section of that marker; none (the order read) for a
    // section the class does not know.
    virtual GroupOrder groupOrder(const QString& marker) const;
    // The list (this object's groups) with each section whose order the class
    // knows in that order, whatever order the groups were read in; false, and
    // ordered untouched, when the list is in that order already.
    bool groupsInStandardOrder(const OdDxfGroupList& list, OdDxfGroupList& ordered) const;

protected:
    // Called after the whole group list was replaced (reading, undo, dxfIn),
    // for classes that keep an index over their groups.
    virtual void groupsReplaced();

    // Vetoes (eCannotBeErasedByCaller-style results) or prepares an erase.
    virtual OdResult subErase(bool erasing);
    // Called when the object closes after changes, before reactors hear of it.
    virtual void subClose();

    // ---- group access for the typed classes ----
    // subclass: the marker whose section is meant ("AcDbLine"); null means the
    // part before the first marker. A file without markers (old versions) has
    // one section: everything before the extended data.
    const OdDxfGroup* findGroup(int code, const char* subclass, int occurrence = 0) const;
    bool hasGroup(const char* subclass, int code) const { return findGroup(code, subclass) != nullptr; }
    OdString getString(const char* subclass, int code, const OdString& def = OdString()) const;
    bool getBool(const char* subclass, int code, bool def = false) const;
    OdInt8 getInt8(const char* subclass, int code, OdInt8 def = 0) const;
    OdInt16 getInt16(const char* subclass, int code, OdInt16 def = 0) const;
    OdInt32 getInt32(const char* subclass, int code, OdInt32 def = 0) const;
    OdInt64 getInt64(const char* subclass, int code, OdInt64 def = 0) const;
    double getDouble(const char* subclass, int code, double def = 0.0) const;
    OdGePoint3d getPoint3d(const char* subclass, int code, const OdGePoint3d& def = OdGePoint3d()) const;
    // The point a group gives as getPoint3d reads it (def without one, or
    // with one that is no point): for groups found by findGroups.
    static OdGePoint3d pointOf(const OdDxfGroup* g, const OdGePoint3d& def = OdGePoint3d())
    {
        return g && g->kind() == OdDxfGroup::Kind::Point ? OdGePoint3d(g->x(), g->y(), g->z()) : def;
    }
    OdGePoint2d getPoint2d(const char* subclass, int code, const OdGePoint2d& def = OdGePoint2d()) const;
    OdGeVector3d getVector3d(const char* subclass, int code,
                             const OdGeVector3d& def = OdGeVector3d(0.0, 0.0, 1.0)) const;
    OdDbHandle getHandleValue(const char* subclass, int code) const;
    // The object a handle group refers to; null when there is none.
    OdDbObjectId getObjectId(const char* subclass, int code, int occurrence = 0) const;

    // Setters call assertWriteEnabled first.
    void setString(const char* subclass, int code, const OdString& value);
    void setBool(const char* subclass, int code, bool value);
    void setInt8(const char* subclass, int code, OdInt8 value);
    void setInt16(const char* subclass, int code, OdInt16 value);
    void setInt32(const char* subclass, int code, OdInt32 value);
    void setInt64(const char* subclass, int code, OdInt64 value);
    void setDouble(const char* subclass, int code, double value);
    void setPoint3d(const char* subclass, int code, const OdGePoint3d& value);
    void setPoint2d(const char* subclass, int code, const OdGePoint2d& value);
    void setVector3d(const char* subclass, int code, const OdGeVector3d& value);
    void setObjectId(const char* subclass, int code, const OdDbObjectId& value);
    void setHandleValue(const char* subclass, int code, OdDbHandle value);
    // Puts the group in place of the first one of its code in the section, or
    // at the section's end. No assertWriteEnabled.
    void putGroup(const char* subclass, OdDxfGroup group);
    // Removes the first group of that code in the section; false when none.
    bool removeGroup(const char* subclass, int code);
    // [begin, end) of a subclass section in the list; false when the list has
    // markers but not this one.
    bool sectionRange(const char* subclass, size_t& begin, size_t& end) const;
    // Index of the first extended-data group (the list's size when none).
    size_t xdataStart() const;

    // Lays groups over a class layout (see groupsInClassLayout).
    static OdDxfGroupList layOver(OdDxfGroupList layout, OdDxfGroupList incoming);

    // The value of a handle group as an id of this object's database.
    OdDbObjectId idFromHandle(OdUInt64 handle) const;

public:
    // The owner's handle in a group list as an object keeps it (see
    // ownerId()); 0 when it names none.
    static OdUInt64 ownerHandleIn(const OdDxfGroup* groups, size_t count);

public:
    // What few objects need: transient reactors, owned sub-entities.
    struct Extra;

private:
    friend class OdDbDatabase;
    friend struct OdDbObjectAccess;

    enum Flags : OdUInt16 {
        kOpenMask = 0x3,          // 0 closed, 1 read, 2 write, 3 notify
        kModified = 0x4,
        kModifiedGraphics = 0x8,
        kNewObject = 0x10,
        kUndoDisabled = 0x20,
        kGroupsReady = 0x40,
        kModifyNotified = 0x80,   // openedForModify has been sent in this session
        kNotifying = 0x100,
        kClosing = 0x200,
        kUndoing = 0x400,
        // The list's leading handle group (5, or 105 for dimension styles) is
        // not kept: the record has the handle. These say it stood there.
        kHandleGroup = 0x800,
        kHandleGroup105 = 0x1000,
        // The list was unpacked from the record's packed groups while the
        // object was open: closing gives it back.
        kUnpackedWhileOpen = 0x2000,
        // The list is lent from the packed groups for a change of values
        // (see changePackedGroups).
        kGroupsLent = 0x4000
    };
    bool lendPackedGroups();
    void returnPackedGroups();
    bool lendPackedGroupsToWorkOn();
    const unsigned char* endWorkOn(bool changed);
    // The list becomes the object's own: its packed copy is forgotten.
    void dropPackedGroups() const;
    // Gives back a list unpacked from the packed groups, which stay.
    void releaseUnpackedGroups() const;
    void elideHandleGroup() const;

    Extra& extra();

    void ensureGroups() const;
    void close();
    void setOpenBits(int bits);
    int openBits() const { return m_flags & kOpenMask; }
    void notifyModified();
    void notifyErased(bool erasing);
    OdResult setErasedFlag(bool erasing);

    // Counter and flags side by side, the list behind a pointer: the common
    // object takes 40 bytes.
    mutable std::atomic<OdUInt32> m_refs{1};
    mutable OdUInt16 m_flags = kNewObject;
    OdDbStub* m_pStub = nullptr;
    mutable OdDxfGroupListBox m_groups;
    std::unique_ptr<Extra> m_pExtra;
};

// Lets the database and the file code reach what objects keep private.
struct OdDbObjectAccess
{
    static void setUndoing(OdDbObject* object, bool undoing);
    // A read object starts closed, unmodified and not new.
    static void markNotNew(OdDbObject* object);
    // A newly appended object is new and open for write.
    static void markAppended(OdDbObject* object);
    // Sets or clears the erased flag and tells the reactors, without the
    // checks of erase().
    static void setErased(OdDbObject* object, bool erasing);
    // Tells the reactors that the object was modified (undo puts states back
    // without an open session).
    static void notifyModified(OdDbObject* object);
    static OdDbObject::Extra* extra(OdDbObject* object, bool create);
    // Gives an object bound to its record groups packed in the database's
    // blocks (see OdDxfGroupPack) instead of a list; leadingHandleCode as for
    // setGroups.
    static void setPackedGroups(OdDbObject* object, const unsigned char* packed, int leadingHandleCode);
    // Undo's setGroups for packed groups: binds the object to them without
    // unpacking, and the object and the hooks hear that its groups were
    // replaced. Its own list goes into taken when one is given.
    static void rebindPackedGroups(OdDbObject* object, const unsigned char* packed, int leadingHandleCode,
                                   OdDxfGroupList* taken);
    // Moves the object's list out, for undo to keep; the caller gives it
    // another at once.
    static OdDxfGroupList takeGroups(OdDbObject* object);
    // Frees the list of a closed object whose packed groups still hold.
    static void releaseUnpackedGroups(OdDbObject* object);
    // For readers on several threads: lends an object open for read, whose
    // groups are still packed, the list, filled from them with texts that
    // refer to the packed ones (see OdDxfGroupPack::unpackBorrowed), so that
    // its getters change no count shared with other objects. False, and
    // nothing lent, for any other object. The object reads only until
    // returnLentGroups, which takes the list back into list; no group of it
    // may be kept.
    static bool lendGroups(const OdDbObject* object, OdDxfGroupList& list);
    static void returnLentGroups(const OdDbObject* object, OdDxfGroupList& list);
    // Sets up a newly made object as the one of a record that was read and
    // never opened: bound to it, on its packed groups, closed, not new. The
    // record itself is not touched (threads may be reading it).
    static void adoptUnmade(OdDbObject* object, OdDbStub* stub, int leadingHandleCode);
    // A stand-in (see OdDbRecordReader): an object of a record's class that
    // reads that record's packed groups, open for read, without being bound
    // to it; undress leaves it bound to nothing and holding nothing.
    static void dressStandIn(OdDbObject* standIn, OdDbStub* stub, int leadingHandleCode);
    static void undressStandIn(OdDbObject* standIn);
    static bool isDressed(const OdDbObject* standIn) { return standIn->m_pStub != nullptr; }
};

// A pseudo-constructor for database classes: the object counts itself.
template <class T>
OdRxObjectPtr oddbPseudoConstructor()
{
    return OdRxObjectPtr(new T, kOdRxObjAttach);
}
