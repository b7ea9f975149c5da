#pragma once

// Inside the database code only: the undo recording and replay of one
// database (the public face is OdDbDatabase's undo section).
//
// Recording. Recording begins with the first startUndoRecord(); a database
// made or read before that records nothing. Changes go into the open group:
//  - an object's state (groups and erased flag) when it is first opened for
//    write in the group, and the database's header list when a header
//    variable first changes in it;
//  - an append, when an object is added;
//  - the application's partial-undo records, written through undoFiler()
//    after assertWriteEnabled(false, ...) on an object.
// startUndoRecord() closes the group and hands its bytes to the undo store
// (the host's undo controller, or a store in memory); an empty group is not
// kept. Records that only name the group (a command's name written as it
// starts) form its head: a group with nothing after its head is empty too. While blockUndoRecording(true) holds, startUndoRecord() does nothing,
// so everything up to the end of the block forms one group.
//
// Records in a group's bytes: a kind byte, the length of the body (32 bits),
// the body. The length lets a reader step over a body whatever its reader
// consumed of it.
//
// Replay. undo() takes the newest group from the undo store and applies its
// records newest first; whatever a record changes is recorded, as the
// opposite change, into a group that then goes to the redo store. redo() does
// the same the other way. The redo store is the engine's own: its groups are
// kept as made, and an object whose list undo replaces gives that list to
// the redo group instead of having it written out, so a step on everything
// is undone and redone without copying or decoding its states. The redo
// store keeps to the undo store's budget (OdDbUndoBudget.h): the groups undone first
// go first, and a group larger than the budget is not kept, nor anything
// undone before it. Object states and header lists are put back
// exactly; the database's reactors hear objectModified, objectErased,
// objectUnAppended, objectReAppended and the header-variable notifications
// for what actually changes. An application record goes to its object's
// applyPartialUndo (the object open for write and isUndoing()), with a filer
// over that record alone, just after its class address; the handler records
// the opposite change itself through undoFiler(). A new change recorded
// outside replay drops the redo data.
//
// Records that follow. Bookkeeping that is no edit of the user's (a save
// freezing the editing time into the header) is recorded while
// OdDbUndoFollowingScope holds (OdDbUndoFollowing.h): it drops no redo data, and a group that holds
// nothing else is no step of its own but belongs to the step before it
// (kGroupFollows): undo and redo take the two together, and hasUndo()
// does not count it.

#include "drawing/OdDbUndoController.h"
#include "drawing/OdDbUndoFiler.h"
#include "drawing/OdDbUndoState.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

class OdDbDatabase;
class OdDbObject;
class OdRxClass;

class OdDbUndoEngine
{
public:
    // Flag bits of a group in the stores.
    enum GroupFlags : OdUInt8 {
        // The group begins right after an undo mark.
        kGroupAfterMark = 0x01,
        // The group holds only records that follow: it goes with the group
        // before it.
        kGroupFollows = 0x02
    };

    explicit OdDbUndoEngine(OdDbDatabase* db);
    ~OdDbUndoEngine();
    OdDbUndoEngine(const OdDbUndoEngine&) = delete;
    OdDbUndoEngine& operator=(const OdDbUndoEngine&) = delete;

    OdDbDatabase* database() const { return m_db; }

    // ---- recording ----
    void startUndoRecord();
    void blockUndoRecording(bool block);
    bool isUndoBlockStarted() const { return m_blocked; }
    // Whether the open group holds nothing after its head.
    bool isGroupEmpty();
    // Everything the open group holds now is its head.
    void markUndoGroupHead();
    // Null when nothing is recorded now.
    OdDbDwgFiler* undoFiler();
    // Replays the open group's records newest first and drops the group and
    // what the replay would record; false while blocked or not recording.
    bool rollbackCurrent();
    void recordObject(OdDbObject* object);
    void recordHeader();
    // The application's record that follows belongs to this object.
    void beginApplicationRecord(OdDbObject* object);
    // Where the undo filer writes: the application record being written
    // (opened by this call when none is), or a sink when nothing records.
    OdStreamBuf* applicationRecordStream();

