#include "drawing/OdDbUndoEngine.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbHeaderVars.h"
#include "drawing/OdDbHostAppServices.h"
#include "drawing/OdDbObjectExtra.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbUndoMemoryController.h"
#include "drawing/OdEditor.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"
#include "drawing/OdRxObjectImpl.h"

#include <QHash>

namespace {

enum RecordKind : OdUInt8 {
    kObjectState = 1, // handle, erased flag, groups: put the object back so
    kAppended = 2,    // handle: take the append back
    kUnappended = 3,  // handle, erased flag, groups: bring the object back so
    kHeader = 4,      // the header list: put it back
    kApplication = 5  // handle (0: the database), then the application's bytes
};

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

// A symbol table indexes its records by name and skips erased ones; a
// record that comes and goes by undo must be looked up afresh.
void invalidateOwnerIndex(OdDbObject* object)
{
    if (object->isKindOf(OdDbSymbolTableRecord::desc()))
        if (OdDbSymbolTable* table = OdDbSymbolTable::tableOf(object))
            table->invalidateIndex();
}

OdDbMemoryDwgFilerPtr filerOver(OdStreamBuf* stream, OdDbDatabase* db)
{
    OdDbMemoryDwgFilerPtr filer = OdDbMemoryDwgFiler::createObject();
    filer->setStream(stream);
    filer->setFilerType(OdDbFiler::kUndoFiler);
    filer->setDatabase(db);
    return filer;
}

void writeFrame(OdMemoryStream* data, OdUInt8 kind, const QByteArray& body)
{
    OdDbMemoryDwgFilerPtr out = filerOver(data, nullptr);
    data->seek(0, OdDb::kSeekFromEnd);
    out->wrUInt8(kind);
    out->wrInt32(OdInt32(body.size()));
    out->wrBytes(body.constData(), OdUInt32(body.size()));
}

QString plainName(const QString& dxfName, int id)
{
    if (id >= 0)
        return QString::fromLatin1(OdDbHv::desc(id).name);
    return dxfName.startsWith(QLatin1Char('$')) ? dxfName.mid(1) : dxfName;
}

} // namespace

// ---- groups ----

OdDbUndoEngine::Group::Group() : data(OdMemoryStream::createNew()) {}

bool OdDbUndoEngine::Group::empty() const
{
    return qsizetype(data->length()) <= head && !(recordOpen && recordData->length() > 0);
}

// ---- construction ----

OdDbUndoEngine::OdDbUndoEngine(OdDbDatabase* db)
    : m_db(db), m_filer(OdRxObjectImpl<OdDbUndoFiler>::createObject(this))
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

OdDbUndoController* OdDbUndoEngine::redoStore()
{
    if (m_redoStore.isNull())
        m_redoStore = OdDbUndoMemoryController::createObject();
    return m_redoStore.get();
}

// ---- recording ----

bool OdDbUndoEngine::recording() const
{
    return m_started && !m_db->isUndoRecordingDisabled();
}

void OdDbUndoEngine::afterWrite()
{
    // A new change outside replay makes the undone ones unreachable.
    if (!m_replaying && !m_redoStore.isNull() && m_redoStore->hasData())
        m_redoStore->clearData();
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
    m_current.head = qsizetype(m_current.data->length());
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
    QByteArray bytes = current.data->bytes();
    Group discarded;
    if (const std::exception_ptr failure = replayInto(bytes, discarded))
        std::rethrow_exception(failure);
    return true;
}

void OdDbUndoEngine::recordObject(OdDbObject* object)
{
    if (!recording() || !object || object->database() != m_db)
        return;
    Group& group = target();
    const OdUInt64 handle = object->getDbHandle().value();
    if (!group.recorded.insert(handle).second)
        return;
    OdDbMemoryDwgFilerPtr body = filerOver(nullptr, m_db);
    body->wrInt64(OdInt64(handle));
    if (object->isNewObject()) {
        appendRecord(group, kAppended, body->bytes());
    } else {
        OdDbUndoState::writeObject(*body, object);
        appendRecord(group, kObjectState, body->bytes());
    }
}

