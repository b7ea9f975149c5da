#pragma once

// Where the set path of an application variable records the old value: the
// drawing of the current document, in the application undo record format.
// Registered at start-up with HmSetSysVarEnvironment (or a scope); the
// notifications stay those of the default environment.

#include "sysvars/CHmSysVarEnvironment.h"

class OdDbDatabase;

class CHmApplicationUndoEnvironment : public CHmSysVarEnvironment
{
public:
    // Nothing without a current document with a drawing; otherwise the
    // drawing's write assertion and, when it records undo, the record.
    void WriteUndoRecord(HmSysVarId id, const CHmResBufVariant& oldValue) override;

protected:
    // The current document's drawing, through the system services' document
    // manager; null when there is none.
    virtual OdDbDatabase* ActiveDrawing();
};
