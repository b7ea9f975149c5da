#pragma once

// Raster images explode into the lines of their outline: the frame, or the
// clip boundary when the image is clipped. The one instance is installed for
// the raster-image class with the drawing-library hooks.

#include "drawing/OdDbTransformOverrule.h"
#include "drawing/OdRxObjectImpl.h"

class CHmRasterImageExplodeOverrule : public OdDbTransformOverrule
{
public:
    // Raster images and their descendants.
    bool isApplicable(const OdRxObject* overruledSubject) const override;
    // One line per side of the outline; eNotApplicable (nothing appended)
    // for an outline of fewer than two points.
    OdResult explode(const OdDbEntity* entity, OdRxObjectPtrArray& entitySet) override;
};

// Switches overruling on and adds the one overrule for raster images, once;
// the removal takes it away again. Overruling stays on: other overrules may
// rely on it.
void InstallHmRasterImageExplodeOverrule();
void RemoveHmRasterImageExplodeOverrule();
// The installed instance, null when not installed.
CHmRasterImageExplodeOverrule* GetHmRasterImageExplodeOverrule();
