#include "commands/HmCommandSite.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmDocumentManager.h"
#include "kernel/CHmSystemServices.h"

#include <QCoreApplication>

CHmCommandSite HmCommandSiteOf(OdEdCommandContext* context)
{
    CHmCommandSite site;
    site.database = context ? dynamic_cast<OdDbDatabase*>(context->baseDatabase()) : nullptr;
    site.io = context ? dynamic_cast<OdDbUserIO*>(context->userIO()) : nullptr;
    if (!site.database)
        throw OdError(eNoDatabase);
    if (!site.io)
        throw OdError(eNotInitializedYet);
    return site;
}

OdString HmCommandText(const char* text)
{
    return OdString(QCoreApplication::translate("HmDrawCommands", text));
}

void HmCommandSay(const CHmCommandSite& site, const QString& text)
{
    CHmSystemServices* services = GetHmSystemServices();
    if (!services) {
        site.io->putString(OdString(text));
        return;
    }
    CHmDocumentManager* manager = services->GetDocumentManager();
    services->PrintLine(CHmString(text), manager ? manager->FindDocumentByDatabase(site.database) : nullptr);
}
