#pragma once

// The command stack (odedRegCmds): every registered command by group, looked
// up by global or local name, executed with a command context, and the
// reactors that hear commands being added, removed, started and ended.

#include "drawing/OdEdCommand.h"
#include "drawing/OdRxDictionary.h"

class OdEdCommandStack;

// Every operation does nothing by default; unknownCommand supplies no command.
class OdEdCommandStackReactor : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdEdCommandStackReactor);

public:
    virtual void commandAdded(OdEdCommand* command);
    virtual void commandWillBeRemoved(OdEdCommand* command);
    virtual void commandWillStart(OdEdCommand* command, OdEdCommandContext* context);
    virtual void commandEnded(OdEdCommand* command, OdEdCommandContext* context);
    // The command raised OdEdCancel.
    virtual void commandCancelled(OdEdCommand* command, OdEdCommandContext* context);
    // The command raised any other exception.
    virtual void commandFailed(OdEdCommand* command, OdEdCommandContext* context);
    // Asked for a name that no group knows; may supply a command to run.
    virtual OdEdCommandPtr unknownCommand(const OdString& name, OdEdCommandContext* context);
};
typedef OdSmartPtr<OdEdCommandStackReactor> OdEdCommandStackReactorPtr;

class OdEdCommandStack : public OdRxObject
{
    ODRX_DECLARE_MEMBERS(OdEdCommandStack);

public:
    // Which names lookupCmd compares. 0 counts as kGlobalOrLocal.
    enum LookupFlags { kGlobalName = 1, kLocalName = 2, kGlobalOrLocal = kGlobalName | kLocalName };

    // Enters the command in the group it names. A command of that group with the
    // same global name (letter case ignored) raises OdError eDuplicateKey; so
    // does an empty global name (eInvalidInput).
    virtual void addCommand(OdEdCommand* command) = 0;

    // Names compare ignoring letter case. With a group, only that group is
    // searched; with an empty group, every group from the most recently created
    // to the oldest. Global names are tried before local names. Null when none.
    virtual OdEdCommandPtr lookupCmd(const OdString& name, int lookupFlags = kGlobalOrLocal,
                                     const OdString& groupName = OdString()) const = 0;

    // Runs the command: commandWillStart, the command's work, then commandEnded;
    // or commandCancelled when it raises OdEdCancel, commandFailed when it raises
    // anything else. The exception is rethrown after the notification.
    virtual void executeCommand(OdEdCommand* command, OdEdCommandContext* context) = 0;

    // Asks the reactors in turn for a command of that name; the first one given
    // is returned (and not registered). Null when no reactor supplies one.
    virtual OdEdCommandPtr fireUnknownCommand(const OdString& name, OdEdCommandContext* context) = 0;

    // Every command, group by group in creation order, each group in the order
    // its commands were added. Walks a snapshot.
    virtual OdRxIteratorPtr newIterator() const = 0;
    // The groups in creation order: getKey() is the group name, object() a
    // dictionary of the group's commands keyed by global name. Walks a snapshot.
    virtual OdRxDictionaryIteratorPtr newGroupIterator() const = 0;

    // Removing what is not registered does nothing.
    virtual void removeCmd(const OdString& groupName, const OdString& globalName) = 0;
    virtual void removeGroup(const OdString& groupName) = 0;

    virtual void addReactor(OdEdCommandStackReactor* reactor) = 0;
    virtual void removeReactor(OdEdCommandStackReactor* reactor) = 0;
};
typedef OdSmartPtr<OdEdCommandStack> OdEdCommandStackPtr;

// The application's command stack; null before odedInitialize (OdEditor.h).
OdEdCommandStackPtr odedRegCmds();

// OdEdCommandStack::fireUnknownCommand of the given stack; null stack, null result.
OdEdCommandPtr odedFireUnknownCommand(OdEdCommandStack* stack, const OdString& name,
                                      OdEdCommandContext* context);
