#pragma once

// Application-wide drawing events: the reactor base that hears them, the event
// source interface, and OdRxEventImpl, the source that keeps the reactors and
// fans every event out to them.
//
// Fan-out rule, shared by every Fire operation: under the source's recursive
// lock, take a snapshot of the reactor list that holds a reference to each
// reactor; call each reactor of the snapshot in order, but only if it is still
// registered when its turn comes. So a reactor may remove itself or others
// during a notification (those removed are not called any more), one added
// during a notification is first called at the next one, and a reactor may fire
// nested events (the lock is recursive). An exception thrown by a reactor
// leaves the fan-out; the lock and the snapshot are released on the way out.

#include "drawing/OdRxObject.h"
#include "drawing/OdString.h"

#include <QRecursiveMutex>

#include <vector>

class OdDbDatabase;
class OdDbIdMapping;
class OdDbObjectId;

// Hears the events of the drawing library as a whole: drawings made, opened,
// saved, closed, attached as references and cloned between. Every operation
// does nothing by default.
class OdRxEventReactor : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdRxEventReactor);

public:
    virtual void dwgFileOpened(OdDbDatabase* database, const OdString& fileName);
    virtual void initialDwgFileOpenComplete(OdDbDatabase* database);
    virtual void databaseConstructed(OdDbDatabase* database);
    virtual void databaseToBeDestroyed(OdDbDatabase* database);

    virtual void beginDwgOpen(const OdString& fileName);
    virtual void endDwgOpen(const OdString& fileName, OdDbDatabase* database);
    virtual void beginClose(OdDbDatabase* database);

    virtual void beginSave(OdDbDatabase* database, const OdString& intendedName);
    virtual void saveComplete(OdDbDatabase* database, const OdString& actualName);
    virtual void abortSave(OdDbDatabase* database);

    virtual void beginDxfIn(OdDbDatabase* database);
    virtual void abortDxfIn(OdDbDatabase* database);
    virtual void dxfInComplete(OdDbDatabase* database);

    virtual void beginInsert(OdDbDatabase* to, const OdString& blockName, OdDbDatabase* from);
    virtual void abortInsert(OdDbDatabase* to);
    virtual void endInsert(OdDbDatabase* to);

    virtual void beginWblock(OdDbDatabase* to, OdDbDatabase* from);
    virtual void abortWblock(OdDbDatabase* to);
    virtual void endWblock(OdDbDatabase* to);

    virtual void beginDeepClone(OdDbDatabase* to, OdDbIdMapping& idMap);
    virtual void abortDeepClone(OdDbIdMapping& idMap);
    virtual void endDeepClone(OdDbIdMapping& idMap);

    // A drawing attached to another as a reference.
    virtual void beginAttach(OdDbDatabase* to, const OdString& fileName, OdDbDatabase* from);
    virtual void otherAttach(OdDbDatabase* to, OdDbDatabase* from);
    virtual void abortAttach(OdDbDatabase* from);
    virtual void endAttach(OdDbDatabase* to);
    virtual void redirected(const OdDbObjectId& newId, const OdDbObjectId& oldId);
};
typedef OdSmartPtr<OdRxEventReactor> OdRxEventReactorPtr;

// An event source: reactors register here to hear the events.
class OdRxEvent : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdRxEvent);

public:
    virtual void addReactor(OdRxEventReactor* reactor) = 0;
    virtual void removeReactor(OdRxEventReactor* reactor) = 0;
};
typedef OdSmartPtr<OdRxEvent> OdRxEventPtr;

class OdRxEventImpl : public OdRxEvent
{
    ODRX_DECLARE_MEMBERS(OdRxEventImpl);

public:
    OdRxEventImpl();
    ~OdRxEventImpl() override;

    // Adding a reactor that is registered already changes nothing, so that no
    // reactor hears an event twice. Null is ignored.
    void addReactor(OdRxEventReactor* reactor) override;
    void removeReactor(OdRxEventReactor* reactor) override;

    // Takes over the reactor list of another OdRxEventImpl (an editor that
    // replaces this library's one at start-up inherits its listeners).
    void copyFrom(const OdRxObject* source) override;

    // The registered reactors, in registration order (a copy holding references).
    std::vector<OdRxEventReactorPtr> reactors() const;
    bool hasReactor(const OdRxEventReactor* reactor) const;
    // The lock that guards the reactor list; held while a fan-out runs.
    QRecursiveMutex& mutex() const { return m_mutex; }

    // Calls `call` with every registered reactor that is an R, by the fan-out
    // rule above. R may be any reactor interface a reactor also implements
    // (editor, command-stack or LISP reactors).
    template <class R, class Call>
    void fanOut(Call&& call)
    {
        QMutexLocker<QRecursiveMutex> lock(&m_mutex);
        const std::vector<OdRxEventReactorPtr> snapshot = m_reactors;
        for (const OdRxEventReactorPtr& reactor : snapshot) {
            if (!isListed(reactor.get()))
                continue;
            if (R* target = dynamic_cast<R*>(reactor.get()))
                call(target);
        }
    }

    void FireDwgFileOpened(OdDbDatabase* database, const OdString& fileName);
    void FireInitialDwgFileOpenComplete(OdDbDatabase* database);
    void FireDatabaseConstructed(OdDbDatabase* database);
    void FireDatabaseToBeDestroyed(OdDbDatabase* database);
    void FireBeginDwgOpen(const OdString& fileName);
    void FireEndDwgOpen(const OdString& fileName, OdDbDatabase* database);
    void FireBeginClose(OdDbDatabase* database);
    void FireBeginSave(OdDbDatabase* database, const OdString& intendedName);
    void FireSaveComplete(OdDbDatabase* database, const OdString& actualName);
    void FireAbortSave(OdDbDatabase* database);
    void FireBeginDxfIn(OdDbDatabase* database);
    void FireAbortDxfIn(OdDbDatabase* database);
    void FireDxfInComplete(OdDbDatabase* database);
    void FireBeginInsert(OdDbDatabase* to, const OdString& blockName, OdDbDatabase* from);
    void FireAbortInsert(OdDbDatabase* to);
    void FireEndInsert(OdDbDatabase* to);
    void FireBeginWblock(OdDbDatabase* to, OdDbDatabase* from);
    void FireAbortWblock(OdDbDatabase* to);
    void FireEndWblock(OdDbDatabase* to);
    void FireBeginDeepClone(OdDbDatabase* to, OdDbIdMapping& idMap);
    void FireAbortDeepClone(OdDbIdMapping& idMap);
    void FireEndDeepClone(OdDbIdMapping& idMap);
    void FireBeginAttach(OdDbDatabase* to, const OdString& fileName, OdDbDatabase* from);
    void FireOtherAttach(OdDbDatabase* to, OdDbDatabase* from);
    void FireAbortAttach(OdDbDatabase* from);
    void FireEndAttach(OdDbDatabase* to);
    void FireRedirected(const OdDbObjectId& newId, const OdDbObjectId& oldId);

private:
    // Caller holds the lock.
    bool isListed(const OdRxEventReactor* reactor) const;

    mutable QRecursiveMutex m_mutex;
    std::vector<OdRxEventReactorPtr> m_reactors;
};
typedef OdSmartPtr<OdRxEventImpl> OdRxEventImplPtr;

// The event source registered in the system registry under "OdRxEvent" (the
// editor, see OdEditor.h); null before the editor is initialised.
OdRxEventPtr odrxEvent();