void OdDbUndoEngine::recordHeader()
{
    if (!recording())
        return;
    Group& group = target();
    if (!group.recorded.insert(kHeaderKey).second)
        return;
    OdDbMemoryDwgFilerPtr body = filerOver(nullptr, m_db);
    OdDbUndoState::writeHeader(*body, OdDbDatabaseImpl::get(m_db)->m_header);
    appendRecord(group, kHeader, body->bytes());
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
    OdDbMemoryDwgFilerPtr body = filerOver(nullptr, m_db);
    body->wrInt64(OdInt64(group.recordOwner));
    body->wrBytes(data->bytes().constData(), OdUInt32(data->bytes().size()));
    writeFrame(group.data.get(), kApplication, body->bytes());
}

void OdDbUndoEngine::appendRecord(Group& group, OdUInt8 kind, const QByteArray& body)
{
    // Records keep the order of the changes: an application record being
    // written ends here.
    closeApplicationRecord(group);
    writeFrame(group.data.get(), kind, body);
    afterWrite();
}

void OdDbUndoEngine::pushCurrent()
{
    closeApplicationRecord(m_current);
    if (!m_current.empty()) {
        const OdUInt8 flags = m_markPending ? kGroupAfterMark : 0;
        m_markPending = false;
        push(undoStore(), m_current, flags);
    }
    m_current = Group();
}

void OdDbUndoEngine::push(OdDbUndoController* store, Group& group, OdUInt8 flags)
{
    group.data->seek(0, OdDb::kSeekFromStart);
    store->pushData(group.data.get(), OdUInt32(group.data->length()), flags);
}

// ---- replay ----

bool OdDbUndoEngine::hasUndo() const
{
    return !m_current.empty() || (!m_undoStore.isNull() && m_undoStore->hasData());
}

bool OdDbUndoEngine::hasRedo() const
{
    return !m_redoStore.isNull() && m_redoStore->hasData();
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
    replayNewest(undoStore(), redoStore());
}

void OdDbUndoEngine::redo()
{
    if (m_replaying)
        throw OdError(eInvalidContextOfExecution);
    pushCurrent();
    m_markPending = false;
    if (!redoStore()->hasData())
        throw OdError(eUndoOperationIsNotAvailable);
    replayNewest(redoStore(), undoStore());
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
            if (replayNewest(undoStore(), redoStore()) & kGroupAfterMark)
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
    if (!m_redoStore.isNull())
        m_redoStore->clearData();
}

std::exception_ptr OdDbUndoEngine::replayInto(QByteArray& bytes, Group& inverse)
{
    m_replaying = true;
    m_replayTarget = &inverse;
    std::exception_ptr failure;
    try {
        apply(bytes);
    } catch (...) {
        failure = std::current_exception();
    }
    closeApplicationRecord(inverse);
    m_replaying = false;
    m_replayTarget = nullptr;
    return failure;
}

OdUInt8 OdDbUndoEngine::replayNewest(OdDbUndoController* from, OdDbUndoController* to)
{
    OdMemoryStreamPtr in = OdMemoryStream::createNew();
    const OdUInt8 flags = from->popData(in.get());
    QByteArray bytes = in->bytes();
    in.release();

    Group inverse;
    const std::exception_ptr failure = replayInto(bytes, inverse);
    // What was applied can be taken back even when a record failed.
    if (!inverse.empty())
        push(to, inverse, flags);
    if (failure)
        std::rethrow_exception(failure);
    return flags;
}

