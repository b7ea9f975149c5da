/*
 * Keeps a command's own input tracker in step with the cursor while a request waits. The
 * constructor wraps the tracker in an adapter, hands it the manager's current point and lets it
 * add drawables to the graphics object; mouse moves then pass on new points, painting draws those
 * graphics, and the destructor withdraws the drawables. With a null tracker there is no adapter,
 * and moves are ignored.
 */
#include "input/CHmUserIOTracker.h"

#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "input/CHmInputTrackers.h"
#include "render/CHmHitTestInfo.h"
#include "render/CHmInputPointManager.h"

#include <exception>

CHmUserIOTracker::CHmUserIOTracker(OdEdInputTracker* tracker, CHmInputPointManager* manager) : m_manager(manager)
{
    if (!tracker)
        return;
    auto* points = dynamic_cast<OdEdPointTracker*>(tracker);
    m_tracker = points ? std::make_unique<CHmNBPointTracker>(points) : std::make_unique<CHmNBUserTracker>(tracker);
    // The preview starts where the cursor stands, not where the command's
    // tracker was made.
    if (m_manager)
        m_tracker->PointUpdate(m_manager->GetFinalPoint());
    m_tracker->AddDrawables(&m_graphics);
}

CHmUserIOTracker::~CHmUserIOTracker()
{
    if (!m_tracker)
        return;
    // An exception leaving a destructor would end the program, so errors raised while the
    // drawables are withdrawn stop here.
    try {
        m_tracker->RemoveDrawables(&m_graphics);
    } catch (const OdError&) {
    } catch (const std::exception&) {
    }
}

void CHmUserIOTracker::Update(CHmHitTestInfo& info)
{
    if (info.EventType() != QEvent::MouseMove || !m_manager || !m_tracker)
        return;
    m_tracker->PointUpdate(m_manager->GetFinalPoint());
}

void CHmUserIOTracker::DrawTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    if (const CHmView* view = info.View(); view && !m_graphics.Drawables().empty())
        m_graphics.Paint(painter, *view);
}