    // ---- replay ----
    bool hasUndo() const;
    bool hasRedo() const;
    void undo();
    void redo();
    void setUndoMark();
    bool hasUndoMark() const;
    void undoBack();
    bool isUndoingBlock() const { return m_undoingBlock; }
    void clearUndo();

private:
    // A group's bytes in large chunks, so that a step on many objects never
    // copies what it recorded to grow; a record never spans two chunks.
public:
    class Bytes
    {
    public:
        qsizetype size() const { return m_size; }
        void appendFrame(OdUInt8 kind, const char* body, size_t size);
        // All bytes in one piece (a rollback reads them so).
        QByteArray joined() const;
        // A stream over the bytes, for a store to copy from.
        OdStreamBufPtr reader() const;

    private:
        struct Free
        {
            void operator()(char* bytes) const;
        };
        struct Chunk
        {
            std::unique_ptr<char, Free> bytes;
            size_t used = 0;
            size_t capacity = 0;
        };
        friend class OdDbUndoChunkStream;
        friend class OdDbUndoEngine;
        std::vector<Chunk> m_chunks;
        qsizetype m_size = 0;
    };

private:
    // The handles a group holds the state of. A drawing's handles are
    // mostly dense from 1 up: those below a bound are bits, so a step on a
    // million objects sets a million bits in order instead of hashing; the
    // rare larger ones go into open addressing.
    class HandleSet
    {
    public:
        // False when the handle was there already.
        bool insert(OdUInt64 handle);

    private:
        bool insertSparse(OdUInt64 handle);

        std::vector<OdUInt64> m_bits;  // handle h is bit h % 64 of word h / 64
        std::vector<OdUInt64> m_slots; // 0 for a free one (no sparse handle is 0)
        size_t m_count = 0;
    };

    struct Group
    {
        Bytes data;                            // complete records
        std::vector<OdDxfGroupList> held;      // the lists its held-state records name
        OdUInt64 heldBytes = 0;                // about what they take
        HandleSet recorded;                    // objects (by handle) whose state the group holds
        bool recordOpen = false;               // an application record is being written
        OdUInt64 recordOwner = 0;              // its object's handle, 0 for the database
        OdMemoryStreamPtr recordData;
        OdUInt64 nextRecordOwner = 0;          // the object the next application record is for
        qsizetype head = 0;                    // bytes at the start that only name the group
        bool own = false;                      // it holds a change that does not follow
        bool empty() const;
    };

    struct Record
    {
        OdUInt8 kind;
        const char* body;
        qsizetype size;
    };
    // A group's bytes as pieces that no record spans.
    struct Piece
    {
        const char* at;
        qsizetype size;
    };
    typedef std::vector<Piece> Pieces;

    struct RedoGroup
    {
        Group group;
        OdUInt8 flags = 0;
        OdUInt64 cost = 0;
    };

    bool recording() const;
    // Whether undo keeps the newest step only (odDbKeepOneUndoStep).
    bool oneStep() const;
    Group& target() { return m_replayTarget ? *m_replayTarget : m_current; }
    OdDbUndoController* undoStore();
    void afterWrite();
    void closeApplicationRecord(Group& group);
    // Appends a record whose body is m_body.
    void appendRecord(Group& group, OdUInt8 kind);
    // An object's state as a record of the given kind.
    void appendStateRecord(Group& group, OdUInt8 kind, OdDbObject* object);
    void pushCurrent();
    static void push(OdDbUndoController* store, Group& group, OdUInt8 flags);
    // Replays the newest group of the undo store into the redo store, and
    // the other way; the group's flags.
    OdUInt8 undoNewest();
    void redoNewest();
    void keepForRedo(Group&& group, OdUInt8 flags);
    // Whether the undo store holds a group that is a step of its own.
    bool storeHasStep() const;
    void clearRedo();
    // Applies a group's bytes (its held lists beside them) with what they
    // change recorded into inverse; the first failure, once every record was
    // tried.
    std::exception_ptr replayInto(const Pieces& bytes, std::vector<OdDxfGroupList>* held, Group& inverse);
    void apply(const Pieces& bytes);
    void applyRecord(const Record& record, OdDbUndoState::RawReader& raw);

