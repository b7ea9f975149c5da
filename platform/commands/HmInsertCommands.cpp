#include "commands/HmInsertCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"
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
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_DROPGEOMETRY"), OdString(u"DROPGEOMETRY"),
                                                        OdEdCommand::kNoHistory, &DropGeometry)
                          .get());
}