void OdDbUndoEngine::apply(QByteArray& bytes)
{
    std::vector<Record> records;
    for (qsizetype at = 0; at < bytes.size();) {
        if (bytes.size() - at < kFrameSize)
            throw OdError(eFilerError);
        const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
        const OdUInt32 size = OdUInt32(raw[1]) | (OdUInt32(raw[2]) << 8) | (OdUInt32(raw[3]) << 16)
            | (OdUInt32(raw[4]) << 24);
        if (size > OdUInt64(bytes.size() - at - kFrameSize))
            throw OdError(eFilerError);
        records.push_back({raw[0], at + kFrameSize, qsizetype(size)});
        at += kFrameSize + qsizetype(size);
    }
    // Every record is applied, newest first; the first failure is reported
    // once the others are done, so the drawing is not left half way.
    std::exception_ptr failure;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        try {
            applyRecord(bytes, *it);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void OdDbUndoEngine::applyRecord(QByteArray& bytes, const Record& record)
{
    OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(bytes.data() + record.body, OdUInt64(record.size));
    OdDbMemoryDwgFilerPtr in = filerOver(stream.get(), m_db);
    switch (record.kind) {
    case kObjectState: {
        OdDbObject* object = objectOf(OdUInt64(in->rdInt64()));
        OdDbUndoState::ObjectState state = OdDbUndoState::readObject(*in);
        if (object)
            restoreObject(object, std::move(state));
        break;
    }
    case kAppended:
        if (OdDbObject* object = objectOf(OdUInt64(in->rdInt64())))
            unappend(object);
        break;
    case kUnappended: {
        OdDbObject* object = objectOf(OdUInt64(in->rdInt64()));
        OdDbUndoState::ObjectState state = OdDbUndoState::readObject(*in);
        if (object)
            reappend(object, std::move(state));
        break;
    }
    case kHeader:
        restoreHeader(OdDbUndoState::readHeader(*in));
        break;
    case kApplication: {
        const OdUInt64 handle = OdUInt64(in->rdInt64());
        OdDbObject* object = handle == 0 ? m_db : objectOf(handle);
        if (object)
            replayApplicationRecord(object, bytes, record.body + 8, record.size - 8);
        break;
    }
    default:
        throw OdError(eFilerError);
    }
}

OdDbObject* OdDbUndoEngine::objectOf(OdUInt64 handle) const
{
    const OdDbStub* stub = OdDbDatabaseImpl::get(m_db)->findStub(handle);
    return stub ? stub->m_pObject : nullptr;
}

void OdDbUndoEngine::recordStateForInverse(OdDbObject* object)
{
    if (!recording())
        return;
    Group& group = target();
    const OdUInt64 handle = object->getDbHandle().value();
    if (!group.recorded.insert(handle).second)
        return;
    OdDbMemoryDwgFilerPtr body = filerOver(nullptr, m_db);
    body->wrInt64(OdInt64(handle));
    OdDbUndoState::writeObject(*body, object);
    appendRecord(group, kObjectState, body->bytes());
}

void OdDbUndoEngine::restoreObject(OdDbObject* object, OdDbUndoState::ObjectState state)
{
    recordStateForInverse(object);
    const bool groupsChanged = object->groups() != state.groups;
    const bool erasedChanged = object->isErased() != state.erased;
    if (!groupsChanged && !erasedChanged)
        return;
    UndoingScope undoing(object);
    if (groupsChanged)
        object->setGroups(std::move(state.groups));
    if (erasedChanged)
        OdDbObjectAccess::setErased(object, state.erased);
    if (groupsChanged) {
        tellTransientReactors(object, [&](OdDbObjectReactor* r) { r->modifyUndone(object); });
        OdDbObjectAccess::notifyModified(object);
    }
    invalidateOwnerIndex(object);
}

void OdDbUndoEngine::unappend(OdDbObject* object)
{
    if (recording()) {
        Group& group = target();
        const OdUInt64 handle = object->getDbHandle().value();
        group.recorded.insert(handle);
        OdDbMemoryDwgFilerPtr body = filerOver(nullptr, m_db);
        body->wrInt64(OdInt64(handle));
        OdDbUndoState::writeObject(*body, object);
        appendRecord(group, kUnappended, body->bytes());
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
        OdDbMemoryDwgFilerPtr body = filerOver(nullptr, m_db);
        body->wrInt64(OdInt64(handle));
        appendRecord(group, kAppended, body->bytes());
    }
    UndoingScope undoing(object);
    if (object->groups() != state.groups)
        object->setGroups(std::move(state.groups));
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

void OdDbUndoEngine::replayApplicationRecord(OdDbObject* object, QByteArray& bytes, qsizetype begin, qsizetype size)
{
    // The handler reads from a filer over its own record only: it cannot
    // read into the next one, and what it leaves unread is skipped.
    OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(bytes.data() + begin, OdUInt64(size));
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
