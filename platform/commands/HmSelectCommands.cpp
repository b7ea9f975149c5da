/*
 * Gathers objects for the commands that follow, either by letting the user pick them or by
 * filtering the active layout's block on DXF name. A handler takes its drawing and input from the
 * command site, and what it finds leaves through that input: as the pick-first set, or as the
 * by-product of the selection prompt. Nothing is kept here between calls, and the names work once
 * RegisterHmSelectCommands has run.
 */
#include "commands/HmSelectCommands.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdDbLayout.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdDbViewport.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "drawing/OdRxClass.h"

#include <QRegularExpression>

namespace {

void PickFirstSelect(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    OdDbSelectionSetPtr selection = site.io->select(HmCommandText("Select objects: "));
    // An empty result is passed on as null rather than skipped, so it replaces an earlier
    // pick-first set; SmartSelect instead leaves the earlier set alone.
    site.io->setPickfirst(selection && selection->numEntities() > 0 ? selection.get() : nullptr);
}

// A selection for the commands after it: what is chosen becomes the
// drawing's previous selection set, which "Previous" at a later "Select
// objects:" takes.
void Select(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    site.io->select(HmCommandText("Select objects: "));
}

void SmartSelect(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    QString type;
    try {
        // Enter may arrive as OdEdEmptyInput or as blank text; both leave the type empty, which
        // then becomes "*".
        type = site.io->getString(HmCommandText("Enter object type <*>: ")).qString().trimmed();
    } catch (const OdEdEmptyInput&) {
    }
    if (type.isEmpty())
        type = QStringLiteral("*");
    // Type names hold no path separators: the plain wildcard rules apply.
    const QRegularExpression pattern = QRegularExpression::fromWildcard(type, Qt::CaseInsensitive);
    OdDbSelectionSetPtr found = OdDbSelectionSet::createObject(site.database);
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(site.database->getActiveLayoutBTRId().openObject());
    if (!space.isNull())
        for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
            // The wildcard pattern is anchored at both ends: "LINE" takes LINE but not LWPOLYLINE,
            // while "*LINE" takes both.
            OdDbEntityPtr entity = it->entity();
            if (entity.isNull() || !pattern.match(entity->isA()->dxfName().qString()).hasMatch())
                continue;
            // A sheet's own viewport stands for the paper: never selected.
            const OdDbViewport* viewport = dynamic_cast<const OdDbViewport*>(entity.get());
            // Other viewports on a sheet stay selectable by type.
            if (!viewport || !odDbIsOverallViewport(*viewport))
                found->append(entity->objectId());
        }
    HmCommandSay(site, HmCommandText("%1 found").qString().arg(found->numEntities()));
    if (found->numEntities() > 0)
        site.io->setPickfirst(found.get());
}

} // namespace

void RegisterHmSelectCommands(OdEdCommandStack* stack)
{
    static const CHmCommandEntry entries[] = {
        {u"_PSELECT", u"PSELECT", OdEdCommand::kUsesPickfirst, &PickFirstSelect},
        {u"_SELECT", u"SELECT", OdEdCommand::kUsesPickfirst, &Select},
        {u"_SMARTSELECT", u"SMARTSELECT", OdEdCommand::kTransparent, &SmartSelect},
    };
    HmAddCommands(stack, entries);
}
