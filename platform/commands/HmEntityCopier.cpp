#include "commands/HmEntityCopier.h"
#include "commands/HmCommandSite.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"

#include <algorithm>

OdDbObjectIdArray CHmEntityCopier::CopyBlockContents(const OdDbObjectId& sourceBlockId,
                                                   const OdDbObjectId& targetBlockId, const OdGeMatrix3d& transform,
                                                   const OdDbObjectIdArray& skip)
{
    OdDbObjectIdArray made;
    OdDbBlockTableRecordPtr from = sourceBlockId.safeOpenObject();
    for (OdDbObjectIteratorPtr it = from->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr entity = it->entity();
        if (entity.isNull() || std::find(skip.begin(), skip.end(), it->objectId()) != skip.end())
            continue;
        const OdDbObjectId id = CopyEntity(*entity, targetBlockId, transform);
        if (!id.isNull())
            made.push_back(id);
    }
    return made;
}

OdDbObjectIdArray CHmEntityCopier::CopyEntities(const OdDbObjectIdArray& ids, const OdDbObjectId& targetBlockId)
{
    OdDbObjectIdArray made;
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
        made.push_back(entity.isNull() ? OdDbObjectId() : CopyEntity(*entity, targetBlockId, OdGeMatrix3d::kIdentity));
    }
    return made;
}

OdDbObjectId CHmEntityCopier::Block(const OdDbObjectId& sourceBlockId)
{
    if (auto known = m_blocks.find(sourceBlockId); known != m_blocks.end())
        return known->second;
    OdDbBlockTableRecordPtr from = sourceBlockId.safeOpenObject();
    const OdString name = from->getName();
    OdDbObjectId id = NamedRecord(m_target->getBlockTableId(), name);
    m_blocks[sourceBlockId] = id;
    if (id.isNull() && !from->isLayout() && !from->isFromExternalReference()) {
        id = MakeBlock(name, from->origin());
        m_blocks[sourceBlockId] = id;
        CopyBlockContents(sourceBlockId, id, OdGeMatrix3d::kIdentity);
    }
    return id;
}

OdDbObjectId CHmEntityCopier::MakeBlock(const OdString& name, const OdGePoint3d& origin)
{
    OdDbSymbolTablePtr blocks = m_target->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    // The origin lives in the block's begin record, made once the block is in the drawing.
    const OdDbObjectId id = blocks->add(block.get());
    block->setOrigin(origin);
    return id;
}

OdDbObjectId CHmEntityCopier::NamedRecord(const OdDbObjectId& tableId, const OdString& name)
{
    if (name.isEmpty())
        return OdDbObjectId();
    OdDbSymbolTablePtr table = tableId.safeOpenObject();
    return table->getAt(name);
}

OdDbObjectId CHmEntityCopier::Record(const OdDbObjectId& sourceRecordId, const OdDbObjectId& targetTableId)
{
    OdDbSymbolTableRecordPtr from = OdDbSymbolTableRecord::cast(sourceRecordId.openObject().get());
    if (from.isNull())
        return OdDbObjectId();
    const OdDbObjectId existing = NamedRecord(targetTableId, from->getName());
    if (!existing.isNull())
        return existing;
    OdDbSymbolTableRecordPtr copy = OdDbSymbolTableRecord::cast(from->clone().get());
    if (copy.isNull())
        return OdDbObjectId();
    OdDbSymbolTablePtr table = targetTableId.safeOpenObject(OdDb::kForWrite);
    return table->add(copy.get());
}

OdDbObjectId CHmEntityCopier::Layer(const OdDbObjectId& sourceLayerId)
{
    OdDbLayerTableRecordPtr from = OdDbLayerTableRecord::cast(sourceLayerId.openObject().get());
    if (from.isNull())
        return m_target->getLayerZeroId();
    const OdDbObjectId existing = NamedRecord(m_target->getLayerTableId(), from->getName());
    if (!existing.isNull())
        return existing;
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(from->getName());
    layer->setColorIndex(from->colorIndex());
    layer->setLineWeight(from->lineWeight());
    layer->setIsOff(from->isOff());
    layer->setIsFrozen(from->isFrozen());
    layer->setIsLocked(from->isLocked());
    const OdDbObjectId linetype = Record(from->linetypeObjectId(), m_target->getLinetypeTableId());
    if (!linetype.isNull())
        layer->setLinetypeObjectId(linetype);
    OdDbSymbolTablePtr layers = m_target->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    return layers->add(layer.get());
}

OdDbObjectId CHmEntityCopier::CopyEntity(const OdDbEntity& entity, const OdDbObjectId& targetBlockId, const OdGeMatrix3d& transform)
{
    OdDbEntityPtr copy = OdDbEntity::cast(entity.clone().get());
    if (copy.isNull())
        return OdDbObjectId();
    // The references the copy carries still name the source's records.
    OdDbObjectId block;
    if (const OdDbBlockReference* reference = dynamic_cast<const OdDbBlockReference*>(&entity)) {
        block = Block(reference->blockTableRecord());
        if (block.isNull())
            return OdDbObjectId();
    }
    const OdDbObjectId layer = Layer(entity.layerId());
    const OdDbObjectId linetype = Record(entity.linetypeId(), m_target->getLinetypeTableId());
    OdDbObjectId style;
    if (const OdDbText* text = dynamic_cast<const OdDbText*>(&entity))
        style = Record(text->textStyle(), m_target->getTextStyleTableId());
    else if (const OdDbMText* text = dynamic_cast<const OdDbMText*>(&entity))
        style = Record(text->textStyle(), m_target->getTextStyleTableId());

    OdDbBlockTableRecordPtr into = targetBlockId.safeOpenObject(OdDb::kForWrite);
    const OdDbObjectId id = into->appendOdDbEntity(copy.get());
    if (!block.isNull())
        static_cast<OdDbBlockReference*>(copy.get())->setBlockTableRecord(block);
    copy->setLayer(layer);
    if (!linetype.isNull())
        copy->setLinetype(linetype);
    if (!style.isNull()) {
        if (OdDbText* text = dynamic_cast<OdDbText*>(copy.get()))
            text->setTextStyle(style);
        else if (OdDbMText* text = dynamic_cast<OdDbMText*>(copy.get()))
            text->setTextStyle(style);
    }
    if (transform != OdGeMatrix3d::kIdentity)
        copy->transformBy(transform);
    return id;
}

OdDbDatabasePtr HmReadDrawing(const CHmCommandSite& site, const QString& path)
{
    try {
        OdDbDatabasePtr drawing = oddbCreateDatabase(nullptr, false);
        drawing->readFile(OdString(path));
        return drawing;
    } catch (const OdError& error) {
        HmCommandPut(site.io, OdString(HmCommandText("Cannot read %1: %2")
                                        .qString()
                                        .arg(path, error.description().qString())));
        return OdDbDatabasePtr();
    }
}

