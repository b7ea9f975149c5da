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
// _DROPGEOMETRY (sent as "._DROPGEOMETRY " by a drop of objects): takes the
// dropped drawing file, the drop point, the drop action (MOVE, COPY, LINK)
// and the drag's reference. The file's model-space entities are copied into
// model space, displaced from the file's insertion base point to the drop
// point. The drag's reference is read as text and never followed as an
// address: a move within one drawing leaves the originals where they are
// until the drag source can name them through a safe handle.
//
// Layers, line types, text styles and blocks that the copied entities name
// come along when the drawing lacks them; what it has already is kept.

class OdEdCommandStack;

void RegisterHmInsertCommands(OdEdCommandStack* stack);
