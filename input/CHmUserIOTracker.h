#pragma once

// The tracker a request shows for the command's own tracker: each cursor
// move gives a point tracker the point the cursor stands for, and the
// drawables the command's tracker adds (its preview) are drawn over the view
// while the request waits.

#include "input/CHmTrackerGraphics.h"
#include "kernel/CHmTracker.h"

#include "drawing/OdRxObjectImpl.h"

#include <memory>

class CHmInputPointManager;
class CHmNBUserTracker;
class OdEdInputTracker;

class CHmUserIOTracker : public CHmTracker
{
public:
    CHmUserIOTracker(OdEdInputTracker* tracker, CHmInputPointManager* manager);
    ~CHmUserIOTracker() override;
    CHmUserIOTracker(const CHmUserIOTracker&) = delete;
    CHmUserIOTracker& operator=(const CHmUserIOTracker&) = delete;

    void Update(CHmHitTestInfo& info) override;
    void DrawTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmUserIOTracker"); }
    const CHmTrackerGraphics& Graphics() const { return m_graphics; }

private:
    // The command's tracker behind its adapter: a point tracker hears each
    // point, any tracker adds its drawables to the view.
    std::unique_ptr<CHmNBUserTracker> m_tracker;
    CHmInputPointManager* m_manager;
    OdStaticRxObject<CHmTrackerGraphics> m_graphics;
};
