#include "commands/HmDocumentCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"
#include "commands/HmSaveCommands.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmDatabase.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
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

void Help(OdEdCommandContext*)
{
    Print(Tr("No help is available."));
}

// Message-box bits and answers.
enum { kYesNoCancel = 3, kIconQuestion = 0x20, kYes = 6, kNo = 7 };

void Close(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = Manager();
    OdRxObject* base = context ? context->baseDatabase() : nullptr;
    CHmDocument* document = manager && base ? manager->FindDocumentByDatabase(base) : HmActiveDocument();
    if (!manager || !document)
        throw OdError(eNoDatabase);
    CHmDocumentPtr keptAlive(document);
    CHmDatabase* database = HmDatabaseOf(document->GetHmDatabase());
    if (database && database->getDBMOD() != 0) {
        CHmSystemServices* services = GetHmSystemServices();
        const QString shown = document->GetFileName().isEmpty()
                                  ? QStringLiteral("Drawing%1").arg(document->GetHmNumber())
                                  : QFileInfo(document->GetFileName().qstring()).fileName();
        const int answer = services ? services->MessageBox(CHmString(Tr("Save changes to %1?").arg(shown)),
                                                           CHmString(QCoreApplication::applicationName()),
                                                           kYesNoCancel | kIconQuestion)
                                    : kNo;
        if (answer == kYes) {
            if (!HmQuickSave(context))
                throw OdEdCancel();
        } else if (answer != kNo) {
            throw OdEdCancel();
        }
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

// Opens a drawing in a new document, which becomes the current one, the way
// every other opening does: a file that is open already, a DWG or a file
// that is no drawing gets the opening's own message, and nothing changes.
void Open(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = Manager();
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!manager || !io)
        return;
    const QString name =
        HmAskDrawingFile(*io, OdString(Tr("Enter name of drawing to open: ")), OdEd::kFilePathForOpen,
                         OdString(Tr("Select File")));
    if (name.isEmpty())
        return;
    if (!QFileInfo::exists(name)) {
        Print(Tr("Cannot find %1.").arg(QDir::toNativeSeparators(name).toHtmlEscaped()));
        return;
    }
    CHmString error;
    manager->OpenDocumentFile(CHmString(name), CHmString(), CHmOpenDocumentOptions(), error);
}

// Opens a drawing read-only in a new document.
void ReadOnlyOpen(OdEdCommandContext* context)
{
    CHmDocumentManager* manager = Manager();
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    if (!manager || !io)
        return;
    const QString name =
        HmAskDrawingFile(*io, OdString(Tr("Enter name of drawing to open read-only: ")), OdEd::kFilePathForOpen,
                         OdString(Tr("Open Read-Only")));
    if (name.isEmpty())
        return;
    const QFileInfo file(name);
    if (!file.isFile()) {
        Print(Tr("Cannot find %1.").arg(QDir::toNativeSeparators(name).toHtmlEscaped()));
        return;
    }
    manager->OpenDocumentFile(CHmString(file.absoluteFilePath()), nullptr, kHmOpenReadOnly, OdString());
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
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_ROPEN"), OdString(u"ROPEN"),
                                                        noMarker | OdEdCommand::kNoDocument, &ReadOnlyOpen)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_MAINSELECT"), OdString(u"MAINSELECT"),
                                                        noMarker | OdEdCommand::kNoHistory | OdEdCommand::kUsesPickfirst,
                                                        &MainSelect)
                          .get());
}
