#pragma once

// Action macros as the command modules see them: a macro is a named list of
// action records that runs as a command of its own group; the manager keeps
// the macros of the run, loads them from the action-macro folder (ACTPATH)
// at start-up and writes them back at the end. The command processing
// registers the one manager for the run (SetHmActionMacroManager).

#include "kernel/CHmActionRecord.h"

class CHmActionMacro
{
public:
    virtual ~CHmActionMacro();
    virtual CHmString GetName() const = 0;
    virtual int GetRecordCount() const = 0;
    // Raises OdError_InvalidIndex for an index out of range.
    virtual const CHmActionRecordPtr& GetRecordAt(int index) const = 0;

    // The command group of every action macro.
    static OdString GroupName();
};

class CHmActionMacroManager
{
public:
    virtual ~CHmActionMacroManager();

    // "ActionMacro001", "ActionMacro002", ...: the next number whose name no
    // macro and no command has yet.
    virtual CHmString NewMacroName() = 0;
    virtual int GetMacroCount() const = 0;
    // Letter case ignored; borrowed, null when there is none.
    virtual CHmActionMacro* FindMacro(const CHmString& name) const = 0;
    // Null for an index out of range.
    virtual CHmActionMacro* GetMacroAt(int index) const = 0;

    // Each operation is false, with the reason in problem, when it did not
    // happen; nothing is half done then.
    // Makes a macro of a copy of the saveable records and registers its
    // command; with save, writes its file too.
    virtual bool AddMacro(const CHmActionRecordArray& records, const CHmString& name, bool save,
                          CHmString& problem) = 0;
    virtual bool RemoveMacro(const CHmString& name, CHmString& problem) = 0;
    virtual bool RenameMacro(const CHmString& oldName, const CHmString& newName, CHmString& problem) = 0;
    virtual bool CopyMacro(const CHmString& sourceName, const CHmString& newName, CHmString& problem) = 0;
    // Queues the macro's command for the active document; false when there
    // is no such macro or no active document.
    virtual bool PlayMacro(const CHmString& name) = 0;
};

// Not owned; null removes it.
void SetHmActionMacroManager(CHmActionMacroManager* manager);
// Null while none is registered.
CHmActionMacroManager* GetHmActionMacroManager();
