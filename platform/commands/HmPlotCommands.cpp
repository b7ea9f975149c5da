#include "commands/HmPlotCommands.h"
#include "commands/HmCommandSite.h"

#include "commands/HmCommandModules.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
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
    CHmPlPreviewEngine engine(database, OdDbObjectId());
    dialog->ShowPreview(&engine);
}

} // namespace

void RegisterHmPlotCommands(OdEdCommandStack* stack)
{
    stack->addCommand(OdEdFunctionCommand::createObject(OdString(HM_COMMANDS_GROUP), OdString(u"_PREVIEW"),
                                                        OdString(u"PREVIEW"), 0, &Preview)
                          .get());
}
