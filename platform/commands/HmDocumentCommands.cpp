#include "commands/HmDocumentCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"
#include "commands/HmSaveCommands.h"
#include "commands/HmSaveQuestion.h"

#include "drawing/HmFileName.h"
#include "drawing/HmRegularFile.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdDxfTextCodec.h"
#include "drawing/OdEdCodePageIO.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSettingsDialogs.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmDocumentCommands", text);
}

CHmDocumentManager* Manager()
{
    CHmSystemServices* services = GetHmSystemServices();
    return services ? services->GetDocumentManager() : nullptr;
}

void Print(const QString& text)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->PrintLine(CHmString(text));
}

void Repeat(OdEdCommandContext*) {}

// Opens the help file; the services say so plainly when none is installed.
void Help(OdEdCommandContext*)
{
    if (CHmSystemServices* services = GetHmSystemServices())
        services->OpenHelp();
}

// The program's name and the version it was built as.
void About(OdEdCommandContext*)
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    HmTellUser(Tr("%1 version %2").arg(name, version), Tr("About %1 %2").arg(name, version),
               CHmSystemServices::kMbIconInformation);
}

void Close(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = Manager();
    OdRxObject* base = context ? context->baseDatabase() : nullptr;
    CHmDocument* document = manager && base ? manager->FindDocumentByDatabase(base) : HmActiveDocument();
    if (!manager || !document)
        throw OdError(eNoDatabase);
    CHmDocumentPtr keptAlive(document);
    switch (HmAskToSaveChanges(context, document)) {
    case HmSaveAnswer::kCancelled:
        throw OdEdCancel();
    case HmSaveAnswer::kUnanswered:
        // Only a quit goes on without an answer; a drawing left open loses nothing.
        HmTellUnanswered(Tr("Nobody answered: %1 stays open with its changes.").arg(HmShownDrawingName(document)),
                         document);
        throw OdEdCancel();
    default:
        break;
    }
    manager->CloseDocument(document);
}

void New(OdEdCommandContext*)
{
    CHmDocumentManager* manager = Manager();
    if (!manager)
        return;
    CHmString name;
    CHmString error;
    if (!manager->CreateNewDocument(CHmString(), 0, name, error) && !error.isEmpty())
        Print(error.qstring());
}

void SetActiveDocument(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = Manager();
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!manager || !io)
        return;
    const int index = io->getKeyword(OdString(Tr("Enter an option [Number]: ")), OdString(u"NU"), 0);
    if (index != 0)
        return;
    const int number = io->getInt(OdString(Tr("Enter the document number: ")), OdEd::kInpRefuseEmpty);
    CHmDocument* document = manager->FindDocumentByNumber(number);
    if (!document) {
        Print(Tr("There is no document %1.").arg(number));
        return;
    }
    manager->ActivateDocument(document);
}

// A name as the user reads it in the command window.
QString Shown(const QString& name)
{
    return HmFileName::Shown(QDir::toNativeSeparators(name)).toHtmlEscaped();
}

// The drawing file to open, asked with the prompt; empty when none was
// given or it does not exist (which the user is told).
QString DrawingToOpen(OdEdCommandContext* context, const char* prompt, const char* caption)
{
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!io)
        return QString();
    const QString name =
        HmAskDrawingFile(*io, OdString(Tr(prompt)), OdEd::kFilePathForOpen, OdString(Tr(caption)));
    if (!name.isEmpty() && !HmRegularFile::Exists(name)) {
        const QString refusal = HmRegularFile::Refusal(name);
        Print(refusal.isEmpty() ? Tr("Cannot find %1.").arg(Shown(name))
                                : refusal.toHtmlEscaped());
        return QString();
    }
    return name;
}

// Opens a drawing in a new document, which becomes the current one, the way
// every other opening does: a file that is open already, a DWG or a file
// that is no drawing gets the opening's own message, and nothing changes.
void Open(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = Manager();
    const QString name = manager ? DrawingToOpen(context, "Enter name of drawing to open: ", "Select File") : QString();
    if (name.isEmpty())
        return;
    CHmString error;
    manager->OpenDocumentFile(CHmString(name), CHmString(), CHmOpenDocumentOptions(), error);
}

// Opens drawings, each in a new document, whose 8-bit text is in a code page
// their files do not name (old DXF files without $DWGCODEPAGE): the file
// prompt's CODEPAGE option chooses it, the current one otherwise. A file
// that names its code page is read in that one.
void OpenWithCodePage(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = Manager();
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    auto* asker = dynamic_cast<OdEdCodePageIO*>(io);
    if (!manager || !asker)
        return;
    CHmSystemServices* services = GetHmSystemServices();
    OdCodePageId codePage = services ? services->GetCodePage() : CP_UNDEFINED;
    const QStringList names =
        asker->getFilePathsWithCodePage(OdString(Tr("Enter name of drawing to open or [CODEPAGE]: ")),
                                        OdString(Tr("Select File")), OdString(u"dxf"), HmDrawingFileFilter(),
                                        codePage);
    const QByteArray kept = OdDxfTextCodec::unnamedCodePage();
    struct Restore
    {
        QByteArray page;
        ~Restore() { OdDxfTextCodec::setUnnamedCodePage(page); }
    } restore{kept};
    // UTF-8 (the usual current one) and the code pages not offered leave
    // such files read as any opening reads them.
    if (codePage >= CP_ASCII && codePage <= CP_ANSI_1200)
        OdDxfTextCodec::setUnnamedCodePage(OdCodePage::description(codePage).toLatin1());
    for (QString name : names) {
        name = HmGivenFileName(name);
        if (!HmRegularFile::Exists(name) && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".dxf");
        if (!HmRegularFile::Exists(name)) {
            const QString refusal = HmRegularFile::Refusal(name);
            Print(refusal.isEmpty() ? Tr("Cannot find %1.").arg(Shown(name))
                                    : refusal.toHtmlEscaped());
            continue;
        }
        CHmString error;
        manager->OpenDocumentFile(CHmString(name), CHmString(), CHmOpenDocumentOptions(), error);
    }
}

