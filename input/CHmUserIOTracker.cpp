#include "input/CHmUserIOTracker.h"

#include "drawing/OdEdUserIO.h"
#include "render/CHmHitTestInfo.h"
#include "render/CHmInputPointManager.h"

void CHmUserIOTracker::Update(CHmHitTestInfo& info)
{
    if (info.EventType() != QEvent::MouseMove || !m_manager)
        return;
    if (auto* points = dynamic_cast<OdEdPointTracker*>(m_tracker))
        points->setValue(m_manager->GetFinalPoint());
}
