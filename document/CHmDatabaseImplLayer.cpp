// The current-layer rule of CHmDatabaseImpl.

#include "document/CHmDatabaseImpl.h"

#include "kernel/CHmCommandContext.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmSystemServices.h"

#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdError.h"

#include <QCoreApplication>

namespace {

// The first layer of the table, not erased, that opens and passes the test;
// null when none does.
template <class Test>
OdDbLayerTableRecordPtr FirstLayer(const OdDbObjectId& tableId, Test test)
{
    OdDbObjectPtr table = tableId.openObject(OdDb::kForRead);
    if (table.isNull())
        return OdDbLayerTableRecordPtr();
    if (!table->isKindOf(OdDbLayerTable::desc()))
        throw OdError_NotThatKindOfClass(table->isA(), OdDbLayerTable::desc());
    OdDbSymbolTableIteratorPtr it = OdDbSymbolTable::cast(table)->newIterator(true, true);
    for (; !it->done(); it->step(true, true)) {
        OdDbObjectPtr record = it->getRecordId().openObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(record);
        if (!layer.isNull() && test(*layer))
            return layer;
    }
    return OdDbLayerTableRecordPtr();
}

// The global name of the command that runs in the document; empty when none.
CHmString RunningCommand(CHmDocument* document)
{
    CHmCommandContext* context = document->GetHmCommandContext();
    return context ? context->GetCurrentCommandName() : CHmString();
}

} // namespace

void CHmDatabaseImpl::SetCurrentLayer(const OdDbObjectId& layerId)
{
    const OdDbObjectId current = getCLAYER();
    OdDbObjectId chosen = layerId;
    OdDbObjectPtr object = layerId.openObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer;
    if (!object.isNull()) {
        if (!object->isKindOf(OdDbLayerTableRecord::desc()))
            throw OdError_NotThatKindOfClass(object->isA(), OdDbLayerTableRecord::desc());
        layer = OdDbLayerTableRecord::cast(object);
    }
    object.release();

    if (layer.isNull()) {
        // Nothing to judge here: with a current layer the library decides on
        // the id; without one, a usable layer is picked.
        if (current.isNull()) {
            layer = FirstLayer(getLayerTableId(), [](const OdDbLayerTableRecord& l) { return !l.isFrozen(); });
            if (layer.isNull()) {
                layer = FirstLayer(getLayerTableId(), [](const OdDbLayerTableRecord&) { return true; });
                if (!layer.isNull())
                    layer->setIsFrozen(false);
            }
            chosen = layer.isNull() ? OdDbObjectId() : layer->objectId();
        }
    } else if (layer->isFrozen()) {
        if (CHmDocument* active = HmActiveDocument()) {
            if (!current.isNull() && RunningCommand(active).qstring() != QStringLiteral("_UNISOLATELAYER")) {
                if (CHmSystemServices* services = GetHmSystemServices())
                    services->PrintLine(
                        CHmString(QCoreApplication::translate("CHmDatabase", "Cannot set CLAYER to that value.")));
                return;
            }
            layer->setIsFrozen(false);
        }
    }
    layer.release();
    setCLAYER(chosen);
}
