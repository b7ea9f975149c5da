#include "drawing/OdDbUndoEngine.h"

#include "drawing/OdDbBorrowedGroups.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbHeaderVars.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbUndoBudget.h"
#include "drawing/OdDbUndoMemoryController.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/OdLargeBuffer.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxObjectImpl.h"
#include "drawing/OdUsableCores.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace {

enum RecordKind : OdUInt8 {
    kObjectState = 1, // handle, erased flag, groups: put the object back so
    kAppended = 2,    // handle: take the append back
    kUnappended = 3,  // handle, erased flag, groups: bring the object back so
    kHeader = 4,      // the header list: put it back
    kApplication = 5, // handle (0: the database), then the application's bytes
    kHeldState = 6    // handle, erased flag, leading handle code, index of a held list: as kObjectState
};

// How many records ahead of the one applied the next ones' objects are asked
// for: their records first, then their objects and groups.
constexpr size_t kRecordsAheadForRecords = 16;
constexpr size_t kRecordsAheadForGroups = 8;

// From this many records on, the objects' groups are compared with their
// states on threads before the records are applied (see apply).
constexpr size_t kCompareAheadFrom = 4096;
constexpr unsigned kCompareAheadThreads = 8;

std::atomic<size_t> g_comparedAhead{0};

// The kind byte and the 32-bit length before every body.
constexpr qsizetype kFrameSize = 5;

// The key under which a group notes that it holds the header list; no
// object has this handle.
constexpr OdUInt64 kHeaderKey = ~OdUInt64(0);

typedef void (OdDbDatabaseReactor::*PerVarNotify)(const OdDbDatabase*);
const PerVarNotify kWillChange[] = {
#define ODDB_HVAR(Name, ...) &OdDbDatabaseReactor::headerSysVar_##Name##_WillChange,
#define ODDB_HDIM(Name, ...) ODDB_HVAR(Name)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
};
const PerVarNotify kChanged[] = {
#define ODDB_HVAR(Name, ...) &OdDbDatabaseReactor::headerSysVar_##Name##_Changed,
#define ODDB_HDIM(Name, ...) ODDB_HVAR(Name)
#include "drawing/OdDbHeaderVars.def"
#undef ODDB_HVAR
#undef ODDB_HDIM
};
static_assert(sizeof(kWillChange) / sizeof(kWillChange[0]) == OdDbHv::kCount, "one notification per variable");

// An object answers isUndoing() while the engine puts it back.
class UndoingScope
{
public:
    explicit UndoingScope(OdDbObject* object) : m_object(object) { OdDbObjectAccess::setUndoing(object, true); }
    ~UndoingScope() { OdDbObjectAccess::setUndoing(m_object, false); }
    UndoingScope(const UndoingScope&) = delete;
    UndoingScope& operator=(const UndoingScope&) = delete;

private:
    OdDbObject* m_object;
};

template <class F>
void tellTransientReactors(OdDbObject* object, F&& call)
{
    OdDbObject::Extra* extra = OdDbObjectAccess::extra(object, false);
    if (!extra)
        return;
    const std::vector<OdDbObjectReactor*> snapshot = extra->reactors;
    for (OdDbObjectReactor* reactor : snapshot)
        if (extra->hasReactor(reactor))
            call(reactor);
}

OdDbMemoryDwgFilerPtr filerOver(OdStreamBuf* stream, OdDbDatabase* db)
{
    OdDbMemoryDwgFilerPtr filer = OdDbMemoryDwgFiler::createObject();
    filer->setStream(stream);
    filer->setFilerType(OdDbFiler::kUndoFiler);
    filer->setDatabase(db);
    return filer;
}

void putHandle(std::string& out, OdUInt64 handle)
{
    out.append(reinterpret_cast<const char*>(&handle), sizeof handle);
}

// Chunks hold 4 MiB; a larger record gets one of its own.
constexpr size_t kChunkSize = size_t(4) << 20;
constexpr size_t kFirstChunkSize = size_t(64) << 10;
constexpr size_t kHugePage = size_t(2) << 20;

// Takes a popped group whole: the stores hand it over in one piece, or
// share the block they held (OdDbUndoBlockTaker).
class PopStream : public OdStreamBuf, public OdDbUndoBlockTaker
{
public:
    QByteArray bytes;
    qsizetype begin = 0; // where the group's bytes begin in bytes
    bool taken = false;  // bytes is the store's block, shared

    void takeBlock(const QByteArray& block, qsizetype from) override
    {
        if (taken || !bytes.isEmpty() || from < 0 || from > block.size())
            throw OdError(eNotApplicable);
        bytes = block;
        begin = from;
        taken = true;
    }

    OdUInt64 tell() override { return OdUInt64(bytes.size() - begin); }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override
    {
        // Only ever written at its end.
        const OdInt64 target = offset + (from == OdDb::kSeekFromStart ? 0 : OdInt64(tell()));
        if (target != OdInt64(tell()))
            throw OdError(eNotApplicable);
        return tell();
    }
    OdUInt64 length() override { return tell(); }
    void getBytes(void*, OdUInt32) override { throw OdError(eNotApplicable); }
    void putBytes(const void* buffer, OdUInt32 count) override
    {
        // A block taken whole is not written to.
        if (taken)
            throw OdError(eNotApplicable);
        const qsizetype at = bytes.size();
        const qsizetype needed = at + qsizetype(count);
        // A store handing over pieces makes it grow by doubling.
        if (needed > bytes.capacity())
            odReserveLargeBuffer(bytes, at == 0 ? needed : std::max(2 * bytes.capacity(), needed));
        bytes.resize(needed);
        if (count)
            std::memcpy(bytes.data() + at, buffer, count);
    }
};

