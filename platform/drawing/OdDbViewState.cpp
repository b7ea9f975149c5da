#include "drawing/OdDbViewState.h"

#include "drawing/OdDbSymbolTableRecord.h"
#include "drawing/OdDbViewport.h"

#include <cmath>
#include <map>
#include <mutex>

namespace {

bool Usable(const OdDbViewState& state)
{
    return std::isfinite(state.center.x) && std::isfinite(state.center.y) && std::isfinite(state.height)
        && std::isfinite(state.width) && state.height > 0.0 && state.width >= 0.0;
}

struct ShownViews
{
    std::mutex lock;
    std::map<const OdDbDatabase*, OdDbShownViewSource> sources;
};

ShownViews& shownViews()
{
    static ShownViews views;
    return views;
}

} // namespace

void odDbSetShownViewSource(const OdDbDatabase* db, OdDbShownViewSource source)
{
    if (!db)
        return;
    ShownViews& views = shownViews();
    const std::lock_guard<std::mutex> held(views.lock);
    if (source)
        views.sources[db] = std::move(source);
    else
        views.sources.erase(db);
}

bool odDbGetShownViewState(const OdDbDatabase* db, OdDbViewState& state)
{
    OdDbShownViewSource source;
    {
        ShownViews& views = shownViews();
        const std::lock_guard<std::mutex> held(views.lock);
        const auto found = views.sources.find(db);
        if (found == views.sources.end())
            return false;
        source = found->second;
    }
    OdDbViewState shown;
    if (!source(shown) || !Usable(shown))
        return false;
    state = shown;
    return true;
}

bool odDbGetViewState(const OdDbObject* viewport, OdDbViewState& state)
{
    if (!viewport)
        return false;
    OdDbViewState found;
    if (auto* record = dynamic_cast<const OdDbViewportTableRecord*>(viewport)) {
        const OdGePoint2d center = record->centerPoint();
        const OdGePoint3d target = record->target();
        found.center = OdGePoint2d(center.x + target.x, center.y + target.y);
        found.height = record->height();
        found.width = record->width();
    } else if (auto* entity = dynamic_cast<const OdDbViewport*>(viewport)) {
        found.center = entity->viewCenter();
        found.height = entity->viewHeight();
        found.width = entity->height() > 0.0 ? found.height * entity->width() / entity->height() : 0.0;
    } else {
        return false;
    }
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
        const OdGePoint3d target = record->target();
        const double width = state.width > 0.0 ? state.width : record->width();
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
