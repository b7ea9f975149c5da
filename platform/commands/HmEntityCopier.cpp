/*
 * Copies entities from a source drawing into blocks of a target drawing, together with the blocks,
 * layers, line types and styles they refer to. CopyEntity does the central work: it clones an
 * entity, finds or makes the target's records for what it uses, appends the clone and then points
 * it at those records. Copying a block's contents runs back through CopyEntity, so nested blocks
 * follow by recursion. m_blocks and m_records remember which target id a source id became, and a
 * named record the target already has is used as it stands. HmReadDrawing stands apart and loads a
 * drawing file.
 */
#include "commands/HmEntityCopier.h"
#include "commands/HmCommandSite.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDictionary.h"
#include "drawing/OdDbDimension.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbProxy.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"

#include <algorithm>

// An entity that yields no copy leaves no gap in the result, so the array can be shorter than the
// source block and its indexes need not match the source's order.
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

// The result has one entry per id given, with a null id where the object is no entity or could not
// be copied, so callers can pair the two arrays by index. Three ids whose second is no entity give
// copy, null, copy.
OdDbObjectIdArray CHmEntityCopier::CopyEntities(const OdDbObjectIdArray& ids, const OdDbObjectId& targetBlockId)
{
    OdDbObjectIdArray made;
    for (const OdDbObjectId& id : ids) {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
        made.push_back(entity.isNull() ? OdDbObjectId() : CopyEntity(*entity, targetBlockId, OdGeMatrix3d::kIdentity));
    }
    return made;
}

// Matches blocks by name. A block the target already has keeps its own contents; the source's
// contents are copied only into a block made here. The result is null for a layout or external
// reference whose name the target lacks.
OdDbObjectId CHmEntityCopier::Block(const OdDbObjectId& sourceBlockId)
{
    if (auto known = m_blocks.find(sourceBlockId); known != m_blocks.end())
        return known->second;
    OdDbBlockTableRecordPtr from = sourceBlockId.safeOpenObject();
    // The target's block of an anonymous name is another block altogether.
    const bool fresh = m_source != m_target && from->isAnonymous();
    const OdString name = fresh ? AnonymousName(from->getName()) : from->getName();
    OdDbObjectId id = fresh ? OdDbObjectId() : NamedRecord(m_target->getBlockTableId(), name);
    // A null id is noted too, so a layout or external reference without a match is not looked up
    // again.
    m_blocks[sourceBlockId] = id;
    if (id.isNull() && !from->isLayout() && !from->isFromExternalReference()) {
        id = MakeBlock(name, from->origin());
        // Noted before the contents are copied: a reference inside that leads back to this block
        // then finds the new id in m_blocks, where it would otherwise start making the block
        // again.
        m_blocks[sourceBlockId] = id;
        CopyBlockContents(sourceBlockId, id, OdGeMatrix3d::kIdentity);
    }
    return id;
}

// Neither reads nor fills m_blocks, unlike Block: two calls for the same source block give two
// separate blocks.
OdDbObjectId CHmEntityCopier::AnonymousCopy(const OdDbObjectId& sourceBlockId)
{
    OdDbBlockTableRecordPtr from = sourceBlockId.safeOpenObject();
    const OdDbObjectId id = MakeBlock(AnonymousName(from->getName()), from->origin());
    CopyBlockContents(sourceBlockId, id, OdGeMatrix3d::kIdentity);
    return id;
}

// The name has to be free in the target; callers pass one from AnonymousName or one that
// NamedRecord did not find. The block table is held open for writing only within this call, so it
// is released before the caller fills the block.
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

// An empty name gives a null id without a lookup, which callers read as "not there".
OdDbObjectId CHmEntityCopier::NamedRecord(const OdDbObjectId& tableId, const OdString& name)
{
    if (name.isEmpty())
        return OdDbObjectId();
    OdDbSymbolTablePtr table = tableId.safeOpenObject();
    return table->getAt(name);
}

