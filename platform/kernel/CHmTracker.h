#pragma once

// The base of input trackers: objects that follow the cursor while a
// request waits (rubber lines, frames, cursors, drag previews). The
// input-point manager of a document hands each event to its trackers, lets
// them draw over the view and asks whether a redraw may be cut short.
// Every operation has a harmless default, so a tracker overrides only what
// it uses.

#include <QString>

class CHmHitTestInfo;
class CHmInputPointManager;
class QPainter;

class CHmTracker
{
public:
    virtual ~CHmTracker();
    // An event reached the trackers; the hit-test information says where the
    // cursor is and what was pressed.
    virtual void Update(CHmHitTestInfo& info);
    // Draws over the view (on the device of the painter, in device pixels).
    virtual void DrawTracker(QPainter& painter, const CHmHitTestInfo& info);
    // Draws what does not depend on the view's picture (a cursor).
    virtual void DrawNBTracker(QPainter& painter, const CHmHitTestInfo& info);
    // True to cut a long redraw short because input is waiting.
    virtual bool CheckRegenAbort(CHmInputPointManager* manager);
    virtual QString GetName() const;
    // Eager trackers are updated before the others.
    virtual bool IsEager() const;
    // Runs the tracker's action for the event; true when it took it.
    virtual bool DoAction(CHmHitTestInfo& info);
    virtual void OnMainSelectionSetChanged(CHmHitTestInfo& info);
};
