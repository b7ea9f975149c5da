#pragma once

// Writing the program's own undo records into a drawing's undo stream. Every
// record starts with the address of the library's database class (which
// routes it back to the database's partial-undo replay) and a signed 16-bit
// identifier of 4097 or more, then its payload:
//   4097            the command marker: the command's name, a direction flag
//                   (true: written before the command; applying it undoes)
//   variable ids    the value before the change, as a CHmResBufVariant
//
// Each writer first asserts the database write-enabled without automatic
// undo (the record that follows is the database's own) and writes nothing
// when the database gives no undo filer (recording off or not started).

#include "document/CHmApplicationUndoRecord.h"
#include "kernel/CHmResBufVariant.h"
#include "kernel/HmSysVarId.h"

#include "drawing/OdTypes.h"

class CHmDatabaseImpl;
class OdDbDatabase;

// The identifier of the command marker.
constexpr OdInt16 kHmCommandUndoMarkerId = ApplicationUndoRecord::kCommandMarkerId;

// The undo identifiers of the header variables the database sets with a
// record (beside UCSORG, UCSXDIR and UCSYDIR, HmSysVarUndo_* of HmSysVarId.h).
enum HmHeaderVarUndoId : OdInt16 {
    kHmUndoDWGCODEPAGE = ApplicationUndoRecord::kDWGCODEPAGEId,
    kHmUndoTDUCREATE = ApplicationUndoRecord::kTDUCREATEId,
    kHmUndoTDUUPDATE = ApplicationUndoRecord::kTDUUPDATEId,
    kHmUndoTDINDWG = ApplicationUndoRecord::kTDINDWGId,
    kHmUndoTDUSRTIMER = ApplicationUndoRecord::kTDUSRTIMERId,
    kHmUndoPSTYLEMODE = ApplicationUndoRecord::kPSTYLEMODEId,
    kHmUndoPUCSORG = ApplicationUndoRecord::kPUCSORGId,
    kHmUndoPUCSXDIR = ApplicationUndoRecord::kPUCSXDIRId,
    kHmUndoPUCSYDIR = ApplicationUndoRecord::kPUCSYDIRId
};

// The record of a variable's old value (a per-drawing variable, or a header
// variable the database sets with a record). True when a record was written.
bool WriteSysVarUndoRecord(OdDbDatabase& database, OdInt16 id, const CHmResBufVariant& oldValue);

// The command marker record with the name and direction flag.
bool WriteCommandMarkerRecord(OdDbDatabase& database, const OdString& commandName, bool beforeCommand);

// Reads the payload of a variable record (the filer standing just after the
// identifier) into the variant; false when it is no written variant.
bool ReadSysVarUndoValue(OdDbDwgFiler* filer, CHmResBufVariant& value);
