/*
 * Gives each tracker operation a neutral default: event and drawing hooks do nothing, and queries
 * answer false or an empty name.
 */
#include "kernel/CHmTracker.h"

CHmTracker::~CHmTracker() = default;

void CHmTracker::Update(CHmHitTestInfo&) {}

void CHmTracker::DrawTracker(QPainter&, const CHmHitTestInfo&) {}

void CHmTracker::DrawNBTracker(QPainter&, const CHmHitTestInfo&) {}

bool CHmTracker::CheckRegenAbort(CHmInputPointManager*)
{
    return false;
}

QString CHmTracker::GetName() const
{
    return QString();
}

bool CHmTracker::IsEager() const
{
    return false;
}

bool CHmTracker::DoAction(CHmHitTestInfo&)
{
    // False reports the event as not taken.
    return false;
}

void CHmTracker::OnMainSelectionSetChanged(CHmHitTestInfo&) {}