    // The record whose frame begins there (a frame the replay has checked).
    static Record recordAt(const char* frame);
    // Whether each record's object had the groups of its state at the start
    // of the replay, compared on threads for a group of many records (see
    // apply); none for a few.
    struct Verdicts
    {
        std::unique_ptr<const unsigned char*[]> bound; // the groups compared; null: not compared
        std::unique_ptr<unsigned char[]> same;
    };
    // Records by where their frames begin.
    Verdicts compareAhead(const std::vector<const char*>& records) const;

    // Ask memory for what applying a record will read (see apply).
    void askForRecord(const Record& record) const;
    void askForGroups(const Record& record) const;
    OdDbObject* objectOf(OdUInt64 handle) const;
    void restoreObject(OdDbObject* object, OdDbUndoState::ObjectState state);
    // Whether the object's groups are the state's.
    bool hasGroupsOf(OdDbObject* object, const OdDbUndoState::ObjectState& state);
    // Puts the state's groups back; false when the object had them already.
    bool putGroupsBack(OdDbObject* object, OdDbUndoState::ObjectState& state);
    // Gives the object the state's groups; with keeper, its own list goes
    // to keeper as a held state.
    void replaceGroups(OdDbObject* object, OdDbUndoState::ObjectState& state, Group* keeper);
    // Tells the object's symbol table, when it is a table's record, to look
    // its records up afresh.
    void invalidateOwnerIndex(OdDbObject* object);
    void unappend(OdDbObject* object);
    void reappend(OdDbObject* object, OdDbUndoState::ObjectState state);
    void restoreHeader(OdDbUndoState::HeaderList header);
    void replayApplicationRecord(OdDbObject* object, const char* body, qsizetype size);

    OdDbDatabase* m_db;
    OdDbUndoControllerPtr m_undoStore;
    std::vector<RedoGroup> m_redo;   // oldest first
    OdUInt64 m_redoCost = 0;
    const OdUInt64 m_redoBudget;
    OdDbUndoFilerPtr m_filer;
    OdMemoryStreamPtr m_sink;
    Group m_current;
    std::string m_body;          // the record being made
    OdDxfGroupList m_scratch;    // groups compared or unpacked on the way
    Group* m_replayTarget = nullptr;
    std::vector<OdDxfGroupList>* m_replayHeld = nullptr; // the held lists of the group replayed
    bool m_holdLists = false;    // the replay's inverse may take objects' lists
    // The verdict compareAhead gave the record being applied: the packed
    // groups its object was bound to then, and whether they were the state's.
    const unsigned char* m_aheadBound = nullptr;
    bool m_aheadSame = false;
    size_t m_aheadTaken = 0;     // verdicts taken in the replay under way
    // Classes met in the replay under way, and whether each is a symbol
    // table record's; a null class ends the list.
    struct KnownKind
    {
        const OdRxClass* kind = nullptr;
        bool record = false;
    };
    static constexpr size_t kKnownKinds = 16;
    KnownKind m_knownKinds[kKnownKinds];
    bool m_started = false;
    bool m_blocked = false;
    bool m_markPending = false;
    bool m_replaying = false;
    bool m_undoingBlock = false;
};

// How many times, in this process, a replay took whether an object had the
// groups of its state from the comparison made on threads before the replay
// began, rather than comparing them as it came to the object.
size_t odDbUndoComparisonsMadeAhead();
