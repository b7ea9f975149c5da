/*
 * Registers the commands PRINT, PAGELAYOUT and PREVIEW, which take the drawing from the command
 * context and hand it to the plot engines. Printing and page setup share a step that fills the
 * plot info with the drawing and its current layout, and both end quietly without a drawing. The
 * preview instead builds an engine of its own and shows it in the dialog that the preview engine
 * class supplies.
 */
#include "commands/HmPlotCommands.h"
#include "commands/HmCommandSite.h"

#include "commands/HmCommandModules.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "plot/CHmPlPlotEngine.h"
#include "plot/CHmPlPreviewEngine.h"

#include <QCoreApplication>

namespace {

void Preview(OdEdCommandContext* context)
{
    OdEdUserIO* io = context ? context->userIO() : nullptr;
    auto* database = context ? dynamic_cast<OdDbDatabase*>(context->baseDatabase()) : nullptr;
    CHmPreviewDialog* dialog = CHmPlPreviewEngine::GetPreviewDialog();
    if (!database || !dialog) {
        if (io)
            HmCommandPut(io, OdString(QCoreApplication::translate("HmPlotCommands", "Plot preview is not available.")));
        return;
    }
    // The engine lives on this stack frame and the dialog gets its address, so the dialog must not
    // use it after ShowPreview returns.
    CHmPlPreviewEngine engine(database, OdDbObjectId());
    dialog->ShowPreview(&engine);
}

// The command's drawing and its current layout; false without a drawing.
bool CurrentLayout(OdEdCommandContext* context, CHmPlPlotInfo& info)
{
    // The cast gives null for a missing database as well as for one of another type, so one test
    // covers both.
    info.database = context ? dynamic_cast<OdDbDatabase*>(context->baseDatabase()) : nullptr;
    if (!info.database)
        return false;
    info.layoutId = info.database->currentLayoutId();
    return true;
}

void Print(OdEdCommandContext* context)
{
    CHmPlPlotInfo info;
    if (!CurrentLayout(context, info))
        return;
    QString error;
    // The context needs no second check, since CurrentLayout succeeds only with one.
    OdEdUserIO* io = context->userIO();
    if (CHmPlPlotEngine::PrintWithDialog(info, info.database->getFilename().qString(), error) != CHmPlPlotEngine::kOk
        && io)
        HmCommandPut(io, OdString(error));
}

void PageLayout(OdEdCommandContext* context)
{
    CHmPlPlotInfo info;
    if (CurrentLayout(context, info))
        CHmPlPlotEngine::PageSetupWithDialog(info);
}

} // namespace

void RegisterHmPlotCommands(OdEdCommandStack* stack)
{
    stack->addCommand(OdEdFunctionCommand::createObject(OdString(HM_COMMANDS_GROUP), OdString(u"_PRINT"),
                                                        OdString(u"PRINT"), 0, &Print)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(OdString(HM_COMMANDS_GROUP), OdString(u"_PAGELAYOUT"),
                                                        OdString(u"PAGELAYOUT"), 0, &PageLayout)
                          .get());
    stack->addCommand(OdEdFunctionCommand::createObject(OdString(HM_COMMANDS_GROUP), OdString(u"_PREVIEW"),
                                                        OdString(u"PREVIEW"), 0, &Preview)
                          .get());
}
