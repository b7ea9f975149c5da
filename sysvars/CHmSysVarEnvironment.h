#pragma once

// What the set path of an application variable needs from the rest of the
// program: the editor reactors' notifications and the undo record in the
// active drawing. The higher layers register their implementation at
// start-up; until then (and in tests that install none) the default one
// notifies the drawing library's editor when there is one and records no
// undo, since there is no active drawing to record into.

#include "kernel/CHmResBufVariant.h"
#include "kernel/HmSysVarId.h"

#include "drawing/OdDbObjectId.h"
#include "drawing/OdString.h"

class CHmSysVarEnvironment
{
public:
    CHmSysVarEnvironment() = default;
    CHmSysVarEnvironment(const CHmSysVarEnvironment&) = delete;
    CHmSysVarEnvironment& operator=(const CHmSysVarEnvironment&) = delete;
    virtual ~CHmSysVarEnvironment();

    // The editor reactors hear that an application variable (no database) will
    // change, the old value still stored. The default tells the editor that
    // odedEditor() gives, if any; an editor of another class than OdEditorImpl
    // raises OdError_NotThatKindOfClass.
    virtual void FireSysVarWillChange(const OdString& name);
    // The same once the new value is stored.
    virtual void FireSysVarChanged(const OdString& name);

    // Called after the will-change notification and before the store. With an
    // active drawing: its database's write assertion (undo off, modification
    // recorded), then, when the database gives an undo filer, the record of
    // the old value (the database class, the identifier as a signed 16-bit
    // number, the variant). Nothing without an active drawing. The default,
    // knowing no drawing, does nothing.
    virtual void WriteUndoRecord(HmSysVarId id, const CHmResBufVariant& oldValue);

    // Whether an object id opens for read, erased objects included (the rule of
    // object-id variables). The default, with no database to ask, takes every
    // id that is not null.
    virtual bool CanOpenObject(const OdDbObjectId& id);
};

// The registered environment; the default one when none is registered.
CHmSysVarEnvironment& HmSysVarEnvironment();

// Registers an environment (borrowed: it must outlive its registration) and
// returns the one it replaces, null meaning the default. Null restores the
// default.
CHmSysVarEnvironment* HmSetSysVarEnvironment(CHmSysVarEnvironment* environment);

// Registers an environment for the lifetime of the scope, then restores the
// one before.
class CHmSysVarEnvironmentScope
{
public:
    explicit CHmSysVarEnvironmentScope(CHmSysVarEnvironment& environment)
        : m_previous(HmSetSysVarEnvironment(&environment))
    {
    }
    ~CHmSysVarEnvironmentScope() { HmSetSysVarEnvironment(m_previous); }
    CHmSysVarEnvironmentScope(const CHmSysVarEnvironmentScope&) = delete;
    CHmSysVarEnvironmentScope& operator=(const CHmSysVarEnvironmentScope&) = delete;

private:
    CHmSysVarEnvironment* m_previous;
};
