#include "document/CHmApplicationUndoEnvironment.h"

#include "document/CHmApplicationUndoRecord.h"
#include "sysvars/HmSysVarTable.h"

#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

void CHmApplicationUndoEnvironment::WriteUndoRecord(HmSysVarId id, const CHmResBufVariant& oldValue)
{
    // A variable that only the program sets (the last prompt shown, ...)
    // reports what happened: undo does not take it back, and its change after
    // an undo or between commands makes no undo step of its own.
    if (const CHmSysVarInfo* info = HmFindSysVarById(OdUInt16(id)); info && info->IsReadOnly())
        return;
    if (OdDbDatabase* drawing = ActiveDrawing())
        ApplicationUndoRecord::WriteVariable(drawing, OdInt16(id), oldValue);
}

OdDbDatabase* CHmApplicationUndoEnvironment::ActiveDrawing()
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    CHmDocument* document = manager ? manager->GetCurrentDocument() : nullptr;
    return document ? dynamic_cast<OdDbDatabase*>(document->GetHmDatabase()) : nullptr;
}
