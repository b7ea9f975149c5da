#include "input/CHmUserIOTracker.h"

#include "drawing/OdEdUserIO.h"
#include "drawing/OdError.h"
#include "render/CHmHitTestInfo.h"
#include "render/CHmInputPointManager.h"

#include <exception>

CHmUserIOTracker::CHmUserIOTracker(OdEdInputTracker* tracker, CHmInputPointManager* manager)
    : m_tracker(tracker), m_manager(manager)
{
    if (!m_tracker)
        return;
    // The preview starts where the cursor stands, not where the command's
    // tracker was made.
    if (auto* points = dynamic_cast<OdEdPointTracker*>(m_tracker); points && m_manager)
        points->setValue(m_manager->GetFinalPoint());
    m_tracker->addDrawables(&m_graphics);
}

CHmUserIOTracker::~CHmUserIOTracker()
{
    if (!m_tracker)
        return;
    try {
        m_tracker->removeDrawables(&m_graphics);
    } catch (const OdError&) {
    } catch (const std::exception&) {
    }
}

void CHmUserIOTracker::Update(CHmHitTestInfo& info)
{
    if (info.EventType() != QEvent::MouseMove || !m_manager)
        return;
    if (auto* points = dynamic_cast<OdEdPointTracker*>(m_tracker))
        points->setValue(m_manager->GetFinalPoint());
}

void CHmUserIOTracker::DrawTracker(QPainter& painter, const CHmHitTestInfo& info)
{
    if (const CHmView* view = info.View(); view && !m_graphics.Drawables().empty())
        m_graphics.Paint(painter, *view);
}
