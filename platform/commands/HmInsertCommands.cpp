#include "commands/HmInsertCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"
#include "commands/HmCommandValues.h"
#include "commands/HmEntityCopier.h"

#include "drawing/OdDbBlockReference.h"
#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbSymbolTable.h"
#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbText.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"
#include "drawing/OdRxEvent.h"
#include "drawing/OdDbXRefMan.h"

#include "drawing/OdDbHandle.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QFileInfo>
#include <QStringList>
#include <QUuid>

#include <map>

namespace {

OdGePoint3d InsertionBase(OdDbDatabase* drawing)
{
    OdResBufPtr base = drawing->getSysVar(OdString(u"INSBASE"));
    return base ? base->getPoint3d() : OdGePoint3d();
}

bool IsDrawingFile(const QString& text)
{
    const QFileInfo file(text);
    const QString suffix = file.suffix().toLower();
    return file.isFile() || suffix == QLatin1String("dxf") || suffix == QLatin1String("dwg");
}

void ListBlocks(const CHmCommandSite& site)
{
    OdDbSymbolTablePtr blocks = site.database->getBlockTableId().safeOpenObject();
    HmCommandPut(site.io, HmCommandText("Defined blocks:"));
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(it->getRecord().get());
        if (!block.isNull() && !block->isLayout() && !block->isAnonymous())
            HmCommandPut(site.io, OdString(QStringLiteral("  \"%1\"").arg(block->getName().qString())));
    }
}

// The block the answer names: an existing block, or one made from a drawing
// file; null (with the reason told) when there is none.
OdDbObjectId BlockNamed(const CHmCommandSite& site, const QString& answer)
{
    if (!IsDrawingFile(answer)) {
        OdDbSymbolTablePtr blocks = site.database->getBlockTableId().safeOpenObject();
        const OdDbObjectId id = blocks->getAt(OdString(answer));
        if (id.isNull())
            HmCommandPut(site.io, OdString(HmCommandText("Block \"%1\" not found.").qString().arg(answer)));
        return id;
    }
    const QFileInfo file(answer);
    const OdString name(file.completeBaseName());
    {
        OdDbSymbolTablePtr blocks = site.database->getBlockTableId().safeOpenObject();
        if (const OdDbObjectId existing = blocks->getAt(name); !existing.isNull())
            return existing;
    }
    if (!file.isFile()) {
        HmCommandPut(site.io, OdString(HmCommandText("Cannot find %1.").qString().arg(answer)));
        return OdDbObjectId();
    }
    OdDbDatabasePtr drawing = HmReadDrawing(site, file.absoluteFilePath());
    if (drawing.isNull())
        return OdDbObjectId();
    CHmEntityCopier copier(drawing.get(), site.database);
    const OdDbObjectId block = copier.MakeBlock(name, InsertionBase(drawing.get()));
    copier.CopyBlockContents(drawing->getModelSpaceId(), block, OdGeMatrix3d::kIdentity);
    return block;
}

// Asks for the insertion point, scale and rotation and puts a reference to
// the block into the space the user works in.
void PlaceReference(const CHmCommandSite& site, const OdDbObjectId& block)
{
    const OdGePoint3d point = site.io->getPoint(HmCommandText("Specify insertion point: "));
    const double scale = site.io->getReal(HmCommandText("Enter scale factor <1>: "), OdEd::kInpRefuseZero, 1.0);
    const double rotation = HmAskRotation(site, point, HmCommandText("Specify rotation angle <0>: "));
    OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    OdDbBlockTableRecordPtr space = HmWorkingSpaceId(site.database).safeOpenObject(OdDb::kForWrite);
    space->appendOdDbEntity(reference.get());
    reference->setDatabaseDefaults();
    reference->setBlockTableRecord(block);
    reference->setPosition(point);
    reference->setScaleFactors(OdGeScale3d(scale));
    reference->setRotation(rotation);
}

void InsertBlock(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    OdDbObjectId block;
    while (block.isNull()) {
        const QString answer = site.io->getString(HmCommandText("Enter block name or [?]: "))
                                   .qString()
                                   .trimmed();
        if (answer.isEmpty())
            return;
        if (answer == QLatin1String("?")) {
            ListBlocks(site);
            continue;
        }
        block = BlockNamed(site, answer);
        if (block.isNull())
            return;
    }
    PlaceReference(site, block);
}

