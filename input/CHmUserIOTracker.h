#pragma once

// The tracker a request shows for the command's own tracker: each cursor
// move gives a point tracker the point the cursor stands for.

#include "kernel/CHmTracker.h"

class CHmInputPointManager;
class OdEdInputTracker;

class CHmUserIOTracker : public CHmTracker
{
public:
    CHmUserIOTracker(OdEdInputTracker* tracker, CHmInputPointManager* manager)
        : m_tracker(tracker), m_manager(manager)
    {
    }
    void Update(CHmHitTestInfo& info) override;
    QString GetName() const override { return QStringLiteral("CHmUserIOTracker"); }

private:
    OdEdInputTracker* m_tracker;
    CHmInputPointManager* m_manager;
};