// The name is not reserved: it stays free until a block is added under it, so it must be used
// before the next call, as MakeBlock does. With "*D1" and "*D3" taken the result is "*D2".
OdString CHmEntityCopier::AnonymousName(const OdString& sourceName) const
{
    // "*D12" gives "*D" and the first number the target has not used.
    const QString source = sourceName.qString();
    // Starts at 1 to step over the leading asterisk. For "*D12" the loop stops at the first digit
    // with letters at 2, which gives "*D"; for "*12" it stays at 1 and "*U" is used instead.
    int letters = 1;
    while (letters < source.size() && source[letters].isLetter())
        ++letters;
    const QString prefix = letters > 1 ? source.left(letters) : QStringLiteral("*U");
    OdDbSymbolTablePtr blocks = m_target->getBlockTableId().safeOpenObject();
    for (int n = 1;; ++n) {
        const OdString name(prefix + QString::number(n));
        if (!blocks->has(name))
            return name;
    }
}

// Looks in m_records first, then for the same name in the target table, and clones the source
// record only when both fail. When source and target are one drawing, the name lookup finds the
// existing record and no clone is made.
OdDbObjectId CHmEntityCopier::Record(const OdDbObjectId& sourceRecordId, const OdDbObjectId& targetTableId)
{
    OdDbSymbolTableRecordPtr from = OdDbSymbolTableRecord::cast(sourceRecordId.openObject().get());
    if (from.isNull())
        return OdDbObjectId();
    if (auto known = m_records.find(sourceRecordId); known != m_records.end())
        return known->second;
    OdDbObjectId id = NamedRecord(targetTableId, from->getName());
    if (id.isNull()) {
        OdDbSymbolTableRecordPtr copy = OdDbSymbolTableRecord::cast(from->clone().get());
        if (copy.isNull())
            return OdDbObjectId();
        // A dimension style's arrow blocks, line types and text style come along.
        CarryReferences(*copy);
        // Opened for writing only after CarryReferences, which can come back into Record and add
        // other records to the target's tables.
        OdDbSymbolTablePtr table = targetTableId.safeOpenObject(OdDb::kForWrite);
        id = table->add(copy.get());
    }
    m_records[sourceRecordId] = id;
    return id;
}

OdDbObjectId CHmEntityCopier::TargetTable(const OdDbObjectId& sourceTableId) const
{
    using Table = OdDbObjectId (OdDbDatabase::*)() const;
    // Getters are listed instead of ids so that one entry serves both drawings: the getter that
    // gives sourceTableId on m_source gives the matching table on m_target. The block table is
    // left out because Counterpart sends blocks to Block.
    static const Table tables[] = {&OdDbDatabase::getLayerTableId,    &OdDbDatabase::getLinetypeTableId,
                                   &OdDbDatabase::getTextStyleTableId, &OdDbDatabase::getDimStyleTableId,
                                   &OdDbDatabase::getRegAppTableId,    &OdDbDatabase::getUCSTableId,
                                   &OdDbDatabase::getViewTableId};
    for (const Table table : tables)
        if ((m_source->*table)() == sourceTableId)
            return (m_target->*table)();
    return OdDbObjectId();
}

// Sorts the object by kind and hands it to the method that can carry that kind. Null means the
// reference cannot be carried: the object is missing or erased, is of another kind, or its own
// method found no match.
OdDbObjectId CHmEntityCopier::Counterpart(const OdDbObjectId& sourceId)
{
    if (m_source == m_target)
        return sourceId;
    OdDbObjectPtr object = sourceId.isNull() || sourceId.isErased() ? OdDbObjectPtr() : sourceId.openObject();
    if (object.isNull())
        return OdDbObjectId();
    if (!OdDbBlockTableRecord::cast(object.get()).isNull())
        return Block(sourceId);
    // Layers must be caught before the general symbol table case, since the layer table is also in
    // TargetTable and Record would clone the layer whole instead of building it as Layer does.
    if (!OdDbLayerTableRecord::cast(object.get()).isNull())
        return Layer(sourceId);
    if (const OdString group = StyleDictionary(*object); !group.isEmpty())
        return Style(sourceId, *object, group);
    if (OdDbSymbolTableRecord::cast(object.get()).isNull())
        return OdDbObjectId();
    const OdDbObjectId table = TargetTable(object->ownerId());
    return table.isNull() ? OdDbObjectId() : Record(sourceId, table);
}

