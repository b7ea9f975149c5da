#pragma once

// Copying entities from one drawing into a block of another (or of the same
// drawing), and reading a drawing file for it.

#include "commands/HmCommandSite.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGeMatrix3d.h"

#include <QString>

#include <map>

class OdDbEntity;

// Copies entities of one drawing into a block of another (or of the same
// drawing). The names the entities use (layer, line type, text style, block)
// are looked up in the target; those it lacks are copied once.
class CHmEntityCopier
{
public:
    CHmEntityCopier(OdDbDatabase* source, OdDbDatabase* target) : m_source(source), m_target(target) {}

    // The entities of the source block, transformed, appended to the target
    // block; their ids. Entities whose ids skip holds are left out.
    OdDbObjectIdArray CopyBlockContents(const OdDbObjectId& sourceBlockId, const OdDbObjectId& targetBlockId,
                                        const OdGeMatrix3d& transform, const OdDbObjectIdArray& skip = {});
    // Copies of the entities (those that open) appended to the target block;
    // the copies' ids in the order of ids, null for an entity not copied.
    OdDbObjectIdArray CopyEntities(const OdDbObjectIdArray& ids, const OdDbObjectId& targetBlockId);
    // The target's block of the source block's name, made from the source
    // block when the target has none.
    OdDbObjectId Block(const OdDbObjectId& sourceBlockId);
    // A new empty block of the target.
    OdDbObjectId MakeBlock(const OdString& name, const OdGePoint3d& origin);

private:
    static OdDbObjectId NamedRecord(const OdDbObjectId& tableId, const OdString& name);
    // The target's record of the source record's name; a copy of the source
    // record when the target lacks it.
    OdDbObjectId Record(const OdDbObjectId& sourceRecordId, const OdDbObjectId& targetTableId);
    OdDbObjectId Layer(const OdDbObjectId& sourceLayerId);
    OdDbObjectId CopyEntity(const OdDbEntity& entity, const OdDbObjectId& targetBlockId, const OdGeMatrix3d& transform);

    OdDbDatabase* m_source;
    OdDbDatabase* m_target;
    // Source block record to target block record.
    std::map<OdDbStub*, OdDbObjectId> m_blocks;
};

// The drawing in a file; null (with the reason told) when it does not read.
OdDbDatabasePtr HmReadDrawing(const CHmCommandSite& site, const QString& path);
