#pragma once

// The picture of objects dragged over a drawing view: each object's outline
// (lines as they are, circles and arcs as chains of short lines, polylines
// by their vertices, anything else by its extents box) in world units,
// placed so that the drag's base point is at the origin. Objects dragged
// within their own drawing are looked up there by handle; objects from
// another drawing or program are read from the drag's drawing file, once
// for the whole drag.

#include "drawing/OdGe.h"

#include <QString>

#include <vector>

class CHmDocument;
class QMimeData;

class OdDbEntity;

using CHmOutline = std::vector<OdGePoint3d>;

// The outline of one entity, in world units; empty when it has no extents.
CHmOutline HmOutlineOf(const OdDbEntity& entity);

// The outlines of the dragged objects, relative to the drag's base point;
// empty for data that is not a drag of objects or names nothing that can be
// found.
std::vector<CHmOutline> HmDropOutlines(CHmDocument* target, const QMimeData* data);
