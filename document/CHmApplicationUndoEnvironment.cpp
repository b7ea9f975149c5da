#include "document/CHmApplicationUndoEnvironment.h"

#include "document/CHmApplicationUndoRecord.h"

#include "drawing/OdDbDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

void CHmApplicationUndoEnvironment::WriteUndoRecord(HmSysVarId id, const CHmResBufVariant& oldValue)
{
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