// Opens a drawing read-only in a new document.
void ReadOnlyOpen(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = Manager();
    const QString name =
        manager ? DrawingToOpen(context, "Enter name of drawing to open read-only: ", "Open Read-Only") : QString();
    if (!name.isEmpty())
        manager->OpenDocumentFile(CHmString(name), nullptr, kHmOpenReadOnly, OdString());
}

// Opens a damaged drawing, repairing what it can, in a new document; the
// repairs are listed on the command line. A script recovers a drawing
// unattended this way.
void Recover(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = Manager();
    const QString name =
        manager ? DrawingToOpen(context, "Enter name of drawing to recover: ", "Recover Drawing") : QString();
    if (name.isEmpty())
        return;
    CHmOpenDocumentOptions options;
    options.requestCode = kHmOpenRecover;
    options.flags = kHmOpenRecover;
    CHmString error;
    if (manager->OpenDocumentFile(CHmString(name), CHmString(), options, error))
        return;
    // The refusal says why: what could not be read, and where.
    const QString shown = QDir::toNativeSeparators(name);
    const QString reason = error.qstring().trimmed();
    throw OdError(eCantOpenFile, OdString(reason.isEmpty() ? Tr("%1 could not be recovered.").arg(shown)
                                                           : Tr("%1 could not be recovered: %2").arg(shown, reason)));
}

// The idle mouse's selection: what the selection takes joins the pick-first
// set of the drawing's input.
void MainSelect(OdEdCommandContext* context)
{
    OdDbUserIO* io = context ? dynamic_cast<OdDbUserIO*>(context->userIO()) : nullptr;
    OdDbDatabase* database = context ? dynamic_cast<OdDbDatabase*>(context->baseDatabase()) : nullptr;
    if (!io || !database)
        throw OdError(eNoDatabase);
    OdDbSelectionSetPtr selection = io->select(OdString(Tr("Select objects: ")), OdEd::kSelSinglePass);
    OdDbSelectionSetPtr joined = OdDbSelectionSet::createObject(database);
    if (OdSelectionSetPtr first = io->pickfirst())
        for (OdSelectionSetIteratorPtr it = first->newIterator(); !it->done(); it->next())
            joined->append(it->objectId());
    if (selection)
        for (const OdDbObjectId& id : selection->objectIdArray())
            if (!joined->isMember(id))
                joined->append(id);
    io->setPickfirst(joined.get());
}

} // namespace

void RegisterHmDocumentCommands(OdEdCommandStack* stack)
{
    const OdString group(HM_COMMANDS_GROUP);
    const OdUInt32 noMarker = OdEdCommand::kNoUndoMarker;
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_REPEAT"), OdString(u"REPEAT"),
                                                        noMarker, &Repeat)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_HELP"), OdString(u"HELP"),
                                                        noMarker | OdEdCommand::kTransparent | OdEdCommand::kNoDocument,
                                                        &Help)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_ABOUT"), OdString(u"ABOUT"),
                                                        noMarker | OdEdCommand::kTransparent | OdEdCommand::kNoDocument,
                                                        &About)
                          .get());
    stack->addCommand(
        OdEdFunctionCommand::createObject(group, OdString(u"_CLOSE"), OdString(u"CLOSE"), noMarker, &Close).get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_NEW"), OdString(u"NEW"),
                                                        noMarker | OdEdCommand::kNoDocument, &New)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_SETACTIVEDOCUMENT"),
                                                        OdString(u"SETACTIVEDOCUMENT"),
                                                        noMarker | OdEdCommand::kNoHistory | OdEdCommand::kNoDocument,
                                                        &SetActiveDocument)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_OPEN"), OdString(u"OPEN"),
                                                        noMarker | OdEdCommand::kNoDocument, &Open)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_OPENCODEPAGE"), OdString(u"OPENCODEPAGE"),
                                                        noMarker | OdEdCommand::kNoDocument, &OpenWithCodePage)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_ROPEN"), OdString(u"ROPEN"),
                                                        noMarker | OdEdCommand::kNoDocument, &ReadOnlyOpen)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_RECOVER"), OdString(u"RECOVER"),
                                                        noMarker | OdEdCommand::kNoDocument, &Recover)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_MAINSELECT"), OdString(u"MAINSELECT"),
                                                        noMarker | OdEdCommand::kNoHistory | OdEdCommand::kUsesPickfirst,
                                                        &MainSelect)
                          .get());
}
