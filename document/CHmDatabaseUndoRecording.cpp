#include "document/CHmDatabaseUndoRecording.h"

#include "document/CHmApplicationUndoRecord.h"

// The database writes through the one record format of the application's
// undo records, so its replay and the application's read the same bytes.

bool WriteSysVarUndoRecord(OdDbDatabase& database, OdInt16 id, const CHmResBufVariant& oldValue)
{
    return ApplicationUndoRecord::WriteVariable(&database, id, oldValue);
}

bool WriteCommandMarkerRecord(OdDbDatabase& database, const OdString& commandName, bool beforeCommand)
{
    CHmCommandUndoMarker marker;
    marker.name = commandName;
    marker.undo = beforeCommand;
    return ApplicationUndoRecord::WriteCommandMarker(&database, marker);
}

bool ReadSysVarUndoValue(OdDbDwgFiler* filer, CHmResBufVariant& value)
{
    std::optional<CHmResBufVariant> read = ApplicationUndoRecord::ReadVariable(filer);
    if (!read)
        return false;
    value = *read;
    return true;
}
