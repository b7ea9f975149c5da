/*
 * Renames a layer and then reassigns it wherever it was in use, since references held by name
 * would otherwise keep the old one. Entity ids and the current-layer test are gathered before the
 * rename and applied after it.
 */
#include "drawing/OdDbLayerRename.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"

#include <vector>

void odDbRenameLayer(OdDbSymbolTableRecord& layer, const OdString& name)
{
    OdDbDatabase* database = layer.database();
    const OdDbObjectId id = layer.objectId();
    // The entities on the layer, found while it still has its old name.
    std::vector<OdDbObjectId> holders;
    // A layer outside a database has no users to find and is simply renamed.
    if (database) {
        OdDbSymbolTablePtr blocks = database->getBlockTableId().safeOpenObject();
        for (OdDbSymbolTableIteratorPtr block = blocks->newIterator(); !block->done(); block->step()) {
            OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block->getRecord().get());
            if (record.isNull())
                continue;
            for (OdDbObjectIteratorPtr it = record->newIterator(); !it->done(); it->step())
                if (OdDbEntityPtr entity = it->entity(); !entity.isNull() && entity->layerId() == id)
                    holders.push_back(entity->objectId());
        }
    }
    // Read before the rename, while CLAYER still resolves to this layer.
    const bool current = database && database->getCLAYER() == id;
    layer.setName(name);
    // The id is unchanged, but setting it again makes each entity take the new name.
    for (const OdDbObjectId& holder : holders)
        OdDbEntity::cast(holder.safeOpenObject(OdDb::kForWrite).get())->setLayer(id);
    if (current)
        database->setCLAYER(id);
}
