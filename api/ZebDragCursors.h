#pragma once

// The cursors a module's drag asks for: kind 2 adds the pick box, a square
// of PICKBOX pixels either side of the pointer, as the selection's own pick
// box would show; kind 1 has the view drawn again at every move, so that
// what the module's callback changed shows at once.

#include "kernel/CHmTracker.h"

class CHmPickboxCursor : public CHmTracker
{
public:
    void DrawTracker(QPainter& painter, const CHmHitTestInfo& info) override;
    QString GetName() const override;
};

namespace ZebDragCursor {

constexpr int kUpdateMode = 1;
constexpr int kPickbox = 2;

} // namespace ZebDragCursor
