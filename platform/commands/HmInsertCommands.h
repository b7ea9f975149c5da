#pragma once

// The commands of "HMCommands" that bring geometry from another drawing:
//
// _-INSERTBLOCK: takes a block name or a drawing file ("?" lists the blocks).
// A drawing file (a path that exists, or a name with a drawing suffix) becomes
// the block named after the file, made from the file's model space with its
// insertion base point as origin, unless the drawing already has a block of
// that name, which is then used as it is. Then the insertion point, the scale
// factor <1> and the rotation angle <0>; the reference goes into model space
// on the current layer.
//
// _INSERT: takes a drawing file through the file-name request (the insert
// dialog with FILEDIA 1, else the command line, where "~" shows it) and
// places it as _-INSERTBLOCK places a drawing file: the block named after
// the file, then the insertion point, scale factor and rotation angle.
//
// _DROPGEOMETRY (sent as "._DROPGEOMETRY " by a drop of objects): takes the
// dropped drawing file, the drop point, the drop action (MOVE, COPY, LINK)
// and the drag's reference: the identity of the drawing the objects were
// dragged from (HmDrawingDragIdentity) followed by their handles. The drop
// point takes the place of the file's insertion base point.
// A move within the drawing the objects came from moves those objects, by
// their handles; a handle that no longer names an object is skipped, and
// when none does, nothing moves and the command says so. Otherwise (a copy,
// or a drop into another drawing, whose handles name nothing here) the
// file's model-space entities are copied into model space; a move from
// another drawing is told that the originals stay where they were.
//
// Layers, line types, text styles and blocks that the copied entities name
// come along when the drawing lacks them; what it has already is kept.

#include "drawing/OdArray.h"
#include "drawing/OdDbObjectId.h"
#include "drawing/OdGe.h"

#include <QString>

class OdDbDatabase;
class OdEdCommandStack;
class OdRxObject;

void RegisterHmInsertCommands(OdEdCommandStack* stack);

// The identity a drag of objects gives the drawing they come from: unique to
// this run of the program and the open document, so that another process or
// another drawing never takes it for its own. Empty for a database that no
// open document holds.
QString HmDrawingDragIdentity(const OdRxObject* database);

// Writes copies of the entities, with what they name, into a new drawing
// whose insertion base point is base, as a DXF file. Raises OdError when the
// file cannot be written.
void HmWriteEntitiesToDrawing(OdDbDatabase* source, const OdDbObjectIdArray& ids, const OdGePoint3d& base,
                              const QString& path);