// Answers only for an object owned directly by one of the three listed dictionaries of the source,
// and gives the dictionary's name as the source spells it. An empty result means "not such a
// style".
OdString CHmEntityCopier::StyleDictionary(const OdDbObject& object) const
{
    static const char* const groups[] = {"ACAD_MLEADERSTYLE", "ACAD_TABLESTYLE", "ACAD_MLINESTYLE"};
    OdDbDictionaryPtr root = OdDbDictionary::cast(m_source->getNamedObjectsDictionaryId().openObject().get());
    if (root.isNull() || !root->has(object.ownerId()))
        return OdString();
    const OdString group = root->nameAt(object.ownerId());
    for (const char* known : groups)
        if (group.qString().compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return group;
    return OdString();
}

// The counterpart of Record for styles kept in a named dictionary instead of a symbol table. It
// shares m_records, and a style of the same name in the target is used unchanged.
OdDbObjectId CHmEntityCopier::Style(const OdDbObjectId& sourceId, const OdDbObject& style, const OdString& group)
{
    if (auto known = m_records.find(sourceId); known != m_records.end())
        return known->second;
    OdDbDictionaryPtr from = style.ownerId().safeOpenObject();
    const OdString name = from->nameAt(sourceId);
    OdDbObjectId dictionaryId;
    {
        // The inner scope releases the root dictionary, open for writing here, before the style is
        // cloned and its references are carried.
        OdDbDictionaryPtr root = m_target->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
        dictionaryId = root->getAt(group);
        if (dictionaryId.isNull()) {
            OdDbDictionaryPtr made = OdDbDictionary::createObject();
            dictionaryId = root->setAt(group, made.get());
        }
    }
    OdDbObjectId id = OdDbDictionary::cast(dictionaryId.openObject().get())->getAt(name);
    if (id.isNull()) {
        OdDbObjectPtr copy = OdDbObject::cast(style.clone().get());
        if (copy.isNull())
            return OdDbObjectId();
        // A multileader style's text style and arrow block come along.
        CarryReferences(*copy);
        OdDbDictionaryPtr into = dictionaryId.safeOpenObject(OdDb::kForWrite);
        id = into->setAt(name, copy.get());
    }
    m_records[sourceId] = id;
    return id;
}

// Accepts a non-zero handle whose code lies in the listed ranges. Code 340 passes, while code 5,
// an object's own handle, does not.
bool CHmEntityCopier::IsReference(const OdDxfGroup& group)
{
    const int code = group.code();
    return group.kind() == OdDxfGroup::Kind::Handle && group.toHandle() != 0
        && ((code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481
            || code == 1005);
}

// Rewrites the handles in a clone, which still name objects of the source, to those of their
// counterparts in the target. Counterparts that do not exist yet are made on the way, so this call
// can add blocks, layers and styles to the target.
void CHmEntityCopier::CarryReferences(OdDbObject& copy)
{
    if (m_source == m_target)
        return;
    // The target's classes list the kind of object copied, as the source's do.
    if (const QString kind = copy.dxfName().qString(); m_classes.insert(kind).second)
        odDbCopyClassRecord(m_source, m_target, OdString(kind));
    // Read before changing: carrying a record may copy others first.
    const OdDxfGroupList groups = copy.groups();
    // Replacements are collected by index and written after the loop. The indexes stay valid
    // because groups are only replaced, not inserted or removed.
    std::vector<std::pair<size_t, OdDxfGroup>> changes;
    bool data = false; // past the object's handle and owner
    for (size_t i = 0; i < groups.size(); ++i) {
        const OdDxfGroup& group = groups[i];
        if (group.code() == 100)
            data = true;
        // Extended data names its application by text, not by handle, so the application's record
        // is carried by name here.
        if (group.code() == 1001) {
            const OdString application(group.toString());
            if (NamedRecord(m_target->getRegAppTableId(), application).isNull())
                Record(NamedRecord(m_source->getRegAppTableId(), application), m_target->getRegAppTableId());
            continue;
        }
        // The owner's handle sits in a 330 group before the first 100 group and would pass
        // IsReference; waiting for data keeps the owner from being treated as a reference.
        if (!data || !IsReference(group))
            continue;
        const OdDbObjectId to = Counterpart(m_source->getOdDbObjectId(OdDbHandle(group.toHandle())));
        // What has no counterpart stays as it was: Carries tells callers who must know.
        if (!to.isNull())
            changes.emplace_back(i, OdDxfGroup::fromHandle(group.code(), OdUInt64(to.getHandle())));
    }
    if (changes.empty())
        return;
    OdDxfGroupList& list = copy.groupsForWrite();
    for (const auto& [index, group] : changes)
        list[index] = group;
}

// A check without side effects: it walks the same groups as CarryReferences but makes nothing. It
// judges by the kind of object referred to, so its cases must be kept in step with those of
// Counterpart.
bool CHmEntityCopier::Carries(const OdDbEntity& entity) const
{
    if (m_source == m_target)
        return true;
    bool data = false;
    for (const OdDxfGroup& group : entity.groups()) {
        if (group.code() == 100)
            data = true;
        if (!data || !IsReference(group))
            continue;
        const OdDbObjectId id = m_source->getOdDbObjectId(OdDbHandle(group.toHandle()));
        OdDbObjectPtr object = id.isNull() || id.isErased() ? OdDbObjectPtr() : id.openObject();
        if (object.isNull())
            return false;
        if (!OdDbBlockTableRecord::cast(object.get()).isNull() || !OdDbLayerTableRecord::cast(object.get()).isNull()
            || !StyleDictionary(*object).isEmpty())
            continue;
        if (OdDbSymbolTableRecord::cast(object.get()).isNull() || TargetTable(object->ownerId()).isNull())
            return false;
    }
    return true;
}

// Falls back to layer 0 when the source layer cannot be opened. A new layer is built from the
// properties set below, not cloned, so no source handles come along; m_records is not needed
// because the next call finds the layer by name.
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
    // Carried before the layer table is opened for writing. If there is no counterpart, the new
    // layer keeps the line type it was created with.
    const OdDbObjectId linetype = Record(from->linetypeObjectId(), m_target->getLinetypeTableId());
    if (!linetype.isNull())
        layer->setLinetypeObjectId(linetype);
    OdDbSymbolTablePtr layers = m_target->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    return layers->add(layer.get());
}

// Resolves what the entity uses first, appends the clone second and assigns the target's ids last.
// A null result means that the clone failed or that a block reference has no block in the target;
// nothing is appended then.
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
    // A dimension names its style and block by name.
    OdDbObjectId dimensionStyle, dimensionBlock;
    const OdDbDimension* dimension = dynamic_cast<const OdDbDimension*>(&entity);
    // Within one drawing the clone's style and block names already fit, so this is needed only
    // between two drawings.
    if (dimension && m_source != m_target) {
        dimensionStyle = Record(dimension->dimensionStyle(), m_target->getDimStyleTableId());
        // Each copy moves its block with it: dimensions that shared one get one each.
        if (const OdDbObjectId from = dimension->dimBlockId(); !from.isNull())
            dimensionBlock = AnonymousCopy(from);
    }
    CarryReferences(*copy);

    // Opened only now, since the steps above may copy whole blocks through nested CopyEntity
    // calls.
    OdDbBlockTableRecordPtr into = targetBlockId.safeOpenObject(OdDb::kForWrite);
    const OdDbObjectId id = into->appendOdDbEntity(copy.get());
    // block is set only when the source entity is a block reference, which is what lets the clone
    // be cast without a check.
    if (!block.isNull())
        static_cast<OdDbBlockReference*>(copy.get())->setBlockTableRecord(block);
    if (OdDbDimension* dimensionCopy = dynamic_cast<OdDbDimension*>(copy.get())) {
        if (!dimensionStyle.isNull())
            dimensionCopy->setDimensionStyle(dimensionStyle);
        if (!dimensionBlock.isNull())
            dimensionCopy->setDimBlockId(dimensionBlock);
    }
    copy->setLayer(layer);
    if (!linetype.isNull())
        copy->setLinetype(linetype);
    if (!style.isNull()) {
        if (OdDbText* text = dynamic_cast<OdDbText*>(copy.get()))
            text->setTextStyle(style);
        else if (OdDbMText* text = dynamic_cast<OdDbMText*>(copy.get()))
            text->setTextStyle(style);
    }
    // Comes after the dimension has received its own block, so that the move does not touch a
    // block still shown by another dimension.
    if (transform != OdGeMatrix3d::kIdentity)
        copy->transformBy(transform);
    return id;
}

// Reports a drawing error on the command line and returns null, so callers must test the result
// but need not print a message. Exceptions other than OdError pass through.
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

