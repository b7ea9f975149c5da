// The commands of "HMCommands" that the application needs to run at all.

#include "commands/HmCommandModules.h"
#include "commands/HmSaveQuestion.h"

#include "drawing/HmRegularFile.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmCommandToken.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QStringList>

#include <limits>
#include <vector>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmCoreCommands", text);
}

// The open documents, the active one first: its question comes first.
std::vector<CHmDocumentPtr> DocumentsToAskAbout()
{
    std::vector<CHmDocumentPtr> documents;
    CHmSystemServices* services = GetHmSystemServices();
    CHmDocumentManager* manager = services ? services->GetDocumentManager() : nullptr;
    if (!manager)
        return documents;
    CHmDocument* active = manager->GetCurrentDocument();
    if (active)
        documents.emplace_back(active);
    for (uint16_t i = 0; i < manager->GetDocumentCount(); ++i)
        if (CHmDocument* document = manager->GetDocumentAt(i); document && document != active)
            documents.emplace_back(document);
    return documents;
}

// Asks for every changed drawing; true when the run may end. Cancel, or a
// save that did not happen, keeps every drawing open.
bool MayQuit(OdEdCommandContext* context)
{
    for (const CHmDocumentPtr& document : DocumentsToAskAbout()) {
        switch (HmAskToSaveChanges(context, document.get())) {
        case HmSaveAnswer::kCancelled:
            return false;
        case HmSaveAnswer::kUnanswered:
            // A batch run that ends without an answer leaves the file as it was.
            HmTellUnanswered(Tr("Nobody answered: the changes to %1 were not saved.")
                                 .arg(HmShownDrawingName(document.get())),
                             document.get());
            break;
        default:
            break;
        }
    }
    return true;
}

// Ends the run once every changed drawing is answered for: the event loop
// stops and start-up's teardown closes the documents.
void Quit(OdEdCommandContext* context)
{
    // A second quit (the close box again) while the first one asks would
    // put the same questions a second time.
    static bool asking = false;
    if (asking)
        return;
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return;
    bool mayQuit = false;
    {
        const QScopedValueRollback<bool> guard(asking, true);
        mayQuit = MayQuit(context);
    }
    if (mayQuit)
        services->Exit(0);
}

// Hands a script file to the active document's script engine; the command
// processing runs its lines once this command has ended.
void LoadScript(OdEdCommandContext* context)
{
    OdEdUserIO* io = context->userIO();
    if (!io)
        return;
    const OdString fileName = io->getFilePath(
        OdString(Tr("Script file: ")), OdEd::kFilePathScript, OdString(Tr("Select Script File")), OdString(u"scr"),
        OdString(),
        OdString(Tr("Scripts (*.scr)") + QStringLiteral("|*.scr|") + Tr("All files (*)") + QStringLiteral("|*")));
    if (fileName.isEmpty())
        return;
    CHmDocument* document = HmActiveDocument();
    CHmScriptEngine* engine = document ? document->GetHmScriptEngine() : nullptr;
    if (!engine)
        return;
    if (engine->RunScript(CHmString(fileName)))
        return;
    CHmSystemServices* services = GetHmSystemServices();
    if (!services)
        return;
    if (!CHmScriptNesting::MayNest()) {
        services->PrintLine(Tr("Scripts are nested too deep: %1 was not run (at most %2 scripts run one inside "
                               "another).")
                                .arg(fileName.qString())
                                .arg(kHmMaxScriptNesting),
                            document);
        return;
    }
    services->PrintLine(Tr("Cannot open script %1.").arg(fileName.qString()), document);
    const QString refusal = HmRegularFile::Refusal(fileName.qString());
    if (!refusal.isEmpty())
        services->PrintLine(CHmString(refusal), document);
    // A script that runs this one stops here: its next lines were written
    // for what this one would have done.
    throw OdError(eInvalidInput);
}

// UNDEFINE and REDEFINE: a command switched off is found only as ".NAME"
// until it is switched on again.
void SwitchCommand(OdEdCommandContext* context, bool off)
{
    OdEdUserIO* io = context->userIO();
    if (!io)
        return;
    const QString name = io->getString(OdString(Tr("Enter command name: "))).qString().trimmed();
    if (name.isEmpty())
        return;
    OdEdCommandPtr command = HmFindCommandByName(name);
    if (command.isNull()) {
        if (CHmSystemServices* services = GetHmSystemServices())
            services->PrintLine(Tr("Unknown command name \"%1\".").arg(name), HmActiveDocument());
        throw OdError(eInvalidInput);
    }
    HmSetCommandUndefined(command.get(), off);
}

void Undefine(OdEdCommandContext* context)
{
    SwitchCommand(context, true);
}

void Redefine(OdEdCommandContext* context)
{
    SwitchCommand(context, false);
}

} // namespace

void RegisterHmCoreCommands(OdEdCommandStack* stack)
{
    const OdString group(HM_COMMANDS_GROUP);
    for (const char16_t* name : {u"EXIT", u"QUIT"})
        stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_") + OdString(name), OdString(name),
                                                            OdEdCommand::kNoDocument | OdEdCommand::kNoHistory,
                                                            &Quit)
                              .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_LOADSCRIPT"),
                                                        OdString(u"LOADSCRIPT"), OdEdCommand::kNoHistory,
                                                        &LoadScript)
                          .get());
    // The name users know for it.
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_SCRIPT"), OdString(u"SCRIPT"),
                                                        OdEdCommand::kNoHistory, &LoadScript)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_UNDEFINE"), OdString(u"UNDEFINE"), 0,
                                                        &Undefine)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_REDEFINE"), OdString(u"REDEFINE"), 0,
                                                        &Redefine)
                          .get());
}
