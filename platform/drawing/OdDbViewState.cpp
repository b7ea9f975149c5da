/*
 * Translates between a viewport, be it a table record or an entity, and one common view state, and
 * holds for each drawing the callbacks through which a window tells what it shows. Views are
 * checked by the same test whether they come from a viewport, from a callback or from a caller who
 * wants one kept. A refused view leaves the caller's state or the viewport as it was. The
 * callbacks sit in two maps under one lock, which is released before a callback runs.
 */
#include "drawing/OdDbViewState.h"

#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"

#include <cmath>
#include <map>
#include <mutex>

namespace {

// NaN and infinity are refused in each number. A width of 0 passes and means that the width is not
// known; odDbKeepViewState then finds another.
bool Usable(const OdDbViewState& state)
{
    return std::isfinite(state.center.x) && std::isfinite(state.center.y) && std::isfinite(state.height)
        && std::isfinite(state.width) && state.height > 0.0 && state.width >= 0.0
        && std::isfinite(state.direction.x) && std::isfinite(state.direction.y) && std::isfinite(state.direction.z)
        && !state.direction.isZeroLength() && std::isfinite(state.twist);
}

// Where the target lies on the view plane: a record keeps its centre
// relative to it.
OdGePoint2d TargetOnPlane(const OdGePoint3d& target, const OdGeVector3d& direction, double twist)
{
    // The plan view takes x and y as they are, with no matrix: a target of (3, 4, 5) lies at (3,
    // 4).
    if (odDbIsPlanView(direction, twist))
        return OdGePoint2d(target.x, target.y);
    const OdGePoint3d placed = odDbWorldToViewPlane(direction, twist) * target;
    return OdGePoint2d(placed.x, placed.y);
}

// The keys are plain pointers and do not keep a drawing alive. An entry stays until an empty
// source is set, so that has to happen before the drawing goes, or a new one at the same address
// would find the old source.
struct ShownViews
{
    std::mutex lock;
    std::map<const OdDbDatabase*, OdDbShownViewSource> sources;
    std::map<const OdDbDatabase*, OdDbWindowViewSource> windows;
};

ShownViews& shownViews()
{
    static ShownViews views;
    return views;
}

// A drawing's source of the kind the map holds: an empty one removes it.
template <typename Source>
void Register(std::map<const OdDbDatabase*, Source>& sources, const OdDbDatabase* db, Source source)
{
    if (!db)
        return;
    const std::lock_guard<std::mutex> held(shownViews().lock);
    if (source)
        sources[db] = std::move(source);
    else
        sources.erase(db);
}

// A copy of the drawing's source, asked outside the lock (it may look at
// the drawing, which may ask again); empty when there is none.
template <typename Source>
Source Registered(const std::map<const OdDbDatabase*, Source>& sources, const OdDbDatabase* db)
{
    // The copy is made while the lock is held. Once returned it may still be called after the
    // map's entry has been replaced or removed, so what a source refers to must outlive such a
    // call.
    const std::lock_guard<std::mutex> held(shownViews().lock);
    const auto found = sources.find(db);
    return found == sources.end() ? Source() : found->second;
}

// The state a source gives, when it gives a usable one.
bool Take(const std::function<bool(OdDbViewState&)>& ask, OdDbViewState& state)
{
    // The source fills a local state, so one that writes part of it and then answers false does
    // not disturb the caller's.
    OdDbViewState shown;
    if (!ask(shown) || !Usable(shown))
        return false;
    state = shown;
    return true;
}

} // namespace

bool odDbIsPlanView(const OdGeVector3d& direction, double twist)
{
    // Compared exactly, without tolerance. The length of the direction does not matter: (0, 0, 5)
    // is a plan view, (0, 0, -1) is not. A twist of a full turn is not taken for 0 and goes the
    // general way.
    return direction.x == 0.0 && direction.y == 0.0 && direction.z > 0.0 && twist == 0.0;
}

