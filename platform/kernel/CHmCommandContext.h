#pragma once

// The command state of one document as other modules see it: the command that
// runs, the switches of the current run, and one object that a module leaves
// for the command processing (a script's request list).

#include "drawing/OdRxObject.h"
#include "kernel/CHmString.h"

class CHmCommandToken;

class CHmCommandContext
{
public:
    virtual ~CHmCommandContext();

    // Releases the object held before and keeps a reference to the new one;
    // null only drops the old one.
    virtual void SetArbitraryObject(OdRxObject* object) = 0;
    virtual OdRxObjectPtr GetArbitraryObject() const = 0;
    // The innermost active command's global name; empty when idle.
    virtual CHmString GetCurrentCommandName() const = 0;
    virtual bool IsIdle() const = 0;
    // True while the running request asked for command output to be suppressed.
    virtual bool IsCommandOutputSuppressed() const = 0;
    // The local names of the active commands, outermost first, joined without
    // separator; "'" before each one entered transparently; a LISP-registered
    // command adds no name. A context that knows only the innermost command
    // answers its name.
    virtual CHmString GetActiveCommandNames() const { return GetCurrentCommandName(); }
    // Set while a repeated command runs; cleared on cancel, when the document
    // closes and when the dialog status is reset to 0. A context without
    // repeat keeps none.
    virtual bool GetRepeatFlag() const { return false; }
    virtual void SetRepeatFlag(bool) {}
    // A command entered transparently runs inside another one.
    virtual bool IsTransparentActive() const { return false; }
    // A LISP expression is being evaluated in the document.
    virtual bool IsLISPActive() const { return false; }
    // The active commands and LISP expressions, counted from the outermost;
    // GetCommandAt gives null from the depth on. A context that keeps no
    // stack of them answers none.
    virtual int GetCommandDepth() const { return 0; }
    virtual const CHmCommandToken* GetCommandAt(int) const { return nullptr; }
};
