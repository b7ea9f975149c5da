#pragma once

// What a drawable drawing itself in world coordinates is handed: the sink of
// its geometry, a stack of model transforms that every primitive drawn
// afterwards goes through (a preview of objects moved by the cursor draws
// them where they would go), and the means to draw another drawable in
// place, such as a database entity as it stands.

#include "drawing/OdGiCommonDraw.h"

class OdGeMatrix3d;
class OdGiDrawable;

class OdGiWorldDraw : public OdGiCommonDraw
{
public:
    // Geometry drawn until the matching pop is first transformed by this
    // (after any transform pushed before it).
    virtual void pushModelTransform(const OdGeMatrix3d& transform) = 0;
    virtual void popModelTransform() = 0;
    // Lets the drawable draw itself here, under the current transform.
    virtual void draw(const OdGiDrawable* drawable) = 0;
};
