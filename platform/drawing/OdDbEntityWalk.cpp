/*
 * Visits a drawing's entities in nested loops: the records of the block table, the entities of
 * each record, and the attributes of each block reference. A reference does not lead into the
 * block it inserts, so a block's entities are visited through their own record, not once per
 * insertion. The visitor runs while the iterators are still in progress.
 */
#include "drawing/OdDbEntityWalk.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbSymbolTable.h"

void odDbForEachEntity(OdDbDatabase& database, const std::function<void(const OdDbEntity&)>& visit)
{
    OdDbSymbolTablePtr blocks = database.getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr block = blocks->newIterator(); !block->done(); block->step()) {
        OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::cast(block->getRecord().get());
        if (record.isNull())
            continue;
        for (OdDbObjectIteratorPtr it = record->newIterator(); !it->done(); it->step()) {
            OdDbEntityPtr entity = it->entity();
            // Positions that yield no entity are passed over, because the visitor takes a
            // reference and cannot be given null.
            if (entity.isNull())
                continue;
            visit(*entity);
            // Until the next block reference is visited, the attributes that arrive belong to the
            // last one.
            if (const OdDbBlockReference* reference = OdDbBlockReference::cast(entity.get()).get())
                for (OdDbObjectIteratorPtr attribute = reference->attributeIterator(); !attribute->done();
                     attribute->step())
                    if (OdDbEntityPtr held = attribute->entity(); !held.isNull())
                        visit(*held);
        }
    }
}