OdGeMatrix3d odDbWorldToViewPlane(const OdGeVector3d& direction, double twist)
{
    if (odDbIsPlanView(direction, twist))
        return OdGeMatrix3d();
    OdGeMatrix3d turn = OdGeMatrix3d::worldToPlane(direction);
    // Multiplied in front so that the twist acts after the turn to the plane, about the plane's
    // own z axis. The other order would turn the world about its z axis first.
    if (twist != 0.0)
        turn.preMultBy(OdGeMatrix3d::rotation(twist, OdGeVector3d::kZAxis));
    return turn;
}

void odDbSetShownViewSource(const OdDbDatabase* db, OdDbShownViewSource source)
{
    Register(shownViews().sources, db, std::move(source));
}

bool odDbGetShownViewState(const OdDbDatabase* db, OdDbViewState& state)
{
    const OdDbShownViewSource source = Registered(shownViews().sources, db);
    return source && Take([&](OdDbViewState& shown) { return source(shown); }, state);
}

void odDbSetWindowViewSource(const OdDbDatabase* db, OdDbWindowViewSource source)
{
    Register(shownViews().windows, db, std::move(source));
}

bool odDbGetWindowViewState(const OdDbObject* viewport, OdDbViewState& state)
{
    const OdDbDatabase* db = viewport ? viewport->database() : nullptr;
    // The source knows viewports by id, so one outside a drawing cannot be asked about.
    if (!db || viewport->objectId().isNull())
        return false;
    const OdDbWindowViewSource source = Registered(shownViews().windows, db);
    return source && Take([&](OdDbViewState& shown) { return source(viewport->objectId(), shown); }, state);
}

bool odDbGetViewState(const OdDbObject* viewport, OdDbViewState& state)
{
    if (!viewport)
        return false;
    OdDbViewState found;
    if (auto* record = dynamic_cast<const OdDbViewportTableRecord*>(viewport)) {
        const OdGePoint2d center = record->centerPoint();
        found.direction = record->viewDirection();
        found.twist = record->viewTwist();
        // A zero direction has no view plane and would fail the final check; such a record is read
        // as seen from above.
        if (found.direction.isZeroLength())
            found.direction = OdGeVector3d::kZAxis;
        const OdGePoint2d target = TargetOnPlane(record->target(), found.direction, found.twist);
        // In plan view, a target at (10, 5) and a kept centre of (2, 3) give (12, 8).
        // odDbKeepViewState subtracts the same offset.
        found.center = OdGePoint2d(center.x + target.x, center.y + target.y);
        found.height = record->height();
        found.width = record->width();
    } else if (auto* entity = dynamic_cast<const OdDbViewport*>(viewport)) {
        found.center = entity->viewCenter();
        found.height = entity->viewHeight();
        // The view has the proportions of the sheet rectangle: a view height of 100 in a viewport
        // 4 wide and 2 high gives 200. Without a sheet height the width is 0, not known.
        found.width = entity->height() > 0.0 ? found.height * entity->width() / entity->height() : 0.0;
    } else {
        return false;
    }
    // A width out of range alone should not cost the whole view, so it becomes 0 before the check.
    if (!std::isfinite(found.width))
        found.width = 0.0;
    if (!Usable(found))
        return false;
    state = found;
    return true;
}

bool odDbKeepViewState(OdDbObject* viewport, const OdDbViewState& state)
{
    if (!viewport || !Usable(state))
        return false;
    if (auto* record = dynamic_cast<OdDbViewportTableRecord*>(viewport)) {
        // Worked out with the new direction and twist, since the centre to be kept lies on the new
        // view plane, not on the record's present one.
        const OdGePoint2d target = TargetOnPlane(record->target(), state.direction, state.twist);
        // A state without a width leaves the record's own; if that is not a positive finite number
        // either, the height is used and the field is square.
        const double width = state.width > 0.0 ? state.width : record->width();
        record->keepViewDirection(state.direction, state.twist);
        record->keepView(OdGePoint2d(state.center.x - target.x, state.center.y - target.y), state.height,
                         std::isfinite(width) && width > 0.0 ? width : state.height);
        return true;
    }
    if (auto* entity = dynamic_cast<OdDbViewport*>(viewport)) {
        entity->keepView(state.center, state.height);
        return true;
    }
    return false;
}
