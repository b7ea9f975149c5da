#pragma once

// Renaming a layer of a drawing whose objects name their layer: every
// entity on it, in any block, is told the new name, and CLAYER follows when
// the layer is current.

#include "drawing/OdString.h"

class OdDbSymbolTableRecord;

// The layer's record, open for write, in a drawing's layer table; the name
// free and valid (the caller checks both). OdError as the drawing raises it.
void odDbRenameLayer(OdDbSymbolTableRecord& layer, const OdString& name);
