/*
 * Defines the shared tolerances and the named constants: gTol is 1e-10 for both thresholds,
 * gZeroTol 1e-300, and kIdentity has 1 in each component, so it isn't a unit vector.
 */
#include "drawing/OdGe.h"

OdGeTol OdGeContext::gTol(1.e-10);
OdGeTol OdGeContext::gZeroTol(1.e-300);

const OdGeVector2d OdGeVector2d::kIdentity(1.0, 1.0);
const OdGeVector2d OdGeVector2d::kXAxis(1.0, 0.0);
const OdGeVector2d OdGeVector2d::kYAxis(0.0, 1.0);
const OdGePoint2d OdGePoint2d::kOrigin(0.0, 0.0);

const OdGeVector3d OdGeVector3d::kIdentity(1.0, 1.0, 1.0);
const OdGeVector3d OdGeVector3d::kXAxis(1.0, 0.0, 0.0);
const OdGeVector3d OdGeVector3d::kYAxis(0.0, 1.0, 0.0);
const OdGeVector3d OdGeVector3d::kZAxis(0.0, 0.0, 1.0);
const OdGePoint3d OdGePoint3d::kOrigin(0.0, 0.0, 0.0);
