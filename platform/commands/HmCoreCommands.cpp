// The commands of "HMCommands" that the application needs to run at all.

#include "commands/HmCommandModules.h"

#include "drawing/HmRegularFile.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdSysVarDictionary.h"
#include "kernel/CHmDocument.h"
#include "kernel/CHmScriptEngine.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>
#include <QStringList>

#include <limits>

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("HmCoreCommands", text);
}

// Ends the run: the event loop stops and start-up's teardown follows.
void Exit(OdEdCommandContext*)
{
    if (CHmSystemServices* services = GetHmSystemServices())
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
}

} // namespace

void RegisterHmCoreCommands(OdEdCommandStack* stack)
{
    const OdString group(HM_COMMANDS_GROUP);
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_EXIT"), OdString(u"EXIT"),
                                                        OdEdCommand::kNoDocument | OdEdCommand::kNoHistory,
                                                        &Exit)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_LOADSCRIPT"),
                                                        OdString(u"LOADSCRIPT"), OdEdCommand::kNoHistory,
                                                        &LoadScript)
                          .get());
    // The name users know for it.
    stack->addCommand(OdEdFunctionCommand::createObject(group, OdString(u"_SCRIPT"), OdString(u"SCRIPT"),
                                                        OdEdCommand::kNoHistory, &LoadScript)
                          .get());
}
