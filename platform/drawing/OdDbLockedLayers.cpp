/*
 * Takes one pass over the layer table at construction and answers later questions from that map.
 * The answers stay those of that moment for the layers listed then, so make a new object after
 * locking or unlocking layers.
 */
#include "drawing/OdDbLockedLayers.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbStub.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"

OdDbLockedLayers::OdDbLockedLayers(OdDbDatabase* database)
{
    if (!database)
        return;
    OdSmartPtr<OdDbSymbolTable> table = OdDbSymbolTable::cast(database->getLayerTableId().openObject().get());
    if (table.isNull())
        return;
    for (OdDbStub* record : table->recordStubs()) {
        // A record that does not open as a layer is stored as not locked, so later lookups find it
        // without opening it again.
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(OdDbObjectId(record).openObject().get());
        const bool locked = !layer.isNull() && layer->isLocked();
        m_locked.emplace(record, locked);
        m_any = m_any || locked;
    }
}

bool OdDbLockedLayers::isLocked(const OdDbObjectId& layerId) const
{
    if (!m_any || layerId.isNull())
        return false;
    const auto found = m_locked.find(layerId.stub());
    if (found != m_locked.end())
        return found->second;
    // A layer the table did not list when this was made.
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layerId.openObject().get());
    return !layer.isNull() && layer->isLocked();
}

bool OdDbLockedLayers::entityOnLocked(const OdDbObjectId& entityId) const
{
    // Returns before the entity is opened, which spares reading it when no layer was locked.
    if (!m_any)
        return false;
    OdDbEntityPtr entity = OdDbEntity::cast(entityId.openObject().get());
    return !entity.isNull() && isLocked(entity->layerId());
}
