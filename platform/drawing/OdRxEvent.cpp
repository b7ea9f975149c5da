/*
 * Passes database and file events on to registered reactors. The reactor base class has empty
 * handlers, so a subclass overrides just the events it wants. The event source keeps a list of
 * reactors, without duplicates and guarded by one mutex; its Fire methods wrap their arguments in
 * a lambda that calls the matching handler, and give that to fanOut. Clients obtain the shared
 * source from odrxEvent, which finds it in the system registry.
 */
#include "drawing/OdRxEvent.h"

#include "drawing/OdRxClass.h"
#include "drawing/OdRxDictionary.h"

#include <algorithm>

ODRX_DEFINE_ABSTRACT_MEMBERS(OdRxEventReactor, OdRxObject)
ODRX_DEFINE_ABSTRACT_MEMBERS(OdRxEvent, OdRxObject)
ODRX_DEFINE_MEMBERS(OdRxEventImpl, OdRxEvent)

void OdRxEventReactor::dwgFileOpened(OdDbDatabase*, const OdString&) {}
void OdRxEventReactor::initialDwgFileOpenComplete(OdDbDatabase*) {}
void OdRxEventReactor::databaseConstructed(OdDbDatabase*) {}
void OdRxEventReactor::databaseToBeDestroyed(OdDbDatabase*) {}
void OdRxEventReactor::beginDwgOpen(const OdString&) {}
void OdRxEventReactor::endDwgOpen(const OdString&, OdDbDatabase*) {}
void OdRxEventReactor::beginClose(OdDbDatabase*) {}
void OdRxEventReactor::beginSave(OdDbDatabase*, const OdString&) {}
void OdRxEventReactor::saveComplete(OdDbDatabase*, const OdString&) {}
void OdRxEventReactor::abortSave(OdDbDatabase*) {}
void OdRxEventReactor::beginDxfIn(OdDbDatabase*) {}
void OdRxEventReactor::abortDxfIn(OdDbDatabase*) {}
void OdRxEventReactor::dxfInComplete(OdDbDatabase*) {}
void OdRxEventReactor::beginInsert(OdDbDatabase*, const OdString&, OdDbDatabase*) {}
void OdRxEventReactor::abortInsert(OdDbDatabase*) {}
void OdRxEventReactor::endInsert(OdDbDatabase*) {}
void OdRxEventReactor::beginWblock(OdDbDatabase*, OdDbDatabase*) {}
void OdRxEventReactor::abortWblock(OdDbDatabase*) {}
void OdRxEventReactor::endWblock(OdDbDatabase*) {}
void OdRxEventReactor::beginDeepClone(OdDbDatabase*, OdDbIdMapping&) {}
void OdRxEventReactor::abortDeepClone(OdDbIdMapping&) {}
void OdRxEventReactor::endDeepClone(OdDbIdMapping&) {}
void OdRxEventReactor::beginAttach(OdDbDatabase*, const OdString&, OdDbDatabase*) {}
void OdRxEventReactor::otherAttach(OdDbDatabase*, OdDbDatabase*) {}
void OdRxEventReactor::abortAttach(OdDbDatabase*) {}
void OdRxEventReactor::endAttach(OdDbDatabase*) {}
void OdRxEventReactor::redirected(const OdDbObjectId&, const OdDbObjectId&) {}

OdRxEventImpl::OdRxEventImpl() = default;
OdRxEventImpl::~OdRxEventImpl() = default;

// Adding a reactor twice has no further effect, so a single removeReactor undoes any number of
// adds. The list holds a reference, which keeps the reactor alive while it is listed.
void OdRxEventImpl::addReactor(OdRxEventReactor* reactor)
{
    if (!reactor)
        return;
    QMutexLocker lock(&m_mutex);
    if (!isListed(reactor))
        m_reactors.emplace_back(reactor);
}

void OdRxEventImpl::removeReactor(OdRxEventReactor* reactor)
{
    // The reference is dropped outside the lock: releasing the last one may
    // run the reactor's destructor, which may come back to this source.
    OdRxEventReactorPtr removed;
    {
        QMutexLocker lock(&m_mutex);
        // Matched by address; a null or unlisted reactor finds nothing and leaves the list as it
        // is.
        auto found = std::find_if(m_reactors.begin(), m_reactors.end(),
                                  [reactor](const OdRxEventReactorPtr& r) { return r.get() == reactor; });
        if (found == m_reactors.end())
            return;
        // This copy keeps the reactor alive through the erase. As removed is declared outside the
        // block, it is destroyed only after the lock has been given up.
        removed = *found;
        m_reactors.erase(found);
    }
}

// Merges instead of replacing: a list of A, B that copies from a source with B, C becomes A, B, C.
// A null source, one of another type or the object itself changes nothing.
void OdRxEventImpl::copyFrom(const OdRxObject* source)
{
    const auto* other = dynamic_cast<const OdRxEventImpl*>(source);
    if (!other || other == this)
        return;
    // Taken before this object's own lock, so the two mutexes are not held together here and two
    // sources copying from each other cannot deadlock.
    const std::vector<OdRxEventReactorPtr> taken = other->reactors();
    QMutexLocker lock(&m_mutex);
    for (const OdRxEventReactorPtr& reactor : taken) {
        if (!isListed(reactor.get()))
            m_reactors.push_back(reactor);
    }
}

// The copy holds its own references, so its reactors stay alive even when they are removed from
// the list while a caller walks it.
std::vector<OdRxEventReactorPtr> OdRxEventImpl::reactors() const
{
    QMutexLocker lock(&m_mutex);
    return m_reactors;
}