// What a list held for redo takes, about: its groups (their texts are
// mostly shared with other objects).
OdUInt64 heldCost(const OdDxfGroupList& list)
{
    return OdUInt64(list.capacity()) * sizeof(OdDxfGroup) + 32;
}

QString plainName(const QString& dxfName, int id)
{
    if (id >= 0)
        return QString::fromLatin1(OdDbHv::desc(id).name);
    return dxfName.startsWith(QLatin1Char('$')) ? dxfName.mid(1) : dxfName;
}

} // namespace

// ---- a group's bytes ----

// Reads a group's chunks as one stream; a store copies a chunk at a time.
class OdDbUndoChunkStream : public OdStreamBuf
{
public:
    void init(const OdDbUndoEngine::Bytes* bytes) { m_bytes = bytes; }

    OdUInt64 tell() override { return m_position; }
    OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType from) override
    {
        OdInt64 base = 0;
        if (from == OdDb::kSeekFromCurrent)
            base = OdInt64(m_position);
        else if (from == OdDb::kSeekFromEnd)
            base = OdInt64(length());
        const OdInt64 target = base + offset;
        if (target < 0 || OdUInt64(target) > length())
            throw OdError(eInvalidInput);
        m_position = OdUInt64(target);
        return m_position;
    }
    OdUInt64 length() override { return OdUInt64(m_bytes->m_size); }
    void getBytes(void* buffer, OdUInt32 count) override
    {
        if (count > length() - m_position)
            throw OdError(eUnexpectedEndOfFile);
        visit(m_position, m_position + count, [&](const char* piece, size_t size) {
            std::memcpy(buffer, piece, size);
            buffer = static_cast<char*>(buffer) + size;
        });
        m_position += count;
    }
    void putBytes(const void*, OdUInt32) override { throw OdError(eNotApplicable); }
    void copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end) override
    {
        if (!destination)
            throw OdError(eNullObjectPointer);
        if (end < start || end > length())
            throw OdError(eInvalidInput);
        visit(start, end, [&](const char* piece, size_t size) {
            while (size > 0) {
                const OdUInt32 part = OdUInt32(std::min<size_t>(size, 0x40000000));
                destination->putBytes(piece, part);
                piece += part;
                size -= part;
            }
        });
        m_position = end;
    }

private:
    template <class F>
    void visit(OdUInt64 start, OdUInt64 end, F&& piece) const
    {
        OdUInt64 chunkStart = 0;
        for (const OdDbUndoEngine::Bytes::Chunk& chunk : m_bytes->m_chunks) {
            const OdUInt64 chunkEnd = chunkStart + chunk.used;
            const OdUInt64 from = std::max(start, chunkStart);
            const OdUInt64 to = std::min(end, chunkEnd);
            if (from < to)
                piece(chunk.bytes.get() + (from - chunkStart), size_t(to - from));
            chunkStart = chunkEnd;
            if (chunkStart >= end)
                break;
        }
    }

    const OdDbUndoEngine::Bytes* m_bytes = nullptr;
    OdUInt64 m_position = 0;
};

void OdDbUndoEngine::Bytes::Free::operator()(char* bytes) const
{
    std::free(bytes);
}

void OdDbUndoEngine::Bytes::appendFrame(OdUInt8 kind, const char* body, size_t size)
{
    if (size > 0xFFFFFFFFu)
        throw OdError(eOutOfMemory);
    const size_t needed = kFrameSize + size;
    if (m_chunks.empty() || m_chunks.back().capacity - m_chunks.back().used < needed) {
        Chunk chunk;
        // A group starts small, each chunk as large again as those before
        // it, so that the step of a command that changes a little never
        // takes a huge page whole; from kChunkSize on, chunks are whole
        // huge pages (see OdLargeBuffer.h).
        const size_t wanted = std::max(std::min(kChunkSize, std::max(kFirstChunkSize, size_t(m_size))), needed);
        if (wanted >= kChunkSize) {
            chunk.capacity = (wanted + kHugePage - 1) & ~(kHugePage - 1);
            chunk.bytes.reset(static_cast<char*>(std::aligned_alloc(kHugePage, chunk.capacity)));
            if (chunk.bytes)
                odAdviseLargeBuffer(chunk.bytes.get(), chunk.capacity);
        } else {
            chunk.capacity = wanted;
            chunk.bytes.reset(static_cast<char*>(std::malloc(chunk.capacity)));
        }
        if (!chunk.bytes)
            throw OdError(eOutOfMemory);
        m_chunks.push_back(std::move(chunk));
    }
    Chunk& last = m_chunks.back();
    char* at = last.bytes.get() + last.used;
    const OdUInt32 length = OdUInt32(size);
    at[0] = char(kind);
    std::memcpy(at + 1, &length, sizeof length);
    if (size)
        std::memcpy(at + kFrameSize, body, size);
    last.used += needed;
    m_size += qsizetype(needed);
}

QByteArray OdDbUndoEngine::Bytes::joined() const
{
    QByteArray all;
    all.reserve(m_size);
    for (const Chunk& chunk : m_chunks)
        all.append(chunk.bytes.get(), qsizetype(chunk.used));
    return all;
}

OdStreamBufPtr OdDbUndoEngine::Bytes::reader() const
{
    OdSmartPtr<OdDbUndoChunkStream> stream = OdRxObjectImpl<OdDbUndoChunkStream>::createObject();
    stream->init(this);
    return OdStreamBufPtr(stream.get());
}

// Handles under 2^26 are bits: at most 8 MiB of them, grown as needed.
constexpr OdUInt64 kDenseHandles = OdUInt64(1) << 26;

