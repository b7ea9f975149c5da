/*
 * Renames a symbol table record and then sets the references to it again, in a fixed order: find,
 * rename, update. While the old name still holds, it gathers the ids of the entities and layers
 * that refer to the record and notes whether a header variable holds it as the current one. Then
 * the record takes its new name, and the gathered objects and the header variable are written.
 * Names and Rename are a matching pair: what the first finds by a property, the second sets
 * through the same property.
 */
#include "drawing/OdDbRecordRename.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbEntityWalk.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLeader.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"

#include <vector>

namespace {

// Selects the property that Names compares and the setter that Rename calls, so a new kind needs a
// case in both switches, and in the test of the current record if a header variable holds one.
enum class Kind
{
    kLayer,
    kLinetype,
    kTextStyle,
    kDimStyle,
    kBlock,
    kOther
};

// Goes by the record's run-time class; a class not listed here becomes kOther, for which the
// record is renamed and nothing else is touched.
Kind KindOf(const OdDbSymbolTableRecord& record)
{
    if (record.isKindOf(OdDbLayerTableRecord::desc()))
        return Kind::kLayer;
    if (record.isKindOf(OdDbLinetypeTableRecord::desc()))
        return Kind::kLinetype;
    if (record.isKindOf(OdDbTextStyleTableRecord::desc()))
        return Kind::kTextStyle;
    if (record.isKindOf(OdDbDimStyleTableRecord::desc()))
        return Kind::kDimStyle;
    if (record.isKindOf(OdDbBlockTableRecord::desc()))
        return Kind::kBlock;
    return Kind::kOther;
}

// Whether the entity names the record (found while it has its old name).
bool Names(const OdDbEntity& entity, Kind kind, const OdDbObjectId& id, const QString& oldName)
{
    switch (kind) {
    case Kind::kLayer:
        return entity.layerId() == id;
    case Kind::kLinetype:
        return entity.linetypeId() == id;
    case Kind::kTextStyle:
        // Text and paragraph text are separate classes, each with its own style property, so both
        // are tried; an entity that is neither cannot match.
        if (const OdDbText* text = OdDbText::cast(&entity).get())
            return text->textStyle() == id;
        if (const OdDbMText* text = OdDbMText::cast(&entity).get())
            return text->textStyle() == id;
        return false;
    case Kind::kDimStyle:
        if (const OdDbDimension* dimension = OdDbDimension::cast(&entity).get())
            return dimension->dimensionStyle() == id;
        // A leader gives its style as a name and not as an id, which is why the old name is passed
        // in. Case does not count: a leader holding "STANDARD" matches a record called "Standard".
        if (const OdDbLeader* leader = OdDbLeader::cast(&entity).get())
            return leader->dimensionStyleName().qString().compare(oldName, Qt::CaseInsensitive) == 0;
        return false;
    case Kind::kBlock:
        if (const OdDbBlockReference* reference = OdDbBlockReference::cast(&entity).get())
            return reference->blockTableRecord() == id;
        return false;
    case Kind::kOther:
        break;
    }
    return false;
}

// Tells the entity the record's new name.
void Rename(OdDbEntity& entity, Kind kind, const OdDbObjectId& id, const OdString& name)
{
    switch (kind) {
    case Kind::kLayer:
        // The id is the one the entity already had. Setting it again after the rename is what
        // passes the new name on.
        entity.setLayer(id);
        break;
    case Kind::kLinetype:
        entity.setLinetype(id);
        break;
    case Kind::kTextStyle:
        // The same casts in the same order as in Names, so an entity found there reaches its
        // setter here.
        if (OdDbText* text = OdDbText::cast(&entity).get())
            text->setTextStyle(id);
        else if (OdDbMText* text = OdDbMText::cast(&entity).get())
            text->setTextStyle(id);
        break;
    case Kind::kDimStyle:
        // A dimension takes the id, a leader the new name itself, as each was compared in Names.
        if (OdDbDimension* dimension = OdDbDimension::cast(&entity).get())
            dimension->setDimensionStyle(id);
        else if (OdDbLeader* leader = OdDbLeader::cast(&entity).get())
            leader->setDimensionStyleName(name);
        break;
    case Kind::kBlock:
        if (OdDbBlockReference* reference = OdDbBlockReference::cast(&entity).get())
            reference->setBlockTableRecord(id);
        break;
    case Kind::kOther:
        break;
    }
}

} // namespace

void odDbRenameRecord(OdDbSymbolTableRecord& record, const OdString& name)
{
    OdDbDatabase* database = record.database();
    const Kind kind = KindOf(record);
    // Without a database there are no entities to walk, and for kOther none would match, so the
    // name alone changes.
    if (!database || kind == Kind::kOther) {
        record.setName(name);
        return;
    }
    const OdDbObjectId id = record.objectId();
    // What names the record, found while it still has its old name.
    const QString oldName = record.getName().qString();
    // The walk hands out const entities, so it notes ids; they are opened for write after the walk
    // has ended and the record has its new name.
    std::vector<OdDbObjectId> holders;
    odDbForEachEntity(*database, [&](const OdDbEntity& entity) {
        if (Names(entity, kind, id, oldName))
            holders.push_back(entity.objectId());
    });
    // Layers are records and not entities, so the walk above does not meet them; those drawn with
    // the line type are found in the layer table.
    std::vector<OdDbObjectId> layers;
    if (kind == Kind::kLinetype) {
        OdDbSymbolTablePtr table = database->getLayerTableId().safeOpenObject();
        for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
            OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecord().get());
            if (!layer.isNull() && layer->linetypeObjectId() == id)
                layers.push_back(layer->objectId());
        }
    }
    // Read before the rename, like the references above. Blocks have no variable here, so current
    // stays false for them.
    const bool current = (kind == Kind::kLayer && database->getCLAYER() == id)
                         || (kind == Kind::kLinetype && database->getCELTYPE() == id)
                         || (kind == Kind::kTextStyle && database->getTEXTSTYLE() == id)
                         || (kind == Kind::kDimStyle && database->getDIMSTYLE() == id);
    // The dividing step: the searches above need the old name, the updates below need the new one.
    record.setName(name);
    // Each id came from an entity of the walk, so the cast fits.
    for (const OdDbObjectId& holder : holders)
        Rename(*OdDbEntity::cast(holder.safeOpenObject(OdDb::kForWrite).get()), kind, id, name);
    for (const OdDbObjectId& layer : layers)
        OdDbLayerTableRecord::cast(layer.safeOpenObject(OdDb::kForWrite).get())->setLinetypeObjectId(id);
    // The last branch means the dimension style, as current can be true for just the four kinds
    // tested above.
    if (current) {
        if (kind == Kind::kLayer)
            database->setCLAYER(id);
        else if (kind == Kind::kLinetype)
            database->setCELTYPE(id);
        else if (kind == Kind::kTextStyle)
            database->setTEXTSTYLE(id);
        else
            database->setDIMSTYLE(id);
    }
}
