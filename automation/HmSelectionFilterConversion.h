#pragma once

// A selection filter given by an automation client: FilterType holds DXF
// group codes, FilterData the values the entities must have for them, both
// single values or both one-dimensional arrays over the same bounds. The
// pair becomes the drawing library's filter list, each value converted to
// the kind its group code carries.

#include "dispatch/CHmDispVariant.h"
#include "drawing/OdResBuf.h"

class OdDbDatabase;

// The filter list; a null list when FilterType is absent (empty or a
// missing argument). E_INVALIDARG for arrays of other shapes or bounds, or
// an array beside a single value; E_POINTER for a reference to nothing; a
// code or value that does not convert answers the conversion's failure.
// Object identifiers are resolved in the drawing through the process's
// ObjectID table.
HRESULT HmBuildFilterResBuf(const CHmDispVariant& filterType, const CHmDispVariant& filterData,
                            OdDbDatabase* database, OdResBufPtr& chain);

// One value under one group code.
HRESULT HmVariantToResBuf(const CHmDispVariant& value, int16_t code, OdDbDatabase* database, OdResBufPtr& out);