bool OdDbUndoEngine::HandleSet::insert(OdUInt64 handle)
{
    if (handle >= kDenseHandles)
        return insertSparse(handle);
    const size_t word = size_t(handle >> 6);
    if (word >= m_bits.size())
        m_bits.resize(std::max<size_t>(word + 1, std::min<size_t>(2 * m_bits.size(), kDenseHandles >> 6)), 0);
    const OdUInt64 bit = OdUInt64(1) << (handle & 63);
    if (m_bits[word] & bit)
        return false;
    m_bits[word] |= bit;
    return true;
}

bool OdDbUndoEngine::HandleSet::insertSparse(OdUInt64 handle)
{
    // At most half full.
    if (2 * (m_count + 1) > m_slots.size()) {
        std::vector<OdUInt64> old(std::max<size_t>(64, 2 * m_slots.size()), 0);
        old.swap(m_slots);
        m_count = 0;
        for (OdUInt64 kept : old)
            if (kept)
                insertSparse(kept);
    }
    const size_t mask = m_slots.size() - 1;
    for (size_t at = size_t((handle * 0x9E3779B97F4A7C15ull) >> 20) & mask;; at = (at + 1) & mask) {
        if (m_slots[at] == handle)
            return false;
        if (m_slots[at] == 0) {
            m_slots[at] = handle;
            ++m_count;
            return true;
        }
    }
}

// ---- groups ----

bool OdDbUndoEngine::Group::empty() const
{
    return data.size() <= head && !(recordOpen && recordData->length() > 0);
}

// ---- construction ----

OdDbUndoEngine::OdDbUndoEngine(OdDbDatabase* db)
    : m_db(db), m_redoBudget(odDbMachineUndoBudget()), m_filer(OdRxObjectImpl<OdDbUndoFiler>::createObject(this))
{
}

OdDbUndoEngine::~OdDbUndoEngine() = default;

OdDbUndoController* OdDbUndoEngine::undoStore()
{
    if (m_undoStore.isNull()) {
        m_undoStore = oddbCurrentHostAppServices()->newUndoController();
        if (m_undoStore.isNull())
            m_undoStore = OdDbUndoMemoryController::createObject();
    }
    return m_undoStore.get();
}

// ---- recording ----

bool OdDbUndoEngine::oneStep() const
{
    return OdDbDatabaseImpl::get(m_db)->m_undoOneStep;
}

bool OdDbUndoEngine::recording() const
{
    return m_started && !m_db->isUndoRecordingDisabled();
}

void OdDbUndoEngine::afterWrite()
{
    // A new change outside replay makes the undone ones unreachable; a
    // record that follows the step before it changes nothing the user did.
    if (m_replaying || OdDbDatabaseImpl::get(m_db)->m_undoRecordsFollow)
        return;
    m_current.own = true;
    if (!m_redo.empty())
        clearRedo();
}

void OdDbUndoEngine::startUndoRecord()
{
    // Replay makes its own groups.
    if (m_replaying)
        return;
    m_started = true;
    if (!m_blocked)
        pushCurrent();
}

void OdDbUndoEngine::blockUndoRecording(bool block)
{
    m_blocked = block;
}

bool OdDbUndoEngine::isGroupEmpty()
{
    closeApplicationRecord(m_current);
    return m_current.empty();
}

void OdDbUndoEngine::markUndoGroupHead()
{
    if (!recording() || m_replaying)
        return;
    closeApplicationRecord(m_current);
    m_current.head = m_current.data.size();
    m_current.own = false;
}

OdDbDwgFiler* OdDbUndoEngine::undoFiler()
{
    return recording() ? m_filer.get() : nullptr;
}

bool OdDbUndoEngine::rollbackCurrent()
{
    if (m_replaying)
        throw OdError(eInvalidContextOfExecution);
    if (m_blocked || !recording())
        return false;
    closeApplicationRecord(m_current);
    Group current = std::move(m_current);
    m_current = Group();
    if (current.empty())
        return true;
    const QByteArray bytes = current.data.joined();
    Group discarded;
    if (const std::exception_ptr failure = replayInto({{bytes.constData(), bytes.size()}}, &current.held, discarded))
        std::rethrow_exception(failure);
    return true;
}

void OdDbUndoEngine::recordObject(OdDbObject* object)
{
    if (!recording() || !object || object->database() != m_db)
        return;
    Group& group = target();
    const OdUInt64 handle = object->getDbHandle().value();
    if (!group.recorded.insert(handle))
        return;
    if (object->isNewObject()) {
        m_body.clear();
        putHandle(m_body, handle);
        appendRecord(group, kAppended);
    } else {
        appendStateRecord(group, kObjectState, object);
    }
}

void OdDbUndoEngine::appendStateRecord(Group& group, OdUInt8 kind, OdDbObject* object)
{
    m_body.clear();
    putHandle(m_body, object->getDbHandle().value());
    OdDbUndoState::appendObject(m_body, object, m_scratch);
    appendRecord(group, kind);
}

void OdDbUndoEngine::recordHeader()
{
    if (!recording())
        return;
    Group& group = target();
    if (!group.recorded.insert(kHeaderKey))
        return;
    m_body.clear();
    OdDbUndoState::appendHeader(m_body, OdDbDatabaseImpl::get(m_db)->m_header);
    appendRecord(group, kHeader);
}

void OdDbUndoEngine::beginApplicationRecord(OdDbObject* object)
{
    if (!recording() || !object)
        return;
    Group& group = target();
    closeApplicationRecord(group);
    group.nextRecordOwner = object == m_db ? 0 : object->getDbHandle().value();
}

OdStreamBuf* OdDbUndoEngine::applicationRecordStream()
{
    if (!recording()) {
        // Someone kept the filer while recording stopped: the bytes go nowhere.
        m_sink = OdMemoryStream::createNew();
        return m_sink.get();
    }
    Group& group = target();
    if (!group.recordOpen) {
        group.recordOpen = true;
        group.recordOwner = group.nextRecordOwner;
        group.recordData = OdMemoryStream::createNew();
    }
    afterWrite();
    return group.recordData.get();
}

