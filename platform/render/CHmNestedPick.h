#pragma once

// A nested pick: the innermost entity under a point, going down through the
// block references (and their references) that the picked object is made of.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"
#include "drawing/OdGeMatrix3d.h"

class OdDbDatabase;

struct CHmNestedPick
{
    // The references from the outermost (the top-level object) to the
    // innermost, then the entity itself; only the entity for a top-level one.
    OdDbObjectIdArray path;
    // From the entity's block to the world; the identity at the top level.
    OdGeMatrix3d transform;

    OdDbObjectId Entity() const { return path.empty() ? OdDbObjectId() : path.last(); }
    // The path without the entity.
    OdDbObjectIdArray Containers() const;
};

// Walks down from the top-level object at the world point, each level taking
// the entity nearest the point within the aperture (world units). Without a
// nearer entity inside a reference the reference itself ends the path.
// False when the object cannot be opened.
bool HmPickNested(const OdDbObjectId& topLevel, const OdGePoint3d& point, double aperture, CHmNestedPick& out);
