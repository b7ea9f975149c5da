#pragma once

// Copying entities from one drawing into a block of another (or of the same
// drawing), and reading a drawing file for it.

#include "commands/HmCommandSite.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGeMatrix3d.h"

#include <QString>

#include <map>
#include <set>

class OdDbEntity;
class OdDbObject;
class OdDxfGroup;

// Copies entities of one drawing into a block of another (or of the same
// drawing). The records the entities name (layer, line type, text style,
// dimension style, block, application, multileader, table and multiline
// style) are looked up in the target by name; those it lacks are copied
// once, with the records they name in turn. An anonymous block (a dimension's, say) copied to another drawing is always
// a new block of its own: its name means nothing across drawings.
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
    // Whether every object the entity refers to has its counterpart in the
    // target: a record or block (copied when needed), or the same drawing.
    bool Carries(const OdDbEntity& entity) const;

private:
    static OdDbObjectId NamedRecord(const OdDbObjectId& tableId, const OdString& name);
    // The target's record of the source record's name; a copy of the source
    // record when the target lacks it.
    OdDbObjectId Record(const OdDbObjectId& sourceRecordId, const OdDbObjectId& targetTableId);
    OdDbObjectId Layer(const OdDbObjectId& sourceLayerId);
    // The target's table of the records of a source table; null for tables
    // whose records are not copied.
    OdDbObjectId TargetTable(const OdDbObjectId& sourceTableId) const;
    // The target's counterpart of a source record or block (copied when the
    // target lacks it); null for any other object.
    OdDbObjectId Counterpart(const OdDbObjectId& sourceId);
    // The name under which the source's root dictionary keeps the styles
    // the object is one of (multileader, table and multiline styles); empty
    // for any other object.
    OdString StyleDictionary(const OdDbObject& object) const;
    // The target's style of the source style's name in the dictionary of
    // that name; a copy of the source style when the target lacks it.
    OdDbObjectId Style(const OdDbObjectId& sourceId, const OdDbObject& style, const OdString& group);
    // The references the copy of a source object holds by handle, turned to
    // the target's counterparts, and the applications its extended data
    // name registered in the target.
    void CarryReferences(OdDbObject& copy);
    // The handle references of an object's own data and extended data.
    static bool IsReference(const OdDxfGroup& group);
    // A new anonymous block of the target with the source block's entities.
    OdDbObjectId AnonymousCopy(const OdDbObjectId& sourceBlockId);
    // A name for a new anonymous block of the target, like the source's.
    OdString AnonymousName(const OdString& sourceName) const;
    OdDbObjectId CopyEntity(const OdDbEntity& entity, const OdDbObjectId& targetBlockId, const OdGeMatrix3d& transform);

    OdDbDatabase* m_source;
    OdDbDatabase* m_target;
    // Source block record to target block record.
    std::map<OdDbStub*, OdDbObjectId> m_blocks;
    // Source record to target record.
    std::map<OdDbStub*, OdDbObjectId> m_records;
    // The DXF names whose class the target lists once the first is copied.
    std::set<QString> m_classes;
};

// The drawing in a file; null (with the reason told) when it does not read.
OdDbDatabasePtr HmReadDrawing(const CHmCommandSite& site, const QString& path);