void OdDbUndoEngine::closeApplicationRecord(Group& group)
{
    if (!group.recordOpen)
        return;
    group.recordOpen = false;
    const OdMemoryStreamPtr data = group.recordData;
    group.recordData.release();
    if (data->length() == 0)
        return;
    // Not through m_body: a record being made may be waiting there.
    std::string body;
    putHandle(body, group.recordOwner);
    body.append(data->bytes().constData(), size_t(data->bytes().size()));
    group.data.appendFrame(kApplication, body.data(), body.size());
}

void OdDbUndoEngine::appendRecord(Group& group, OdUInt8 kind)
{
    // Records keep the order of the changes: an application record being
    // written ends here.
    closeApplicationRecord(group);
    group.data.appendFrame(kind, m_body.data(), m_body.size());
    afterWrite();
}

void OdDbUndoEngine::pushCurrent()
{
    closeApplicationRecord(m_current);
    if (!m_current.empty()) {
        OdUInt8 flags = m_markPending ? kGroupAfterMark : 0;
        if (!m_current.own)
            flags |= kGroupFollows;
        m_markPending = false;
        // One step kept: a new step of its own takes the place of the last.
        if (oneStep() && m_current.own)
            undoStore()->clearData();
        push(undoStore(), m_current, flags);
    }
    m_current = Group();
}

void OdDbUndoEngine::push(OdDbUndoController* store, Group& group, OdUInt8 flags)
{
    if (group.data.size() > qsizetype(0xFFFFFFFFu))
        throw OdError(eOutOfMemory);
    const OdStreamBufPtr bytes = group.data.reader();
    store->pushData(bytes.get(), OdUInt32(group.data.size()), flags);
}

// ---- replay ----

bool OdDbUndoEngine::hasUndo() const
{
    // Records that follow are no step: with nothing before them there is
    // nothing to undo.
    return (m_current.own && !m_current.empty()) || storeHasStep();
}

bool OdDbUndoEngine::storeHasStep() const
{
    if (m_undoStore.isNull() || !m_undoStore->hasData())
        return false;
    // Nearly always the newest group is a step: the walk ends at once.
    for (OdRxIteratorPtr it = m_undoStore->newIterator(); !it->done(); it->next()) {
        const OdRxObjectPtr element = it->object();
        const auto* record = dynamic_cast<const OdDbUndoControllerRecord*>(element.get());
        if (!record || !(record->flags() & kGroupFollows))
            return true;
    }
    return false;
}

bool OdDbUndoEngine::hasRedo() const
{
    return !m_redo.empty();
}

void OdDbUndoEngine::undo()
{
    if (m_replaying)
        throw OdError(eInvalidContextOfExecution);
    pushCurrent();
    // A mark with nothing after it goes with the step before it.
    m_markPending = false;
    if (!undoStore()->hasData())
        throw OdError(eUndoOperationIsNotAvailable);
    // Groups that follow go back with the step they follow.
    while ((undoNewest() & kGroupFollows) && undoStore()->hasData()) {
    }
    // One step kept: none before it is left to undo (steps made before the
    // setting went on included); redo keeps what was undone.
    if (oneStep())
        undoStore()->clearData();
}

void OdDbUndoEngine::redo()
{
    if (m_replaying)
        throw OdError(eInvalidContextOfExecution);
    pushCurrent();
    m_markPending = false;
    if (m_redo.empty())
        throw OdError(eUndoOperationIsNotAvailable);
    // Groups that follow come back with the step they follow: those undone
    // last (after an undo back to a mark) follow a step that is still done.
    const auto follows = [this] { return !m_redo.empty() && (m_redo.back().flags & kGroupFollows); };
    while (follows())
        redoNewest();
    if (!m_redo.empty())
        redoNewest();
    while (follows())
        redoNewest();
}

void OdDbUndoEngine::setUndoMark()
{
    if (m_replaying)
        throw OdError(eInvalidContextOfExecution);
    pushCurrent();
    m_markPending = true;
}

bool OdDbUndoEngine::hasUndoMark() const
{
    if (m_markPending)
        return true;
    if (m_undoStore.isNull())
        return false;
    for (OdRxIteratorPtr it = m_undoStore->newIterator(); !it->done(); it->next()) {
        const OdRxObjectPtr element = it->object();
        const auto* record = dynamic_cast<const OdDbUndoControllerRecord*>(element.get());
        if (record && (record->flags() & kGroupAfterMark))
            return true;
    }
    return false;
}

void OdDbUndoEngine::undoBack()
{
    if (m_replaying)
        throw OdError(eInvalidContextOfExecution);
    pushCurrent();
    if (m_markPending) {
        // Nothing happened since the mark: the mark alone is taken back.
        m_markPending = false;
        return;
    }
    if (!undoStore()->hasData())
        throw OdError(eUndoOperationIsNotAvailable);
    m_undoingBlock = true;
    try {
        while (undoStore()->hasData()) {
            if (undoNewest() & kGroupAfterMark)
                break;
        }
    } catch (...) {
        m_undoingBlock = false;
        throw;
    }
    m_undoingBlock = false;
}

void OdDbUndoEngine::clearUndo()
{
    if (m_replaying)
        throw OdError(eInvalidContextOfExecution);
    m_current = Group();
    m_markPending = false;
    if (!m_undoStore.isNull())
        m_undoStore->clearData();
    clearRedo();
}

void OdDbUndoEngine::clearRedo()
{
    m_redo.clear();
    m_redoCost = 0;
}

std::exception_ptr OdDbUndoEngine::replayInto(const Pieces& bytes, std::vector<OdDxfGroupList>* held, Group& inverse)
{
    m_replaying = true;
    m_replayTarget = &inverse;
    m_replayHeld = held;
    std::exception_ptr failure;
    try {
        apply(bytes);
    } catch (...) {
        failure = std::current_exception();
    }
    closeApplicationRecord(inverse);
    m_replaying = false;
    m_replayTarget = nullptr;
    m_replayHeld = nullptr;
    return failure;
}

