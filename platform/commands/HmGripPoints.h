#pragma once

// The grips of an entity: the points the user drags to reshape or move it,
// and what dragging one of them does.
//
//   line        start, midpoint, end; the ends stretch, the midpoint moves
//   arc         start, midpoint, end, centre; an end or the midpoint makes
//               the arc that runs through the three points, the centre moves
//   circle      centre, then the quadrants at 0, 90, 180 and 270 degrees;
//               the centre moves, a quadrant sets the radius
//   polyline    each vertex (lightweight polylines in their plane); a vertex
//               stretches
//   text, multiline text, block reference: the insertion point; it moves
//
// Other entities have no grips. A drag that would make the entity
// degenerate (a zero radius, three points on one line) leaves it as it is.

#include "drawing/OdGe.h"

#include <vector>

class OdDbEntity;

std::vector<OdGePoint3d> HmGripPointsOf(const OdDbEntity* entity);

// Moves grip index of the entity (open for write) by offset; false when the
// entity has no such grip or the result would be degenerate.
bool HmMoveGripPoint(OdDbEntity* entity, size_t index, const OdGeVector3d& offset);

class OdEdCommandStack;

// _SNAPGRIP (sent as "._SNAPGRIP " with a grip point by a click on a grip):
// the grips of the pick-first objects at that point become hot, and the
// stretch point drags them there (each grip as its entity's grip list says);
// Base point takes another base point first, Copy stretches copies and
// keeps asking, eXit or Enter ends. One undo step.
// _MOUSEHOOK (sent as "._MOUSEHOOK " with the button, the world point and
// the eye point by a click the add-on mouse hook asked for): calls the hook.
void RegisterHmMouseCommands(OdEdCommandStack* stack);