// A drawing file inserted as a block: the file-name request shows the
// insert dialog with FILEDIA 1.
void InsertDrawing(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const QString path = HmAskDrawingFile(*site.io, HmCommandText("Enter name of drawing to insert: "),
                                          OdEd::kFilePathInsert, HmCommandText("Insert Drawing"));
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        HmCommandPut(site.io, OdString(HmCommandText("Cannot find %1.").qString().arg(path)));
        return;
    }
    const OdDbObjectId block = BlockNamed(site, path);
    if (!block.isNull())
        PlaceReference(site, block);
}

// Marks a block as the one of an attached drawing (an overlay with
// `overlay`) kept in the file at `path`: its BLOCK entity holds the flags
// and the path.
void MarkAttached(OdDbBlockTableRecord& block, const QString& path, bool overlay)
{
    OdDbObjectPtr begin = block.blockBeginId().safeOpenObject(OdDb::kForWrite);
    begin->assertWriteEnabled();
    OdDxfGroupList& groups = begin->groupsForWrite();
    const int kinds = 4 | (overlay ? 8 : 0);
    bool flagged = false, named = false;
    for (OdDxfGroup& g : groups) {
        if (g.code() == 70 && !flagged) {
            g = OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, (g.toInt() & ~(4 | 8)) | kinds);
            flagged = true;
        } else if (g.code() == 1 && !named) {
            g = OdDxfGroup::fromString(1, path);
            named = true;
        }
    }
    if (!flagged)
        groups.push_back(OdDxfGroup::fromInteger(70, OdDxfGroup::Kind::Int16, kinds));
    if (!named)
        groups.push_back(OdDxfGroup::fromString(1, path));
}

// The block of the drawing file attached to the drawing, named after the
// file: the one attached before when it names the same file, else a new one
// (an overlay while XREFTYPE is 1). Null, with the reason told, when another
// block has the name or the file does not read as a drawing.
OdDbObjectId AttachedBlock(const CHmCommandSite& site, const QString& path)
{
    const OdString name(QFileInfo(path).completeBaseName());
    {
        OdDbSymbolTablePtr blocks = site.database->getBlockTableId().safeOpenObject();
        if (const OdDbObjectId existing = blocks->getAt(name); !existing.isNull()) {
            OdDbBlockTableRecordPtr block = existing.safeOpenObject();
            if (block->isFromExternalReference() && block->pathName().qString() == path)
                return existing;
            HmCommandPut(site.io, OdString(HmCommandText("A block named \"%1\" exists already; %2 was not attached.")
                                               .qString()
                                               .arg(name.qString(), path)));
            return OdDbObjectId();
        }
    }
    OdDbDatabasePtr drawing = HmReadDrawing(site, path);
    if (drawing.isNull())
        return OdDbObjectId();
    CHmEntityCopier copier(drawing.get(), site.database);
    const OdDbObjectId id = copier.MakeBlock(name, InsertionBase(drawing.get()));
    const OdResBufPtr type = HmGetVariable(site, u"XREFTYPE");
    OdDbBlockTableRecordPtr block = id.safeOpenObject(OdDb::kForWrite);
    MarkAttached(*block, path, !type.isNull() && type->getInt32() == 1);
    return id;
}

// XATTACH: a drawing file attached to the drawing as a reference. Its block
// names the file and holds none of its objects; a reference to it is placed
// like a block's. The editor's reactors hear the attachment begin, and end
// or come to nothing.
void AttachDrawing(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const QString given = HmAskDrawingFile(*site.io, HmCommandText("Enter name of drawing to attach: "),
                                           OdEd::kFilePathInsert, HmCommandText("Attach Drawing"));
    if (given.isEmpty())
        return;
    const QFileInfo file(given);
    if (!file.isFile()) {
        HmCommandPut(site.io, OdString(HmCommandText("Cannot find %1.").qString().arg(given)));
        return;
    }
    const QString path = file.absoluteFilePath();
    OdRxEventImplPtr events = OdRxEventImpl::cast(odrxEvent().get());
    if (!events.isNull())
        events->FireBeginAttach(site.database, OdString(path), nullptr);
    OdDbObjectId block;
    try {
        block = AttachedBlock(site, path);
    } catch (...) {
        if (!events.isNull())
            events->FireAbortAttach(site.database);
        throw;
    }
    if (block.isNull()) {
        if (!events.isNull())
            events->FireAbortAttach(site.database);
        return;
    }
    if (!events.isNull())
        events->FireEndAttach(site.database);
    // The file's drawing, and those it attaches, show wherever the block is
    // placed; files not found are named by the search.
    OdDbXRefMan::load(OdDbBlockTableRecordPtr(block.safeOpenObject()).get());
    PlaceReference(site, block);
}