OdUInt8 OdDbUndoEngine::undoNewest()
{
    OdSmartPtr<PopStream> in = OdRxObjectImpl<PopStream>::createObject();
    const OdUInt8 flags = undoStore()->popData(in.get());
    QByteArray bytes = std::move(in->bytes);
    const qsizetype begin = in->begin;
    in.release();

    Group inverse;
    m_holdLists = true;
    const std::exception_ptr failure =
        replayInto({{bytes.constData() + begin, bytes.size() - begin}}, nullptr, inverse);
    // A shared block goes back to its store alone, which may write the next
    // block into its room.
    bytes = QByteArray();
    m_holdLists = false;
    // What was applied can be taken back even when a record failed.
    keepForRedo(std::move(inverse), flags);
    if (failure)
        std::rethrow_exception(failure);
    return flags;
}

void OdDbUndoEngine::redoNewest()
{
    RedoGroup newest = std::move(m_redo.back());
    m_redo.pop_back();
    m_redoCost -= newest.cost;
    Pieces pieces;
    for (const Bytes::Chunk& chunk : newest.group.data.m_chunks)
        pieces.push_back({chunk.bytes.get(), qsizetype(chunk.used)});

    Group inverse;
    const std::exception_ptr failure = replayInto(pieces, &newest.group.held, inverse);
    if (!inverse.empty()) {
        if (oneStep() && !(newest.flags & kGroupFollows))
            undoStore()->clearData();
        push(undoStore(), inverse, newest.flags);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void OdDbUndoEngine::keepForRedo(Group&& group, OdUInt8 flags)
{
    if (group.empty())
        return;
    const OdUInt64 cost = OdUInt64(group.data.size()) + group.heldBytes + sizeof(RedoGroup);
    if (cost > m_redoBudget) {
        // Redoing what was undone before it would skip this step.
        clearRedo();
        return;
    }
    // The groups undone first are redone last: they go first.
    size_t dropped = 0;
    while (m_redoCost + cost > m_redoBudget && dropped < m_redo.size())
        m_redoCost -= m_redo[dropped++].cost;
    m_redo.erase(m_redo.begin(), m_redo.begin() + qsizetype(dropped));
    RedoGroup kept;
    kept.group = std::move(group);
    kept.group.recorded = HandleSet();
    kept.flags = flags;
    kept.cost = cost;
    m_redo.push_back(std::move(kept));
    m_redoCost += cost;
}

void OdDbUndoEngine::apply(const Pieces& bytes)
{
    // The frames are walked twice, first to count them: a step on a million
    // objects would otherwise copy its list of records to twice its size
    // again and again. Each is listed by where its frame begins: a third of
    // the room its kind, body and size would take, written for every record.
    std::vector<const char*> records;
    for (const bool keep : {false, true}) {
        size_t count = 0;
        for (const Piece& piece : bytes) {
            for (qsizetype at = 0; at < piece.size;) {
                if (piece.size - at < kFrameSize)
                    throw OdError(eFilerError);
                const auto* raw = reinterpret_cast<const unsigned char*>(piece.at + at);
                const OdUInt32 size = OdUInt32(raw[1]) | (OdUInt32(raw[2]) << 8) | (OdUInt32(raw[3]) << 16)
                    | (OdUInt32(raw[4]) << 24);
                if (size > OdUInt64(piece.size - at - kFrameSize))
                    throw OdError(eFilerError);
                if (keep)
                    records.push_back(piece.at + at);
                ++count;
                at += kFrameSize + qsizetype(size);
            }
        }
        if (!keep)
            records.reserve(count);
    }
    // Most records of a step on many objects give their object's list to
    // the inverse.
    if (m_holdLists && m_replayTarget)
        m_replayTarget->held.reserve(m_replayTarget->held.size() + records.size());
    // Every record is applied, newest first; the first failure is reported
    // once the others are done, so the drawing is not left half way.
    std::exception_ptr failure;
    OdDbUndoState::RawReader raw(nullptr, nullptr);
    // Classes are told afresh for each replay.
    std::fill(std::begin(m_knownKinds), std::end(m_knownKinds), KnownKind());
    const Verdicts verdicts = compareAhead(records);
    const size_t count = records.size();
    for (size_t done = 0; done < count; ++done) {
        const size_t at = count - 1 - done;
        if (at >= kRecordsAheadForRecords)
            askForRecord(recordAt(records[at - kRecordsAheadForRecords]));
        if (at >= kRecordsAheadForGroups)
            askForGroups(recordAt(records[at - kRecordsAheadForGroups]));
        if (verdicts.bound) {
            m_aheadBound = verdicts.bound[at];
            m_aheadSame = verdicts.same[at];
        }
        try {
            applyRecord(recordAt(records[at]), raw);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    m_aheadBound = nullptr;
    // Counted once a replay, not with a locked add for each record.
    g_comparedAhead.fetch_add(std::exchange(m_aheadTaken, 0), std::memory_order_relaxed);
    if (failure)
        std::rethrow_exception(failure);
}

void OdDbUndoEngine::applyRecord(const Record& record, OdDbUndoState::RawReader& raw)
{
    raw.reset(record.body, record.body + record.size);
    switch (record.kind) {
    case kObjectState: {
        OdDbObject* object = objectOf(raw.readUInt64());
        OdDbUndoState::ObjectState state = raw.readObject();
        if (object)
            restoreObject(object, std::move(state));
        break;
    }
    case kHeldState: {
        OdDbObject* object = objectOf(raw.readUInt64());
        OdUInt32 index = 0;
        OdDbUndoState::ObjectState state = raw.readHeld(index);
        if (!m_replayHeld || index >= m_replayHeld->size())
            throw OdError(eFilerError);
        state.groups = std::move((*m_replayHeld)[index]);
        if (object)
            restoreObject(object, std::move(state));
        break;
    }
    case kAppended:
        if (OdDbObject* object = objectOf(raw.readUInt64()))
            unappend(object);
        break;
    case kUnappended: {
        OdDbObject* object = objectOf(raw.readUInt64());
        OdDbUndoState::ObjectState state = raw.readObject();
        if (object)
            reappend(object, std::move(state));
        break;
    }
    case kHeader:
        restoreHeader(raw.readHeader());
        break;
    case kApplication: {
        const OdUInt64 handle = raw.readUInt64();
        OdDbObject* object = handle == 0 ? m_db : objectOf(handle);
        if (object)
            replayApplicationRecord(object, record.body + 8, record.size - 8);
        break;
    }
    default:
        throw OdError(eFilerError);
    }
}

// A step on many objects names objects whose records, objects and packed
// groups lie apart in memory, and comparing a state with its object reads
// both lists of groups: each is asked for some records ahead, so that the
// records between are applied while they come. Asking changes nothing.
namespace {

// The handle a record of an object's state names first; 0 for another kind.
OdUInt64 stateHandle(OdUInt8 kind, const char* body, qsizetype size)
{
    if ((kind != kObjectState && kind != kHeldState) || size < qsizetype(sizeof(OdUInt64)))
        return 0;
    OdUInt64 handle = 0;
    std::memcpy(&handle, body, sizeof handle);
    return handle;
}

// The packed groups a record of an object's state keeps the address of;
// null for another kind or form.
const unsigned char* statePacked(OdUInt8 kind, const char* body, qsizetype size)
{
    // The handle, the erased flag, the form, then the address
    // (OdDbUndoState::appendObject).
    constexpr qsizetype kPackedAt = sizeof(OdUInt64) + 2;
    if (kind != kObjectState || size < kPackedAt + qsizetype(sizeof(const unsigned char*))
        || !OdDbUndoState::isPackedForm(OdUInt8(body[sizeof(OdUInt64) + 1])))
        return nullptr;
    const unsigned char* packed = nullptr;
    std::memcpy(&packed, body + kPackedAt, sizeof packed);
    return packed;
}

} // namespace

// Comparing an object's packed groups with those of its state reads both
// where they lie in memory: for a step on many objects most of the replay's
// time on the calling thread. Nothing changes the drawing while the threads
// compare, and packed groups never change once packed: a verdict holds for
// as long as the object stays bound to the groups compared, which the replay
// checks before it takes it (a reactor told of an earlier record may have
// changed the object since).
OdDbUndoEngine::Record OdDbUndoEngine::recordAt(const char* frame)
{
    const auto* raw = reinterpret_cast<const unsigned char*>(frame);
    const OdUInt32 size =
        OdUInt32(raw[1]) | (OdUInt32(raw[2]) << 8) | (OdUInt32(raw[3]) << 16) | (OdUInt32(raw[4]) << 24);
    return {raw[0], frame + kFrameSize, qsizetype(size)};
}

OdDbUndoEngine::Verdicts OdDbUndoEngine::compareAhead(const std::vector<const char*>& records) const
{
    Verdicts verdicts;
    const unsigned cores = odUsableCores();
    if (records.size() < kCompareAheadFrom || cores < 2)
        return verdicts;
    // Not cleared first: each thread sets every verdict of its share, so
    // that the room is first touched, and its pages cleared, on the threads.
    // A byte each for whether the groups were the same, as no two threads
    // may share a word.
    verdicts.bound.reset(new const unsigned char*[records.size()]);
    verdicts.same.reset(new unsigned char[records.size()]);
    const unsigned char** const bounds = verdicts.bound.get();
    unsigned char* const same = verdicts.same.get();
    const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(m_db);
    const unsigned threads = std::min<unsigned>(std::min(cores, kCompareAheadThreads),
                                                unsigned(records.size() / 1024 + 1));
    const auto work = [&](unsigned part) {
        const size_t begin = records.size() * part / threads;
        const size_t end = records.size() * (part + 1) / threads;
        for (size_t at = begin; at < end; ++at) {
            bounds[at] = nullptr;
            same[at] = 0;
            const Record record = recordAt(records[at]);
            const unsigned char* packed = statePacked(record.kind, record.body, record.size);
            if (!packed)
                continue;
            const OdDbStub* stub = impl->findStub(stateHandle(record.kind, record.body, record.size));
            const unsigned char* bound = stub && stub->m_pDb ? stub->m_packedGroups : nullptr;
            if (!bound)
                continue;
            try {
                same[at] = bound == packed || impl->m_packedGroups.samePacked(bound, packed);
                bounds[at] = bound;
            } catch (...) {
                // Left to the calling thread, which reports it.
            }
        }
    };
    odRunInParts(threads, work);
    return verdicts;
}

void OdDbUndoEngine::askForRecord(const Record& record) const
{
    if (const OdUInt64 handle = stateHandle(record.kind, record.body, record.size))
        if (const OdDbStub* stub = OdDbDatabaseImpl::get(m_db)->findStub(handle))
            __builtin_prefetch(stub);
}

void OdDbUndoEngine::askForGroups(const Record& record) const
{
    const OdUInt64 handle = stateHandle(record.kind, record.body, record.size);
    const OdDbStub* stub = handle ? OdDbDatabaseImpl::get(m_db)->findStub(handle) : nullptr;
    if (!stub)
        return;
    if (const OdDbObject* object = stub->madeObject())
        __builtin_prefetch(object);
    if (stub->m_pDb && stub->m_packedGroups)
        __builtin_prefetch(stub->m_packedGroups);
    if (const unsigned char* packed = statePacked(record.kind, record.body, record.size))
        __builtin_prefetch(packed);
}

OdDbObject* OdDbUndoEngine::objectOf(OdUInt64 handle) const
{
    const OdDbStub* stub = OdDbDatabaseImpl::get(m_db)->findStub(handle);
    return stub ? stub->object() : nullptr;
}

bool OdDbUndoEngine::hasGroupsOf(OdDbObject* object, const OdDbUndoState::ObjectState& state)
{
    const OdDbStub* stub = object->stub();
    const unsigned char* bound = stub && stub->m_pDb ? stub->m_packedGroups : nullptr;
    if (state.packed && bound == state.packed)
        return true;
    bool same = false;
    if (state.packed && bound) {
        // Both packed (a transform repacks): compared group by group in
        // place, up to the first that differs (a moved entity's first point),
        // without making either list.
        if (bound == m_aheadBound) {
            // Compared on a thread before the replay began (see apply).
            same = m_aheadSame && object->leadingHandleCode() == state.leadingHandleCode;
            ++m_aheadTaken;
        } else {
            same = object->leadingHandleCode() == state.leadingHandleCode
                && OdDbDatabaseImpl::get(m_db)->m_packedGroups.samePacked(bound, state.packed);
        }
    } else if (state.packed) {
        const OdDxfGroupList& groups = object->groups();
        same = odDbBorrowPackedGroups(m_db, state.packed) == groups
            && object->leadingHandleCode() == state.leadingHandleCode;
    } else if (bound) {
        // Compared without unpacking them into the object.
        same = odDbBorrowPackedGroups(m_db, bound) == state.groups;
    } else {
        same = object->groups() == state.groups;
    }
    return same && (!state.withHandleCode || object->leadingHandleCode() == state.leadingHandleCode);
}

void OdDbUndoEngine::replaceGroups(OdDbObject* object, OdDbUndoState::ObjectState& state, Group* keeper)
{
    OdDxfGroupList taken;
    const bool erased = object->isErased();
    const int leadingHandleCode = keeper ? object->leadingHandleCode() : 0;
    // An object not open for write goes back to its packed groups and gives
    // up its own list, as it was before the step, without unpacking them
    // (one open for read, as a selection keeps it, unpacks them again when
    // next read).
    const OdDb::OpenMode mode = object->openMode();
    if (state.packed && (mode == OdDb::kNotOpen || mode == OdDb::kForRead)) {
        OdDbObjectAccess::rebindPackedGroups(object, state.packed, state.leadingHandleCode, keeper ? &taken : nullptr);
    } else {
        if (keeper)
            taken = OdDbObjectAccess::takeGroups(object);
        if (state.packed) {
            OdDxfGroupList groups;
            OdDbDatabaseImpl::get(m_db)->m_packedGroups.unpack(state.packed, groups);
            object->setGroups(std::move(groups), state.leadingHandleCode);
        } else if (state.withHandleCode) {
            object->setGroups(std::move(state.groups), state.leadingHandleCode);
        } else {
            object->setGroups(std::move(state.groups));
        }
    }
    if (!keeper)
        return;
    m_body.clear();
    putHandle(m_body, object->getDbHandle().value());
    OdDbUndoState::appendHeld(m_body, erased, leadingHandleCode, OdUInt32(keeper->held.size()));
    keeper->heldBytes += heldCost(taken);
    keeper->held.push_back(std::move(taken));
    appendRecord(*keeper, kHeldState);
}

bool OdDbUndoEngine::putGroupsBack(OdDbObject* object, OdDbUndoState::ObjectState& state)
{
    if (hasGroupsOf(object, state))
        return false;
    replaceGroups(object, state, nullptr);
    return true;
}

void OdDbUndoEngine::restoreObject(OdDbObject* object, OdDbUndoState::ObjectState state)
{
    const bool groupsChanged = !hasGroupsOf(object, state);
    const OdDb::OpenMode mode = object->openMode();
    const OdDbStub* stub = object->stub();
    if (!groupsChanged && state.packed && stub && stub->m_packedGroups != state.packed
        && (mode == OdDb::kNotOpen || mode == OdDb::kForRead)) {
        // Unchanged (an entity erased and brought back): it gives up its own
        // list for the packed groups again, which also makes the record of
        // its state a few bytes.
        OdDbObjectAccess::setPackedGroups(object, state.packed, state.leadingHandleCode);
    }
    // Undo hands a list that is being replaced to the redo group as it is;
    // an object bound to packed groups records their address, one open for
    // write keeps its list.
    Group* keeper = nullptr;
    if (recording()) {
        Group& group = target();
        if (group.recorded.insert(object->getDbHandle().value())) {
            if (m_holdLists && groupsChanged && stub && !stub->m_packedGroups && mode != OdDb::kForWrite)
                keeper = &group;
            else
                appendStateRecord(group, kObjectState, object);
        }
    }
    const bool erasedChanged = object->isErased() != state.erased;
    UndoingScope undoing(object);
    if (groupsChanged)
        replaceGroups(object, state, keeper);
    if (!groupsChanged && !erasedChanged)
        return;
    if (erasedChanged)
        OdDbObjectAccess::setErased(object, state.erased);
    if (groupsChanged) {
        tellTransientReactors(object, [&](OdDbObjectReactor* r) { r->modifyUndone(object); });
        OdDbObjectAccess::notifyModified(object);
    }
    invalidateOwnerIndex(object);
}

// A symbol table indexes its records by name and skips erased ones; a
// record that comes and goes by undo must be looked up afresh.
void OdDbUndoEngine::invalidateOwnerIndex(OdDbObject* object)
{
    // A step on a million entities names a few classes again and again:
    // whether each is a table record's is kept for the replay instead of
    // walking its parents for every object.
    const OdRxClass* kind = object->isA();
    bool record = false;
    size_t at = 0;
    while (at < kKnownKinds && m_knownKinds[at].kind && m_knownKinds[at].kind != kind)
        ++at;
    if (at < kKnownKinds && m_knownKinds[at].kind == kind) {
        record = m_knownKinds[at].record;
    } else {
        record = kind && kind->isDerivedFrom(OdDbSymbolTableRecord::desc());
        // The first few classes met are kept; more are rare.
        if (at < kKnownKinds)
            m_knownKinds[at] = {kind, record};
    }
    if (record)
        if (OdDbSymbolTable* table = OdDbSymbolTable::tableOf(object))
            table->invalidateIndex();
}

void OdDbUndoEngine::unappend(OdDbObject* object)
{
    if (recording()) {
        Group& group = target();
        group.recorded.insert(object->getDbHandle().value());
        appendStateRecord(group, kUnappended, object);
    }
    UndoingScope undoing(object);
    // The object stays in its containers; erased, they skip it.
    object->stub()->m_flags |= OdDbStub::kErased;
    tellTransientReactors(object, [&](OdDbObjectReactor* r) { r->unappended(object); });
    OdDbDatabaseImpl::get(m_db)->fireObjectUnAppended(m_db, object);
    invalidateOwnerIndex(object);
}

void OdDbUndoEngine::reappend(OdDbObject* object, OdDbUndoState::ObjectState state)
{
    if (recording()) {
        Group& group = target();
        const OdUInt64 handle = object->getDbHandle().value();
        group.recorded.insert(handle);
        m_body.clear();
        putHandle(m_body, handle);
        appendRecord(group, kAppended);
    }
    UndoingScope undoing(object);
    putGroupsBack(object, state);
    if (state.erased)
        object->stub()->m_flags |= OdDbStub::kErased;
    else
        object->stub()->m_flags &= ~OdUInt32(OdDbStub::kErased);
    tellTransientReactors(object, [&](OdDbObjectReactor* r) { r->reappended(object); });
    OdDbDatabaseImpl::get(m_db)->fireObjectReAppended(m_db, object);
    invalidateOwnerIndex(object);
}

void OdDbUndoEngine::restoreHeader(OdDbUndoState::HeaderList header)
{
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::get(m_db);
    recordHeader();

    // The variables whose value (or presence) differs hear of the change.
    QHash<QString, const OdDxfGroupList*> before;
    QHash<QString, const OdDxfGroupList*> after;
    for (const OdDbDatabaseImpl::HeaderVar& var : impl->m_header)
        before.insert(var.name, &var.groups);
    for (const OdDbDatabaseImpl::HeaderVar& var : header)
        after.insert(var.name, &var.groups);
    struct Change
    {
        int id;
        OdString name;
    };
    std::vector<Change> changes;
    auto note = [&](const QString& dxfName) {
        const OdDxfGroupList* b = before.value(dxfName, nullptr);
        const OdDxfGroupList* a = after.value(dxfName, nullptr);
        if (b && a && *b == *a)
            return;
        const int id = OdDbHv::idForDxfName(dxfName);
        changes.push_back({id, OdString(plainName(dxfName, id))});
    };
    for (const OdDbDatabaseImpl::HeaderVar& var : impl->m_header)
        note(var.name);
    for (const OdDbDatabaseImpl::HeaderVar& var : header)
        if (!before.contains(var.name))
            note(var.name);

    for (const Change& c : changes) {
        impl->fire([&](OdDbDatabaseReactor* r) {
            r->headerSysVarWillChange(m_db, c.name);
            if (c.id >= 0)
                (r->*kWillChange[c.id])(m_db);
        });
        odedFireSysVarWillChange(m_db, c.name);
    }
    impl->m_header = std::move(header);
    impl->rebuildHeaderIndex();
    for (const Change& c : changes) {
        impl->fire([&](OdDbDatabaseReactor* r) {
            r->headerSysVarChanged(m_db, c.name);
            if (c.id >= 0)
                (r->*kChanged[c.id])(m_db);
        });
        odedFireSysVarChanged(m_db, c.name);
    }
}

void OdDbUndoEngine::replayApplicationRecord(OdDbObject* object, const char* body, qsizetype size)
{
    // The handler reads from a filer over its own record only: it cannot
    // read into the next one, and what it leaves unread is skipped. It only
    // reads.
    OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(const_cast<char*>(body), OdUInt64(size));
    OdDbMemoryDwgFilerPtr in = filerOver(stream.get(), m_db);
    // Only compared, never followed: a class the object is not of means the
    // record is not this object's.
    OdRxClass* objectClass = static_cast<OdRxClass*>(const_cast<void*>(in->rdAddress()));
    if (!object->isA()->isDerivedFrom(objectClass))
        throw OdError(eWrongObjectType);
    OdDbObjectPtr opened;
    if (object != m_db)
        opened = object->objectId().safeOpenObject(OdDb::kForWrite, true);
    UndoingScope undoing(object);
    object->applyPartialUndo(in.get(), objectClass);
}

size_t odDbUndoComparisonsMadeAhead()
{
    return g_comparedAhead.load(std::memory_order_relaxed);
}

OdUInt32 odDbUndoBudgetFor(OdUInt64 physicalBytes)
{
    const OdUInt64 share = physicalBytes / kOdDbUndoMemoryShare;
    return OdUInt32(std::clamp<OdUInt64>(share, kOdDbUndoLeastBudget, kOdDbUndoLargestBudget));
}

OdUInt32 odDbMachineUndoBudget()
{
    static const OdUInt32 budget = [] {
        OdUInt64 physical = 0;
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            physical = OdUInt64(pages) * OdUInt64(pageSize);
        return odDbUndoBudgetFor(physical);
    }();
    return budget;
}
