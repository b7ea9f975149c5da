// The commands the idle mouse of the drawing views sends: the grip edit of
// the pick-first objects and the add-on mouse hook.

#include "commands/HmCommandModules.h"
#include "commands/HmCommandSite.h"
#include "commands/HmGripPoints.h"

#include "drawing/OdDbBlockTableRecord.h"
#include "drawing/OdDbDatabase.h"
#include "drawing/OdDbEntity.h"
#include "drawing/OdEdCommand.h"
#include "drawing/OdEdCommandContext.h"
#include "drawing/OdEdCommandStack.h"
#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "kernel/HmMouseHook.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Holds an id instead of an open object, so that Stretch can open the object for read or for write
// as it needs. The index counts within the list HmGripPointsOf gave and is handed back to
// HmMoveGripPoint, so the two must number the grips alike.
struct HotGrip
{
    OdDbObjectId id;
    size_t index;
};

// The grips of the pick-first objects that lie on the point (within a
// tolerance that follows the size of the coordinates).
std::vector<HotGrip> GripsAt(OdDbUserIO* io, const OdGePoint3d& point)
{
    std::vector<HotGrip> hot;
    OdSelectionSetPtr pickfirst = io->pickfirst();
    if (pickfirst.isNull())
        return hot;
    // The largest coordinate sets the scale: a point at (5000, 200, 0) gets 5e-6, while one near
    // the origin keeps 1e-9 through the floor of 1.0.
    const double tolerance =
        1e-9 * std::max({1.0, std::fabs(point.x), std::fabs(point.y), std::fabs(point.z)});
    for (OdSelectionSetIteratorPtr it = pickfirst->newIterator(); !it->done(); it->next()) {
        OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObject().get());
        if (entity.isNull())
            continue;
        const std::vector<OdGePoint3d> grips = HmGripPointsOf(entity.get());
        // There is no stop at the first match: an object with two grips on the point gives two
        // entries.
        for (size_t i = 0; i < grips.size(); ++i)
            if (grips[i].distanceTo(point) <= tolerance)
                hot.push_back({it->objectId(), i});
    }
    return hot;
}

// With copy, the originals are opened for read only and each hot grip yields its own duplicate, so
// two hot grips of one object make two new objects.
void Stretch(const std::vector<HotGrip>& hot, const OdGeVector3d& offset, bool copy)
{
    for (const HotGrip& grip : hot) {
        OdDbEntityPtr entity = OdDbEntity::cast(grip.id.openObject(copy ? OdDb::kForRead : OdDb::kForWrite).get());
        if (entity.isNull())
            continue;
        if (!copy) {
            HmMoveGripPoint(entity.get(), grip.index, offset);
            continue;
        }
        OdDbEntityPtr duplicate = OdDbEntity::cast(entity->clone().get());
        // The grip is moved before the duplicate joins the drawing, so a duplicate whose grip does
        // not move is dropped without a trace there.
        if (duplicate.isNull() || !HmMoveGripPoint(duplicate.get(), grip.index, offset))
            continue;
        // The copy goes into the block that owns the original, which need not be the current
        // space.
        OdDbBlockTableRecordPtr space = entity->ownerId().safeOpenObject(OdDb::kForWrite);
        space->appendOdDbEntity(duplicate.get());
    }
}

void SnapGrip(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const OdGePoint3d grip = site.io->getPoint(HmCommandText("Specify grip point: "));
    const std::vector<HotGrip> hot = GripsAt(site.io, grip);
    if (hot.empty())
        return;
    OdGePoint3d base = grip;
    bool copy = false;
    for (;;) {
        HmCommandPut(site.io, HmCommandText("** STRETCH **"));
        OdGePoint3d to;
        // Keywords and empty input arrive as exceptions, and both handlers leave this pass, so
        // Stretch only runs with a point that was really given.
        try {
            to = site.io->getPointFrom(base, HmCommandText("Specify stretch point or [Base point/Copy/eXit]: "),
                                       OdEd::kInpDefault, nullptr, OdString(u"Base Copy eXit"));
        } catch (const OdEdKeyword& keyword) {
            // The index follows the order of "Base Copy eXit"; changing that string means changing
            // these cases. eXit, index 2, falls to the default.
            switch (keyword.keywordIndex()) {
            case 0:
                base = site.io->getPoint(HmCommandText("Specify base point: "));
                break;
            case 1:
                copy = true;
                break;
            default:
                return;
            }
            continue;
        } catch (const OdEdEmptyInput&) {
            return;
        }
        // Only the difference counts: with base (0,0) and target (5,0), a grip at (10,0) goes to
        // (15,0). While copying, the originals and the base stay put, so each further point is
        // measured from the same start.
        Stretch(hot, to - base, copy);
        if (!copy)
            return;
    }
}

void MouseHook(OdEdCommandContext* context)
{
    const CHmCommandSite site = HmCommandSiteOf(context);
    const int button = site.io->getInt(HmCommandText("Button: "));
    const OdGePoint3d world = site.io->getPoint(HmCommandText("Point: "));
    const OdGePoint3d eye = site.io->getPoint(HmCommandText("Point: "), OdEd::kInpNoLimitsCheck);
    // The prompts are answered before this test, so the input is used up even when no hook is set.
    // The flags are a bit mask: button 2 passes with flags 6 but not with flags 4.
    if (const HmMouseHookCallback& hook = GetMouseHookCallback(); hook && (GetMouseHookFlags() & button))
        hook(button, world, eye);
}

} // namespace

void RegisterHmMouseCommands(OdEdCommandStack* stack)
{
    stack->addCommand(OdEdFunctionCommand::createObject(OdString(HM_COMMANDS_GROUP), OdString(u"_MOUSEHOOK"),
                                                        OdString(u"MOUSEHOOK"),
                                                        OdEdCommand::kNoHistory | OdEdCommand::kNoUndoMarker
                                                            | OdEdCommand::kUsesPickfirst,
                                                        &MouseHook)
                          .get());
    // Unlike MOUSEHOOK, this command changes objects and so leaves out kNoUndoMarker. GripsAt
    // depends on the pick-first set, hence kUsesPickfirst.
    stack->addCommand(OdEdFunctionCommand::createObject(OdString(HM_COMMANDS_GROUP), OdString(u"_SNAPGRIP"),
                                                        OdString(u"SNAPGRIP"),
                                                        OdEdCommand::kNoHistory | OdEdCommand::kUsesPickfirst,
                                                        &SnapGrip)
                          .get());
}