// The objects of this drawing that the handles name; what no longer
// exists is left out.
OdDbObjectIdArray ObjectsOfHandles(OdDbDatabase* database, const QStringList& handles)
{
    OdDbObjectIdArray ids;
    for (const QString& text : handles) {
        const OdDbHandle handle{OdString(text)};
        if (handle.isNull())
            continue;
        const OdDbObjectId id = database->getOdDbObjectId(handle);
        if (id.isNull() || id.isErased() || OdDbEntity::cast(id.openObject().get()).isNull())
            continue;
        ids.push_back(id);
    }
    return ids;
}

void DropGeometry(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const QString path = site.io->getString(HmCommandText("Dropped drawing file: "))
                             .qString()
                             .trimmed();
    const OdGePoint3d point = site.io->getPoint(HmCommandText("Specify drop point: "));
    const bool move =
        site.io->getKeyword(HmCommandText("Drop action [MOVE/COPY/LINK] <COPY>: "), OdString(u"MOVE COPY LINK"), 1)
        == 0;
    // The drag's reference: the source drawing's identity, then the handles.
    // They are only ever looked up in this drawing, never followed.
    QStringList reference = site.io->getString(HmCommandText("Drag reference: "), OdEd::kInpArbitraryText)
                                .qString()
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString identity = reference.isEmpty() ? QString() : reference.takeFirst();
    const bool here = !identity.isEmpty() && identity == HmDrawingDragIdentity(site.database);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        HmCommandPut(site.io, OdString(HmCommandText("Cannot find %1.").qString().arg(path)));
        return;
    }
    OdDbDatabasePtr drawing = HmReadDrawing(site, path);
    if (drawing.isNull())
        return;
    const OdGeMatrix3d displacement = OdGeMatrix3d::translation(point - InsertionBase(drawing.get()));
    // Objects dragged out of another drawing cannot be moved from here: their
    // handles mean nothing in this drawing.
    if (move && !identity.isEmpty() && !here) {
        HmCommandPut(site.io, HmCommandText("The objects come from another drawing; nothing was moved."));
        return;
    }
    if (move && here) {
        const OdDbObjectIdArray ids = ObjectsOfHandles(site.database, reference);
        if (ids.empty()) {
            HmCommandPut(site.io, HmCommandText("The dragged objects no longer exist; nothing was moved."));
            return;
        }
        for (const OdDbObjectId& id : ids) {
            OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
            if (!entity.isNull())
                entity->transformBy(displacement);
        }
        return;
    }
    CHmEntityCopier copier(drawing.get(), site.database);
    copier.CopyBlockContents(drawing->getModelSpaceId(), site.database->getModelSpaceId(), displacement);
    if (move)
        HmCommandPut(site.io, HmCommandText("The objects come from a drawing file: they were copied, and the file "
                                         "stays as it was."));
}

} // namespace

QString HmDrawingDragIdentity(const OdRxObject* database)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    CHmDocument* document = manager && database ? manager->FindDocumentByDatabase(database) : nullptr;
    if (!document)
        return QString();
    // A new value for every run, so that no other process can match it.
    static const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return QStringLiteral("%1/%2").arg(run).arg(document->GetHmNumber());
}

void HmWriteEntitiesToDrawing(OdDbDatabase* source, const OdDbObjectIdArray& ids, const OdGePoint3d& base,
                              const QString& path)
{
    OdDbDatabasePtr drawing = oddbCreateDatabase();
    CHmEntityCopier copier(source, drawing.get());
    copier.CopyEntities(ids, drawing->getModelSpaceId());
    drawing->setSysVar(OdString(u"INSBASE"), OdResBuf::newRb(OdResBuf::kRtPoint3d, base).get());
    drawing->writeFile(OdString(path), OdDb::kDxf);
}

void RegisterHmInsertCommands(OdEdCommandStack* stack)
{
    const OdString group(HM_COMMANDS_GROUP);
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_-INSERTBLOCK"), OdString(u"-INSERTBLOCK"), 0,
                                                        &InsertBlock)
                          .get());
    stack->addCommand(
        OdEdFunctionCommand::createObject(group, OdString(u"_INSERT"), OdString(u"INSERT"), 0, &InsertDrawing).get());
    stack->addCommand(
        OdEdFunctionCommand::createObject(group, OdString(u"_XATTACH"), OdString(u"XATTACH"), 0, &AttachDrawing).get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_DROPGEOMETRY"), OdString(u"DROPGEOMETRY"),
                                                        OdEdCommand::kNoHistory, &DropGeometry)
                          .get());
}
