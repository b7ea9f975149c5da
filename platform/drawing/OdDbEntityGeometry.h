#pragma once

// Types of the geometric queries of entities: snap modes, the extension
// rule of intersections and planarity, with the point arrays they fill.

#include "drawing/OdArray.h"
#include "drawing/OdGe.h"

#include <cstdint>

typedef OdArray<OdGePoint3d> OdGePoint3dArray;
typedef OdArray<OdGePoint2d> OdGePoint2dArray;
typedef OdArray<OdGeVector3d> OdGeVector3dArray;
typedef OdArray<double> OdGeDoubleArray;
// Identifies the part of an entity that a selection hit; 0 for none.
typedef intptr_t OdGsMarker;

namespace OdDb {

// Object-snap modes, numbered as the snap machinery numbers them.
enum OsnapMode {
    kOsModeEnd = 1,
    kOsModeMid = 2,
    kOsModeCen = 3,
    kOsModeNode = 4,
    kOsModeQuad = 5,
    kOsModeIntersec = 6,
    kOsModeIns = 7,
    kOsModePerp = 8,
    kOsModeTan = 9,
    kOsModeNear = 10,
    kOsModeApint = 12
};

// Which operands of intersectWith count beyond their ends (a line as its
// whole line, an arc as its whole circle).
enum Intersect {
    kOnBothOperands = 0,
    kExtendThis = 1,
    kExtendArg = 2,
    kExtendBoth = 3
};

enum Planarity {
    kNonPlanar = 0,
    kPlanar = 1,
    kLinear = 2
};

} // namespace OdDb