// The answer can be out of date as soon as the lock is released; addReactor therefore checks and
// inserts under one lock instead of calling this.
bool OdRxEventImpl::hasReactor(const OdRxEventReactor* reactor) const
{
    QMutexLocker lock(&m_mutex);
    return isListed(reactor);
}

// Takes no lock itself: callers must hold m_mutex, as addReactor, copyFrom and hasReactor do.
bool OdRxEventImpl::isListed(const OdRxEventReactor* reactor) const
{
    return std::any_of(m_reactors.begin(), m_reactors.end(),
                       [reactor](const OdRxEventReactorPtr& r) { return r.get() == reactor; });
}

// The lambda captures its arguments by reference, here and in the other Fire methods, so it is
// valid only during the fanOut call and must not be stored or queued.
void OdRxEventImpl::FireDwgFileOpened(OdDbDatabase* database, const OdString& fileName)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->dwgFileOpened(database, fileName); });
}

void OdRxEventImpl::FireInitialDwgFileOpenComplete(OdDbDatabase* database)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->initialDwgFileOpenComplete(database); });
}

void OdRxEventImpl::FireDatabaseConstructed(OdDbDatabase* database)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->databaseConstructed(database); });
}

void OdRxEventImpl::FireDatabaseToBeDestroyed(OdDbDatabase* database)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->databaseToBeDestroyed(database); });
}

// No database is passed here, so a reactor can pair this event with endDwgOpen only by the file
// name.
void OdRxEventImpl::FireBeginDwgOpen(const OdString& fileName)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->beginDwgOpen(fileName); });
}

// The file name comes first and the database second, the reverse of FireDwgFileOpened.
void OdRxEventImpl::FireEndDwgOpen(const OdString& fileName, OdDbDatabase* database)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->endDwgOpen(fileName, database); });
}

void OdRxEventImpl::FireBeginClose(OdDbDatabase* database)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->beginClose(database); });
}

void OdRxEventImpl::FireBeginSave(OdDbDatabase* database, const OdString& intendedName)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->beginSave(database, intendedName); });
}

// The name is passed separately from the intendedName of beginSave, so a reactor should not assume
// that they match; the database ties the two events together.
void OdRxEventImpl::FireSaveComplete(OdDbDatabase* database, const OdString& actualName)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->saveComplete(database, actualName); });
}

void OdRxEventImpl::FireAbortSave(OdDbDatabase* database)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->abortSave(database); });
}

void OdRxEventImpl::FireBeginDxfIn(OdDbDatabase* database)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->beginDxfIn(database); });
}

void OdRxEventImpl::FireAbortDxfIn(OdDbDatabase* database)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->abortDxfIn(database); });
}

void OdRxEventImpl::FireDxfInComplete(OdDbDatabase* database)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->dxfInComplete(database); });
}

// The target comes first and the source last. The abort and end events carry only the target.
void OdRxEventImpl::FireBeginInsert(OdDbDatabase* to, const OdString& blockName, OdDbDatabase* from)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->beginInsert(to, blockName, from); });
}

void OdRxEventImpl::FireAbortInsert(OdDbDatabase* to)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->abortInsert(to); });
}

void OdRxEventImpl::FireEndInsert(OdDbDatabase* to)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->endInsert(to); });
}

// As with insertion, only the target comes back in the abort and end events.
void OdRxEventImpl::FireBeginWblock(OdDbDatabase* to, OdDbDatabase* from)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->beginWblock(to, from); });
}

void OdRxEventImpl::FireAbortWblock(OdDbDatabase* to)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->abortWblock(to); });
}

void OdRxEventImpl::FireEndWblock(OdDbDatabase* to)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->endWblock(to); });
}

// The mapping goes to the reactors by non-const reference, so changes made by one are visible to
// those called after it.
void OdRxEventImpl::FireBeginDeepClone(OdDbDatabase* to, OdDbIdMapping& idMap)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->beginDeepClone(to, idMap); });
}

// The mapping is the only argument here and in endDeepClone, so it is what links either event to
// its beginDeepClone.
void OdRxEventImpl::FireAbortDeepClone(OdDbIdMapping& idMap)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->abortDeepClone(idMap); });
}

void OdRxEventImpl::FireEndDeepClone(OdDbIdMapping& idMap)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->endDeepClone(idMap); });
}

void OdRxEventImpl::FireBeginAttach(OdDbDatabase* to, const OdString& fileName, OdDbDatabase* from)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->beginAttach(to, fileName, from); });
}

void OdRxEventImpl::FireOtherAttach(OdDbDatabase* to, OdDbDatabase* from)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->otherAttach(to, from); });
}

// Carries the source database, whereas endAttach carries the target; a reactor that follows an
// attachment from beginAttach to either outcome has to remember both.
void OdRxEventImpl::FireAbortAttach(OdDbDatabase* from)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->abortAttach(from); });
}

void OdRxEventImpl::FireEndAttach(OdDbDatabase* to)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->endAttach(to); });
}

// The new id comes first, then the old one; both have the same type, so the compiler does not
// catch a swap.
void OdRxEventImpl::FireRedirected(const OdDbObjectId& newId, const OdDbObjectId& oldId)
{
    fanOut<OdRxEventReactor>([&](OdRxEventReactor* r) { r->redirected(newId, oldId); });
}

OdRxEventPtr odrxEvent()
{
    // Looked up on each call and not cached, so the result follows what the registry holds under
    // the key at that time. getAt gives null when there is no such entry.
    OdRxDictionaryPtr registry = odrxSysRegistry();
    if (registry.isNull())
        return OdRxEventPtr();
    return OdRxEventPtr(registry->getAt(u"OdRxEvent"));
}
