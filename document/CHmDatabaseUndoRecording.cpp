#include "document/CHmDatabaseUndoRecording.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbFiler.h"

namespace {

// The head every record shares; null when nothing is recorded now.
OdDbDwgFiler* BeginRecord(OdDbDatabase& database, OdInt16 id)
{
    database.assertWriteEnabled(false, true);
    OdDbDwgFiler* filer = database.undoFiler();
    if (!filer)
        return nullptr;
    filer->wrAddress(OdDbDatabase::desc());
    filer->wrInt16(id);
    return filer;
}

} // namespace

bool WriteSysVarUndoRecord(OdDbDatabase& database, OdInt16 id, const CHmResBufVariant& oldValue)
{
    OdDbDwgFiler* filer = BeginRecord(database, id);
    if (!filer)
        return false;
    oldValue.Write(filer);
    return true;
}

bool WriteCommandMarkerRecord(OdDbDatabase& database, const OdString& commandName, bool beforeCommand)
{
    OdDbDwgFiler* filer = BeginRecord(database, kHmCommandUndoMarkerId);
    if (!filer)
        return false;
    filer->wrString(commandName);
    filer->wrBool(beforeCommand);
    return true;
}

bool ReadSysVarUndoValue(OdDbDwgFiler* filer, CHmResBufVariant& value)
{
    value = CHmResBufVariant(OdInt16(0));
    return value.Read(filer);
}
