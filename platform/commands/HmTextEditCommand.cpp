/*
 * Opens the in-place editor over one text after another. The first text of the pick-first set is
 * edited, if there is one, and then a loop asks for a pick, checks it with IsNote and passes it to
 * EditOne. A false from EditOne ends the command, and so does Enter or an empty selection.
 */
#include "commands/HmTextEditCommand.h"

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"

#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbMText.h"
#include "drawing/OdDbSelectionSet.h"
#include "drawing/OdDbText.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/CHmORLIXQTGate.h"

namespace {

// EditOne tells apart only the two negative codes, which end the command; with any other result it
// goes on to the next text.
enum EditResult { kEdited = 5100, kPickedBeside = 5000, kFailed = -5001, kCancelled = -5002 };

bool IsNote(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    return !object.isNull() && (object->isKindOf(OdDbText::desc()) || object->isKindOf(OdDbMText::desc()));
}

// Opens the editor over the note; false when the command ends.
bool EditOne(OdEdCommandContext* context, const CHmCommandSite& site, CHmORLIXQTGate& gate, const OdDbObjectId& id)
{
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject().get());
    // An object that is no entity is skipped and not treated as a failure, so the command goes on.
    if (entity.isNull())
        return true;
    const int code = gate.EditNote(context, entity.get(), 0, 0, 0, nullptr, 0, false);
    if (code == kCancelled)
        return false;
    if (code == kFailed) {
        HmCommandPut(site.io, HmCommandText("The text could not be edited."));
        return false;
    }
    return true;
}

void EditTexts(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    CHmORLIXQTGate* gate = GetHmORLIXQTGate();
    if (!gate) {
        HmCommandPut(site.io, HmCommandText("In-place text editing is not available."));
        return;
    }
    if (OdSelectionSetPtr first = site.io->pickfirst(); first && first->numEntities() > 0) {
        OdDbObjectId id;
        // Stops at the first text; further objects in the set are not edited.
        for (OdSelectionSetIteratorPtr it = first->newIterator(); !it->done() && id.isNull(); it->next())
            if (IsNote(it->objectId()))
                id = it->objectId();
        // The set is emptied before the editor opens and before select asks, so the same objects
        // are not taken up again.
        site.io->setPickfirst(nullptr);
        if (!id.isNull() && !EditOne(context, site, *gate, id))
            return;
    }
    for (;;) {
        OdDbSelectionSetPtr picked;
        try {
            picked = site.io->select(HmCommandText("Select a text to edit: "), OdEd::kSelSinglePass);
        } catch (const OdEdEmptyInput&) {
            return;
        }
        if (picked.isNull() || picked->numEntities() == 0)
            return;
        // A single pass can pick several objects; only the first is looked at.
        const OdDbObjectId id = picked->objectIdArray().first();
        if (!IsNote(id)) {
            HmCommandPut(site.io, HmCommandText("The object is not a text."));
            continue;
        }
        if (!EditOne(context, site, *gate, id))
            return;
    }
}

} // namespace

void RegisterHmTextEditCommand(OdEdCommandStack* stack)
{
    stack->addCommand(OdEdFunctionCommand::createObject(OdString(HM_COMMANDS_GROUP), OdString(u"_TEXTEDIT"),
                                                        OdString(u"TEXTEDIT"), OdEdCommand::kUsesPickfirst,
                                                        &EditTexts)
                          .get());
}
