/*
 * Registers the database's run-time class together with two hooks that application undo relies on,
 * the replay function and the system-variable environment, and removes them at shutdown. The
 * environment that was installed before is kept in a function-local static between the two calls,
 * so that shutdown can put it back.
 */
#include "document/CHmDatabaseStartup.h"

#include "document/CHmApplicationUndoEnvironment.h"
#include "document/CHmApplicationUndoTargetFor.h"
#include "document/CHmDatabaseImpl.h"
#include "document/CHmUndoControllerImpl.h"

namespace {

// Application variables record their old values into the current drawing
// while the database class is registered.
CHmApplicationUndoEnvironment& UndoEnvironment()
{
    static CHmApplicationUndoEnvironment environment;
    return environment;
}

CHmSysVarEnvironment*& PreviousEnvironment()
{
    static CHmSysVarEnvironment* previous = nullptr;
    return previous;
}

} // namespace

void HmInitializeDatabaseClass()
{
    CHmDatabaseImpl::rxInit();
    if (!CHmUndoControllerImpl::desc())
        CHmUndoControllerImpl::rxInit();
    CHmDatabaseImpl::SetApplicationUndoReplay(&HmReplayApplicationUndo<CHmDatabaseImpl>);
    PreviousEnvironment() = HmSetSysVarEnvironment(&UndoEnvironment());
}

void HmUninitializeDatabaseClass()
{
    // The recording environment goes first, while the replay function and the classes behind it
    // still exist.
    HmSetSysVarEnvironment(PreviousEnvironment());
    PreviousEnvironment() = nullptr;
    CHmDatabaseImpl::SetApplicationUndoReplay(nullptr);
    if (CHmUndoControllerImpl::desc())
        CHmUndoControllerImpl::rxUninit();
    CHmDatabaseImpl::rxUninit();
}
