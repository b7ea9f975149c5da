// The undo members of OdDbDatabase: the database's face of its undo engine.

#include "drawing/OdDbDatabase.h"

#include "drawing/OdDbDatabaseImpl.h"
#include "drawing/OdDbUndoEngine.h"
#include "drawing/OdDbUndoFollowing.h"
#include "drawing/OdDbUndoSteps.h"

// Passes the database's undo calls on to one engine, made on the first call that must change its
// state, such as startUndoRecord. Queries and recording hooks never make it: without one they
// answer null or false, or do nothing, and the group counts as empty. An engine records nothing
// until startUndoRecord has run.
OdDbUndoEngine& OdDbDatabase::undoEngine()
{
    if (!m_pUndo)
        m_pUndo = std::make_unique<OdDbUndoEngine>(this);
    return *m_pUndo;
}

void OdDbDatabase::startUndoRecord()
{
    undoEngine().startUndoRecord();
}

OdDbDwgFiler* OdDbDatabase::undoFiler()
{
    return m_pUndo ? m_pUndo->undoFiler() : nullptr;
}

// Changes are still recorded while blocked; startUndoRecord just stops closing the group, so they
// gather into one step.
void OdDbDatabase::blockUndoRecording(bool block)
{
    undoEngine().blockUndoRecording(block);
}

bool OdDbDatabase::isUndoGroupEmpty()
{
    return !m_pUndo || m_pUndo->isGroupEmpty();
}

void OdDbDatabase::markUndoGroupHead()
{
    if (m_pUndo)
        m_pUndo->markUndoGroupHead();
}

bool OdDbDatabase::isUndoBlockStarted() const
{
    return m_pUndo && m_pUndo->isUndoBlockStarted();
}

bool OdDbDatabase::hasUndo() const
{
    return m_pUndo && m_pUndo->hasUndo();
}

bool OdDbDatabase::hasRedo() const
{
    return m_pUndo && m_pUndo->hasRedo();
}

void OdDbDatabase::undo()
{
    undoEngine().undo();
}

void OdDbDatabase::redo()
{
    undoEngine().redo();
}

void OdDbDatabase::setUndoMark()
{
    undoEngine().setUndoMark();
}

bool OdDbDatabase::hasUndoMark() const
{
    return m_pUndo && m_pUndo->hasUndoMark();
}

// Undoes groups up to and including the first made after the newest mark; with no mark, all that
// are held.
void OdDbDatabase::undoBack()
{
    undoEngine().undoBack();
}

bool OdDbDatabase::isUndoingBlock() const
{
    return m_pUndo && m_pUndo->isUndoingBlock();
}

// True also when the group was empty; what is rolled back cannot be redone.
bool OdDbDatabase::rollbackUndoRecord()
{
    return m_pUndo && m_pUndo->rollbackCurrent();
}

void OdDbDatabase::clearUndo()
{
    if (m_pUndo)
        m_pUndo->clearUndo();
}

void OdDbDatabase::recordPartialUndoTarget(OdDbObject* object)
{
    if (m_pUndo)
        m_pUndo->beginApplicationRecord(object);
}

// Must run before the change: only the first call for an object in a group stores its state.
void OdDbDatabase::recordObjectForUndo(OdDbObject* object)
{
    if (m_pUndo)
        m_pUndo->recordObject(object);
}

void OdDbDatabase::recordHeaderVarForUndo(const OdString&, const OdDxfGroupList&)
{
    // The whole header list is kept, once per group: that puts back the order
    // of the variables and those that were not set as well.
    if (m_pUndo)
        m_pUndo->recordHeader();
}

// While set, new records leave redo intact and are undone together with the step before them.
void odDbSetUndoRecordsFollow(OdDbDatabase* db, bool follow)
{
    if (db)
        OdDbDatabaseImpl::get(db)->m_undoRecordsFollow = follow;
}

bool odDbUndoRecordsFollow(const OdDbDatabase* db)
{
    return db && OdDbDatabaseImpl::get(db)->m_undoRecordsFollow;
}

void odDbKeepOneUndoStep(OdDbDatabase* db, bool one)
{
    if (db)
        OdDbDatabaseImpl::get(db)->m_undoOneStep = one;
}
