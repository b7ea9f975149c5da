/*
 * Moves entities between drawings through the system clipboard, with a temporary drawing as the
 * carrier in both directions. Copying fills a new database with the selected entities and stores
 * it as bytes in mime data; pasting parses such bytes into a database and copies its model space
 * into the current drawing. The two callbacks share no variables: what a paste needs, the
 * insertion base included, arrives with the clipboard data.
 */
#include "automation/ole/HmClipboardCommands.h"

#include "automation/ole/HmClipboardFormats.h"

#include "commands/HmCommandSite.h"
#include "commands/HmEntityCopier.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdGeMatrix3d.h"

#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace {

OdString Text(const char* text)
{
    return OdString(QCoreApplication::translate("HmClipboardCommands", text));
}

// Gives the bare file name without its folder, as it goes into the descriptor that other programs
// can read. A null at any step of the lookup yields an empty name.
QString SourceName(OdDbDatabase* database)
{
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    CHmDocument* document = manager ? manager->FindDocumentByDatabase(database) : nullptr;
    return document ? QFileInfo(document->GetFileName().qstring()).fileName() : QString();
}

void CopyClip(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    OdDbSelectionSetPtr selection = site.io->select(Text("Select objects: "));
    const OdDbObjectIdArray ids = selection ? selection->objectIdArray() : OdDbObjectIdArray();
    // Leaving before the clipboard is touched keeps whatever it held.
    if (ids.empty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        HmCommandPut(site.io, Text("There is no clipboard."));
        return;
    }
    OdDbDatabasePtr drawing = HmClipboardFormats::DrawingOf(site.database, ids);
    auto mime = std::make_unique<QMimeData>();
    HmClipboardFormats::Package(drawing.get(), SourceName(site.database), *mime);
    // setMimeData takes ownership, hence release(). The temporary drawing may go when this
    // returns, since Package has already turned it into bytes.
    clipboard->setMimeData(mime.release());
}

void PasteClip(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString error;
    // Read and checked before anything is asked or changed: a refused
    // clipboard leaves the drawing as it was.
    OdDbDatabasePtr drawing = HmClipboardFormats::ReadDrawing(clipboard ? clipboard->mimeData() : nullptr, error);
    if (drawing.isNull()) {
        HmCommandPut(site.io, OdString(error));
        return;
    }
    const OdGePoint3d point = site.io->getPoint(Text("Specify insertion point: "));
    // Moves the base onto the picked point: base (10, 20) and point (110, 70) give a shift of
    // (100, 50).
    const OdGeMatrix3d displacement =
        OdGeMatrix3d::translation(point - HmClipboardFormats::InsertionBase(drawing.get()));
    CHmEntityCopier copier(drawing.get(), site.database);
    copier.CopyBlockContents(drawing->getModelSpaceId(), site.database->getModelSpaceId(), displacement);
}

} // namespace

void HmInstallClipboardCommands()
{
    OdEdCommandStackPtr stack = odedRegCmds();
    // COPYCLIP stands for both commands here: they are added together, so finding it means a
    // second call has nothing to do.
    if (stack.isNull() || !stack->lookupCmd(OdString(u"_COPYCLIP"), OdEdCommandStack::kGlobalName).isNull())
        return;
    const OdString group(u"HMClipboard");
    stack->addCommand(
        OdEdFunctionCommand::createObject(group, OdString(u"_COPYCLIP"), OdString(u"COPYCLIP"),
                                          OdEdCommand::kUsesPickfirst, &CopyClip).get());
    stack->addCommand(
        OdEdFunctionCommand::createObject(group, OdString(u"_PASTECLIP"), OdString(u"PASTECLIP"), 0, &PasteClip)
            .get());
}
